/*
 * Turns the fields of one action tag into a proposal payload, or into a short line of text saying
 * why that cannot be done. The builders share one path: read and normalise the fields, return at
 * the first failed check, fill the payload and pass it to encoded with its message kind. They keep
 * no state between calls, but the cron builder reads the system time zone, the reminder builder
 * the clock, and the reply picker draws random ids. The order of the checks decides which message
 * a tag with several faults gets.
 */
#include "core/Actions/ActionTags/ProposalBuilders.h"

#include "core/Actions/ActionTags/TagDates.h"
#include "core/Actions/Plugins/TagFields.h"
#include "core/Chat/Payloads/CalendarProposalPayload.h"
#include "core/Chat/Payloads/CronProposalPayload.h"
#include "core/Chat/Payloads/DriveProposalPayload.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"
#include "core/Chat/Payloads/ReminderFields.h"
#include "core/Chat/Payloads/ReminderProposalPayload.h"
#include "core/Chat/Payloads/ReplyTargetPickerPayload.h"
#include "core/Chat/Payloads/SlackProposalPayload.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/Graphemes.h"

#include <QTimeZone>
#include <QUuid>

namespace quillstead::TagProposalParser {

namespace {

// A missing key and a blank value both come out empty, so one isEmpty check covers both.
QString trimmed(const TagFields &fields, const char *key)
{
    return fields.value(QLatin1String(key)).trimmed();
}

// Keeps an optional payload member absent instead of set to an empty string. It does not trim, so
// callers pass text that is trimmed already.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Tells a missing field from an empty one, which trimmed cannot. The value comes back as written,
// white space included.
std::optional<QString> present(const TagFields &fields, const char *key)
{
    const auto it = fields.constFind(QLatin1String(key));
    return it == fields.cend() ? std::nullopt : std::optional<QString>(*it);
}

// Exactly "true" sets the flag; anything else leaves it absent, never false.
std::optional<bool> exactlyTrue(const TagFields &fields, const char *key)
{
    // The value is compared untrimmed and in this case only: "True" or " true" leaves the flag
    // absent.
    return fields.value(QLatin1String(key)) == QLatin1String("true") ? std::optional<bool>(true) : std::nullopt;
}

// Blank pieces are dropped and duplicates stay: "ann, ,bob," gives "ann" and "bob".
QStringList commaList(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u',')) {
        const QString item = piece.trimmed();
        if (!item.isEmpty())
            out.append(item);
    }
    return out;
}

} // namespace

Outcome proposeCalendar(const TagFields &fields)
{
    const QString title = trimmed(fields, "title");
    const QString start = trimmed(fields, "start");
    const QString end = trimmed(fields, "end");
    if (title.isEmpty() || start.isEmpty() || end.isEmpty())
        return Outcome::failure(QStringLiteral("_✗ Calendar event failed: missing title, start, or end_"));
    if (!TagDates::validateIso8601WithOffset(start) || !TagDates::validateIso8601WithOffset(end))
        return Outcome::failure(
            QStringLiteral("_✗ Calendar event failed: start/end must be ISO 8601 with a timezone offset_"));

    // Needed before the account is chosen, since having attendees rules out one of the choices.
    const QStringList attendeeList = commaList(trimmed(fields, "attendees"));
    const QString requested = present(fields, "account").value_or(QStringLiteral("google")).toLower().trimmed();
    // Google is the result for an absent or unknown account, and also for "apple" when there are
    // attendees.
    QString account = QStringLiteral("google");
    if (requested == QLatin1String("apple") && attendeeList.isEmpty())
        account = QStringLiteral("apple");
    else if (requested == QLatin1String("microsoft") || requested == QLatin1String("outlook"))
        account = QStringLiteral("microsoft");

    CalendarProposalPayload payload;
    payload.title = title;
    payload.startIso = start;
    payload.endIso = end;
    payload.description = nonEmpty(trimmed(fields, "description"));
    // With the apple account the attendee list is empty by the choice above, so what this
    // condition really holds back is from_account.
    if (account != QLatin1String("apple")) {
        // The tag gives one text per attendee, and it fills both members of the entry.
        for (const QString &attendee : attendeeList)
            payload.attendees.append({attendee, attendee});
        payload.fromAccount = nonEmpty(trimmed(fields, "from_account"));
    }
    // Read with present, so an empty context stays set and its white space is kept, unlike the
    // description.
    payload.context = present(fields, "context");
    payload.account = account;
    return encoded(MessageKind::calendarProposal, payload);
}

Outcome proposeCron(const TagFields &fields)
{
    const QString name = trimmed(fields, "name");
    const QString schedule = trimmed(fields, "schedule");
    const QString prompt = trimmed(fields, "prompt");
    QString timezone = trimmed(fields, "timezone");
    // Without a zone in the tag the schedule is tied to the zone of the machine that runs this
    // code.
    if (timezone.isEmpty())
        timezone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (name.isEmpty() || schedule.isEmpty() || prompt.isEmpty())
        return Outcome::failure(QStringLiteral("_✗ Scheduled helper failed: need name, schedule, and prompt_"));
    // Comes after the check for missing fields, so an empty schedule is reported as missing and
    // not as invalid.
    if (!looksLikeCronExpr(schedule))
        return Outcome::failure(QStringLiteral("_✗ Scheduled helper failed: '") + schedule
                                + QStringLiteral("' isn't a valid schedule_"));
    CronProposalPayload payload;
    payload.name = name;
    payload.schedule = schedule;
    payload.prompt = prompt;
    payload.timezone = timezone;
    // Stays absent when the tag names no job or a blank one.
    payload.targetJobId = nonEmpty(trimmed(fields, "job_id"));
    return encoded(MessageKind::cronProposal, payload);
}

// Two sets of rules apply: apple_reminders may go without a time and takes a past one, while the
// other channels need a time that still lies ahead.
Outcome proposeReminder(const TagFields &fields)
{
    const QString when = ReminderFields::when(fields);
    const QString message = ReminderFields::message(fields);
    QString channel = present(fields, "channel").value_or(QStringLiteral("apple_reminders")).toLower().trimmed();
    // The default above covers only a missing field. One that is present but blank gets the same
    // channel here.
    if (channel.isEmpty())
        channel = QStringLiteral("apple_reminders");
    if (message.isEmpty())
        return Outcome::failure(QStringLiteral("_✗ Reminder failed: missing message_"));
    static const QStringList channels = {QStringLiteral("push"), QStringLiteral("calendar"), QStringLiteral("imessage"),
                                         QStringLiteral("apple_reminders")};
    // The channel is already in lower case and trimmed, so " Push " passes as "push".
    if (!channels.contains(channel))
        return Outcome::failure(QStringLiteral("_✗ Reminder failed: unknown channel '") + channel
                                + QStringLiteral("'_"));
    const QString isoError = QStringLiteral("_✗ Reminder failed: <when> must be ISO 8601 with a timezone offset_");
    if (channel == QLatin1String("apple_reminders")) {
        // Only the form of a given time is checked here. An empty one is accepted and goes into
        // the payload as an empty whenIso.
        if (!when.isEmpty() && !TagDates::parseIso8601WithOffset(when))
            return Outcome::failure(isoError);
    } else {
        if (when.isEmpty())
            return Outcome::failure(QStringLiteral("_✗ Reminder failed: missing when_"));
        const std::optional<QDateTime> at = TagDates::parseIso8601WithOffset(when);
        if (!at)
            return Outcome::failure(isoError);
        // Both sides are compared as moments in time, whatever their offsets. A time equal to the
        // present one counts as past.
        if (*at <= Clock::shared().now())
            return Outcome::failure(QStringLiteral("_✗ Reminder failed: time is in the past_"));
    }
    ReminderProposalPayload payload;
    // The text as read from the tag is kept, not the parsed time, so the offset stays as it was
    // written.
    payload.whenIso = when;
    payload.message = message;
    payload.channel = channel;
    return encoded(MessageKind::reminderProposal, payload);
}

// Makes a subject from the first line that is not empty, up to its first full stop: "Hello Ann.
// See you at 5." gives "Hello Ann". Any full stop ends it, so "Version 1.2 is out" gives "Version
// 1".
QString deriveSubject(const QString &body)
{
    // Stands when the body holds nothing but line feeds. The trim further down then leads to the
    // fallback subject.
    QString line = body;
    for (const QString &piece : body.split(u'\n')) {
        if (!piece.isEmpty()) {
            line = piece;
            break;
        }
    }
    QString subject;
    for (const QString &piece : line.split(u'.')) {
        // Skips empty pieces, so a line that starts with full stops still yields its first words:
        // "...and more" gives "and more".
        if (!piece.isEmpty()) {
            subject = piece;
            break;
        }
    }
    subject = subject.trimmed();
    // Reached, for example, by a line made only of full stops, where no piece has text.
    if (subject.isEmpty())
        return QStringLiteral("Message");
    // Counted and cut through Graphemes, not in UTF-16 units, so the cut does not split a
    // character made of several units.
    const Graphemes characters(subject);
    // A subject of 60 characters stays whole. One of 61 becomes its first 57 and an ellipsis, 58
    // in all.
    if (characters.count() > 60)
        return characters.left(57) + QChar(0x2026);
    return subject;
}

Outcome proposeGmail(const TagFields &fields)
{
    const QString to = trimmed(fields, "to");
    const QString cc = trimmed(fields, "cc");
    const QString body = trimmed(fields, "body");
    // The rule helper returns what is missing, and an empty answer means both fields are there.
    // The body is therefore not empty when a subject is derived from it.
    if (const QString missing = TagFieldRules::missingRecipientOrMessage(to, body); !missing.isEmpty())
        return Outcome::failure(TagFieldRules::errorLine(QStringLiteral("Gmail draft"), missing));
    QString subject = trimmed(fields, "subject");
    const QString threadId = trimmed(fields, "thread_id");
    // Must come before the reply prefix is added, so that a derived subject gets the prefix too:
    // in a thread, the body "Thanks. Bye" gives "Re: Thanks".
    if (subject.isEmpty())
        subject = deriveSubject(body);
    // The comparison ignores case, so "RE: Plan" is not given a second prefix.
    if (!threadId.isEmpty() && !subject.toLower().startsWith(QLatin1String("re:")))
        subject = QStringLiteral("Re: ") + subject;

    EmailProposalPayload payload;
    // The whole field is one recipient, used for both members. Only cc is split at commas.
    payload.to = {to, to};
    for (const QString &address : commaList(cc))
        payload.cc.append({address, address});
    payload.subject = subject;
    payload.body = body;
    payload.threadId = nonEmpty(threadId);
    payload.inReplyToMessageId = nonEmpty(trimmed(fields, "in_reply_to"));
    payload.context = present(fields, "context");
    payload.replyPreview = nonEmpty(trimmed(fields, "reply_preview"));
    payload.bookingToken = nonEmpty(trimmed(fields, "booking_token"));
    payload.taskMeta = TaskMeta::fromFields(fields);
    payload.fromAccountEmail = nonEmpty(trimmed(fields, "from_account"));
    // This flag and the next are set or absent, never false.
    payload.recipientUnverified = exactlyTrue(fields, "recipient_unverified");
    payload.placeholderUnfilled = exactlyTrue(fields, "placeholder_unfilled");
    return encoded(MessageKind::emailProposal, payload);
}

Outcome proposeSlack(const TagFields &fields)
{
    const QString to = trimmed(fields, "to");
    const QString body = trimmed(fields, "body");
    // Applies the same rule as the Gmail draft. Only the name in the error line differs.
    if (const QString missing = TagFieldRules::missingRecipientOrMessage(to, body); !missing.isEmpty())
        return Outcome::failure(TagFieldRules::errorLine(QStringLiteral("Slack draft"), missing));
    SlackProposalPayload payload;
    // The tag has one text for the recipient, so it serves both as the target and as the name
    // shown.
    payload.target = to;
    payload.displayName = to;
    payload.body = body;
    payload.threadTs = nonEmpty(trimmed(fields, "thread_ts"));
    payload.replyPreview = nonEmpty(trimmed(fields, "reply_preview"));
    payload.context = present(fields, "context");
    payload.taskMeta = TaskMeta::fromFields(fields);
    return encoded(MessageKind::slackProposal, payload);
}

// Checks the shape only: five parts separated by white space, made of digits and the signs * , -
// /. "0 9 * * 1-5" passes, while "0 9 * * MON" fails for its letters and "0 9 * *" for its four
// parts. Whether a number fits its position is not looked at.
bool looksLikeCronExpr(const QString &text)
{
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.size() != 5)
        return false;
    static const QString allowed = QStringLiteral("0123456789*,-/");
    for (const QString &part : parts) {
        for (const QChar c : part) {
            if (!allowed.contains(c))
                return false;
        }
    }
    return true;
}

// Works out the decoded size from the length and the padding alone, so a large file is not decoded
// just to be measured. Gives none for text that is empty or not padded base64. White space counts
// as a wrong character, so the caller removes it first.
std::optional<qint64> base64ByteLength(const QString &text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return std::nullopt;
    const qsizetype pad = text.indexOf(u'=');
    // From the first "=" to the end there may be one or two characters, and all of them must be
    // "=". "ab=c" fails: two characters are left, but only one is a "=".
    if (pad >= 0 && (text.size() - pad > 2 || QStringView(text).sliced(pad).count(u'=') != text.size() - pad))
        return std::nullopt;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
            || u == '/' || u == '=';
        // Lets "=" through because the check above has already fixed where it may stand.
        if (!ok)
            return std::nullopt;
    }
    // Four characters carry three bytes, and each "=" takes one off: eight characters ending in
    // "==" give 8 / 4 * 3 - 2 = 4 bytes.
    qint64 size = qint64(text.size()) / 4 * 3;
    if (text.endsWith(QLatin1String("==")))
        size -= 2;
    else if (text.endsWith(u'='))
        size -= 1;
    return size;
}

// The action is compared exactly, so it must come in lower case, as proposeDrive passes it. An
// action not listed here is summed up by the file name alone.
QString driveSummary(const QString &action, const QString &filename, const QString &newName, const QString &destFolder)
{
    if (action == QLatin1String("save"))
        return QStringLiteral("Save ") + filename;
    if (action == QLatin1String("update"))
        return QStringLiteral("Update ") + filename;
    if (action == QLatin1String("rename"))
        return QStringLiteral("Rename ") + filename + QStringLiteral(" → ") + newName;
    // The arrow appears only with a folder name, so a move known only by folder id reads "Move"
    // and the file name.
    if (action == QLatin1String("move"))
        return QStringLiteral("Move ") + filename
            + (destFolder.isEmpty() ? QString() : QStringLiteral(" → ") + destFolder);
    if (action == QLatin1String("delete"))
        return QStringLiteral("Trash ") + filename;
    if (action == QLatin1String("create_folder"))
        return QStringLiteral("New folder ") + filename;
    return filename;
}

Outcome proposeDrive(const TagFields &fields)
{
    const QString action = trimmed(fields, "action").toLower();
    // Settles the action before anything else, because the required fields and the wording of
    // later errors depend on it.
    const std::optional<DriveProposalPayload::Action> kind = fromRawValue<DriveProposalPayload::Action>(action);
    if (!kind)
        return Outcome::failure(QStringLiteral("_✗ Drive action failed: unknown action_"));
    const auto failure = [&](const char *suffix) {
        return Outcome::failure(QStringLiteral("_✗ Drive ") + action + QString::fromUtf8(suffix));
    };
    // Presence decides, not content: a filename field that is blank still wins over name.
    const QString filename = (present(fields, "filename") ? present(fields, "filename") : present(fields, "name"))
                                 .value_or(QString())
                                 .trimmed();
    const QString fileId = trimmed(fields, "file_id");
    using Action = DriveProposalPayload::Action;
    // A file or folder still to be made has no id yet, so its name is what must be given. The
    // actions below work on something that exists and need its id.
    if ((*kind == Action::save || *kind == Action::createFolder) && filename.isEmpty())
        return failure(" failed: missing filename_");
    if ((*kind == Action::update || *kind == Action::rename || *kind == Action::move || *kind == Action::delete_)
        && fileId.isEmpty())
        return failure(" failed: missing file_id_");

    DriveProposalPayload payload;
    payload.action = *kind;
    if (*kind == Action::save || *kind == Action::update) {
        QString content = fields.value(QStringLiteral("content_base64"));
        // Base64 is often broken into lines. Those breaks would upset the length rule and the
        // character check in base64ByteLength.
        content.removeIf([](QChar c) { return c.isSpace(); });
        if (content.isEmpty())
            return failure(" failed: missing content_");
        const std::optional<qint64> size = base64ByteLength(content);
        if (!size)
            return failure(" failed: content_base64 is not valid base64_");
        constexpr qint64 limit = 25 * 1048576;
        // The limit is measured on decoded bytes, not on the longer base64 text. Exactly 26214400
        // bytes still pass.
        if (*size > limit)
            return Outcome::failure(QStringLiteral("_✗ Drive ") + action + QStringLiteral(" failed: file too large (")
                                    + QString::number(*size / 1048576) + QStringLiteral(" MB > 25 MB)_"));
        // Set only for save and update, so the other actions carry neither size nor content.
        payload.sizeBytes = size;
        payload.contentBase64 = content;
    }
    // The order of the keys is their rank, and the first one present wins even when blank: an
    // empty mime hides a filled mime_type.
    const auto firstPresent = [&](std::initializer_list<const char *> keys) {
        for (const char *key : keys) {
            if (const std::optional<QString> value = present(fields, key))
                return value->trimmed();
        }
        return QString();
    };
    const QString newName = trimmed(fields, "new_name");
    const QString destFolder = firstPresent({"destination_folder_name", "destination_folder", "folder"});
    // A rename may come with only a file id and a new name, and the new name then stands in for
    // the missing one.
    payload.filename = filename.isEmpty() ? newName : filename;
    payload.newName = nonEmpty(newName);
    payload.mimeType = nonEmpty(firstPresent({"mime", "mime_type"}));
    payload.summary = driveSummary(action, filename, newName, destFolder);
    payload.fileId = nonEmpty(fileId);
    payload.destinationFolderName = nonEmpty(destFolder);
    payload.destinationFolderId = nonEmpty(firstPresent({"new_parent_id", "parent_id"}));
    payload.fromAccount = nonEmpty(trimmed(fields, "from_account"));
    return encoded(MessageKind::driveProposal, payload);
}

Outcome proposeIntegrationWrite(const TagFields &fields)
{
    const QString connection = trimmed(fields, "connection");
    const QString method = trimmed(fields, "method").toUpper();
    const QString path = trimmed(fields, "path");
    static const QStringList methods
        = {QStringLiteral("POST"), QStringLiteral("PUT"), QStringLiteral("PATCH"), QStringLiteral("DELETE")};
    // An absent method is empty and so not in the list either. Methods outside it, such as GET,
    // are refused, since the card is for writes.
    if (connection.isEmpty() || path.isEmpty() || !methods.contains(method))
        return Outcome::failure(QStringLiteral("(integration write needs connection, a write method, and a path)"));
    IntegrationWritePayload payload;
    payload.connection = connection;
    // Without the field the member keeps its default value.
    if (const std::optional<QString> name = present(fields, "connection_name"))
        payload.connectionName = name->trimmed();
    payload.method = method;
    payload.path = path;
    payload.summary = trimmed(fields, "summary");
    // The fallback names the request itself, for example "POST /items".
    if (payload.summary.isEmpty())
        payload.summary = method + u' ' + path;
    // Kept as text and not parsed here, so a body that is not JSON does not fail the proposal.
    payload.bodyJson = nonEmpty(trimmed(fields, "body"));
    return encoded(MessageKind::integrationWrite, payload);
}

namespace {

// One candidate as the model writes it: every member optional, a member of another JSON type fails
// the whole list.
struct RawCandidate
{
    std::optional<QString> id;
    std::optional<QString> channel;
    std::optional<QString> contactDisplay;
    std::optional<QString> subjectOrPreview;
    std::optional<QString> lastMessageAtIso;
    std::optional<QString> threadRef;
    std::optional<QString> inReplyToMessageId;

    static RawCandidate decode(const JsonReader &in)
    {
        // The values are matched to the members by position. All have the same type, so a swapped
        // line would still compile and put one value in another's place.
        return {in.optional<QString>(u"id"),
                in.optional<QString>(u"channel"),
                in.optional<QString>(u"contact_display"),
                in.optional<QString>(u"subject_or_preview"),
                in.optional<QString>(u"last_message_at_iso"),
                in.optional<QString>(u"thread_ref"),
                in.optional<QString>(u"in_reply_to_message_id")};
    }
    void encode(JsonWriter &out) const
    {
        // Uses the same keys as decode, and both must change together. Absent members are left
        // out.
        out.putIfPresent(u"id", id);
        out.putIfPresent(u"channel", channel);
        out.putIfPresent(u"contact_display", contactDisplay);
        out.putIfPresent(u"subject_or_preview", subjectOrPreview);
        out.putIfPresent(u"last_message_at_iso", lastMessageAtIso);
        out.putIfPresent(u"thread_ref", threadRef);
        out.putIfPresent(u"in_reply_to_message_id", inReplyToMessageId);
    }
};

} // namespace

Outcome proposeReplyPicker(const TagFields &fields)
{
    // A missing field reads as an empty list and so ends in the message about no valid candidates,
    // not in the one about invalid JSON.
    const QString text = present(fields, "candidates_json").value_or(QStringLiteral("[]")).trimmed();
    QList<RawCandidate> raw;
    try {
        raw = JsonDecoder::plain().decode<QList<RawCandidate>>(text.toUtf8());
    } catch (const DecodingError &) {
        return Outcome::failure(QStringLiteral("_✗ reply_picker tag had invalid candidates_json_"));
    }
    ReplyTargetPickerPayload payload;
    for (const RawCandidate &candidate : std::as_const(raw)) {
        const std::optional<ReplyTargetPickerPayload::Channel> channel
            = fromRawValue<ReplyTargetPickerPayload::Channel>(candidate.channel.value_or(QString()).toLower());
        // An incomplete candidate or one with an unknown channel is skipped, and the others still
        // count. Only presence is tested for the three texts, so an empty one passes.
        if (!channel || !candidate.contactDisplay || !candidate.subjectOrPreview || !candidate.threadRef)
            continue;
        // A candidate without an id gets a random UUID in capitals, so building from the same tag
        // twice gives it a different id each time.
        payload.candidates.append({candidate.id.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()),
                                   *channel, *candidate.contactDisplay, *candidate.subjectOrPreview,
                                   candidate.lastMessageAtIso, *candidate.threadRef, candidate.inReplyToMessageId});
    }
    // Covers both an empty list and one whose candidates were all skipped, so a picker with
    // nothing to pick is not sent on.
    if (payload.candidates.isEmpty())
        return Outcome::failure(QStringLiteral("_✗ reply_picker tag had no valid candidates_"));
    return encoded(MessageKind::replyTargetPicker, payload);
}

} // namespace quillstead::TagProposalParser
