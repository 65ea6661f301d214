/*
 * Checks the JSON form, the factories and the derived properties of chat sessions, messages and
 * drive file references. Parameterised cases send JSON text through expectRoundTrip, which
 * decodes, encodes and decodes again, so a failure shows whether the written keys or the restored
 * value went wrong. Separate tables hold JSON that must throw DecodingError. Where the current
 * time matters, a ScopedManualClock is created first and its now() serves as the reference, so it
 * has to outlive the calls that read the time.
 */
#include "core/Chat/Model/ChatModels.h"
#include "tests/support/ManualClock.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Comparing parsed objects rather than text makes key order and spacing irrelevant.
QJsonObject objectOf(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // EXPECT is used because ASSERT returns without a value and so cannot appear in a function
    // that returns one. Bad JSON records a failure here, and the caller goes on with an empty
    // object.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
    return document.object();
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Accepts a version 4 UUID in capitals and without braces: the third group starts with 4 and the
// fourth with 8, 9, A or B. A lower-case id or the braced form of QUuid::toString() does not
// match.
bool isUpperCaseUuid(const QString &id)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    return pattern.match(id).hasMatch();
}

// JSON text in, JSON text out (after one decode and encode with the chat coders).
struct RoundTrip
{
    const char *name;
    const char *in;
    const char *out; // nullptr: same as in
};

// GoogleTest finds this overload by argument type and uses it to print a parameter, so failures
// show the case name instead of raw bytes.
void PrintTo(const RoundTrip &c, std::ostream *os)
{
    *os << c.name;
}

// The first comparison holds the written text against the expected form, or against the input when
// out is null. The second reads the written text back and shows that rewriting it, for example
// giving dates three fraction digits, changed nothing in the value.
template <typename T>
void expectRoundTrip(const RoundTrip &c)
{
    const T value = JsonDecoder::chatPersistence().decode<T>(c.in);
    const QByteArray written = JsonEncoder::chatPersistence().encode(value);
    EXPECT_EQ(objectOf(written), objectOf(c.out ? c.out : c.in)) << c.name << "\n  wrote " << written.constData();
    EXPECT_EQ(JsonDecoder::chatPersistence().decode<T>(written), value) << c.name;
}

// Parameters are attached to a fixture type, so sessions and messages each need their own. With a
// shared one, every session text would also be decoded as a message, and the reverse.
class SessionRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(SessionRoundTrip, KeepsEveryKeyAndRewritesDates)
{
    expectRoundTrip<ChatSession>(GetParam());
}

// Dates arrive with no, one or three fraction digits or with an offset, and leave in UTC with
// three digits: 10:15:42+01:00 becomes 09:15:42.000Z. Null optionals and unknown keys disappear,
// while an explicit false is a value and stays. The old channel text log is written back as
// project. The lambda at the end turns case names into test names, which may not contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SessionRoundTrip,
    ::testing::Values(
        RoundTrip{
            "minimal",
            R"({"id":"S1","title":"T","createdAt":"2025-03-04T09:15:42Z","updatedAt":"2025-03-04T09:15:42.5Z"})",
            R"({"id":"S1","title":"T","createdAt":"2025-03-04T09:15:42.000Z","updatedAt":"2025-03-04T09:15:42.500Z"})"},
        RoundTrip{
            "full",
            R"({"id":"S2","title":"Bea","createdAt":"2025-03-04T09:15:42.120Z","updatedAt":"2025-03-05T00:00:00.000Z",)"
            R"("recipientName":"Bea","recipientHandle":"+15550100","channel":"imessage","externalThreadRef":"chat42",)"
            R"("pinned":false,"status":"awaitingReply","notificationMutedUntil":"2026-01-01T00:00:00.000Z",)"
            R"("notificationSoundEnabled":false})",
            nullptr},
        RoundTrip{
            "nullsAndUnknownKeysDropped",
            R"({"id":"S3","title":"T","createdAt":"2025-03-04T09:15:42.000Z","updatedAt":"2025-03-04T09:15:42.000Z",)"
            R"("recipientName":null,"pinned":null,"future":{"x":1}})",
            R"({"id":"S3","title":"T","createdAt":"2025-03-04T09:15:42.000Z","updatedAt":"2025-03-04T09:15:42.000Z"})"},
        RoundTrip{
            "legacyLogChannel",
            R"({"id":"S4","title":"P","createdAt":"2025-03-04T10:15:42+01:00","updatedAt":"2025-03-04T09:15:42Z","channel":"log"})",
            R"({"id":"S4","title":"P","createdAt":"2025-03-04T09:15:42.000Z","updatedAt":"2025-03-04T09:15:42.000Z","channel":"project"})"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChatSession, RefusesWhatItCannotRead)
{
    // Each row spoils one thing in an otherwise readable session, so a missing throw points at one
    // rule: the title is required, a date needs its time part, status must be a known word,
    // channel names are case-sensitive (log is read, Log is not), and the number 1 does not pass
    // for true.
    const char *cases[][2] = {
        {"missingTitle", R"({"id":"S","createdAt":"2025-03-04T09:15:42Z","updatedAt":"2025-03-04T09:15:42Z"})"},
        {"bareDate", R"({"id":"S","title":"T","createdAt":"2025-03-04","updatedAt":"2025-03-04T09:15:42Z"})"},
        {"unknownStatus",
         R"({"id":"S","title":"T","createdAt":"2025-03-04T09:15:42Z","updatedAt":"2025-03-04T09:15:42Z","status":"archived"})"},
        {"unknownChannel",
         R"({"id":"S","title":"T","createdAt":"2025-03-04T09:15:42Z","updatedAt":"2025-03-04T09:15:42Z","channel":"Log"})"},
        {"pinnedAsNumber",
         R"({"id":"S","title":"T","createdAt":"2025-03-04T09:15:42Z","updatedAt":"2025-03-04T09:15:42Z","pinned":1})"},
    };
    for (const auto &c : cases)
        EXPECT_THROW(JsonDecoder::chatPersistence().decode<ChatSession>(c[1]), DecodingError) << c[0];
}

TEST(ChatSession, DerivedPropertiesOfAMinimalSession)
{
    test::ScopedManualClock clock;
    const QByteArray minimal
        = R"({"id":"S","title":"T","createdAt":"2025-03-04T09:15:42Z","updatedAt":"2025-03-04T09:15:42Z"})";
    // The optional fields stay unset in the decoded value; the getters below supply the defaults
    // of assistant channel, active status, sound on and not muted.
    const ChatSession s = JsonDecoder::chatPersistence().decode<ChatSession>(minimal);
    EXPECT_EQ(s.resolvedChannel(), ThreadChannel::assistant);
    EXPECT_EQ(s.resolvedStatus(), ThreadStatus::active);
    EXPECT_TRUE(s.notificationSoundOn());
    EXPECT_FALSE(s.isNotificationsMuted());
    EXPECT_TRUE(s.isLegacy());
    EXPECT_FALSE(s.isProject());

    // Only the id changes in this copy, and the channel stays absent. The id assistant alone
    // therefore makes a session the assistant's and keeps it from counting as legacy.
    ChatSession assistantLike = s;
    assistantLike.id = QStringLiteral("assistant");
    EXPECT_FALSE(assistantLike.isLegacy());
    EXPECT_TRUE(assistantLike.isAssistant());
}

TEST(ChatSession, FactoriesSetTheirFieldsAndOneClockReading)
{
    test::ScopedManualClock clock;
    // Exact equality with this value works because the manual clock does not advance between
    // calls. Both dates of a new session must match it.
    const QDateTime now = clock.clock.now();

    const ChatSession plain = ChatSession::newSession(QStringLiteral("Plan"));
    EXPECT_TRUE(isUpperCaseUuid(plain.id)) << plain.id.toStdString();
    EXPECT_EQ(plain.title, u"Plan");
    EXPECT_EQ(plain.createdAt, now);
    EXPECT_EQ(plain.updatedAt, now);
    // Left unset rather than given defaults, so a plain session is stored without these keys, as
    // in the minimal round trip.
    EXPECT_FALSE(plain.channel || plain.pinned || plain.status || plain.recipientName);
    // The same title gives another id, so ids are not derived from the title.
    EXPECT_NE(ChatSession::newSession(QStringLiteral("Plan")).id, plain.id);

    // The catchup id is fixed, not random. The session has no channel either, yet it is not
    // legacy: as with the assistant, an absent channel alone does not decide that.
    const ChatSession catchup = ChatSession::catchup();
    EXPECT_EQ(catchup.id, u"catchup-default");
    EXPECT_EQ(catchup.title, u"Catchup");
    EXPECT_FALSE(catchup.channel);
    EXPECT_FALSE(catchup.isLegacy());
    EXPECT_TRUE(catchup.isCatchup());

    const ChatSession assistant = ChatSession::assistant();
    EXPECT_EQ(assistant.id, u"assistant");
    EXPECT_EQ(assistant.title, u"Ondi");
    EXPECT_EQ(assistant.recipientName, u"Ondi"_qs);
    EXPECT_EQ(assistant.channel, ThreadChannel::assistant);
    // pinned has three states: the assistant stores true, projects and delegations store false,
    // and a plain session leaves it unset. Storing false writes the key, whereas unset writes
    // none.
    EXPECT_EQ(assistant.pinned, true);
    EXPECT_EQ(assistant.status, ThreadStatus::active);

    const ChatSession project = ChatSession::project(QStringLiteral("Roof"));
    EXPECT_TRUE(isUpperCaseUuid(project.id));
    EXPECT_EQ(project.channel, ThreadChannel::project);
    EXPECT_EQ(project.pinned, false);
    EXPECT_TRUE(project.isProject());

    // The first argument fills both the title and the recipient name. The absent thread reference
    // stays unset, and so do the notification settings, which leaves their defaults to the
    // getters.
    const ChatSession delegation
        = ChatSession::delegation(QStringLiteral("Bea"), u"bea@example.com"_qs, ThreadChannel::email, std::nullopt);
    EXPECT_EQ(delegation.title, u"Bea");
    EXPECT_EQ(delegation.recipientName, u"Bea"_qs);
    EXPECT_EQ(delegation.recipientHandle, u"bea@example.com"_qs);
    EXPECT_EQ(delegation.channel, ThreadChannel::email);
    EXPECT_FALSE(delegation.externalThreadRef);
    EXPECT_EQ(delegation.pinned, false);
    EXPECT_EQ(delegation.status, ThreadStatus::active);
    EXPECT_FALSE(delegation.notificationMutedUntil || delegation.notificationSoundEnabled);
}

TEST(ChatSession, MuteWindowsAgainstTheClock)
{
    test::ScopedManualClock clock;
    const QDateTime now = clock.clock.now();
    struct Case
    {
        const char *name;
        // Seconds from the clock's now to the end of the mute; a negative number puts the end in
        // the past.
        qint64 aheadSeconds;
        bool muted;
        bool forever;
    };
    // A mute holds while its end lies ahead. Muted forever is judged from the distance alone: the
    // end must be more than 365 days away, and 365 * 86,400 is 31,536,000 seconds. Exactly that
    // many is still a timed mute, and one second more tips it over.
    const Case cases[] = {
        {"secondAgo", -1, false, false},
        {"hourAhead", 3600, true, false},
        {"exactly365Days", 31'536'000, true, false},
        {"365DaysAndASecond", 31'536'001, true, true},
        {"400Days", 400LL * 86400, true, true},
    };
    for (const Case &c : cases) {
        ChatSession s = ChatSession::newSession(QStringLiteral("T"));
        s.notificationMutedUntil = now.addSecs(c.aheadSeconds);
        EXPECT_EQ(s.isNotificationsMuted(), c.muted) << c.name;
        EXPECT_EQ(s.isNotificationsMutedForever(), c.forever) << c.name;
    }
}

class MessageRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(MessageRoundTrip, KeepsEveryKeyAndRewritesDates)
{
    expectRoundTrip<ChatMessage>(GetParam());
}

// An empty attachmentIds list is written out because decoding requires the key, while unset
// optionals leave no key. Drive files may differ in what they carry: d1 has links and a size, d2
// has neither. The work summary keeps totalSteps at 3 beside two listed steps, so the total is
// stored as given and not counted from the list.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MessageRoundTrip,
    ::testing::Values(
        RoundTrip{"minimalWithEmptyAttachments",
                  R"({"id":"M1","sessionId":"S","role":"user","body":"hi","status":"pending",)"
                  R"("createdAt":"2025-03-04T09:15:42Z","attachmentIds":[]})",
                  R"({"id":"M1","sessionId":"S","role":"user","body":"hi","status":"pending",)"
                  R"("createdAt":"2025-03-04T09:15:42.000Z","attachmentIds":[]})"},
        RoundTrip{
            "everyField",
            R"({"id":"M2","sessionId":"S","role":"assistant","body":"","status":"sent",)"
            R"("createdAt":"2025-03-04T09:15:42.001Z","attachmentIds":["F1","F2"],)"
            R"("driveFiles":[{"fileId":"d1","name":"Plan.doc","mimeType":"application/vnd.google-apps.document",)"
            R"("webViewLink":"https://example.com/d1","thumbnailLink":"https://example.com/t1","sizeBytes":12345,)"
            R"("isGoogleDoc":true},{"fileId":"d2","name":"a.pdf","mimeType":"application/pdf","isGoogleDoc":false}],)"
            R"("usedSkill":"travel","kind":"linear_create_issue_proposal","payload":"eyJzdGF0dXMiOiJwZW5kaW5nIn0=",)"
            R"("cancelledAt":"2025-03-04T09:16:00.000Z","source":"cron","cronJobName":"Daily",)"
            R"("mirrorThreadIds":["T1"],"resolvesMessageId":"M0",)"
            R"("workSummary":{"steps":[{"label":"Read mail","state":"done"},{"label":"Search","state":"stopped"}],)"
            R"("totalSteps":3,"sources":["Gmail"],"durationMs":4200,"interrupted":true}})",
            nullptr},
        RoundTrip{"nullOptionalsDropped",
                  R"({"id":"M3","sessionId":"S","role":"external","body":"yo","status":"failed",)"
                  R"("createdAt":"2025-03-04T09:15:42.000Z","attachmentIds":[],"kind":null,"payload":null,"x":[1]})",
                  R"({"id":"M3","sessionId":"S","role":"external","body":"yo","status":"failed",)"
                  R"("createdAt":"2025-03-04T09:15:42.000Z","attachmentIds":[]})"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChatMessage, RefusesWhatItCannotRead)
{
    // A fragment without outer braces, so rows can append fields to it. It leaves out
    // attachmentIds, which makes the bare fragment in braces the first failing case.
    const QByteArray base
        = R"("id":"M","sessionId":"S","role":"user","body":"b","status":"sent","createdAt":"2025-03-04T09:15:42Z")";
    // A kind must use its stored text: linearIssueProposal is the enumerator's name, but the text
    // is linear_create_issue_proposal. A bad value deep inside, such as one step state or one
    // drive file without its flag, fails the whole message instead of being skipped.
    const struct
    {
        const char *name;
        QByteArray json;
    } cases[] = {
        {"noAttachmentIds", "{" + base + "}"},
        {"oldKindSpelling", "{" + base + R"(,"attachmentIds":[],"kind":"linearIssueProposal"})"},
        {"unknownRole",
         R"({"id":"M","sessionId":"S","role":"system","body":"b","status":"sent","createdAt":"2025-03-04T09:15:42Z","attachmentIds":[]})"},
        {"numberInAttachments", "{" + base + R"(,"attachmentIds":[1]})"},
        {"badBase64", "{" + base + R"(,"attachmentIds":[],"payload":"not base64!"})"},
        {"unknownStepState",
         "{" + base
             + R"(,"attachmentIds":[],"workSummary":{"steps":[{"label":"x","state":"paused"}],"totalSteps":1,"sources":[],"durationMs":0,"interrupted":false}})"},
        {"driveFileWithoutIsGoogleDoc",
         "{" + base + R"(,"attachmentIds":[],"driveFiles":[{"fileId":"d","name":"n","mimeType":"m"}]})"},
    };
    for (const auto &c : cases)
        EXPECT_THROW(JsonDecoder::chatPersistence().decode<ChatMessage>(c.json), DecodingError) << c.name;
}

TEST(ChatMessage, FactoriesSetRoleStatusAndKind)
{
    test::ScopedManualClock clock;
    // A user message starts out pending, whereas the external message below is already sent. The
    // assistant factory takes its status and kind from the caller.
    const ChatMessage user = ChatMessage::user(QStringLiteral("S"), QStringLiteral("hello"), {QStringLiteral("F1")});
    EXPECT_TRUE(isUpperCaseUuid(user.id));
    EXPECT_EQ(user.role, MessageRole::user);
    EXPECT_EQ(user.status, MessageStatus::pending);
    EXPECT_EQ(user.kind, MessageKind::text);
    EXPECT_EQ(user.createdAt, clock.clock.now());
    EXPECT_EQ(user.attachmentIds, QStringList{QStringLiteral("F1")});
    // The factory sets the kind to text explicitly, so the key is written. Leaving it absent would
    // store a message that resolves alike but compares unequal.
    EXPECT_EQ(objectOf(JsonEncoder::chatPersistence().encode(user)).value(u"kind"), QJsonValue(u"text"_qs));

    const ChatMessage external
        = ChatMessage::external(QStringLiteral("S"), QStringLiteral("ok"), QByteArray("{}"), u"M0"_qs);
    EXPECT_EQ(external.role, MessageRole::external);
    EXPECT_EQ(external.status, MessageStatus::sent);
    EXPECT_EQ(external.kind, MessageKind::externalReply);
    EXPECT_TRUE(external.attachmentIds.isEmpty());
    EXPECT_EQ(external.resolvesMessageId, u"M0"_qs);

    const ChatMessage assistant = ChatMessage::assistant(QStringLiteral("S"), QString(), MessageKind::calendarProposal,
                                                         QByteArray("{}"), MessageStatus::sent, QStringList{"T1"});
    EXPECT_EQ(assistant.role, MessageRole::assistant);
    EXPECT_EQ(assistant.kind, MessageKind::calendarProposal);
    EXPECT_EQ(assistant.mirrorThreadIds, QStringList{"T1"});
    EXPECT_FALSE(assistant.resolvesMessageId || assistant.usedSkill || assistant.driveFiles);
}

TEST(ChatMessage, AbsentKindDiffersFromExplicitText)
{
    // This constructor leaves kind unset, and resolvedKind() reads that as text. Equality looks at
    // the stored field, so a and b differ although they resolve to the same kind. That difference
    // lets the round trips notice if an absent kind were turned into text.
    ChatMessage a(QStringLiteral("M"), QStringLiteral("S"), MessageRole::user, QStringLiteral("b"), MessageStatus::sent,
                  utc(2025, 3, 4, 9, 15, 42));
    ChatMessage b = a;
    b.kind = MessageKind::text;
    EXPECT_EQ(a.resolvedKind(), MessageKind::text);
    EXPECT_EQ(b.resolvedKind(), MessageKind::text);
    EXPECT_NE(a, b);
    // Neither message is a draft, a proposal or a sent message, so there is no delegation to name.
    EXPECT_EQ(ClosureEdge::originatingDelegationId(QList<ChatMessage>{a, b}), std::nullopt);
}

TEST(ChatMessage, PayloadBytesSurviveTheStoreByteForByte)
{
    // Not valid UTF-8, embedded NULs, every byte value: the coder must not touch them.
    QByteArray payload;
    // Where char is signed, values from 128 up become negative but keep their bits, so each byte
    // from 0 to 255 is appended once.
    for (int i = 0; i < 256; ++i)
        payload.append(char(i));
    payload.append(R"({"status":"pending","text":"ünïcode ✓"})");
    ChatMessage m = ChatMessage::assistant(QStringLiteral("S"), QString(), MessageKind::emailProposal, payload,
                                           MessageStatus::sent, std::nullopt);
    // The payload is carried as base64 inside the JSON text, which is how NULs and invalid UTF-8
    // can pass through it unchanged.
    const ChatMessage back
        = JsonDecoder::chatPersistence().decode<ChatMessage>(JsonEncoder::chatPersistence().encode(m));
    // ASSERT stops the test here when the payload is absent, because the next line dereferences
    // the optional.
    ASSERT_TRUE(back.payload);
    EXPECT_EQ(*back.payload, payload);
    m.createdAt = back.createdAt; // only the sub-millisecond part may differ
    EXPECT_EQ(back, m);
}

TEST(DriveFileRef, OptionalSizeAndRequiredFlag)
{
    // The size may be missing, but isGoogleDoc has no default: without the key, decoding throws
    // rather than reading it as false.
    const auto ref = JsonDecoder::chatPersistence().decode<DriveFileRef>(
        R"({"fileId":"d","name":"n","mimeType":"m","isGoogleDoc":false})");
    EXPECT_FALSE(ref.sizeBytes);
    EXPECT_THROW(JsonDecoder::chatPersistence().decode<DriveFileRef>(R"({"fileId":"d","name":"n","mimeType":"m"})"),
                 DecodingError);
}

} // namespace
