/*
 * Checks the builders that turn the fields of a parsed tag into a proposal. A builder returns an
 * Outcome that holds either the payload as JSON or one line of error text, and the tests cover
 * both sides: a table of error lines first, then payloads decoded back into their types to check
 * defaults, normalised values and derived summaries. Rules that compare a time with the present
 * read the shared Clock, so those tests put a manual clock in its place before they call a
 * builder.
 */
#include "core/Actions/ActionTags/ProposalBuilders.h"

#include "core/Chat/Payloads/CalendarProposalPayload.h"
#include "core/Chat/Payloads/CronProposalPayload.h"
#include "core/Chat/Payloads/DriveProposalPayload.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"
#include "core/Chat/Payloads/ReminderProposalPayload.h"
#include "core/Chat/Payloads/ReplyTargetPickerPayload.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/ManualClock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::TagProposalParser;

namespace {

TagFields fields(std::initializer_list<std::pair<const char *, QString>> pairs)
{
    TagFields out;
    for (const auto &[key, value] : pairs)
        out.insert(QString::fromUtf8(key), value);
    return out;
}

// Decodes the builder's JSON, so a test sees what a reader of the stored payload would get. The
// check is an EXPECT because ASSERT macros return without a value and cannot be used in a function
// that returns one; after a failure the decoding is therefore still tried, with the error text
// already logged.
template <typename Payload>
Payload payloadOf(const Outcome &outcome)
{
    EXPECT_TRUE(outcome.isProposal()) << outcome.error.toStdString();
    return JsonDecoder::plain().decode<Payload>(outcome.payloadJSON);
}

} // namespace

TEST(ProposalBuilders, ErrorLinesTable)
{
    // Far ahead of the clock, so the missing message is the one thing wrong in the row that uses
    // it.
    const QString future = QStringLiteral("2999-01-01T10:00:00Z");
    struct Case
    {
        const char *name;
        // The builders share one signature, which lets a single table mix them.
        Outcome (*build)(const TagFields &);
        TagFields fields;
        QString error;
    };
    // The same instant the manual clock below is set to.
    const QString iso = "2025-03-04T10:00:00Z";
    // Rows also show what is normalised before an error is written: the cron schedule is quoted
    // without its outer spaces and the channel "SMS" in small letters. For the size limit,
    // 34952532 letters are 8738133 groups of four, or 26214399 bytes, and "AAA=" adds two more,
    // giving 26214401, one above 25 MB. Both figures in that message are in whole megabytes, so
    // they read alike. The picker tells well-formed JSON without a usable candidate from JSON that
    // cannot be decoded, such as a number where text belongs or very deep nesting.
    const std::vector<Case> cases = {
        {"calendar without end", proposeCalendar, fields({{"title", "a"}, {"start", iso}}),
         "_✗ Calendar event failed: missing title, start, or end_"},
        {"calendar without zone", proposeCalendar,
         fields({{"title", "a"}, {"start", "2025-03-04T10:00:00"}, {"end", iso}}),
         "_✗ Calendar event failed: start/end must be ISO 8601 with a timezone offset_"},
        {"calendar with a space for the T", proposeCalendar,
         fields({{"title", "a"}, {"start", iso}, {"end", "2025-03-04 10:00:00+02:00"}}),
         "_✗ Calendar event failed: start/end must be ISO 8601 with a timezone offset_"},
        {"cron missing prompt", proposeCron, fields({{"name", "a"}, {"schedule", "0 8 * * *"}}),
         "_✗ Scheduled helper failed: need name, schedule, and prompt_"},
        {"cron with a day name", proposeCron, fields({{"name", "a"}, {"schedule", " 0 8 * * MON "}, {"prompt", "p"}}),
         "_✗ Scheduled helper failed: '0 8 * * MON' isn't a valid schedule_"},
        {"cron with six fields", proposeCron, fields({{"name", "a"}, {"schedule", "0 0 8 * * *"}, {"prompt", "p"}}),
         "_✗ Scheduled helper failed: '0 0 8 * * *' isn't a valid schedule_"},
        {"cron shortcut", proposeCron, fields({{"name", "a"}, {"schedule", "@daily"}, {"prompt", "p"}}),
         "_✗ Scheduled helper failed: '@daily' isn't a valid schedule_"},
        {"reminder without message", proposeReminder, fields({{"when", future}}),
         "_✗ Reminder failed: missing message_"},
        {"reminder on sms", proposeReminder, fields({{"message", "m"}, {"channel", "SMS"}}),
         "_✗ Reminder failed: unknown channel 'sms'_"},
        {"push without time", proposeReminder, fields({{"message", "m"}, {"channel", "push"}}),
         "_✗ Reminder failed: missing when_"},
        {"push with a bad time", proposeReminder, fields({{"message", "m"}, {"channel", "push"}, {"when", "soon"}}),
         "_✗ Reminder failed: <when> must be ISO 8601 with a timezone offset_"},
        {"push in the past", proposeReminder,
         fields({{"message", "m"}, {"channel", "push"}, {"when", "2025-03-04T09:59:59Z"}}),
         "_✗ Reminder failed: time is in the past_"},
        {"gmail without body", proposeGmail, fields({{"to", "a@b.c"}}), "_✗ Gmail draft failed: missing message_"},
        {"slack without to", proposeSlack, fields({{"body", "hi"}}), "_✗ Slack draft failed: missing recipient_"},
        {"drive unknown action", proposeDrive, fields({{"action", "copy"}}), "_✗ Drive action failed: unknown action_"},
        {"drive save without name", proposeDrive, fields({{"action", "save"}, {"content_base64", "aGk="}}),
         "_✗ Drive save failed: missing filename_"},
        {"drive delete without id", proposeDrive, fields({{"action", "delete"}}),
         "_✗ Drive delete failed: missing file_id_"},
        {"drive save without content", proposeDrive, fields({{"action", "save"}, {"name", "a.txt"}}),
         "_✗ Drive save failed: missing content_"},
        {"drive save with 5 characters", proposeDrive,
         fields({{"action", "save"}, {"name", "a"}, {"content_base64", "aGk=a"}}),
         "_✗ Drive save failed: content_base64 is not valid base64_"},
        {"drive padding in the middle", proposeDrive,
         fields({{"action", "save"}, {"name", "a"}, {"content_base64", "aG=a"}}),
         "_✗ Drive save failed: content_base64 is not valid base64_"},
        {"drive three padding signs", proposeDrive,
         fields({{"action", "save"}, {"name", "a"}, {"content_base64", "a==="}}),
         "_✗ Drive save failed: content_base64 is not valid base64_"},
        {"drive non-ASCII letter", proposeDrive,
         fields({{"action", "save"}, {"name", "a"}, {"content_base64", "aGé="}}),
         "_✗ Drive save failed: content_base64 is not valid base64_"},
        {"drive one byte too large", proposeDrive,
         fields({{"action", "update"}, {"file_id", "f"}, {"content_base64", QString(34952532, u'A') + "AAA="}}),
         "_✗ Drive update failed: file too large (25 MB > 25 MB)_"},
        {"integration write GET", proposeIntegrationWrite,
         fields({{"connection", "c"}, {"method", "GET"}, {"path", "/x"}}),
         "(integration write needs connection, a write method, and a path)"},
        {"picker on teams only", proposeReplyPicker,
         fields({{"candidates_json",
                  R"([{"channel":"teams","contact_display":"a","subject_or_preview":"b","thread_ref":"c"}])"}}),
         "_✗ reply_picker tag had no valid candidates_"},
        {"picker without candidates", proposeReplyPicker, {}, "_✗ reply_picker tag had no valid candidates_"},
        {"picker with a number for a text", proposeReplyPicker,
         fields({{"candidates_json", R"([{"channel":"gmail","contact_display":1}])"}}),
         "_✗ reply_picker tag had invalid candidates_json_"},
        {"picker JSON nested deep", proposeReplyPicker,
         fields({{"candidates_json", QString(10000, u'[') + QString(10000, u']')}}),
         "_✗ reply_picker tag had invalid candidates_json_"},
    };
    // Fixed at 10:00:00 UTC, so the push reminder for 09:59:59 is one second in the past whenever
    // the test runs.
    test::ManualClock clock(QDateTime(QDate(2025, 3, 4), QTime(10, 0), QTimeZone::utc()));
    // Declared after the clock it points to, so it is destroyed first and the override does not
    // outlive the clock.
    const SharedInstance<Clock>::ScopedOverride useClock(&clock);
    for (const Case &c : cases) {
        const Outcome outcome = c.build(c.fields);
        EXPECT_EQ(outcome.error, c.error) << c.name;
        // A failed outcome must carry no payload beside its error.
        EXPECT_TRUE(outcome.payloadJSON.isEmpty()) << c.name;
    }
}

TEST(ProposalBuilders, CalendarAccountsAndAttendees)
{
    const QString start = "2025-03-04T10:00:00Z";
    // Fractions of a second and a numeric offset are accepted as well as a plain Z.
    const QString end = "2025-03-04T10:00:00.250+02:00";
    const auto withAttendees
        = payloadOf<CalendarProposalPayload>(proposeCalendar(fields({{"title", "Sync"},
                                                                     {"start", start},
                                                                     {"end", end},
                                                                     {"account", "Apple"},
                                                                     {"attendees", ", a@b.c ,, d@e.f"},
                                                                     {"from_account", "me@x.y"}})));
    // Attendees override the requested account: "Apple" becomes google as soon as there is someone
    // to invite.
    EXPECT_EQ(withAttendees.account, QStringLiteral("google"));
    ASSERT_EQ(withAttendees.attendees.size(), 2);
    EXPECT_EQ(withAttendees.attendees[0].email, QStringLiteral("a@b.c"));
    // The tag gives no names, so the address doubles as the display name.
    EXPECT_EQ(withAttendees.attendees[0].displayName, QStringLiteral("a@b.c"));
    EXPECT_EQ(withAttendees.fromAccount, QStringLiteral("me@x.y"));

    const auto apple = payloadOf<CalendarProposalPayload>(proposeCalendar(
        fields({{"title", "Run"}, {"start", start}, {"end", end}, {"account", "APPLE"}, {"from_account", "me@x.y"}})));
    EXPECT_EQ(apple.account, QStringLiteral("apple"));
    EXPECT_TRUE(apple.attendees.isEmpty());
    // The sender account is dropped for apple, although the tag named one and the google case
    // above keeps it.
    EXPECT_EQ(apple.fromAccount, std::nullopt);
    EXPECT_EQ(apple.status, ProposalStatus::pending);

    const auto outlook = payloadOf<CalendarProposalPayload>(
        proposeCalendar(fields({{"title", "a"}, {"start", start}, {"end", end}, {"account", "outlook"}})));
    // An alias is mapped to the account name that the payload uses.
    EXPECT_EQ(outlook.account, QStringLiteral("microsoft"));
}

TEST(ProposalBuilders, CronReminderAndWrite)
{
    const auto cron = payloadOf<CronProposalPayload>(
        proposeCron(fields({{"name", "Brief"}, {"schedule", "0 8 * * 1-5"}, {"prompt", "p"}, {"job_id", "j1"}})));
    // The tag's job_id names an existing job to change, so it lands in targetJobId, while jobId
    // stays unset.
    EXPECT_EQ(cron.targetJobId, QStringLiteral("j1"));
    EXPECT_EQ(cron.jobId, std::nullopt);
    // Without a zone in the tag, the schedule takes the zone of the machine, so the expected value
    // is read at run time.
    EXPECT_EQ(cron.timezone, QString::fromUtf8(QTimeZone::systemTimeZoneId()));

    test::ManualClock clock(QDateTime(QDate(2025, 3, 4), QTime(10, 0), QTimeZone::utc()));
    const SharedInstance<Clock>::ScopedOverride useClock(&clock);
    // The title stands in for a missing message. With no channel given the reminder goes to
    // apple_reminders, which needs no time, unlike push.
    const auto undated = payloadOf<ReminderProposalPayload>(proposeReminder(fields({{"title", "Buy milk"}})));
    EXPECT_EQ(undated.whenIso, QString());
    EXPECT_EQ(undated.channel, QStringLiteral("apple_reminders"));
    // "due" is read as the time here. A past time is kept as written, where the push channel
    // refuses one.
    const auto past = payloadOf<ReminderProposalPayload>(
        proposeReminder(fields({{"title", "x"}, {"due", "2020-01-01T00:00:00Z"}})));
    EXPECT_EQ(past.whenIso, QStringLiteral("2020-01-01T00:00:00Z"));

    const auto write = payloadOf<IntegrationWritePayload>(
        proposeIntegrationWrite(fields({{"connection", "c"}, {"method", "patch"}, {"path", "/items/1"}})));
    // The method is put in capitals first, and the summary, which the tag left out, is then built
    // from it and the path.
    EXPECT_EQ(write.method, QStringLiteral("PATCH"));
    EXPECT_EQ(write.summary, QStringLiteral("PATCH /items/1"));
    EXPECT_EQ(write.connectionName, std::nullopt);
}

TEST(ProposalBuilders, MailSubjectsAndFlags)
{
    struct Case
    {
        const char *name;
        TagFields fields;
        QString subject;
    };
    const QString seventy = QString(70, u'x');
    // A reply prefix is recognised in any letter case, so "RE: budget" does not gain a second one.
    // Without a subject the body supplies it: 70 letters are cut to 57 plus an ellipsis, and blank
    // lines are skipped before the first sentence is taken without its full stop.
    const std::vector<Case> cases = {
        {"an RE: subject in a thread stays",
         fields({{"to", "a"}, {"body", "b"}, {"thread_id", "t"}, {"subject", "RE: budget"}}), "RE: budget"},
        {"a thread gets Re:", fields({{"to", "a"}, {"body", "b"}, {"thread_id", "t"}, {"subject", "budget"}}),
         "Re: budget"},
        {"a long first line", fields({{"to", "a"}, {"body", seventy}}), QString(57, u'x') + QChar(0x2026)},
        {"blank lines then a sentence", fields({{"to", "a"}, {"body", "\n\nHello there. More text"}}), "Hello there"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(payloadOf<EmailProposalPayload>(proposeGmail(c.fields)).subject, c.subject) << c.name;

    // These spellings do not count as true, and the flags are then left unset rather than set to
    // false.
    for (const char *value : {"TRUE", "yes", "1"}) {
        const auto mail = payloadOf<EmailProposalPayload>(proposeGmail(
            fields({{"to", "a"}, {"body", "b"}, {"recipient_unverified", value}, {"placeholder_unfilled", value}})));
        EXPECT_EQ(mail.recipientUnverified, std::nullopt) << value;
        EXPECT_EQ(mail.placeholderUnfilled, std::nullopt) << value;
    }
    const auto flagged = payloadOf<EmailProposalPayload>(
        proposeGmail(fields({{"to", "a"}, {"body", "b"}, {"recipient_unverified", "true"}, {"cc", "x, ,y"}})));
    EXPECT_EQ(flagged.recipientUnverified, true);
    // "x, ,y" has a blank middle entry, which is dropped as in the attendee list.
    EXPECT_EQ(flagged.cc.size(), 2);
}

TEST(ProposalBuilders, TaskDueDatesUsePayloadSeconds)
{
    const Outcome outcome = proposeSlack(
        fields({{"to", "U1"}, {"body", "b"}, {"task_ask", "deck"}, {"task_due_iso", "2001-01-01T00:01:00Z"}}));
    ASSERT_TRUE(outcome.isProposal());
    // Payload dates count seconds from the start of 2001 in UTC, so one minute past midnight is
    // 60. The raw JSON is checked because decoding would hide a wrong starting point used in both
    // directions.
    EXPECT_TRUE(outcome.payloadJSON.contains(R"("dueAt":60)")) << outcome.payloadJSON.toStdString();
}

TEST(ProposalBuilders, DriveActions)
{
    const auto rename = payloadOf<DriveProposalPayload>(
        proposeDrive(fields({{"action", "rename"}, {"file_id", "f"}, {"new_name", "b.txt"}})));
    EXPECT_EQ(rename.filename, QStringLiteral("b.txt"));
    // No old name was given, so its place stays empty and two spaces precede the arrow.
    EXPECT_EQ(rename.summary, QStringLiteral("Rename  → b.txt"));

    const auto save = payloadOf<DriveProposalPayload>(
        proposeDrive(fields({{"action", "save"}, {"name", "a.txt"}, {"content_base64", "aGVs\nbG8="}})));
    // The line feed inside the encoded text is removed before it is stored. The remaining 8
    // characters are two groups, or 6 bytes, less one for the padding sign, which gives the 5
    // below.
    EXPECT_EQ(save.contentBase64, QStringLiteral("aGVsbG8="));
    EXPECT_EQ(save.sizeBytes, 5);

    // The largest content allowed: the letters decode to 26214399 bytes and "AA==" adds one,
    // reaching exactly 25 × 1024 × 1024. One byte more is refused in the error table.
    const auto largest = payloadOf<DriveProposalPayload>(proposeDrive(
        fields({{"action", "update"}, {"file_id", "f"}, {"content_base64", QString(34952532, u'A') + "AA=="}})));
    EXPECT_EQ(largest.sizeBytes, 26214400);
}

TEST(ProposalBuilders, Utilities)
{
    EXPECT_EQ(base64ByteLength(QStringLiteral("aGVsbG8=")), 5);
    EXPECT_EQ(base64ByteLength(QStringLiteral("aGk=")), 2);
    // Empty input has no length at all, which callers must tell apart from zero.
    EXPECT_EQ(base64ByteLength(QString()), std::nullopt);
    // Steps, lists and ranges are valid in a field, while the error table refuses day names and
    // shortcuts.
    EXPECT_TRUE(looksLikeCronExpr(QStringLiteral("*/5 1,2 1-3 * *")));
    EXPECT_EQ(driveSummary("move", "a", "", "Docs"), QStringLiteral("Move a → Docs"));
    // Without a target folder the arrow is left out too.
    EXPECT_EQ(driveSummary("move", "a", "", ""), QStringLiteral("Move a"));
}
