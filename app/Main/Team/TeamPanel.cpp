/*
 * Draws the team panel and runs its requests. The view shows one TeamPanelState, either as the
 * managing view, a plain member's notes or the way into a team, and emits signals; the binder
 * answers them with client calls. An action on the team that succeeds is followed by a reload, so
 * the panel shows the backend's record and not a local guess. One `working` flag is shared by
 * inviting, approving, denying, switching auto-join and asking to join; removing a member leaves
 * it alone. Coroutines may outlive the panel and recheck the binder after waiting.
 */
#include "app/Main/Team/TeamPanel.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/LoadFailedRow.h"
#include "app/Main/Design/ToggleSwitch.h"
#include "app/Main/Team/InvitePanelParts.h"
#include "app/Main/Team/InvitePill.h"
#include "core/Services/Account/TeamClient.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillstead {

namespace TeamPanelCopy {

QString inviteSent(const QString &link)
{
    return QStringLiteral("Invite sent. Share: ") + link;
}

QString removeFailed(const QString &email)
{
    return QStringLiteral("Couldn't remove ") + email + u'.';
}

QString approveFailed(const QString &email)
{
    return QStringLiteral("Couldn't approve ") + email + u'.';
}

QString denyFailed(const QString &email)
{
    return QStringLiteral("Couldn't deny ") + email + u'.';
}

// Without a domain the " at …" part is dropped and the sentence still reads whole.
QString orgExists(const std::optional<QString> &domain)
{
    QString sentence = QStringLiteral("Your team");
    if (domain)
        sentence += QStringLiteral(" at ") + *domain;
    return sentence + QStringLiteral(" is already on Ondi.");
}

// Knows exactly two statuses, matched by case. Anything else gives no text, and requestingJoin
// then stores no result, so the panel shows no outcome line.
std::optional<QString> joinOutcome(const QString &status)
{
    if (status == QLatin1String("joined"))
        return joined;
    if (status == QLatin1String("requested"))
        return requested;
    return std::nullopt;
}

} // namespace TeamPanelCopy

// The membership, when there is one, decides alone, even if it says no while the team record says
// admin. The record's is_admin counts only when the membership is missing, and with neither the
// answer is no.
bool TeamPanelState::canManage() const
{
    if (membership)
        return OrgAccess::canManageMembers(membership);
    return team && team->is_admin;
}

// ---- the view

namespace {

QLabel *heading(const QString &text, const QString &objectName, QWidget *parent)
{
    return textLabel(text, AppFont::geist(13, QFont::Medium), AppColor::fg(), objectName, parent);
}

QLabel *note(const QString &text, const QString &objectName, QWidget *parent)
{
    return textLabel(text, AppFont::geist(12), AppColor::muted(), objectName, parent);
}

} // namespace

TeamPanelView::TeamPanelView(TeamPanelState state, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(state))
{
    setObjectName(QStringLiteral("teamPanel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_inviteBox = new QWidget(this);
    m_inviteBox->setObjectName(QStringLiteral("inviteBox"));
    auto *box = new QVBoxLayout(m_inviteBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    m_inviteHeading = heading(QString(), QStringLiteral("inviteHeading"), m_inviteBox);
    box->addWidget(m_inviteHeading);
    // Made without a parent; addLayout below hands it to the box's layout.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_email = InvitePanelParts::emailField(QStringLiteral("inviteEmail"), m_inviteBox);
    row->addWidget(m_email, 1, Qt::AlignVCenter);
    m_invite = new InvitePill(QStringLiteral("Invite"), m_inviteBox);
    m_invite->setObjectName(QStringLiteral("inviteButton"));
    row->addWidget(m_invite, 0, Qt::AlignVCenter);
    box->addLayout(row);
    m_inviteResult
        = textLabel(QString(), AppFont::geist(11), AppColor::muted(), QStringLiteral("inviteResult"), m_inviteBox);
    // The result carries the invitation link, to be copied out of it.
    m_inviteResult->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_inviteResult->setWordWrap(true);
    box->addWidget(m_inviteResult);
    // Hidden until rebuild reaches a branch that places it; a plain member, for one, never gets to
    // see it.
    m_inviteBox->hide();

    // Typing updates the held state and this box only. A full rebuild on each key would remake the
    // rows of members and requests for nothing.
    connect(m_email, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state.inviteEmail = text;
        refreshInviteBox();
        Q_EMIT inviteEmailEdited(text);
    });
    connect(m_invite, &QAbstractButton::clicked, this, &TeamPanelView::inviteRequested);
    // Needs the heading, field, pill and result label to exist, as rebuild fills them in.
    rebuild();
}

void TeamPanelView::setState(TeamPanelState state)
{
    m_state = std::move(state);
    rebuild();
}

// Sets everything in the kept box that follows the state, except the heading, which addInviteBox
// sets for the view being drawn.
void TeamPanelView::refreshInviteBox()
{
    InvitePanelParts::refreshSendRow(*m_email, *m_invite, m_state.inviteEmail, m_state.working,
                                     QStringLiteral("Invite"));
    m_inviteResult->setText(m_state.inviteResult.value_or(QString()));
    // An empty label would still take up its line and the spacing around it; a hidden one is left
    // out of the layout.
    m_inviteResult->setVisible(m_state.inviteResult.has_value());
}

// Appends to the content now being built. Valid only after renewContent has made m_content with
// its vertical layout, on which the cast relies.
void TeamPanelView::add(QWidget *item)
{
    static_cast<QVBoxLayout *>(m_content->layout())->addWidget(item);
}

// Loading hides everything else, a held team comes next, and an error fills the panel only when
// there is no team to show.
void TeamPanelView::rebuild()
{
    // Taken before the kept box is moved, which can cost its field the focus.
    const bool typing = m_email->hasFocus();
    QVBoxLayout *items = InvitePanelParts::renewContent(*this, *m_column, m_content, {m_inviteBox}, 14);

    if (m_state.loading) {
        items->addWidget(InvitePanelParts::loadingIndicator(QStringLiteral("Loading your team…"),
                                                            QStringLiteral("teamProgress"), m_content),
                         0, Qt::AlignLeft);
    } else if (m_state.team) {
        // Having an org is what separates a member from someone still without a team.
        if (m_state.team->org)
            addMemberView(*m_state.team);
        else
            addTeamlessView(*m_state.team);
        // Only an error from an action on the team sets errorBesideTeam. A failed load leaves it
        // false, so its message is not put under a team that is still held.
        if (m_state.error && m_state.errorBesideTeam)
            add(InvitePanelParts::errorLine(*m_state.error, QStringLiteral("teamError"), m_content));
    } else if (m_state.error) {
        // No team to show: the load itself failed, so the way on is loading again.
        auto *failed = new LoadFailedRow(*m_state.error, QStringLiteral("team"), m_content);
        connect(failed, &LoadFailedRow::retryRequested, this, &TeamPanelView::reloadRequested);
        add(failed);
    }
    // Runs after the branches so that the box matches the new state wherever it was placed.
    refreshInviteBox();
    // Gives the focus back only when this state shows the box; a loading panel, for example, has
    // no field to type in.
    if (typing && m_inviteBox->isVisibleTo(this))
        m_email->setFocus();
    updateGeometry();
}

// The parameter hides the heading() helper of this file inside this method.
void TeamPanelView::addInviteBox(const QString &heading)
{
    m_inviteHeading->setText(heading);
    InvitePanelParts::placeKept(*static_cast<QVBoxLayout *>(m_content->layout()), *m_inviteBox);
}

// Someone who cannot manage gets notes only and leaves early. For a manager the order is the
// invite box, open requests, the auto-join switch and then the members.
void TeamPanelView::addMemberView(const TeamView &team)
{
    const bool manage = m_state.canManage();
    if (!manage) {
        add(note(QStringLiteral("Ask your workspace admin to invite teammates."), QStringLiteral("adminNote"),
                 m_content));
        if (!team.members.isEmpty()) {
            add(InvitePanelParts::divider(m_content));
            add(note(QStringLiteral("You're a member of this organization."), QStringLiteral("memberNote"), m_content));
        }
        return;
    }
    addInviteBox(QStringLiteral("Invite a teammate"));
    // With no open requests the divider goes as well as the heading, so two dividers never stand
    // next to each other.
    if (!team.pending_requests.isEmpty()) {
        add(InvitePanelParts::divider(m_content));
        add(heading(QStringLiteral("Requests to join"), QStringLiteral("requestsHeading"), m_content));
        for (const TeamView::JoinRequest &request : team.pending_requests)
            add(requestRow(request));
    }
    add(InvitePanelParts::divider(m_content));

    auto *autoJoin = new QWidget(m_content);
    autoJoin->setObjectName(QStringLiteral("autoJoinRow"));
    auto *row = new QHBoxLayout(autoJoin);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QString label = QStringLiteral("Auto-approve anyone with your company email");
    row->addWidget(textLabel(label, AppFont::geist(12), AppColor::fgSoft(), QStringLiteral("autoJoinLabel"), autoJoin),
                   1);
    auto *toggle = new ToggleSwitch(autoJoin);
    toggle->setObjectName(QStringLiteral("autoJoinSwitch"));
    toggle->setAccessibleName(label);
    toggle->setChecked(team.auto_join);
    toggle->setEnabled(!m_state.working);
    // A click has already flipped the switch when this runs. setChecked emits toggled but not
    // clicked, so putting it back does not call this handler again.
    connect(toggle, &QAbstractButton::clicked, this, [this, toggle](bool on) {
        // The switch shows the held record; the new position arrives with the reload.
        toggle->setChecked(!on);
        Q_EMIT autoJoinRequested(on);
    });
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    add(autoJoin);

    add(InvitePanelParts::divider(m_content));
    add(heading(QStringLiteral("Members"), QStringLiteral("membersHeading"), m_content));
    for (const TeamView::Member &member : team.members)
        add(memberRow(member));
}

// Someone without a team either starts one by inviting or, if their organization is already there,
// asks to join it.
void TeamPanelView::addTeamlessView(const TeamView &team)
{
    // No discovery record counts the same as no existing organization: both lead to the first
    // invitation.
    if (!team.discoverable || !team.discoverable->org_exists) {
        addInviteBox(QStringLiteral("Invite your first teammate"));
        return;
    }
    QLabel *sentence = textLabel(TeamPanelCopy::orgExists(team.discoverable->domain), AppFont::geist(13),
                                 AppColor::fg(), QStringLiteral("orgExists"), m_content);
    sentence->setWordWrap(true);
    add(sentence);
    if (team.discoverable->request_pending) {
        add(note(QStringLiteral("Your request to join is pending an admin's approval."),
                 QStringLiteral("requestPending"), m_content));
    } else {
        auto *request = new InvitePill(
            m_state.working ? QStringLiteral("Requesting…") : QStringLiteral("Request to join"), m_content);
        request->setObjectName(QStringLiteral("requestJoinButton"));
        request->setEnabled(!m_state.working);
        connect(request, &QAbstractButton::clicked, this, &TeamPanelView::requestJoinRequested);
        // Bypasses add(), which passes no alignment; without AlignLeft the layout could stretch
        // the pill across the panel.
        static_cast<QVBoxLayout *>(m_content->layout())->addWidget(request, 0, Qt::AlignLeft);
    }
    // Once the request is pending its note says where it stands; the outcome of sending it would say it again.
    if (m_state.inviteResult && !team.discoverable->request_pending)
        add(textLabel(*m_state.inviteResult, AppFont::geist(11), AppColor::muted(), QStringLiteral("joinResult"),
                      m_content));
}

// Builds one row for an open request, with an approve pill and a deny icon. The row belongs to
// m_content and is replaced with it.
QWidget *TeamPanelView::requestRow(const TeamView::JoinRequest &request)
{
    auto *rowWidget = new QWidget(m_content);
    rowWidget->setObjectName(QStringLiteral("requestRow"));
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    row->addWidget(new MiddleElidedLabel(request.email, AppFont::geist(12), AppColor::fgSoft(),
                                         QStringLiteral("requestEmail"), rowWidget),
                   1);
    auto *approve = new InvitePill(QStringLiteral("Approve"), rowWidget);
    approve->setObjectName(QStringLiteral("approveButton"));
    approve->setAccessibleName(QStringLiteral("Approve ") + request.email);
    approve->setEnabled(!m_state.working);
    // Captures a copy of the request: the state it came from is replaced by every setState, so a
    // reference could dangle.
    connect(approve, &QAbstractButton::clicked, this, [this, request] { Q_EMIT approveRequested(request); });
    row->addWidget(approve, 0, Qt::AlignVCenter);
    auto *deny = new GlyphButton({QStringLiteral("xmark.circle"), 12, AppColor::muted()}, 18, rowWidget);
    deny->setObjectName(QStringLiteral("denyButton"));
    deny->setToolTip(QStringLiteral("Deny ") + request.email);
    // The button shows only an icon, so the tooltip text, which includes the address, also serves
    // as its accessible name.
    deny->setAccessibleName(deny->toolTip());
    connect(deny, &QAbstractButton::clicked, this, [this, request] { Q_EMIT denyRequested(request); });
    row->addWidget(deny, 0, Qt::AlignVCenter);
    return rowWidget;
}

QWidget *TeamPanelView::memberRow(const TeamView::Member &member)
{
    auto *rowWidget = new QWidget(m_content);
    rowWidget->setObjectName(QStringLiteral("memberRow"));
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(textLabel(member.email, AppFont::geist(12, QFont::Medium), AppColor::fg(),
                               QStringLiteral("memberEmail"), rowWidget));
    names->addWidget(
        textLabel(member.role, AppFont::geist(11), AppColor::muted(), QStringLiteral("memberRole"), rowWidget));
    row->addLayout(names, 1);
    // Admins get no remove button. The role is lowered for the test, so "Admin" and "ADMIN" count
    // too, while the row shows it as received.
    if (member.role.toLower() != QLatin1String("admin")) {
        auto *remove = new GlyphButton({QStringLiteral("person.badge.minus"), 12, AppColor::dangerFg()}, 18, rowWidget);
        remove->setObjectName(QStringLiteral("removeButton"));
        remove->setToolTip(QStringLiteral("Remove ") + member.email + QStringLiteral(" from the team"));
        remove->setAccessibleName(remove->toolTip());
        connect(remove, &QAbstractButton::clicked, this, [this, member] { Q_EMIT removeRequested(member); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
    }
    return rowWidget;
}

// ---- the binder

TeamPanelBinder::TeamPanelBinder(TeamPanelView &view, TeamClient &client)
    : QObject(&view)
    , m_view(&view)
    , m_client(client)
{
    // Each signal of the view that needs the backend ends in one slot here. The binder is the
    // view's child; the client is only referenced and must outlive it.
    connect(&view, &TeamPanelView::inviteRequested, this, &TeamPanelBinder::invite);
    connect(&view, &TeamPanelView::removeRequested, this, &TeamPanelBinder::remove);
    connect(&view, &TeamPanelView::requestJoinRequested, this, &TeamPanelBinder::requestJoin);
    connect(&view, &TeamPanelView::approveRequested, this, &TeamPanelBinder::approve);
    connect(&view, &TeamPanelView::denyRequested, this, &TeamPanelBinder::deny);
    connect(&view, &TeamPanelView::autoJoinRequested, this, &TeamPanelBinder::setAutoJoin);
    connect(&view, &TeamPanelView::reloadRequested, this, &TeamPanelBinder::load);
}

template <typename Change>
void TeamPanelBinder::change(Change &&change)
{
    InvitePanelParts::changeState(m_view, std::forward<Change>(change));
}

void TeamPanelBinder::load()
{
    detach(loading(), "TeamPanel.load");
}

// Asks for the membership first and the team second, and shows the loading line across both. By
// the time the team is drawn, canManage can already use the membership.
QCoro::Task<void> TeamPanelBinder::loading()
{
    QPointer<TeamPanelBinder> self(this);
    // Also drops the error of an earlier action, so it does not reappear beside the freshly loaded
    // team.
    change([](TeamPanelState &s) {
        s.loading = true;
        s.error.reset();
        s.errorBesideTeam = false;
    });
    std::optional<OrgMembership> membership;
    try {
        membership = co_await m_client.membership();
    } catch (const TeamClientError &) {
        // Silently: the record's is_admin decides instead.
    }
    if (!self)
        co_return;
    // Stored even when empty: after a failed request an older membership must not outrank the new
    // record's is_admin.
    change([&](TeamPanelState &s) { s.membership = membership; });
    std::optional<TeamView> team;
    try {
        team = co_await m_client.team();
    } catch (const TeamClientError &) {
    }
    // Checked again because the second request was another wait in which the binder could go.
    if (!self)
        co_return;
    // A failed load keeps the team held before and only adds the error; rebuild then decides which
    // of them to show.
    change([&](TeamPanelState &s) {
        if (team)
            s.team = std::move(team);
        else
            s.error = TeamPanelCopy::loadFailed;
        s.loading = false;
    });
}

namespace {

// QDebug puts a space between the parts, so "team invite" is logged as "team invite failed: …".
void logFailure(const char *what, const TeamClientError &error)
{
    qCCritical(Log::teamInvite).noquote() << what << "failed:" << error.description();
}

} // namespace

void TeamPanelBinder::invite()
{
    if (!m_view)
        return;
    // Taken now and passed by value, so the request keeps its own address once this slot has
    // returned.
    const QString email = m_view->state().inviteEmail;
    // Marks the panel busy and removes the last outcome before the request starts, as its
    // completion is what clears the flag.
    change([](TeamPanelState &s) {
        s.working = true;
        s.inviteResult.reset();
    });
    detach(inviting(email), "TeamPanel.invite");
}

QCoro::Task<void> TeamPanelBinder::inviting(QString email)
{
    QPointer<TeamPanelBinder> self(this);
    std::optional<QString> link;
    try {
        // The link doubles as the mark of success: it stays empty when the client throws.
        link = (co_await m_client.inviteTeam(email)).first;
    } catch (const TeamClientError &error) {
        logFailure("team invite", error);
    }
    // Comes before the check on the binder, so the event is recorded for a sent invite even when
    // the panel is gone.
    if (link)
        Analytics::shared().capture(QStringLiteral("invite_sent"),
                                    {{QStringLiteral("invite_kind"), QStringLiteral("team")}});
    if (!self)
        co_return;
    // Outcome, address and busy flag change in one edit, hence in one redraw. A failure leaves the
    // address in the field for another try.
    change([&](TeamPanelState &s) {
        if (link) {
            s.inviteResult = TeamPanelCopy::inviteSent(*link);
            s.inviteEmail.clear();
        } else {
            s.inviteResult = TeamPanelCopy::inviteFailed;
        }
        s.working = false;
    });
}

// The common course of remove, approve, deny and auto-join: wait for the call, then reload or
// report the failure. `what` is kept as a bare pointer across the wait, so it must be a literal or
// live as long; `failure` is a copy of its own.
QCoro::Task<void> TeamPanelBinder::changing(QCoro::Task<void> call, const char *what, QString failure, bool ownsWorking)
{
    QPointer<TeamPanelBinder> self(this);
    bool done = false;
    try {
        co_await std::move(call);
        done = true;
    } catch (const TeamClientError &error) {
        logFailure(what, error);
    }
    if (!self)
        co_return;
    if (done) {
        // Awaited and not detached, so the busy flag stays set until the new record has arrived.
        co_await loading();
    } else {
        change([&](TeamPanelState &s) {
            s.error = failure;
            // With a team on show the message goes below it; without one the error takes the panel
            // and offers a reload.
            s.errorBesideTeam = s.team.has_value();
        });
    }
    // The reload was a further wait, so the binder is checked once more. A caller that did not set
    // the flag must not clear it, or it would end the busy state of an invite still under way.
    if (self && ownsWorking)
        change([](TeamPanelState &s) { s.working = false; });
}

void TeamPanelBinder::remove(TeamView::Member member)
{
    // The remove button neither sets nor clears the shared working flag.
    detach(changing(m_client.removeTeamMember(member.cognito_sub), "team remove",
                    TeamPanelCopy::removeFailed(member.email), false),
           "TeamPanel.remove");
}

void TeamPanelBinder::approve(TeamView::JoinRequest request)
{
    // Set before the client is called, because a QCoro task starts running at the call and not
    // when it is awaited.
    change([](TeamPanelState &s) { s.working = true; });
    detach(changing(m_client.approveJoinRequest(request.cognito_sub), "approve",
                    TeamPanelCopy::approveFailed(request.email), true),
           "TeamPanel.approve");
}

// Works like approve: the client gets the person's cognito_sub, while a failure message names the
// e-mail, which the user can recognize.
void TeamPanelBinder::deny(TeamView::JoinRequest request)
{
    change([](TeamPanelState &s) { s.working = true; });
    detach(
        changing(m_client.denyJoinRequest(request.cognito_sub), "deny", TeamPanelCopy::denyFailed(request.email), true),
        "TeamPanel.deny");
}

// The view has already put the switch back. If the call fails it simply stays there with the
// message; if it succeeds the reload moves it.
void TeamPanelBinder::setAutoJoin(bool enabled)
{
    change([](TeamPanelState &s) { s.working = true; });
    detach(changing(m_client.setTeamAutoJoin(enabled), "auto-join toggle", TeamPanelCopy::autoJoinFailed, true),
           "TeamPanel.setAutoJoin");
}

void TeamPanelBinder::requestJoin()
{
    // inviteResult also holds the outcome of a join request, so an older message is cleared before
    // a new attempt.
    change([](TeamPanelState &s) {
        s.working = true;
        s.inviteResult.reset();
    });
    detach(requestingJoin(), "TeamPanel.requestJoin");
}

QCoro::Task<void> TeamPanelBinder::requestingJoin()
{
    QPointer<TeamPanelBinder> self(this);
    std::optional<QString> status;
    try {
        status = co_await m_client.requestJoinTeam();
    } catch (const TeamClientError &error) {
        logFailure("request-join", error);
    }
    if (!self)
        co_return;
    // Only an accepted request can have changed the record, so a failed one skips the reload and
    // goes straight to its message.
    if (status) {
        co_await loading();
        if (!self)
            co_return;
    }
    // Written after the reload, so the button stays disabled until the panel knows whether the
    // request is now pending.
    change([&](TeamPanelState &s) {
        // The wrapped text gives both arms the type joinOutcome returns. An unknown status yields
        // no message, while a failed call always yields one.
        s.inviteResult = status ? TeamPanelCopy::joinOutcome(*status) : std::optional(TeamPanelCopy::requestFailed);
        s.working = false;
    });
}

} // namespace quillstead
