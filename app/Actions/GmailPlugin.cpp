/*
 * Turns the tag's fields into a pending e-mail card and, once approved, turns that card into a
 * mail. propose resolves the To and Cc texts to addresses, settles the subject and picks the
 * sending mailbox. apply goes through send, which checks the header values again and hands over to
 * sendDirect or sendViaBackend. Both routes render the booking card before they build the mail and
 * collect the outcome in a copy of the payload, so a failed card keeps what was gathered before
 * the failure.
 */
#include "app/Actions/GmailPlugin.h"

#include "app/Actions/GoogleTokenService.h"

#include "app/Services/Account/EmailFooterPolicy.h"
#include "app/Services/Account/EmailFormattingPolicy.h"
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/ActionTags/ProposalBuilders.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Actions/Mail/BookingChips.h"
#include "core/Actions/Mail/MailComposition.h"
#include "core/Actions/Plugins/RecipientCopy.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Actions/Policy/OrgPolicyClient.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"

#include <QUuid>

namespace quillstead {

namespace {

// Serves as the resolver's channel, the channel of a recorded confirmation and the provider of a
// backend request, so a change here reaches all three.
const QString channel = QStringLiteral("gmail");

QString draftFailed(const QString &reason)
{
    return QStringLiteral("_\u2717 Gmail draft failed: ") + reason + u'_';
}

// A field missing from the tag reads as an empty string; this turns it back into no value. Callers
// trim first, so a field of blanks counts as missing too.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The body comes separately because sendDirect passes a personalised text and the header check
// passes none. Signature and booking card are left to the caller. Both threading headers get the
// one message id the card holds.
MailComposition::Draft draftOf(const EmailProposalPayload &payload, QString body)
{
    MailComposition::Draft draft;
    draft.to = payload.to.address;
    for (const EmailProposalPayload::Recipient &cc : payload.cc)
        draft.cc.append(cc.address);
    draft.subject = payload.subject;
    draft.body = std::move(body);
    draft.inReplyTo = payload.inReplyToMessageId;
    draft.references = payload.inReplyToMessageId;
    return draft;
}

// "To isn't valid." for the first header value of a stored or edited card that would add a header
// or a recipient; nothing when the card can go.
std::optional<QString> invalidHeaderText(const EmailProposalPayload &payload)
{
    // Judges the same draft fields that sendDirect builds its mail from, so the check and the mail
    // can't differ on an address or subject. The body is left empty, as only header values matter
    // here.
    const std::optional<MailComposition::HeaderField> field
        = MailComposition::firstInvalidHeader(draftOf(payload, QString()));
    if (!field)
        return std::nullopt;
    // References carries the In-Reply-To value: the card knows only the latter.
    const MailComposition::HeaderField named
        = *field == MailComposition::HeaderField::references ? MailComposition::HeaderField::inReplyTo : *field;
    // The text is complete with its prefix, so callers put it on the card unchanged.
    return QStringLiteral("Gmail send failed: ") + MailComposition::headerName(named) + QStringLiteral(" isn't valid.");
}

// Clears answerLost so that a flag from an earlier attempt doesn't outlive a plain failure. Code
// reporting a lost answer must therefore set the flag after this call, not before.
EmailProposalPayload failed(EmailProposalPayload payload, QString text)
{
    payload.status = ProposalStatus::failed;
    payload.errorMessage = std::move(text);
    payload.answerLost.reset();
    return payload;
}

} // namespace

GmailPlugin::Environment GmailPlugin::Environment::fromApplication()
{
    Environment environment;
    environment.hosts = ProviderHosts::configured();
    environment.contactsBase = AppConfig::shared().value(AppConfig::ContactsApiBaseUrl).value_or(QString());
    environment.webBase = BookingChips::bookingWebBase();
    // The three functions read the shared state when they are called, so a plugin sees accounts,
    // label and policy as they are at that moment. The hosts and bases above are fixed when the
    // environment is made.
    environment.googleAccounts = [] {
        const auto &cached = IntegrationsClient::shared().cachedStatus();
        const auto google = cached.find(IntegrationsClient::Provider::google);
        return google == cached.end() ? QList<IntegrationsStatusParsing::AccountStatus>() : google->second.accounts;
    };
    environment.heldKeyLabel = [] { return ActionTagPrompt::publishedAssistantKeyLabel(); };
    environment.sendViaBackend
        = [] { return SendRouting::route(EffectivePolicyStore::shared().policy()) == SendRoute::backend; };
    return environment;
}

GmailPlugin::GmailPlugin(const PluginServices &services)
    : GmailPlugin(GoogleTokenService::shared(), services.resolver)
{
}

GmailPlugin::GmailPlugin(ProviderTokenSource &tokens, ContactResolving &resolver, Environment environment)
    : m_tokens(tokens)
    , m_resolver(resolver)
    , m_environment(std::move(environment))
    , m_api(m_environment.hosts.googleApis)
{
}

QString GmailPlugin::systemPromptFragment() const
{
    return ActionTagPrompt::fragment(tagName());
}

QCoro::Task<ActionExecution> GmailPlugin::execute(TagFields, PolicyContext)
{
    co_return ActionExecution::failed(QString(), QStringLiteral("gmail plugin uses propose/apply path"));
}

QString GmailPlugin::reauthMessage(const std::optional<QString> &accountEmail)
{
    return ProposalAppliers::googleReauthMessage(accountEmail);
}

// Fills either recipient or errorLine, never both. Text containing "@" always yields a recipient,
// whatever the resolver found, so callers must still check that the address is well formed. Text
// without it needs a resolved contact that has a Gmail address.
QCoro::Task<GmailPlugin::Recipient> GmailPlugin::resolveOne(QString query, QString contextHint,
                                                            std::optional<MessageCategory> category)
{
    const ContactResolution resolution = co_await m_resolver.resolve(query, channel, contextHint, category);
    const ResolvedContact *contact = resolution.contact();
    if (query.contains(u'@')) {
        if (contact)
            co_return Recipient{
                // The contact's own Gmail address wins over the typed one; a contact without one
                // lends just its name.
                EmailProposalPayload::Recipient{contact->gmailAddress.value_or(query), contact->displayName}, {}};
        // Address and display name become equal here, which later tells sendDirect that there is
        // no name to confirm with the resolver.
        co_return Recipient{EmailProposalPayload::Recipient{query, query}, {}};
    }
    switch (resolution.kind()) {
    case ContactResolution::Kind::resolved:
        if (contact->gmailAddress)
            co_return Recipient{EmailProposalPayload::Recipient{*contact->gmailAddress, contact->displayName}, {}};
        co_return Recipient{std::nullopt, RecipientCopy::noAddress(*contact)};
    case ContactResolution::Kind::needsDisambiguation:
        co_return Recipient{std::nullopt, RecipientCopy::ambiguous(query, resolution.candidates())};
    case ContactResolution::Kind::notFound:
        break;
    }
    co_return Recipient{std::nullopt, RecipientCopy::notFound(query)};
}

// Asks the candidate mailboxes one after another and returns the first that holds the thread, or
// nothing when none confirms it. includeStated is true while proposing and false for the resend,
// where the stated mailbox has just answered 404.
QCoro::Task<std::optional<FromAccountParsing::OwnerCandidate>> GmailPlugin::resolveThreadOwner(
    QString threadId, std::optional<QString> statedKey, std::optional<QString> statedEmail, bool includeStated)
{
    const QList<IntegrationsStatusParsing::AccountStatus> accounts = m_environment.googleAccounts();
    const QList<FromAccountParsing::OwnerCandidate> candidates
        = FromAccountParsing::threadOwnerCandidates(statedKey, statedEmail, accounts, includeStated);
    for (const FromAccountParsing::OwnerCandidate &candidate : candidates) {
        const std::optional<QString> account = candidate.key ? candidate.key : candidate.email;
        std::optional<QString> token;
        const PolicyContext context;
        try {
            token = (co_await m_tokens.credential(account, context)).accessToken;
        } catch (...) {
            // One account without a token must not end the search, so the failure is only logged
            // and token stays empty, which skips this candidate.
            qCInfo(Log::app, "resolveThreadOwner: no token for a candidate, next");
        }
        if (!token)
            continue;
        // Awaited into a variable: GCC 12 miscompiles a co_await inside an if condition.
        const auto owns = co_await m_api.mailboxOwnsThread(threadId, *token);
        // Only a definite yes ends the search; any other answer moves on to the next candidate.
        if (owns == true)
            co_return candidate;
    }
    co_return std::nullopt;
}

// Stops at the first problem, so a card exists only when To and each Cc entry resolved to one
// address. The checks on the plain fields come before the first resolver call.
QCoro::Task<PlanParseResult<EmailProposalPayload>> GmailPlugin::propose(TagFields fields)
{
    using Result = PlanParseResult<EmailProposalPayload>;
    // Capturing by reference holds across the awaits below, because a coroutine's by-value
    // parameters live in its frame until it ends.
    const auto trimmed = [&fields](const char *key) { return fields.value(QLatin1String(key)).trimmed(); };
    const QString to = trimmed("to");
    const QString cc = trimmed("cc");
    const QString body = trimmed("body");
    const auto contextField = fields.constFind(QStringLiteral("context"));
    // Kept untrimmed, and an absent field stays distinct from an empty one. The raw text goes onto
    // the card, while the category read from it only guides the contact lookup.
    const std::optional<QString> context
        = contextField == fields.cend() ? std::nullopt : std::optional<QString>(*contextField);
    const std::optional<MessageCategory> category = MessageCategories::fromRawIfKnown(context);
    if (const QString missing = TagFieldRules::missingRecipientOrMessage(to, body); !missing.isEmpty())
        co_return Result::error(draftFailed(missing));

    QString subject = trimmed("subject");
    const QString threadId = trimmed("thread_id");
    const QString inReplyTo = trimmed("in_reply_to");
    // An empty value is fine and means no reply headers; anything else ends up in a header and
    // must be a single message id.
    if (!inReplyTo.isEmpty() && !MailComposition::isOneMsgId(inReplyTo))
        co_return Result::error(draftFailed(QStringLiteral("in_reply_to isn't a message id")));
    if (subject.isEmpty())
        subject = TagProposalParser::deriveSubject(body);
    // Runs after an empty subject has been derived from the body, so a derived one gets the prefix
    // too. With a thread id, "Budget" becomes "Re: Budget", while "RE: Budget" stays as it is
    // because the test ignores case.
    if (!threadId.isEmpty() && !subject.toLower().startsWith(QLatin1String("re:")))
        subject = QStringLiteral("Re: ") + subject;
    const QString hint = subject + u' ' + body;

    const Recipient recipient = co_await resolveOne(to, hint, category);
    if (!recipient.recipient)
        co_return Result::error(recipient.errorLine);
    // The address may be the typed text or come from a contact; either way it becomes a header
    // value, so it is checked after resolving.
    if (!MailComposition::isOneAddrSpec(recipient.recipient->address))
        co_return Result::error(draftFailed(QStringLiteral("to isn't one email address")));

    QList<EmailProposalPayload::Recipient> ccRecipients;
    // "Ann, , Bob" splits into three pieces: SkipEmptyParts drops only truly empty ones, so the
    // blank middle piece is skipped after trimming and two lookups remain. One entry that fails
    // ends the whole proposal rather than being left out.
    for (const QString &piece : cc.split(u',', Qt::SkipEmptyParts)) {
        const QString query = piece.trimmed();
        if (query.isEmpty())
            continue;
        const Recipient resolved = co_await resolveOne(query, hint, category);
        if (!resolved.recipient)
            co_return Result::error(resolved.errorLine);
        if (!MailComposition::isOneAddrSpec(resolved.recipient->address))
            co_return Result::error(draftFailed(QStringLiteral("cc isn't one email address")));
        ccRecipients.append(*resolved.recipient);
    }

    EmailProposalPayload payload;
    payload.to = *recipient.recipient;
    payload.cc = ccRecipients;
    payload.subject = subject;
    payload.body = body;
    payload.threadId = nonEmpty(threadId);
    payload.inReplyToMessageId = nonEmpty(inReplyTo);
    payload.context = context;
    payload.replyPreview = nonEmpty(trimmed("reply_preview"));
    payload.bookingToken = nonEmpty(trimmed("booking_token"));
    payload.status = ProposalStatus::pending;
    payload.taskMeta = TaskMeta::fromFields(fields);
    // Only the exact text "true" sets the flag; this value is neither trimmed nor compared without
    // case. The same goes for the next one.
    if (fields.value(QStringLiteral("recipient_unverified")) == QLatin1String("true"))
        payload.recipientUnverified = true;
    if (fields.value(QStringLiteral("placeholder_unfilled")) == QLatin1String("true"))
        payload.placeholderUnfilled = true;

    const QString fromAccount = trimmed("from_account");
    if (!fromAccount.isEmpty()) {
        payload.fromAccountEmail = fromAccount;
        payload.fromAccountKey = FromAccountParsing::resolveKey(fromAccount, m_environment.googleAccounts());
    }
    // A reply belongs in the mailbox that holds its thread, so a confirmed owner replaces the
    // account the tag stated. Key and email are replaced together to keep describing one account.
    // Without a confirmed owner the stated account stays.
    if (payload.threadId) {
        const std::optional<FromAccountParsing::OwnerCandidate> owner
            = co_await resolveThreadOwner(*payload.threadId, payload.fromAccountKey, payload.fromAccountEmail, true);
        if (owner) {
            payload.fromAccountKey = owner->key;
            payload.fromAccountEmail = owner->email;
        }
    }
    co_return Result::proposal(payload);
}

QCoro::Task<ProposalApplication> GmailPlugin::apply(EmailProposalPayload payload, PolicyContext context)
{
    const EmailProposalPayload result = co_await send(std::move(payload), std::move(context));
    co_return ProposalApplication{result.status, result.errorMessage, ChatPayload(result)};
}

QCoro::Task<EmailProposalPayload> GmailPlugin::send(EmailProposalPayload payload, PolicyContext context)
{
    // Before any token or request: a card edited or stored with a bad address never leaves.
    if (const std::optional<QString> invalid = invalidHeaderText(payload)) {
        qCWarning(Log::app, "GmailPlugin.apply: refused a header value");
        co_return failed(std::move(payload), *invalid);
    }
    // Worked out before the payload is moved into either route. sendDirect works it out again from
    // its own payload, because a resend arrives there with a different account.
    const std::optional<QString> account
        = FromAccountParsing::selector(payload.fromAccountKey, payload.fromAccountEmail);
    // An environment without this function sends directly.
    if (m_environment.sendViaBackend && m_environment.sendViaBackend())
        co_return co_await sendViaBackend(std::move(payload), account, std::move(context));
    co_return co_await sendDirect(std::move(payload), false);
}

// Has three outcomes: without a token both parts are empty; with a view that has no slots the HTML
// is empty but the view is still returned, so the caller can keep it on the card; otherwise both
// are filled.
QCoro::Task<std::pair<std::optional<QString>, std::optional<BookingView>>> GmailPlugin::renderBookingChipsHtml(
    EmailProposalPayload payload)
{
    const QString token = payload.bookingToken.value_or(QString());
    if (token.isEmpty())
        co_return std::pair<std::optional<QString>, std::optional<BookingView>>();
    const std::optional<BookingView> view
        = co_await BookingChips::fetchBookingView(m_environment.contactsBase, token, m_environment.bookingTimeout);
    if (!view || view->slots.isEmpty())
        co_return std::make_pair(std::optional<QString>(), view);
    std::optional<QString> email;
    std::optional<QString> name;
    // Address and name go into the booking card only when the mail has a single recipient. With Cc
    // the same HTML reaches several people, and one person's details would not fit the others.
    if (payload.cc.isEmpty()) {
        email = payload.to.address;
        name = payload.to.displayName;
    }
    const QString label = m_environment.heldKeyLabel ? m_environment.heldKeyLabel() : QString();
    co_return std::make_pair(
        std::optional<QString>(BookingChips::bookingChipsHtml(*view, token, email, name, label, m_environment.webBase)),
        view);
}

// Gets a token, then signature and booking card, builds the message, sends it and sorts the
// outcome. payload stays as it came, because a resend starts from it, while result collects what
// the card will show. isRetry limits the resend to one.
QCoro::Task<EmailProposalPayload> GmailPlugin::sendDirect(EmailProposalPayload payload, bool isRetry)
{
    EmailProposalPayload result = payload;
    const std::optional<QString> account
        = FromAccountParsing::selector(payload.fromAccountKey, payload.fromAccountEmail);
    std::optional<QString> token;
    std::exception_ptr tokenFailure;
    const PolicyContext context;
    try {
        token = (co_await m_tokens.credential(account, context)).accessToken;
    } catch (...) {
        tokenFailure = std::current_exception();
    }
    if (!token) {
        QString text = TokenMintExchange::credentialFailureText(tokenFailure, reauthMessage(payload.fromAccountEmail));
        qCInfo(Log::app, "GmailPlugin.apply: no Google token, the card says \"%s\"", qPrintable(text));
        co_return failed(std::move(result), std::move(text));
    }

    const std::optional<QString> signature = co_await m_api.fetchSignature(*token);
    const auto [chips, view] = co_await renderBookingChipsHtml(payload);
    // Stored before the send, so the card keeps the view even if sending fails.
    if (view)
        result.bookingViewSnapshot = view;
    if (signature && !signature->isEmpty())
        result.signatureHtml = signature;
    // The personalised links go into the mail alone; the card keeps the body as the user approved
    // it.
    MailComposition::Draft draft = draftOf(
        payload, BookingChips::personalizeBookingUrlsIfPossible(payload.body, payload, m_environment.webBase));
    draft.signatureHtml = signature;
    draft.bookingChipsHtml = chips;
    const MailComposition::Options options{EmailFooterPolicy::isActive(), EmailFormattingPolicy::currentStyleCss(), {}};
    const std::optional<QByteArray> message = MailComposition::buildRfc5322(draft, options);
    if (!message)
        co_return failed(std::move(result), invalidHeaderText(payload).value_or(QStringLiteral("Gmail send failed.")));

    // Failures are carried out of the handlers because C++ allows no co_await inside a catch
    // block, and the resend below has to await.
    std::optional<ProviderCallError> error;
    QString otherError;
    std::optional<QString> sentId;
    try {
        sentId = co_await m_api.sendRaw(MailComposition::base64Url(*message), *token, payload.threadId);
    } catch (const ProviderCallError &thrown) {
        error = thrown;
    } catch (const std::exception &thrown) {
        otherError = QString::fromUtf8(thrown.what());
    }
    if (!error && otherError.isEmpty()) {
        result.status = ProposalStatus::applied;
        // Removes what an earlier failed attempt may have left on the card.
        result.errorMessage.reset();
        result.answerLost.reset();
        result.sentMessageId = sentId;
        // A confirmation ties a name to an address, so it is recorded only after a successful send
        // and only when the two differ.
        if (payload.to.displayName != payload.to.address)
            m_resolver.recordConfirmation(payload.to.displayName, channel, payload.to.address);
        co_return result;
    }
    if (!error)
        co_return failed(std::move(result), QStringLiteral("Gmail send failed: ") + otherError);

    const bool isReply = payload.threadId && !payload.threadId->isEmpty();
    // Resends only for a 404, on the first attempt and with a thread id. The resend passes true,
    // so a second 404 ends in the general failure text below, as does a search that finds no
    // owner. The returned card then names the mailbox that was used.
    if (error->kind() == ProviderCallError::Kind::http && error->code() == 404 && !isRetry && isReply) {
        // The thread may live in another connected mailbox: one resend from its owner.
        const std::optional<FromAccountParsing::OwnerCandidate> owner
            = co_await resolveThreadOwner(*payload.threadId, payload.fromAccountKey, payload.fromAccountEmail, false);
        if (owner) {
            EmailProposalPayload moved = payload;
            moved.fromAccountKey = owner->key;
            moved.fromAccountEmail = owner->email;
            co_return co_await sendDirect(std::move(moved), true);
        }
    }
    if (error->kind() == ProviderCallError::Kind::unauthorized) {
        // Uses the same selector as the credential call, so it concerns the account whose token
        // was refused. The mail isn't retried here; the card asks the user to sign in again.
        m_tokens.invalidate(account);
        co_return failed(std::move(result), reauthMessage(payload.fromAccountEmail));
    }
    if (error->kind() == ProviderCallError::Kind::answerLost) {
        qCInfo(Log::app, "GmailPlugin.apply: the send's answer was lost; not sent again");
        result = failed(std::move(result),
                        FailureSentence::mayHaveGoneThrough(QStringLiteral("Gmail"),
                                                            QStringLiteral("the email may have been sent"),
                                                            QStringLiteral("your Sent folder in Gmail")));
        // Must follow failed(), which clears the flag. The status is failed although the mail may
        // have gone out, and this flag is what tells the two cases apart.
        result.answerLost = true;
        co_return result;
    }
    qCInfo(Log::app, "GmailPlugin.apply: send failed: %s", qUtf8Printable(error->description()));
    co_return failed(std::move(result),
                     QStringLiteral("Gmail send failed. ") + error->sentence(QStringLiteral("Gmail")));
}

// Takes no Google token, so unlike sendDirect it fetches no signature. Whatever the client throws
// becomes text on the returned card.
QCoro::Task<EmailProposalPayload> GmailPlugin::sendViaBackend(EmailProposalPayload payload,
                                                              std::optional<QString> account, PolicyContext context)
{
    EmailProposalPayload result = payload;
    const auto [chips, view] = co_await renderBookingChipsHtml(payload);
    if (view)
        result.bookingViewSnapshot = view;
    // One key per card: a retry after a lost answer must not become a second mail.
    if (!result.idempotencyKey || result.idempotencyKey->isEmpty())
        result.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    OrgSendRequest request;
    request.provider = channel;
    request.to = {payload.to.address};
    for (const EmailProposalPayload::Recipient &cc : payload.cc)
        request.cc.append(cc.address);
    request.subject = payload.subject;
    request.body = BookingChips::personalizeBookingUrlsIfPossible(payload.body, payload, m_environment.webBase);
    request.threadId = payload.threadId;
    request.inReplyToMessageId = payload.inReplyToMessageId;
    request.account = account;
    request.bookingChipsHtml = chips;
    // Read from result, not payload, because a newly made key exists only there. It returns with
    // the card on success and on failure, so a later attempt with that card sends the same key.
    request.idempotencyKey = *result.idempotencyKey;

    OrgPolicyClient client;
    std::exception_ptr failure;
    try {
        co_await client.send(std::move(request), std::move(context));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const bool lost = OrgSendOutcome::answerLost(failure);
        result = failed(std::move(result), OrgSendOutcome::failureCopy(failure));
        // Set after failed() for the same reason as in sendDirect.
        if (lost)
            result.answerLost = true;
        co_return result;
    }
    // This route fills no sentMessageId and records no confirmation with the resolver.
    result.status = ProposalStatus::applied;
    result.errorMessage.reset();
    result.answerLost.reset();
    co_return result;
}

} // namespace quillstead
