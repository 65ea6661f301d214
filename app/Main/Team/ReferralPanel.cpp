/*
 * Draws the friend-referral panel and runs its requests. The view renders one ReferralPanelState
 * and emits what the user asks for; the binder turns the send, copy and reload signals into client
 * or clipboard calls and hands the outcome back as an edit of that state. A new state rebuilds the
 * content, while the e-mail row and the link row are kept and put back into it. Typing takes a
 * shorter path: it writes into the held state and refreshes the rows without a rebuild. The
 * requests are coroutines that can outlast the panel, so they check that the binder still lives
 * before they touch it again.
 */
#include "app/Main/Team/ReferralPanel.h"

#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/LoadFailedRow.h"
#include "app/Main/Team/InvitePanelParts.h"
#include "app/Main/Team/InvitePill.h"
#include "core/Services/Account/TeamClient.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/LinkPreview/ShownLink.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quillstead {

namespace ReferralPanelCopy {

QString inviteSent(const QString &email)
{
    return QStringLiteral("Invite sent to ") + email + u'.';
}

// Chained arg() calls each fill the lowest marker still left, so their order matters: converted 3
// and pending 2 give "3 joined · 2 pending".
QString summary(qint64 converted, int pending)
{
    return QStringLiteral("%1 joined · %2 pending").arg(converted).arg(pending);
}

// Lowers the whole text first, then raises the first character after each blank. Only blanks start
// a new word: "SIGNED up" gives "Signed Up", but "signed_up" gives "Signed_up".
QString capitalised(const QString &status)
{
    QString out = status.toLower();
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

} // namespace ReferralPanelCopy

// ---- the view

ReferralPanelView::ReferralPanelView(ReferralPanelState state, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(state))
{
    setObjectName(QStringLiteral("referralPanel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_emailRow = new QWidget(this);
    m_emailRow->setObjectName(QStringLiteral("referralEmailRow"));
    auto *emailRow = new QHBoxLayout(m_emailRow);
    emailRow->setContentsMargins(0, 0, 0, 0);
    emailRow->setSpacing(8);
    m_email = InvitePanelParts::emailField(QStringLiteral("referralEmail"), m_emailRow);
    emailRow->addWidget(m_email, 1, Qt::AlignVCenter);
    m_send = new InvitePill(QStringLiteral("Send"), m_emailRow);
    m_send->setObjectName(QStringLiteral("sendInviteButton"));
    emailRow->addWidget(m_send, 0, Qt::AlignVCenter);
    // Both kept rows start hidden; rebuild places them only when there is a referral to show.
    m_emailRow->hide();

    m_linkRow = new QWidget(this);
    m_linkRow->setObjectName(QStringLiteral("referralLinkRow"));
    auto *linkRow = new QHBoxLayout(m_linkRow);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(8);
    auto *linkBox = new RoundedPanel(AppColor::soft(), 8, AppColor::hairline(), m_linkRow);
    linkBox->setObjectName(QStringLiteral("referralLinkBox"));
    auto *linkInsets = new QHBoxLayout(linkBox);
    linkInsets->setContentsMargins(10, 8, 10, 8);
    m_link = new MiddleElidedLabel(QString(), AppFont::geistMono(12), AppColor::fgSoft(),
                                   QStringLiteral("referralLink"), linkBox);
    linkInsets->addWidget(m_link);
    linkRow->addWidget(linkBox, 1, Qt::AlignVCenter);
    m_copy = new InvitePill(QStringLiteral("Copy"), m_linkRow);
    m_copy->setObjectName(QStringLiteral("copyLinkButton"));
    linkRow->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_linkRow->hide();

    // textEdited fires for the user's typing but not for setText, so refreshing the field from the
    // state cannot lead back here.
    connect(m_email, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state.inviteEmail = text;
        refreshRows();
        Q_EMIT inviteEmailEdited(text);
    });
    connect(m_send, &QAbstractButton::clicked, this, &ReferralPanelView::sendRequested);
    connect(m_copy, &QAbstractButton::clicked, this, &ReferralPanelView::copyRequested);
    // Comes last because rebuild also refreshes the field, the pills and the link label made
    // above.
    rebuild();
}

void ReferralPanelView::setState(ReferralPanelState state)
{
    m_state = std::move(state);
    rebuild();
}

// Brings the kept controls in line with the state. Both typing and rebuild end up here, since a
// rebuild reuses these rows instead of making them anew.
void ReferralPanelView::refreshRows()
{
    InvitePanelParts::refreshSendRow(*m_email, *m_send, m_state.inviteEmail, m_state.sending, QStringLiteral("Send"));
    m_copy->setTitle(m_state.copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    // Copy takes the whole link; the box shows where it goes.
    const QString link = m_state.referral ? ShownLink::withoutTracking(QUrl(m_state.referral->link)) : QString();
    // Without a referral the text is empty, so no earlier link stays in the label.
    m_link->setText(link);
    m_link->setAccessibleDescription(link);
}

// Draws one state by precedence: loading, then a held referral, then an error. A referral already
// held therefore stays on show even if the state also carries an error; with none of the three the
// content stays empty.
void ReferralPanelView::rebuild()
{
    // Read before the content is renewed, because moving the kept row can take the focus from its
    // field.
    const bool typing = m_email->hasFocus();
    QVBoxLayout *items = InvitePanelParts::renewContent(*this, *m_column, m_content, {m_emailRow, m_linkRow}, 12);

    if (m_state.loading) {
        items->addWidget(InvitePanelParts::loadingIndicator(QStringLiteral("Loading your invite link…"),
                                                            QStringLiteral("referralProgress"), m_content),
                         0, Qt::AlignLeft);
    } else if (m_state.referral) {
        const ReferralStatus &referral = *m_state.referral;
        InvitePanelParts::placeKept(*items, *m_emailRow);
        if (m_state.inviteResult)
            items->addWidget(textLabel(*m_state.inviteResult, AppFont::geist(11), AppColor::muted(),
                                       QStringLiteral("referralInviteResult"), m_content));
        InvitePanelParts::placeKept(*items, *m_linkRow);
        const int pending = referral.pendingInvitees();
        // One count above zero is enough for the line: 0 joined and 2 pending still shows both
        // numbers.
        if (referral.converted > 0 || pending > 0)
            items->addWidget(textLabel(ReferralPanelCopy::summary(referral.converted, pending), AppFont::geist(11),
                                       AppColor::muted2(), QStringLiteral("referralSummary"), m_content));
        // A missing list and an empty one are treated alike: no divider and no heading.
        if (referral.referees && !referral.referees->isEmpty()) {
            items->addWidget(InvitePanelParts::divider(m_content));
            items->addWidget(textLabel(QStringLiteral("People you've invited"), AppFont::geist(12, QFont::Medium),
                                       AppColor::fg(), QStringLiteral("refereesHeading"), m_content));
            for (const ReferralStatus::Referee &referee : *referral.referees) {
                auto *rowWidget = new QWidget(m_content);
                rowWidget->setObjectName(QStringLiteral("refereeRow"));
                auto *row = new QHBoxLayout(rowWidget);
                row->setContentsMargins(0, 0, 0, 0);
                row->addWidget(new MiddleElidedLabel(referee.email.value_or(ReferralPanelCopy::unnamedReferee),
                                                     AppFont::geist(11), AppColor::fgSoft(),
                                                     QStringLiteral("refereeEmail"), rowWidget),
                               1);
                // Compared on the raw status, before capitalised() changes its case for display.
                const bool converted = referee.status == QLatin1String("converted");
                row->addWidget(textLabel(ReferralPanelCopy::capitalised(referee.status), AppFont::geist(11),
                                         converted ? AppColor::accent() : AppColor::muted(),
                                         QStringLiteral("refereeStatus"), rowWidget));
                items->addWidget(rowWidget);
            }
        }
    } else if (m_state.error && m_state.signedOut) {
        // Signed out, a retry would fail the same way, so this branch offers a sign-in button in
        // place of the retry row.
        items->addWidget(InvitePanelParts::errorLine(*m_state.error, QStringLiteral("referralError"), m_content));
        auto *signIn = new CardButton(CardButton::Look::primary, QStringLiteral("Sign in"), std::nullopt, m_content);
        signIn->setObjectName(QStringLiteral("referralSignIn"));
        connect(signIn, &QAbstractButton::clicked, this, &ReferralPanelView::signInRequested);
        items->addWidget(signIn, 0, Qt::AlignLeft);
    } else if (m_state.error) {
        auto *failed = new LoadFailedRow(*m_state.error, QStringLiteral("referral"), m_content);
        connect(failed, &LoadFailedRow::retryRequested, this, &ReferralPanelView::reloadRequested);
        items->addWidget(failed);
    }
    refreshRows();
    // isVisibleTo asks whether the row would show once the panel does, so it also works before the
    // sheet is on screen. The focus goes back only if this state placed the row.
    if (typing && m_emailRow->isVisibleTo(this))
        m_email->setFocus();
    updateGeometry();
}

// ---- the binder

ReferralPanelBinder::ReferralPanelBinder(ReferralPanelView &view, TeamClient &client)
    : QObject(&view)
    , m_view(&view)
    , m_client(client)
{
    // The binder is a child of the view and goes away with it. The client is held by reference and
    // must outlive the binder.
    connect(&view, &ReferralPanelView::sendRequested, this, &ReferralPanelBinder::sendInvite);
    connect(&view, &ReferralPanelView::copyRequested, this, &ReferralPanelBinder::copy);
    connect(&view, &ReferralPanelView::reloadRequested, this, &ReferralPanelBinder::load);
}

// The template can be defined here and not in the header because it is private and its callers are
// all in this file.
template <typename Change>
void ReferralPanelBinder::change(Change &&change)
{
    InvitePanelParts::changeState(m_view, std::forward<Change>(change));
}

void ReferralPanelBinder::load()
{
    detach(loading(), "ReferralPanel.load");
}

// Fetches the referral and stores the outcome in a single edit, so the panel goes from the loading
// line straight to the result.
QCoro::Task<void> ReferralPanelBinder::loading()
{
    // The binder can be deleted while the request is waiting; this guarded pointer turns null
    // then, whereas `this` would dangle.
    QPointer<ReferralPanelBinder> self(this);
    change([](ReferralPanelState &s) {
        s.loading = true;
        s.error.reset();
    });
    std::optional<ReferralStatus> referral;
    std::optional<QString> failure;
    bool signedOut = false;
    try {
        referral = co_await m_client.referral();
    } catch (const TeamClientError &error) {
        qCCritical(Log::referralInvite).noquote() << "referral load failed:" << error.description();
        // The kind of failure picks both the text and the flag by which rebuild chooses between
        // signing in and loading again.
        signedOut = error.kind() == TeamClientError::Kind::notSignedIn;
        failure = signedOut ? ReferralPanelCopy::signedOut : ReferralPanelCopy::loadFailed;
    }
    if (!self)
        co_return;
    // A failed load leaves an earlier referral in place. On success `failure` is empty, so the
    // same assignment clears the error.
    change([&](ReferralPanelState &s) {
        if (referral)
            s.referral = std::move(referral);
        s.error = failure;
        s.signedOut = signedOut;
        s.loading = false;
    });
}

void ReferralPanelBinder::sendInvite()
{
    if (!m_view)
        return;
    // Copied at the click, so the later message names the address that was sent, whatever the
    // field holds by then.
    const QString email = m_view->state().inviteEmail;
    // Set before the request starts: its completion clears `sending`, and setting the flag
    // afterwards could leave it stuck.
    change([](ReferralPanelState &s) {
        s.sending = true;
        s.inviteResult.reset();
    });
    detach(sending(email), "ReferralPanel.send");
}

// Takes the address by value, since the coroutine goes on after sendInvite has returned and its
// local is gone.
QCoro::Task<void> ReferralPanelBinder::sending(QString email)
{
    QPointer<ReferralPanelBinder> self(this);
    bool sent = false;
    try {
        co_await m_client.inviteFriend(email);
        sent = true;
    } catch (const TeamClientError &error) {
        qCCritical(Log::referralInvite).noquote() << "friend invite failed:" << error.description();
    }
    // Stands before the check on the binder, so a sent invite is counted even if the panel was
    // closed meanwhile.
    if (sent)
        Analytics::shared().capture(QStringLiteral("invite_sent"),
                                    {{QStringLiteral("invite_kind"), QStringLiteral("friend")}});
    if (!self)
        co_return;
    // Success empties the field for the next address; a failure keeps it there to be corrected and
    // sent again.
    change([&](ReferralPanelState &s) {
        if (sent) {
            s.inviteResult = ReferralPanelCopy::inviteSent(email);
            s.inviteEmail.clear();
        } else {
            s.inviteResult = ReferralPanelCopy::sendFailed;
        }
        s.sending = false;
    });
}

void ReferralPanelBinder::copy()
{
    // There is nothing to copy until a referral has loaded.
    if (!m_view || !m_view->state().referral)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_view->state().referral->link);
    change([](ReferralPanelState &s) { s.copied = true; });
}

} // namespace quillstead
