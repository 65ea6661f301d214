/*
 * Draws a proposed email and lets the user edit it, pick the sending account and approve it.
 * Decisions live in the payload and are written through the actions; the card keeps what is
 * expanded and a signature fetched in the background. Approval goes from approve(), which may ask
 * first, to proceedApprove(), which commits an open edit and starts runApproval(). Accounts and
 * signatures arrive through static coroutines that outlive the card if need be, and a generation
 * number keeps a late signature from replacing that of an account chosen since.
 */
#include "app/Main/Thread/Cards/EmailCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/Cards/CardOverflow.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/RecipientList.h"
#include "core/Actions/Mail/BookingPreviewRules.h"
#include "core/Actions/Mail/MailThread.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "core/Chat/Presentation/EditCommit.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "core/Services/Async/Async.h"
#include "ui/ConfirmPrompt.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/MailThreadView.h"
#include "ui/RoleAccessible.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Serves both as the limit of the collapsed body and as the threshold for "Show more". The two
// have to agree, or the button would appear with nothing hidden, or be missing when something is.
constexpr int collapsedLines = 4;

} // namespace

// A null `services` is replaced by the shared null object, so m_services can be used everywhere
// without a check.
EmailCard::EmailCard(const ChatMessage &message, CardActions *actions, std::shared_ptr<CardServices> services,
                     QWidget *parent)
    : RedrawnCard(MessageKind::emailProposal, message, CardHue::email(), actions, parent)
    , m_services(services ? std::move(services) : NullCardServices::shared())
{
    setObjectName(QStringLiteral("emailCard"));
    makeEditor(QStringLiteral("Email text"), 110, 300);
    if (!m_services->googleAccounts())
        detach(runAccountsLoad(this, m_services), "EmailCard.loadGoogleAccounts");
    fetchDefaultSignature();
    redraw();
}

void EmailCard::editedTextChanged()
{
    // The same two conditions that fill() hands to addSendEnd(), plus the working text. Keep them
    // in step, or typing would enable a button the next drawing disables.
    if (m_send.approve)
        m_send.approve->setEnabled(canApprove() && !noAddress() && editedTextSendable());
}

std::optional<EmailProposalPayload> EmailCard::payload() const
{
    return payloadAs<EmailProposalPayload>();
}

// Also false when the payload can't be read, so a false answer doesn't prove there is a recipient.
// True does imply a readable payload.
bool EmailCard::noAddress() const
{
    const std::optional<EmailProposalPayload> mail = payload();
    return mail && !mail->to.isSendableAddress();
}

bool EmailCard::needsConfirmation() const
{
    const std::optional<EmailProposalPayload> mail = payload();
    if (!mail)
        return false;
    // The two flags are matched to SendFlags by position: the unverified recipient first, the
    // unfilled placeholder second. Swapping them would still compile.
    return MailCardRules::needsSendConfirmation(
        {mail->recipientUnverified.value_or(false), mail->placeholderUnfilled.value_or(false)}, m_editing,
        m_editor->toPlainText(), mail->body);
}

// Guards editing as well as approval. A missing address is tested apart in approve(), because a
// mail without one may still be edited.
bool EmailCard::canApprove() const
{
    return actions() && !m_inFlight && !applyRunning();
}

// Accounts that aren't loaded yet count as none. The services' order is kept, and
// effectiveFromEmail() relies on it when it falls back to the first account.
QList<IntegrationsStatusParsing::AccountStatus> EmailCard::googleAccounts() const
{
    QList<IntegrationsStatusParsing::AccountStatus> active;
    for (const auto &account : m_services->googleAccounts().value_or(QList<IntegrationsStatusParsing::AccountStatus>{}))
        if (account.status == QStringLiteral("active"))
            active.append(account);
    return active;
}

// The payload's own address wins, then the primary active account, then the first active one. With
// "work" and "home" active, "home" primary and no address in the payload, the card shows "home";
// if neither were primary it would show "work". With no account at all the From row is left out.
std::optional<QString> EmailCard::effectiveFromEmail() const
{
    const std::optional<EmailProposalPayload> mail = payload();
    if (mail && mail->fromAccountEmail && !mail->fromAccountEmail->isEmpty())
        return mail->fromAccountEmail;
    const QList<IntegrationsStatusParsing::AccountStatus> accounts = googleAccounts();
    for (const auto &account : accounts)
        if (account.primary)
            return account.label;
    if (!accounts.isEmpty())
        return accounts.first().label;
    return std::nullopt;
}

// A signature set in the payload takes precedence over the fetched one, whatever it contains. Text
// that comes out empty is reported as no signature, so fill() doesn't draw a caption with nothing
// under it.
std::optional<QString> EmailCard::effectiveSignatureText() const
{
    const std::optional<EmailProposalPayload> mail = payload();
    QString html;
    if (mail && mail->signatureHtml)
        html = *mail->signatureHtml;
    else if (m_lazySignatureHtml)
        html = *m_lazySignatureHtml;
    // Keeps the HTML last converted together with its plain text. Redraws that ask with the same
    // HTML reuse the text, and different HTML replaces the pair, so no other method has to clear
    // it.
    if (!m_signatureRead || m_signatureRead->first != html)
        m_signatureRead.emplace(html, MailCardRules::stripHtmlToPlainText(html));
    const QString &text = m_signatureRead->second;
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void EmailCard::fetchDefaultSignature()
{
    const std::optional<EmailProposalPayload> mail = payload();
    const bool stored = mail && mail->signatureHtml;
    // The constructor and each messageChanged() come through here, and the flag holds them to one
    // default fetch per card. A payload with a signature of its own returns without using the flag
    // up, so a fetch remains possible should that signature go away.
    if (m_didLazyFetchSignature || stored || effectiveSignatureText())
        return;
    m_didLazyFetchSignature = true;
    detach(runSignature(this, m_services, m_signatureGeneration, std::nullopt), "EmailCard.defaultSignature");
}

// Holds the services by shared_ptr and the card by QPointer: the services stay alive until the
// answer is in, the card need not. `generation` is the number at the time of asking, which
// signatureArrived() compares with the current one.
QCoro::Task<void> EmailCard::runSignature(QPointer<EmailCard> card, std::shared_ptr<CardServices> services,
                                          quint64 generation, std::optional<QString> account)
{
    const std::optional<QString> html = co_await services->signatureHtml(std::move(account));
    if (card)
        card->signatureArrived(generation, html);
}

// The accounts are not passed on from here; the redraw picks them up through googleAccounts().
QCoro::Task<void> EmailCard::runAccountsLoad(QPointer<EmailCard> card, std::shared_ptr<CardServices> services)
{
    co_await services->loadGoogleAccounts();
    // Loaded inside the constructor, the accounts are drawn by its own first drawing.
    if (card && card->hasDrawn())
        card->redraw();
}

void EmailCard::signatureArrived(quint64 generation, const std::optional<QString> &html)
{
    // An answer for an earlier choice and an answer without HTML are both dropped, and whatever
    // signature is showing stays.
    if (generation != m_signatureGeneration || !html)
        return;
    m_lazySignatureHtml = html;
    redraw();
}

void EmailCard::selectFromAccount(const IntegrationsStatusParsing::AccountStatus &account)
{
    if (!actions())
        return;
    // An empty key is stored as none and not as an empty string. The signature request below and
    // the reply thread in fill() fall back to the address only when no key is set.
    const std::optional<QString> key = account.accountKey.isEmpty() ? std::nullopt : std::optional(account.accountKey);
    const std::optional<QString> label = account.label;
    const bool written = actions()->updatePayload<EmailProposalPayload>(m_message.id, [&](EmailProposalPayload &mail) {
        mail.fromAccountKey = key;
        mail.fromAccountEmail = label;
        // The stored signature belongs to the account being left. It would also win over the new
        // one in effectiveSignatureText(), and the fetch below would have no visible effect.
        mail.signatureHtml.reset();
    });
    // If the choice wasn't stored, the card still shows the old account, and so the old signature
    // has to stay.
    if (!written)
        return;
    // Raising the number makes requests still under way stale. If it stood at 3, a default fetch
    // begun earlier carries 3, this request carries 4, and the older answer is dropped even if it
    // comes in last. The flag is set so that no default fetch starts on top of the chosen
    // account's.
    m_lazySignatureHtml.reset();
    m_didLazyFetchSignature = true;
    ++m_signatureGeneration;
    detach(runSignature(this, m_services, m_signatureGeneration, key ? key : label), "EmailCard.accountSignature");
}

void EmailCard::messageChanged()
{
    if (const std::optional<EmailProposalPayload> mail = payload())
        closeEditorOnceDecided(mail->status);
    // The changed message may come without a signature, unlike the one before it.
    fetchDefaultSignature();
}

void EmailCard::beginEdit()
{
    if (!canApprove())
        return;
    beginEditing(storedBody());
}

// An unreadable payload gives an empty text; the message's own body is not used in its place.
QString EmailCard::storedBody() const
{
    const std::optional<EmailProposalPayload> mail = payload();
    return mail ? mail->body : QString();
}

void EmailCard::writeBody(const QString &text)
{
    actions()->updatePayload<EmailProposalPayload>(m_message.id, [&text](EmailProposalPayload &edited) {
        edited.body = text;
        // The warning was about the text just replaced. Saving a rewritten body withdraws it, and
        // with it the confirmation, unless the recipient is unverified.
        edited.placeholderUnfilled.reset();
    });
}

void EmailCard::commitEdit()
{
    commitEditing(storedBody(), [this](const QString &text) { writeBody(text); });
}

void EmailCard::approve()
{
    if (!canApprove() || noAddress())
        return;
    if (!needsConfirmation()) {
        proceedApprove();
        return;
    }
    const std::optional<EmailProposalPayload> mail = payload();
    const bool unverified = mail && mail->recipientUnverified.value_or(false);
    const MailCardRules::Confirmation question
        = MailCardRules::sendConfirmation(unverified, mail ? std::optional(mail->to.address) : std::nullopt);
    // The card may be destroyed while the prompt is open, so `self` is tested before any member is
    // used.
    const QPointer<EmailCard> self(this);
    const bool confirmed
        = ConfirmPrompt::ask(this, {question.title, question.message, MailCardCopy::cancel, MailCardCopy::sendAnyway});
    if (!self || !confirmed || !actions())
        return;
    // The prompt ran the event loop: approve only a card that still waits.
    const std::optional<ChatMessage> now = actions()->message(m_message.id);
    // Only a proposal still pending or failed goes on. If it was applied elsewhere while the
    // question stood open, the status is applied and the approval ends here without a second send.
    // A message that is gone yields an empty status, which differs from both values and stops it
    // too.
    const std::optional<ProposalStatus> status = now ? ProposalPayloadKinds::proposalStatus(*now) : std::nullopt;
    if (status != ProposalStatus::pending && status != ProposalStatus::failed)
        return;
    proceedApprove();
}

void EmailCard::proceedApprove()
{
    if (!canApprove())
        return;
    // Computed before the commit, as writeBody() clears the placeholder flag it depends on.
    const bool overrideUnverified = needsConfirmation();
    if (!commitBeforeApproval(storedBody(), [this](const QString &text) { writeBody(text); }))
        return;
    // Copied so that the callback captures the id by value and holds nothing of the card.
    const QString id = m_message.id;
    runApproval([id, overrideUnverified](
                    CardActions &actions) { return actions.apply(id, {.overrideUnverified = overrideUnverified}); },
                "EmailCard.approve");
}

// How many lines the body takes depends on its width, so "Show more" is judged again at each
// resize of the text. The event is only observed and goes on to the base class.
bool EmailCard::eventFilter(QObject *watched, QEvent *event)
{
    // The type first, as in the HUD's view: a body being destroyed still sends its events here.
    if (event->type() == QEvent::Resize && watched == m_bodyText)
        updateShowMore();
    return RedrawnCard::eventFilter(watched, event);
}

// Counts lines at the text's present width, so the answer given while fill() runs is provisional
// until the first resize. A body of exactly four lines fits, as 4 > 4 is false, unless the length
// test claims it. The test ignores m_bodyExpanded, which is why "Show less" remains on an expanded
// body.
void EmailCard::updateShowMore()
{
    if (!m_showMore || !m_bodyText)
        return;
    // Also a short body of many lines: four lines cut it.
    const bool longer = MailCardRules::exceedsCollapsedLength(m_bodyText->text())
        || m_bodyText->lineCount(m_bodyText->width()) > collapsedLines;
    m_showMore->setVisible(longer);
}

QWidget *EmailCard::recipientRow(const QString &label, const QList<EmailProposalPayload::Recipient> &recipients,
                                 QWidget *parent)
{
    auto *row = new QWidget(parent); // parent: the caller's
    // The label also picks the object name: "To" gives toRow and any other label ccRow, so a
    // further kind of row would need a case of its own.
    row->setObjectName(label == QStringLiteral("To") ? QStringLiteral("toRow") : QStringLiteral("ccRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(MailCardParts::caption(label, row), 0, Qt::AlignTop);
    QList<RecipientList::Person> people;
    people.reserve(recipients.size());
    for (const EmailProposalPayload::Recipient &recipient : recipients)
        people.append({recipient.displayName, recipient.address});
    layout->addWidget(new RecipientList(std::move(people), CardHue::email(), row), 1);
    return row;
}

QWidget *EmailCard::fromRow(const QString &address, QWidget *parent)
{
    auto *row = new QWidget(parent); // parent: the caller's
    row->setObjectName(QStringLiteral("fromRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(MailCardParts::caption(QStringLiteral("From"), row), 0, Qt::AlignTop);
    const std::optional<EmailProposalPayload> mail = payload();
    const QList<IntegrationsStatusParsing::AccountStatus> accounts = googleAccounts();
    // Reset because the branch below may draw plain text, and the menu of an earlier drawing must
    // not linger here.
    m_senderMenu = nullptr;
    // A choice needs two active accounts and a proposal that is still pending. With one account,
    // or once the proposal is applied, rejected or failed, the address is fixed text.
    if (accounts.size() >= 2 && mail && mail->status == ProposalStatus::pending) {
        m_senderMenu = new QToolButton(row);
        m_senderMenu->setObjectName(QStringLiteral("senderMenu"));
        m_senderMenu->setAutoRaise(true);
        m_senderMenu->setFont(AppFont::geist(12.5, QFont::Medium));
        m_senderMenu->setText(address + QStringLiteral("  ") + SymbolGlyphs::text(u"chevron.down"));
        m_senderMenu->setAccessibleName(QStringLiteral("Send from ") + address);
        RoleAccessible::readAsMenuButton(*m_senderMenu);
        auto *menu = new QMenu(m_senderMenu);
        for (const auto &account : accounts) {
            const QString shown = account.label.value_or(account.accountKey);
            QAction *item = menu->addAction(account.label == address ? shown + QStringLiteral("  ✓") : shown);
            // `account` is captured by value: the list it comes from is local and long gone when
            // the entry is picked.
            connect(item, &QAction::triggered, this, [this, account] { selectFromAccount(account); });
        }
        m_senderMenu->setMenu(menu);
        layout->addWidget(m_senderMenu);
    } else {
        layout->addWidget(MailCardParts::selectableText(address, AppFont::geist(12.5, QFont::Medium), AppColor::fg(),
                                                        QStringLiteral("fromAddress"), row),
                          1);
    }
    layout->addStretch();
    return row;
}

void EmailCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    const std::optional<EmailProposalPayload> mail = payload();
    const std::optional<ProposalStatus> status = mail ? std::optional(mail->status) : std::nullopt;
    // A thread id is what makes a mail a reply. It brings in the thread section, shows the "Re"
    // marker and changes the wording of the receipt.
    const bool reply = mail && mail->threadId;
    skin()->setRejected(status == ProposalStatus::rejected);

    body->addWidget(MailCardParts::sendEyebrow({QStringLiteral("envelope"), QStringLiteral("Email"), CardHue::email()},
                                               mail, reply, host));

    if (reply) {
        const auto [thread, column] = MailCardParts::replyContext(host);
        auto *toggle
            = new PlainTextButton(m_previewExpanded ? QStringLiteral("Replying in thread — hide")
                                                    : QStringLiteral("Replying in thread — show"),
                                  {AppFont::geistMono(10),
                                   AppColor::muted(),
                                   std::nullopt,
                                   std::nullopt,
                                   {},
                                   std::nullopt,
                                   false,
                                   m_previewExpanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                                   10},
                                  thread);
        toggle->setObjectName(QStringLiteral("threadToggle"));
        RoleAccessible::readAsDisclosure(*toggle, m_previewExpanded);
        toggle->setToolTip(m_previewExpanded ? QStringLiteral("Hide the thread")
                                             : QStringLiteral("Show the emails you're replying to"));
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            // Kept on the card and not on the button, since a redraw builds the rows anew and
            // would otherwise forget it.
            m_previewExpanded = !m_previewExpanded;
            redraw();
        });
        column->addWidget(toggle, 0, Qt::AlignLeft);
        if (m_previewExpanded) {
            // Without a fetcher the thread can't be loaded, and the preview stored in the payload
            // is shown if there is one. With a fetcher the same preview goes along as the view's
            // fallback.
            if (const MailThreadFetcher fetcher = m_services->mailThreads()) {
                MailThreadView::Options options;
                options.provider = MailThreadProvider::gmail;
                options.threadId = *mail->threadId;
                options.account = mail->fromAccountKey ? mail->fromAccountKey : mail->fromAccountEmail;
                options.fallbackPreview = mail->replyPreview;
                options.accent = CardHue::email();
                // A thread the account can no longer read offers its reconnection, as a card's
                // Connect does.
                options.onReconnect = [cards = QPointer<CardActions>(actions())](MailThreadProvider provider) {
                    // The view can call this long after the drawing, when the actions may no
                    // longer exist.
                    if (cards)
                        Q_EMIT cards->integrationsRequested(integrationId(provider), false);
                };
                column->addWidget(new MailThreadView(options, fetcher, thread));
            } else if (mail->replyPreview) {
                column->addWidget(MailCardParts::selectableText(*mail->replyPreview, AppFont::geist(11.5),
                                                                AppColor::muted(), QStringLiteral("replyPreview"),
                                                                thread));
            }
        }
        body->addWidget(thread);
    }

    if (const std::optional<QString> from = effectiveFromEmail())
        body->addWidget(fromRow(*from, host));

    // Three cases: a readable mail without a usable address says so, one with an address lists it,
    // and an unreadable payload gets no To row at all.
    if (noAddress()) {
        auto *row = new QWidget(host);
        row->setObjectName(QStringLiteral("toRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(MailCardParts::caption(QStringLiteral("To"), row));
        layout->addWidget(textLabel(QStringLiteral("No address yet"), AppFont::geist(12), AppColor::warnFg(),
                                    QStringLiteral("noAddress"), row),
                          1);
        body->addWidget(row);
    } else if (mail) {
        body->addWidget(recipientRow(QStringLiteral("To"), {mail->to}, host));
    }

    const bool sent = m_message.status == MessageStatus::sent;
    if (mail && !sent) {
        // A missing address replaces the warning about an unverified one, since there is nothing
        // to verify yet. The placeholder warning is independent and can stand beside either.
        if (noAddress())
            body->addWidget(
                MailCardParts::warning(MailCardCopy::noAddressWarning, QStringLiteral("noAddressWarning"), host));
        else if (mail->recipientUnverified.value_or(false))
            body->addWidget(
                MailCardParts::warning(MailCardCopy::unverifiedWarning, QStringLiteral("unverifiedWarning"), host));
        if (mail->placeholderUnfilled.value_or(false))
            body->addWidget(
                MailCardParts::warning(MailCardCopy::placeholderWarning, QStringLiteral("placeholderWarning"), host));
    }
    if (mail && !mail->cc.isEmpty())
        body->addWidget(recipientRow(QStringLiteral("Cc"), mail->cc, host));

    auto *subject = new QWidget(host);
    subject->setObjectName(QStringLiteral("subjectRow"));
    auto *subjectLine = new QHBoxLayout(subject);
    subjectLine->setContentsMargins(0, 0, 0, 0);
    subjectLine->setSpacing(8);
    QLabel *re = MailCardParts::caption(QStringLiteral("Re"), subject);
    re->setObjectName(QStringLiteral("reMarker"));
    // The marker keeps its width while hidden, so the subject starts at the same place in a new
    // mail as in a reply.
    QSizePolicy keepPlace = re->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    re->setSizePolicy(keepPlace);
    re->setVisible(reply);
    subjectLine->addWidget(re, 0, Qt::AlignTop);
    subjectLine->addWidget(MailCardParts::selectableText(mail ? mail->subject : QStringLiteral("(no subject)"),
                                                         AppFont::geist(13.5, QFont::Medium), AppColor::fg(),
                                                         QStringLiteral("subject"), subject),
                           1);
    body->addWidget(subject);

    // Nulled before the branch: while the editor is open no body text is made, and eventFilter()
    // and updateShowMore() must not come upon the widgets of an earlier drawing.
    m_bodyText = nullptr;
    m_showMore = nullptr;
    if (!addEditorWhileEditing(body)) {
        auto *block = new QWidget(host);
        block->setObjectName(QStringLiteral("bodyBlock"));
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(32, 0, 0, 0);
        column->setSpacing(4);
        m_bodyText = new LineLimitedText(block);
        m_bodyText->setObjectName(QStringLiteral("emailBody"));
        m_bodyText->setTextFont(AppFont::geist(13));
        m_bodyText->setColour(AppColor::fgSoft());
        const CardDisplayLimits::BodyHead head = CardDisplayLimits::bodyHead(mail ? mail->body : QString());
        m_bodyText->setText(BookingPreviewRules::withBookingTokensHidden(head.shown));
        // There are two cuts. bodyHead() has already shortened a very long body, and the line
        // limit applies on top while collapsed. Expanding lifts only the second, which is why an
        // expanded body can still end with a caption for what was omitted.
        m_bodyText->setMaximumLines(m_bodyExpanded ? 0 : collapsedLines);
        m_bodyText->installEventFilter(this);
        column->addWidget(m_bodyText);
        if (m_bodyExpanded && head.omitted > 0)
            column->addWidget(CardOverflow::omittedCaption(head.omitted, block));
        auto *more = new PlainTextButton(m_bodyExpanded ? QStringLiteral("Show less") : QStringLiteral("Show more"),
                                         {.font = AppFont::geistMono(10), .colour = CardHue::email()}, block);
        more->setObjectName(QStringLiteral("showMore"));
        RoleAccessible::readAsDisclosure(*more, m_bodyExpanded);
        connect(more, &QAbstractButton::clicked, this, [this] {
            m_bodyExpanded = !m_bodyExpanded;
            redraw();
        });
        m_showMore = more;
        column->addWidget(more, 0, Qt::AlignLeft);
        body->addWidget(block);
        updateShowMore();
    }

    // A token stored in the payload goes before one found in the text, and an empty one counts as
    // missing. The search runs over the whole body, not the shortened head drawn above.
    std::optional<QString> token;
    if (mail && mail->bookingToken && !mail->bookingToken->isEmpty())
        token = mail->bookingToken;
    else
        token = shownBookingToken(mail ? mail->body : QString());
    if (QWidget *booking = bookingPreview(
            token, mail ? MailCardRules::mailRecipientFirstName(mail->to.displayName, mail->to.address) : std::nullopt,
            mail ? mail->bookingViewSnapshot : std::nullopt))
        body->addWidget(booking);

    if (const std::optional<QString> signature = effectiveSignatureText()) {
        auto *row = new QWidget(host);
        row->setObjectName(QStringLiteral("signatureRow"));
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(32, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(textLabel(QStringLiteral("SIGNATURE"), trackedMono(9.5, 0.76), AppColor::muted2(),
                                    QStringLiteral("signatureCaption"), row));
        auto *text = new LineLimitedText(row);
        text->setObjectName(QStringLiteral("signatureText"));
        text->setTextFont(AppFont::geist(12));
        text->setColour(AppColor::fgSoft());
        text->setMaximumLines(6);
        text->setText(*signature);
        column->addWidget(text);
        body->addWidget(row);
    }
    if (m_services->footerActive()) {
        QLabel *footer = textLabel(MailCardCopy::footer, AppFont::geist(11.5), AppColor::muted2(),
                                   QStringLiteral("footerRow"), host);
        footer->setContentsMargins(32, 0, 0, 0);
        body->addWidget(footer);
    }

    // The missing address is passed apart from canApprove(), in line with beginEdit(), which asks
    // for no address. The receipt's wording follows `reply`, so an answer in a thread reads "Reply
    // sent".
    m_send = addSendEnd(
        body, mail ? mail->errorMessage : std::nullopt,
        mail ? std::optional<ProposalStatus>(mail->status) : std::nullopt, canApprove(), !noAddress(),
        reply ? QStringLiteral("Reply sent") : QStringLiteral("Email sent"), [this] { approve(); },
        [this] { beginEdit(); }, mail && mail->answerLost.value_or(false));
}

} // namespace quillstead
