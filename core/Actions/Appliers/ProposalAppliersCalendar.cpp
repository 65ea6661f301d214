// The calendar event, scheduled-job and reminder appliers of ProposalAppliers.

#include "core/Actions/Appliers/ProposalAppliers.h"

#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Appliers/ReminderMessageSender.h"

#include "core/Actions/Policy/ClientActionGate.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"
#include "core/Services/Http/ProviderCall.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace quillstead {

namespace {

// Random on each call, so it suits values that must differ between tries, such as the Google
// conference request id and the notification id. The ids that must stay the same across tries come
// from googleEventId and graphTransactionId instead.
QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The lead of a failed event; the provider's status and answer are no part of what the person reads.
const QString couldNotCreate = QStringLiteral("Couldn't create event. ");
// These two names fill the `who` slot of the failure sentences. The Microsoft path still says
// "Outlook" when an answer was lost, because that text names the calendar the person should look
// in.
const QString googleCalendar = QStringLiteral("Google Calendar");
const QString microsoft = QStringLiteral("Microsoft");

// Tries the two typed errors first because each can be turned into a readable sentence naming
// `who`. Any other exception falls through to its raw what() text, read as UTF-8.
QString describeFailure(const std::exception &error, const QString &who)
{
    if (const auto *provider = dynamic_cast<const ProviderCallError *>(&error))
        return provider->sentence(who);
    if (const auto *client = dynamic_cast<const ClientFailure *>(&error))
        return FailureSentence::of(*client, who);
    return QString::fromUtf8(error.what());
}

// The strict internet date-time: a zone is required, fractional seconds are allowed.
std::optional<QDateTime> internetDateTime(const QString &text)
{
    return ChatDateCoding::date(text);
}

// Start and end go out exactly as the payload holds them, with no timeZone beside them, so the
// offset inside each text is what fixes the instant. Unlike the Graph path, nothing here parses
// them first. The caller adds the event id afterwards.
QJsonObject googleEvent(const CalendarProposalPayload &payload)
{
    QJsonObject event{{QStringLiteral("summary"), payload.title},
                      {QStringLiteral("start"), QJsonObject{{QStringLiteral("dateTime"), payload.startIso}}},
                      {QStringLiteral("end"), QJsonObject{{QStringLiteral("dateTime"), payload.endIso}}}};
    if (payload.description && !payload.description->isEmpty())
        event.insert(QStringLiteral("description"), *payload.description);
    // A Meet link is asked for only when there are guests; an event without attendees carries no
    // conferenceData at all. The caller tests the same condition to add conferenceDataVersion=1 to
    // the URL, and the two must agree, since Google ignores conferenceData without that parameter.
    if (!payload.attendees.isEmpty()) {
        QJsonArray attendees;
        for (const auto &attendee : payload.attendees)
            attendees.append(QJsonObject{{QStringLiteral("email"), attendee.email}});
        event.insert(QStringLiteral("attendees"), attendees);
        event.insert(
            QStringLiteral("conferenceData"),
            QJsonObject{{QStringLiteral("createRequest"),
                         QJsonObject{{QStringLiteral("requestId"), newUuid()},
                                     {QStringLiteral("conferenceSolutionKey"),
                                      QJsonObject{{QStringLiteral("type"), QStringLiteral("hangoutsMeet")}}}}}});
    }
    return event;
}

// Expects start and end already converted by graphUtcDateTime: the texts carry no zone of their
// own, and the zone is stated beside them as UTC. Passing the payload's raw times here could shift
// the event by their offset.
QJsonObject graphEvent(const CalendarProposalPayload &payload, const QString &start, const QString &end,
                       const QString &accountType)
{
    const auto utc = [](const QString &dateTime) {
        return QJsonObject{{QStringLiteral("dateTime"), dateTime}, {QStringLiteral("timeZone"), QStringLiteral("UTC")}};
    };
    QJsonObject event{{QStringLiteral("subject"), payload.title},
                      {QStringLiteral("start"), utc(start)},
                      {QStringLiteral("end"), utc(end)}};
    if (payload.description && !payload.description->isEmpty())
        event.insert(QStringLiteral("body"),
                     QJsonObject{{QStringLiteral("contentType"), QStringLiteral("text")},
                                 {QStringLiteral("content"), *payload.description}});
    if (!payload.attendees.isEmpty()) {
        QJsonArray attendees;
        for (const auto &attendee : payload.attendees)
            attendees.append(
                QJsonObject{{QStringLiteral("emailAddress"), QJsonObject{{QStringLiteral("address"), attendee.email}}},
                            {QStringLiteral("type"), QStringLiteral("required")}});
        event.insert(QStringLiteral("attendees"), attendees);
        // Teams for Business meetings belong to work or school accounts, so other account types
        // get the invitation without an online meeting. parseGraphJoinUrl then simply finds no
        // link.
        if (accountType == QLatin1String("work_school")) {
            event.insert(QStringLiteral("isOnlineMeeting"), true);
            event.insert(QStringLiteral("onlineMeetingProvider"), QStringLiteral("teamsForBusiness"));
        }
    }
    return event;
}

// What the card says when the event's answer was lost. A keyed event is found again by its id, so a
// second try adds no second event.
QString eventMayHaveBeenAdded(const QString &who, const QString &calendar, bool keyed)
{
    return FailureSentence::mayHaveGoneThrough(who, QStringLiteral("the event may have been added"), calendar, keyed);
}

// The created event as the provider answers it: an object with its id.
bool carriesEvent(const QByteArray &body)
{
    // Text that isn't JSON yields a null document whose object() is empty, so the id lookup can
    // run before the isObject() test. An answer such as {"id": 7} is refused as well, because the
    // id must be a non-empty string.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue id = document.object().value(QLatin1String("id"));
    return document.isObject() && id.isString() && !id.toString().isEmpty();
}

// Treats a missing value, a value of another type and an empty string alike, so callers can move
// on to their next source for a link with one test.
std::optional<QString> nonEmptyText(const QJsonValue &value)
{
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    return std::nullopt;
}

} // namespace

// Derives the id from the card key alone, so a second try for the same card sends the same id and
// Google answers 409 instead of adding another event. applyCalendar relies on this when it reads a
// 409 as success. Changing the hash or the alphabet would break the match with events created
// earlier.
QString ProposalAppliers::googleEventId(const QString &cardKey)
{
    // base32hex, lower case: the only letters Google takes in an id it is given.
    static constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuv";
    const QByteArray digest = QCryptographicHash::hash(cardKey.toUtf8(), QCryptographicHash::Sha256);
    QString id;
    quint32 buffer = 0;
    int bits = 0;
    // Packs the digest bits into 5-bit letters, highest bits first. A first byte of 0xFF gives 31,
    // the letter "v", and leaves 3 bits waiting for the next byte. At most 12 bits are pending at
    // once, so older bits shifted out of the 32-bit buffer are ones already written.
    for (const char byte : digest) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        // A loop rather than a single test, because one byte can complete two letters: with 4 bits
        // left over, 8 more make 12, which gives two letters and leaves 2 bits.
        while (bits >= 5) {
            bits -= 5;
            id.append(QLatin1Char(alphabet[(buffer >> bits) & 0x1f]));
        }
    }
    // SHA-256 gives 256 bits: 51 full letters and 1 bit over. That bit is moved to the top of a
    // last group padded with zeros, so the 52nd letter is "0" or "g".
    if (bits > 0)
        id.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 0x1f]));
    return id;
}

// The Graph counterpart of googleEventId: a name-based UUID, the same for the same key on each
// call. Graph uses the transactionId to recognise a repeated create request, so a retry of the
// card doesn't add a second event.
QString ProposalAppliers::graphTransactionId(const QString &cardKey)
{
    // Part of every id derived here. With another namespace the same card key would give a
    // different transactionId, and a retry would no longer match the earlier request.
    static const QUuid eventNamespace(QStringLiteral("2c3f8e61-7d4a-4b9e-a0c5-93e1f6d2b748"));
    return QUuid::createUuidV5(eventNamespace, cardKey).toString(QUuid::WithoutBraces);
}

// Returns nothing when the text can't be read as a zoned date-time, which applyCalendarMicrosoft
// reports as unparsable event times. Otherwise the last character, the zone mark, is cut off
// because graphEvent names the zone in its own field.
std::optional<QString> ProposalAppliers::graphUtcDateTime(const QString &iso)
{
    const std::optional<QDateTime> instant = internetDateTime(iso);
    if (!instant)
        return std::nullopt;
    // The chat's own writer, not QLocale: Qt counts no year 0, so the first year read would be
    // written "-0001".
    return ChatDateCoding::wholeSecond().string(*instant).chopped(1);
}

// Prefers hangoutLink, then falls back to the conference entry points. No link is a normal result,
// not an error: the event is still marked applied without one.
std::optional<QString> ProposalAppliers::parseGoogleConferencingUrl(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject event = document.object();
    if (const auto link = nonEmptyText(event.value(QStringLiteral("hangoutLink"))))
        return link;
    const QJsonArray entryPoints
        = event.value(QStringLiteral("conferenceData")).toObject().value(QStringLiteral("entryPoints")).toArray();
    // Takes the first usable entry in the order Google lists them, so a phone entry placed before
    // a video one wins. Entries of other types, or with an empty uri, are passed over. If
    // conferenceData is missing, the chained conversions give an empty array and the loop doesn't
    // run.
    for (const QJsonValue &entry : entryPoints) {
        const QJsonObject point = entry.toObject();
        const QString type = point.value(QStringLiteral("entryPointType")).toString();
        if (type != QLatin1String("video") && type != QLatin1String("phone"))
            continue;
        if (const auto uri = nonEmptyText(point.value(QStringLiteral("uri"))))
            return uri;
    }
    return std::nullopt;
}

std::optional<QString> ProposalAppliers::parseGraphJoinUrl(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return nonEmptyText(
        document.object().value(QStringLiteral("onlineMeeting")).toObject().value(QStringLiteral("joinUrl")));
}

// Runs the policy gate first, then picks the provider, gets a credential and posts the event. The
// payload is taken by reference and written after suspensions, so the caller must keep it alive
// until the task finishes. applyReminderCalendar also comes through here with a payload of its
// own.
QCoro::Task<ApplyOutcome> ProposalAppliers::applyCalendar(CalendarProposalPayload &payload, PolicyContext context)
{
    payload.status = ProposalStatus::executing;
    const QString account = payload.account.value_or(QString());
    // Anything other than "microsoft" or "apple", including a missing account, means Google. The
    // gate is therefore asked about the provider that will really be used, not the raw text.
    const QString provider = account == QLatin1String("microsoft") || account == QLatin1String("apple")
        ? account
        : QStringLiteral("google");
    // Held as a local so that it can be checked after each suspension, before going on to members
    // such as m_hosts or the token stores.
    const CancellationToken alive = m_lifetime.token();
    ClientWriteAction write = ClientWriteAction::calendarWrite(provider);
    const std::optional<QString> refused = co_await ClientActionGate::enforce(std::move(write), context);
    if (refused)
        co_return markFailed(payload, *refused);
    // Placed after the gate, so a refusal by policy is what the person reads even for Apple, and
    // before any credential is requested.
    if (provider == QLatin1String("apple"))
        co_return markFailed(
            payload, QStringLiteral("Apple Calendar isn't available on this device \u2014 use Google or Microsoft."));
    if (alive.isCancelled())
        co_return markFailed(payload, QStringLiteral("Couldn't create event: cancelled"));
    if (provider == QLatin1String("microsoft")) {
        ApplyOutcome microsoft = co_await applyCalendarMicrosoft(payload, std::move(context));
        co_return microsoft;
    }

    const std::optional<QString> fromAccount = payload.fromAccount;
    const GoogleCredential google = co_await googleCredentialOrFail(fromAccount, context);
    if (google.failure)
        co_return markFailed(payload, *google.failure);
    const QString token = google.token;
    if (alive.isCancelled())
        co_return markFailed(payload, QStringLiteral("Couldn't create event: cancelled"));
    const bool invites = !payload.attendees.isEmpty();
    // sendUpdates decides whether Google mails the guests: "all" when there are attendees, "none"
    // otherwise.
    QString url = m_hosts.googleApis + QStringLiteral("/calendar/v3/calendars/primary/events?sendUpdates=")
        + (invites ? QStringLiteral("all") : QStringLiteral("none"));
    if (invites)
        url += QStringLiteral("&conferenceDataVersion=1");
    // A missing or empty key gives no id, and Google then assigns its own. Such a card has no
    // protection against a duplicate on a second try, which is why eventId also decides the
    // wording after a lost answer and whether a 409 counts as success.
    const std::optional<QString> eventId = payload.eventKey && !payload.eventKey->isEmpty()
        ? std::optional(googleEventId(*payload.eventKey))
        : std::nullopt;
    // C++ doesn't allow co_await inside a catch handler, so the handler only records what happened
    // and the follow-up that must wait on the network runs after the try block.
    bool refusedToken = false;
    bool madeBefore = false;
    try {
        QJsonObject sent = googleEvent(payload);
        if (eventId)
            sent.insert(QStringLiteral("id"), *eventId);
        const QByteArray answer = co_await providerPost(url, token, std::move(sent));
        // A success status isn't enough: the body must hold an event with an id. The exception
        // thrown here is caught by the handler just below, so it takes the same route as an error
        // raised by the post itself.
        if (!carriesEvent(answer))
            throw ProviderCallError::foreign(200);
        payload.conferencingUrl = parseGoogleConferencingUrl(answer);
        co_return markApplied(payload);
    } catch (const ProviderCallError &error) {
        // Only two cases leave this switch without returning: a refused token, and a 409 for an id
        // that was sent. A 409 without an id falls through to the ordinary failure text, since
        // nothing then ties the conflict to this card.
        switch (error.kind()) {
        case ProviderCallError::Kind::unauthorized:
            refusedToken = true;
            break;
        case ProviderCallError::Kind::answerLost:
            co_return markMayHaveGone(
                payload,
                eventMayHaveBeenAdded(googleCalendar, QStringLiteral("your Google Calendar"), eventId.has_value()));
        case ProviderCallError::Kind::http:
            // The id is this card's: an earlier try whose answer was lost made the event.
            if (error.code() == 409 && eventId) {
                madeBefore = true;
                break;
            }
            [[fallthrough]];
        default:
            co_return markFailed(payload, couldNotCreate + error.sentence(googleCalendar));
        }
    } catch (const std::exception &error) {
        co_return markFailed(payload, couldNotCreate + describeFailure(error, googleCalendar));
    }
    if (madeBefore) {
        // The event already exists, so this read serves only to recover its conferencing link. An
        // unsuccessful status leaves conferencingUrl as it was, and the card is still marked
        // applied.
        HttpRequest request;
        request.url = QUrl(m_hosts.googleApis + QStringLiteral("/calendar/v3/calendars/primary/events/") + *eventId);
        const HttpResponse made = co_await ProviderCall::send(std::move(request), token, m_lifetime.token());
        if (made.isSuccess())
            payload.conferencingUrl = parseGoogleConferencingUrl(made.body);
        co_return markApplied(payload);
    }
    // Reached only after an unauthorized answer, as the other paths have returned by now. The
    // token is dropped under the same account it was requested for, so that a later try isn't
    // handed the refused one.
    if (refusedToken && !alive.isCancelled())
        tokens(TokenProvider::google).invalidate(fromAccount);
    co_return markFailed(payload, googleReauthMessage(fromAccount));
}

// Called by applyCalendar after the gate has passed and the status is already executing; neither
// is repeated here. Credentials come first, so an expired sign-in is reported before times that
// can't be parsed.
QCoro::Task<ApplyOutcome> ProposalAppliers::applyCalendarMicrosoft(CalendarProposalPayload &payload,
                                                                   PolicyContext context)
{
    const std::optional<QString> fromAccount = payload.fromAccount;
    const CancellationToken alive = m_lifetime.token();
    BackendTokenMint::Credential credential;
    try {
        BackendTokenMint::Credential minted
            = co_await tokens(TokenProvider::microsoft).credential(fromAccount, context);
        credential = std::move(minted);
    } catch (...) {
        co_return markFailed(payload,
                             TokenMintExchange::credentialFailureText(
                                 std::current_exception(),
                                 QStringLiteral("Microsoft sign-in expired \u2014 reconnect in the dashboard.")));
    }
    // Both times must convert before anything is sent, since Graph gets them as UTC texts without
    // an offset. One unreadable time fails the card.
    const std::optional<QString> start = graphUtcDateTime(payload.startIso);
    const std::optional<QString> end = graphUtcDateTime(payload.endIso);
    if (!start || !end)
        co_return markFailed(payload, QStringLiteral("Couldn't parse the event times."));
    if (alive.isCancelled())
        co_return markFailed(payload, QStringLiteral("Couldn't create event: cancelled"));
    const QString url = m_hosts.graph + QStringLiteral("/v1.0/me/events");
    // Governs both halves of the retry promise: whether a transactionId is sent, and whether the
    // text after a lost answer may treat a second try as harmless. The two must stay tied to the
    // same condition.
    const bool keyed = payload.eventKey && !payload.eventKey->isEmpty();
    try {
        QJsonObject sent = graphEvent(payload, *start, *end, credential.accountType);
        if (keyed)
            sent.insert(QStringLiteral("transactionId"), graphTransactionId(*payload.eventKey));
        // Asks Graph to give the times in its answer in UTC, matching the zone the event was sent
        // with.
        QList<std::pair<QByteArray, QByteArray>> headers{
            {QByteArrayLiteral("Prefer"), QByteArrayLiteral("outlook.timezone=\"UTC\"")}};
        const QByteArray answer
            = co_await providerPost(url, credential.accessToken, std::move(sent), std::move(headers));
        if (!carriesEvent(answer))
            throw ProviderCallError::foreign(200);
        payload.conferencingUrl = parseGraphJoinUrl(answer);
        co_return markApplied(payload);
    } catch (const ProviderCallError &error) {
        if (error.kind() == ProviderCallError::Kind::answerLost)
            co_return markMayHaveGone(
                payload,
                eventMayHaveBeenAdded(QStringLiteral("Outlook"), QStringLiteral("your Outlook calendar"), keyed));
        // An unauthorized answer is the one kind that passes this handler without returning; it
        // goes on to the token invalidation and reconnect messages after the try block.
        if (error.kind() != ProviderCallError::Kind::unauthorized)
            co_return markFailed(payload, couldNotCreate + error.sentence(microsoft));
    } catch (const std::exception &error) {
        co_return markFailed(payload, couldNotCreate + describeFailure(error, microsoft));
    }
    if (!alive.isCancelled())
        tokens(TokenProvider::microsoft).invalidate(fromAccount);
    // With a named account the message says which one to reconnect; without one it speaks of
    // Microsoft in general.
    if (fromAccount)
        co_return markFailed(payload,
                             QStringLiteral("Microsoft access for ") + *fromAccount
                                 + QStringLiteral(" expired \u2014 reconnect that account in Settings."));
    co_return markFailed(payload,
                         QStringLiteral("Microsoft rejected our token. Reconnect Microsoft in the dashboard."));
}

// Edits the existing job when the payload names a target and creates a new one otherwise. jobId is
// written only after the client call has succeeded, so a failed save doesn't leave a new id on the
// card.
QCoro::Task<ApplyOutcome> ProposalAppliers::applyCron(CronProposalPayload &payload, PolicyContext context)
{
    payload.status = ProposalStatus::executing;
    try {
        if (payload.targetJobId) {
            const QString target = *payload.targetJobId;
            // An edit sends all four fields from the card, whether or not they differ from the
            // job's present values.
            const QJsonObject fields{{QStringLiteral("name"), payload.name},
                                     {QStringLiteral("prompt"), payload.prompt},
                                     {QStringLiteral("cron_expr"), payload.schedule},
                                     {QStringLiteral("timezone"), payload.timezone}};
            co_await m_cronJobs.update(target, fields, std::move(context));
            payload.jobId = target;
        } else {
            const QString jobId = co_await m_cronJobs.create(payload.name, payload.schedule, payload.timezone,
                                                             payload.prompt, true, std::move(context));
            payload.jobId = jobId;
        }
        co_return markApplied(payload);
    } catch (const std::exception &error) {
        // The card says what went wrong in words; the log keeps the client's own description.
        const auto *client = dynamic_cast<const CronJobsClientError *>(&error);
        qCCritical(Log::cronPlugin).noquote() << (payload.targetJobId ? "update cron failed:" : "create cron failed:")
                                              << (client ? client->description() : QString::fromUtf8(error.what()));
        co_return markFailed(payload,
                             QStringLiteral("Couldn't save: ") + describeFailure(error, FailureSentence::theServer));
    }
}

// Checks the time, then routes by channel: "calendar" becomes an event, "imessage" a message sent
// at fire time, and any unknown channel a push notification. The order of the checks decides which
// message the person sees.
QCoro::Task<ApplyOutcome> ProposalAppliers::applyReminder(ReminderProposalPayload &payload, PolicyContext context)
{
    payload.status = ProposalStatus::executing;
    const std::optional<QDateTime> fire = internetDateTime(payload.whenIso);
    // False both for a time that can't be parsed and for one that has passed; a time exactly equal
    // to now counts as past. When it is true, fire holds a value, which is what allows the
    // dereference in the Apple Reminders branch.
    const bool future = fire && *fire > Clock::shared().now();
    // Handled before the general time checks because it has its own failure text. With a future
    // time the reminder is still delivered, as a local push notification instead.
    if (payload.channel == QLatin1String("apple_reminders")) {
        if (!future)
            co_return markFailed(payload, QStringLiteral("Apple Reminders isn't available on this device."));
        ApplyOutcome pushed = co_await applyReminderLocal(payload, *fire, QStringLiteral("push"));
        co_return pushed;
    }
    if (!fire)
        co_return markFailed(payload, QStringLiteral("Couldn't parse the time."));
    if (!future)
        co_return markFailed(payload, QStringLiteral("That time is already in the past."));
    if (payload.channel == QLatin1String("calendar")) {
        ApplyOutcome calendar = co_await applyReminderCalendar(payload, *fire, std::move(context));
        co_return calendar;
    }
    const QString kind
        = payload.channel == QLatin1String("imessage") ? QStringLiteral("imessage") : QStringLiteral("push");
    ApplyOutcome local = co_await applyReminderLocal(payload, *fire, kind);
    co_return local;
}

// Reuses applyCalendar with a temporary event, so the reminder passes the calendar gate and gets
// the same error handling. The event lives in this coroutine's frame for the whole await, and its
// status stays apart from the reminder's, which is set here from the outcome.
QCoro::Task<ApplyOutcome> ProposalAppliers::applyReminderCalendar(ReminderProposalPayload &payload, QDateTime fireDate,
                                                                  PolicyContext context)
{
    // The event lasts 900 seconds, so a reminder for 10:00 fills 10:00 to 10:15. The start keeps
    // the payload's own text, while the end is computed from the parsed instant.
    CalendarProposalPayload event(QStringLiteral("Reminder: ") + payload.message, payload.whenIso,
                                  ChatDateCoding::wholeSecond().string(fireDate.addSecs(900)),
                                  QStringLiteral("Reminder scheduled by Ondi."), {}, std::nullopt,
                                  ProposalStatus::pending);
    const ApplyOutcome outcome = co_await applyCalendar(event, std::move(context));
    if (!outcome.isApplied())
        co_return markFailed(payload,
                             outcome.text.isEmpty() ? QStringLiteral("Calendar create failed.") : outcome.text);
    co_return markApplied(payload);
}

// Expects a fire time that applyReminder has already found to be in the future; it isn't checked
// again here. Both "push" and "imessage" reminders are scheduled through the notification center,
// and `kind` tells them apart.
QCoro::Task<ApplyOutcome> ProposalAppliers::applyReminderLocal(ReminderProposalPayload &payload, QDateTime fireDate,
                                                               QString kind)
{
    const QString &disabled = LocalNotificationCenter::disabledText;
    // Comes before the notification permission request, so a reminder that can't be sent as a
    // message fails without prompting the person.
    if (kind == QLatin1String("imessage")) {
        // Sent at fire time: a sender that cannot send fails now rather than an applied card that never sends.
        const ReminderMessageSender *sender = ReminderMessageSender::registered();
        if (!sender)
            co_return markFailed(payload, ReminderMessageSender::noSender);
        if (const std::optional<QString> reason = sender->unavailableReason())
            co_return markFailed(payload, *reason);
    }
    LocalNotificationCenter *center = notificationCenter();
    if (!center)
        co_return markFailed(payload, disabled);
    // The request's own result isn't used; the status read afterwards decides. That also covers a
    // person who answered the prompt on an earlier occasion.
    co_await center->requestAuthorization();
    const LocalNotificationCenter::AuthorizationStatus status = co_await center->authorizationStatus();
    if (!LocalNotificationCenter::allowsDelivery(status))
        co_return markFailed(payload, disabled);
    // The fresh id keeps two reminders with the same text apart. Channel and body travel with the
    // request because a message is sent only when the reminder fires, when this payload may be
    // gone. Converting to local time changes how the moment is expressed, not the moment itself.
    LocalNotificationRequest request{
        QStringLiteral("reminder-") + newUuid(),
        QStringLiteral("Reminder"),
        payload.message,
        true,
        {{QStringLiteral("quillstead.kind"), QStringLiteral("reminder")},
         {QStringLiteral("quillstead.reminder.channel"), kind},
         {QStringLiteral("quillstead.reminder.body"), payload.message}},
        fireDate.toLocalTime(),
    };
    // Only scheduling is covered here: the card is marked applied once the center has accepted the
    // request, not once the reminder has been delivered.
    try {
        co_await center->add(std::move(request));
    } catch (const std::exception &error) {
        const auto *local = dynamic_cast<const LocalNotificationError *>(&error);
        co_return markFailed(payload,
                             QStringLiteral("Couldn't schedule: ")
                                 + (local ? local->description() : QString::fromUtf8(error.what())));
    }
    co_return markApplied(payload);
}

} // namespace quillstead
