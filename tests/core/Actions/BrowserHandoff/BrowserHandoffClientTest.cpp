/*
 * Drives BrowserHandoffClient against a local HTTP backend and checks three things: what a call
 * returns, which requests arrive, and which error kind a failure carries. The fixture starts the
 * backend, and a test builds a client whose host callback names the backend's port, runs the
 * returned task to its end and then reads the backend's request log. Scripted answers are queued
 * before the calls that use them up, so the order of calls inside a test matters. Where a test
 * needs a body of its own making, it points the client at a bare loopback server instead. The last
 * group needs no server: it checks the limits of the input event builders and their JSON form.
 */
#include "core/Actions/BrowserHandoff/BrowserHandoffClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/HandoffRoutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace quillstead {
namespace {

using Kind = BrowserHandoffError::Kind;
using devbackend::HandoffScript;

// Nineteen characters of letters, digits, an underscore and a hyphen. It has to pass the client's
// id check, because an id that fails is answered without a request and the backend would see
// nothing.
const QString sessionId = QStringLiteral("hand_off-0123456789");

// GoogleTest builds a new fixture for each test, so the request log, the queued answers and the
// token state don't carry over from one test to the next.
class BrowserHandoffClientTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on against a
    // backend that isn't listening.
    void SetUp() override { ASSERT_TRUE(backend.start()); }

    // Reads the port when called, so it has to come after SetUp has started the backend.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(backend.port()); }
    BrowserHandoffClient client() const
    {
        // The lambda holds its own copy of the host text. The client therefore keeps the port it
        // was made with and has no reference back to the fixture.
        const QString h = host();
        return BrowserHandoffClient([h] { return std::optional<QString>(h); });
    }
    // Runs the task and reduces its failure to the error kind. If there was no such failure the
    // result is empty, so comparing it with a Kind fails the expectation instead of dereferencing
    // nothing. The task is taken by value and moved on, so a caller hands over the call's result
    // directly.
    template <typename T>
    std::optional<Kind> failureKind(QCoro::Task<T> task)
    {
        const auto error = test::failureOf<BrowserHandoffError>(std::move(task));
        return error ? std::optional<Kind>(error->kind()) : std::nullopt;
    }

    devbackend::DevBackend backend;
    // Supplies the token that the status test sees as "Bearer access-1". Resetting its accessToken
    // makes the client act as signed out.
    test::ScopedTokenProvider tokens;
};

// An id that fails the check is treated like a session that is already over, and each call says so
// in its own way: status, frame and send fail with ended, check gives none, and end succeeds
// because there is nothing left to end.
TEST_F(BrowserHandoffClientTest, IdsOutsideThePatternEndEveryCallWithoutARequest)
{
    struct Row
    {
        const char *name;
        QString id;
    };
    // The last three ids are 17 characters long, between the refused lengths of 15 and 65, so it
    // is the odd character that matters. The line break has a row of its own because a regular
    // expression closed with $ also matches just before a final newline.
    const Row rows[] = {
        {"15 characters", QString(15, QLatin1Char('a'))},
        {"65 characters", QString(65, QLatin1Char('a'))},
        {"a dot", QStringLiteral("abcdefgh.ijklmnop")},
        {"a trailing line break", QStringLiteral("abcdefghijklmnop\n")},
        {"a slash", QStringLiteral("abcdefgh/ijklmnop")},
    };
    BrowserHandoffClient handoff = client();
    for (const Row &row : rows) {
        // Adds the row's name to any failure below, since the five expectations look the same for
        // each id.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(failureKind(handoff.status(row.id)), Kind::ended);
        EXPECT_EQ(failureKind(handoff.frame(row.id, 0, 10)), Kind::ended);
        EXPECT_EQ(failureKind(handoff.send(row.id, {HandoffInputEvent::move(1, 2)})), Kind::ended);
        EXPECT_EQ(test::waitForTask(handoff.check(row.id)), std::nullopt);
        test::succeed<BrowserHandoffError>(handoff.end(row.id));
    }
    // Checked once after all rows: a single request from any of the calls would show up here.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(BrowserHandoffClientTest, NoHostOrNoTokenFailsBeforeSending)
{
    // An empty string and an empty optional both count as having no host.
    BrowserHandoffClient noHost([] { return std::optional<QString>(QString()); });
    EXPECT_EQ(failureKind(noHost.status(sessionId)), Kind::noAssistant);
    BrowserHandoffClient unknownHost([] { return std::optional<QString>(); });
    EXPECT_EQ(failureKind(unknownHost.end(sessionId)), Kind::noAssistant);
    // A slash would let part of the host run into the request path, so this is refused in the same
    // way as a missing host.
    BrowserHandoffClient pathInHost([] { return std::optional<QString>(QStringLiteral("evil.test/x")); });
    EXPECT_EQ(failureKind(pathInHost.status(sessionId)), Kind::noAssistant);

    // From here the host is valid and the token is gone, so the failures come from the sign-in
    // state alone. check has no way to report an error and turns the same condition into none.
    tokens.provider.accessToken.reset();
    BrowserHandoffClient handoff = client();
    EXPECT_EQ(failureKind(handoff.status(sessionId)), Kind::notSignedIn);
    EXPECT_EQ(failureKind(handoff.end(sessionId)), Kind::notSignedIn);
    EXPECT_EQ(test::waitForTask(handoff.check(sessionId)), std::nullopt);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(BrowserHandoffClientTest, TheInstanceSchemeIsHttpsExceptForLoopbackHosts)
{
    const std::pair<QString, std::optional<QString>> rows[] = {
        {QStringLiteral("abc.instances.quillstead.test"), QStringLiteral("https://abc.instances.quillstead.test")},
        {QStringLiteral("127.0.0.1:8080"), QStringLiteral("http://127.0.0.1:8080")},
        {QStringLiteral("127.4.5.6"), QStringLiteral("http://127.4.5.6")},
        {QStringLiteral("localhost:9"), QStringLiteral("http://localhost:9")},
        {QStringLiteral("[::1]:443"), QStringLiteral("http://[::1]:443")},
        {QStringLiteral("128.0.0.1"), QStringLiteral("https://128.0.0.1")},
        {QStringLiteral("localhost.evil.test"), QStringLiteral("https://localhost.evil.test")},
        {QStringLiteral("user@host.test"), std::nullopt},
        {QStringLiteral("host.test?x=1"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[host, base] : rows)
        EXPECT_EQ(BrowserHandoffClient::baseFor(host), base) << host.toStdString();
}

TEST_F(BrowserHandoffClientTest, StatusIsReadFromTheIdsOwnUrlWithTheBearerOnly)
{
    BrowserHandoffClient handoff = client();
    // No session is set up first: the backend answers for this id by itself, as an active session
    // with a 1366 by 768 viewport.
    const BrowserHandoffStatus status = test::succeed<BrowserHandoffError>(handoff.status(sessionId));
    EXPECT_EQ(status.handoffId, sessionId);
    EXPECT_TRUE(status.active);
    EXPECT_EQ(status.viewport, (BrowserHandoffStatus::Viewport{1366, 768}));
    EXPECT_EQ(status.startedAt, QStringLiteral("2026-03-04T16:20:00Z"));
    const auto requests = backend.requests();
    // Has to be a fatal check, because the lines below index the first entry.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v1/browser-handoff/" + sessionId.toStdString());
    EXPECT_EQ(requests[0].headers.find("Authorization")->second, "Bearer access-1");
    // The request has no body, so it must not announce a type for one. send and end do post JSON
    // and are checked for the opposite.
    EXPECT_EQ(requests[0].headers.count("Content-Type"), 0u);
}

TEST_F(BrowserHandoffClientTest, StatusCodesEndTheSessionOnlyFor404And502)
{
    // Each script is paired with the expected kind and status number. For 404 and 502 the kind
    // says it all and the number stays 0; other codes keep theirs, so a 500 gives http with 500.
    const std::pair<HandoffScript, std::pair<Kind, int>> rows[] = {
        {HandoffScript::notFound, {Kind::ended, 0}},
        {HandoffScript::badGateway, {Kind::ended, 0}},
        {HandoffScript::serverError, {Kind::http, 500}},
        {HandoffScript::unauthorized, {Kind::http, 401}},
    };
    BrowserHandoffClient handoff = client();
    for (const auto &[script, expected] : rows) {
        // One queued answer serves one call, so each round queues its own just before asking.
        devbackend::scriptHandoffAnswers(backend, {script});
        const auto error = test::failureOf<BrowserHandoffError>(handoff.status(sessionId));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), expected.first);
        EXPECT_EQ(error->status(), expected.second);
        // Terminal means that the session is over. A 500 or 401 must leave it false, so that a
        // caller doesn't give up a session that may still be running.
        EXPECT_EQ(error->isTerminal(), expected.first == Kind::ended);
    }
    // Covers the 401 row in particular: the client reports it and doesn't force a new token.
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
}

TEST_F(BrowserHandoffClientTest, StatusBodiesMissingARequiredKeyAreBadResponses)
{
    // Leaving out active fails, and so does a field that is present but malformed: a viewport
    // without a height, active as a string, a seq of 1.5. An optional field may be absent, but it
    // may not be wrong.
    const char *bodies[] = {
        R"({"handoff_id":"x"})",
        R"({"handoff_id":"x","active":true,"viewport":{"width":10}})",
        R"({"handoff_id":"x","active":"yes"})",
        R"({"handoff_id":"x","active":true,"seq":1.5})",
        R"([])",
    };
    for (const char *body : bodies)
        EXPECT_EQ(BrowserHandoffStatus::decode(body), std::nullopt) << body;
    // The counterpart to the rows above: unknown keys are ignored and a missing viewport simply
    // stays empty.
    const auto minimal = BrowserHandoffStatus::decode(R"({"handoff_id":"x","active":false,"extra":1})");
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->viewport);

    // The same kind of body now comes over HTTP with status 200, to show that a failed decode
    // surfaces as badResponse and not as a half-filled status.
    test::LoopbackServer server;
    server.enqueue("GET", "/v1/browser-handoff/" + sessionId.toStdString(),
                   test::ScriptedResponse::json(200, R"({"handoff_id":"x"})"));
    const QString h = QStringLiteral("127.0.0.1:%1").arg(server.port());
    BrowserHandoffClient handoff([h] { return std::optional<QString>(h); });
    EXPECT_EQ(failureKind(handoff.status(sessionId)), Kind::badResponse);
}

TEST_F(BrowserHandoffClientTest, FramesCarryTheirHeadersAndA204MeansNoNewerFrame)
{
    BrowserHandoffClient handoff = client();
    // The second argument is the newest seq the caller already has, 0 for none. The third is how
    // long, in milliseconds, the server may hold the request, and it travels as the wait
    // parameter.
    const BrowserHandoffFrame first = test::succeed<BrowserHandoffError>(handoff.frame(sessionId, 0, 3000));
    ASSERT_TRUE(first.jpegData);
    EXPECT_TRUE(first.jpegData->startsWith("\xFF\xD8"));
    EXPECT_EQ(first.seq, 1);
    EXPECT_EQ(first.url, QStringLiteral("https://login.quillstead.test/sign-in?step=2"));
    EXPECT_EQ(first.width, 1366);
    EXPECT_EQ(first.height, 768);
    EXPECT_EQ(backend.requests().back().params.find("wait")->second, "3000");

    // No frame is newer than seq 1, so the 20 ms run out. That is a success without an image, url
    // or size, and seq stays at the 1 passed in, ready for the next request.
    const BrowserHandoffFrame none = test::succeed<BrowserHandoffError>(handoff.frame(sessionId, first.seq, 20));
    EXPECT_EQ(none, (BrowserHandoffFrame{std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt}));

    // Makes a frame with seq 2, so that the next two calls, which both ask from 1, have something
    // newer to fetch.
    devbackend::pushHandoffFrame(backend, sessionId);
    devbackend::scriptHandoffAnswers(backend, {HandoffScript::badSeqHeader});
    const BrowserHandoffFrame badSeq = test::succeed<BrowserHandoffError>(handoff.frame(sessionId, 1, 20));
    // With an unreadable seq header the result falls back to the seq passed in, while the width
    // from the same answer still comes through.
    EXPECT_EQ(badSeq.seq, 1);
    EXPECT_EQ(badSeq.width, 1366);

    devbackend::scriptHandoffAnswers(backend, {HandoffScript::badUrlEscape});
    const BrowserHandoffFrame badUrl = test::succeed<BrowserHandoffError>(handoff.frame(sessionId, 1, 20));
    // A url that can't be unescaped is dropped alone; the seq and the image of the same answer are
    // kept.
    EXPECT_EQ(badUrl.seq, 2);
    EXPECT_EQ(badUrl.url, std::nullopt);
    EXPECT_TRUE(badUrl.jpegData);
}

TEST_F(BrowserHandoffClientTest, CancellingAHeldFrameAbortsItsRequestAtOnce)
{
    BrowserHandoffClient handoff = client();
    // Uses up the one frame there is, so that the request below finds nothing newer and is held.
    const BrowserHandoffFrame first = test::succeed<BrowserHandoffError>(handoff.frame(sessionId, 0, 3000));
    CancellationSource cancel;
    // The timer fires only while the event loop runs, which happens inside failureOf below. The
    // cancel therefore lands about 50 ms into the held request, far short of its 5 seconds.
    QTimer::singleShot(50, [&cancel] { cancel.cancel(); });
    // Counts the frame requests in the log. As a request is logged when it is answered, one that
    // is still held isn't counted.
    const auto framesAnswered = [&] {
        const std::vector<devbackend::SeenRequest> seen = backend.requests();
        return std::count_if(seen.cbegin(), seen.cend(), [](const devbackend::SeenRequest &r) {
            return r.path.find("frame") != std::string::npos;
        });
    };
    const auto before = framesAnswered();
    // Nothing newer comes, so the stand-in holds this one for 5 s; it records a request as it answers.
    const std::optional<BrowserHandoffError> failure
        = test::failureOf<BrowserHandoffError>(handoff.frame(sessionId, first.seq, 5000, cancel.token()));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isCancelled());
    // Had the client sat out the 5 seconds, the held request would have been answered and logged,
    // and the count would be one higher than before.
    EXPECT_EQ(framesAnswered(), before) << "the client waited for the held frame's answer";
}

TEST_F(BrowserHandoffClientTest, FrameHeadersAreReadStrictlyAndEachOnItsOwn)
{
    using Headers = QList<QNetworkReply::RawHeaderPair>;
    // Header names match in any case. "+7" reads as 7 and so replaces the fallback 3, "-5" is
    // passed on without a range check, and "7 68" leaves the height empty without affecting the
    // others.
    const BrowserHandoffFrame frame = BrowserHandoffFrame::fromHeaders(Headers{{"X-HANDOFF-SEQ", "+7"},
                                                                               {"x-handoff-height", "7 68"},
                                                                               {"x-handoff-width", "-5"},
                                                                               {"x-handoff-url", "a%2Fb%C3%A9"}},
                                                                       3);
    EXPECT_EQ(frame.seq, 7);
    EXPECT_EQ(frame.height, std::nullopt);
    EXPECT_EQ(frame.width, -5);
    EXPECT_EQ(frame.url, QStringLiteral("a/b\u00e9"));

    // The whole text must be a decimal number that fits 64 signed bits. One step past either end
    // gives none instead of wrapping or stopping at the limit, and a bare sign, a blank, an
    // exponent or a hex prefix is refused.
    const std::pair<const char *, std::optional<qint64>> integers[] = {
        {"0", 0},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"1e3", std::nullopt},
        {" 1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto &[text, value] : integers)
        EXPECT_EQ(HandoffHeaders::strictInteger(text), value) << text;

    // The first three are broken escapes. "%C3" is a complete escape, but its byte only begins a
    // two-byte UTF-8 character, so the decoded bytes aren't valid text; "%C3%A9" above is the
    // whole character.
    const char *badUrls[] = {"%", "a%2", "%zz", "%C3"};
    for (const char *url : badUrls)
        EXPECT_EQ(BrowserHandoffFrame::fromHeaders(Headers{{"x-handoff-url", url}}, 0).url, std::nullopt) << url;
}

TEST_F(BrowserHandoffClientTest, AFrameBodyOver16MiBFailsAsABadResponse)
{
    test::LoopbackServer server;
    test::ScriptedResponse huge;
    huge.contentType = "image/jpeg";
    // One byte above the limit is the smallest body that must be refused, so a slip in the
    // comparison would show.
    huge.body.assign(BrowserHandoffClient::maxFrameBytes + 1, 'x');
    server.enqueue("GET", "/v1/browser-handoff/" + sessionId.toStdString() + "/frame", huge);
    const QString h = QStringLiteral("127.0.0.1:%1").arg(server.port());
    BrowserHandoffClient handoff([h] { return std::optional<QString>(h); });
    EXPECT_EQ(failureKind(handoff.frame(sessionId, 0, 0)), Kind::badResponse);
}

TEST_F(BrowserHandoffClientTest, InputBatchesAreCutAt50AndRepliesReadLeniently)
{
    BrowserHandoffClient handoff = client();
    // An empty list succeeds with a default ack and doesn't reach the network, as the empty log
    // confirms.
    EXPECT_EQ(test::succeed<BrowserHandoffError>(handoff.send(sessionId, {})), HandoffInputAck{});
    EXPECT_TRUE(backend.requests().empty());

    // One event more than a batch may hold.
    QList<HandoffInputEvent> events;
    for (int i = 0; i < 51; ++i)
        events.append(HandoffInputEvent::move(i, i));
    // The first 50 events go out in one request. The 51st isn't sent in a second one, so a caller
    // with more has to split the list itself; the seq of 50 in the ack shows how far it got.
    const HandoffInputAck ack = test::succeed<BrowserHandoffError>(handoff.send(sessionId, events));
    EXPECT_EQ(ack, (HandoffInputAck{50, std::nullopt}));
    const auto batches = devbackend::handoffInputBatches(backend, sessionId);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 50);
    // The events count from 0, so a last entry of 49 proves that the cut drops the newest event
    // and not the oldest.
    EXPECT_EQ(batches[0].last().toObject(), HandoffInputEvent::move(49, 49).encode());
    EXPECT_EQ(backend.requests().back().headers.find("Content-Type")->second, "application/json");

    // Two answers for the two sends below. The first carries on the session's count, from 50 to
    // 51, and names the reason the input was blocked.
    devbackend::scriptHandoffAnswers(backend, {HandoffScript::passwordField, HandoffScript::notJsonReply});
    const auto typed = HandoffInputEvent::text(QStringLiteral("hunter2"));
    EXPECT_EQ(test::succeed<BrowserHandoffError>(handoff.send(sessionId, {*typed})),
              (HandoffInputAck{51, QStringLiteral("password_field")}));
    // A reply that isn't JSON still counts as a successful send and yields the default ack.
    EXPECT_EQ(test::succeed<BrowserHandoffError>(handoff.send(sessionId, {*typed})), HandoffInputAck{});

    // Unlike a status body, a reply with a missing or wrongly typed field isn't an error: seq as
    // the string "42" becomes 0.
    const std::pair<const char *, HandoffInputAck> replies[] = {
        {R"({"ok":true})", {0, std::nullopt}},
        {R"({"seq":42,"blocked":"password_field"})", {42, QStringLiteral("password_field")}},
        {R"({"seq":"42"})", {0, std::nullopt}},
        {"not json", {0, std::nullopt}},
    };
    for (const auto &[reply, expected] : replies)
        EXPECT_EQ(HandoffInputAck::fromReply(reply), expected) << reply;
}

TEST_F(BrowserHandoffClientTest, CheckGivesNoneForAnyFailure)
{
    BrowserHandoffClient handoff = client();
    // A plain "nothing pending" is a value of its own and differs from none, which means that the
    // answer isn't known.
    EXPECT_EQ(test::waitForTask(handoff.check(sessionId)), (BrowserHandoffCheck{false, std::nullopt}));
    // One answer for each of the three checks below, in this order: a pending check, a body that
    // isn't JSON, and a 500.
    devbackend::scriptHandoffAnswers(
        backend, {HandoffScript::pendingCheck, HandoffScript::notJsonReply, HandoffScript::serverError});
    EXPECT_EQ(test::waitForTask(handoff.check(sessionId)), (BrowserHandoffCheck{true, QStringLiteral("captcha")}));
    EXPECT_EQ(test::waitForTask(handoff.check(sessionId)), std::nullopt);
    EXPECT_EQ(test::waitForTask(handoff.check(sessionId)), std::nullopt);
}

TEST_F(BrowserHandoffClientTest, EndPostsAnEmptyObjectAndAnEndedSessionCountsAsEnded)
{
    BrowserHandoffClient handoff = client();
    test::succeed<BrowserHandoffError>(handoff.end(sessionId));
    EXPECT_EQ(backend.requests().back().body, "{}");
    EXPECT_EQ(backend.requests().back().headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(devbackend::handoffEndCount(backend, sessionId), 1);
    // Over now: the instance answers 404, which ends nothing twice.
    test::succeed<BrowserHandoffError>(handoff.end(sessionId));
    EXPECT_EQ(failureKind(handoff.status(sessionId)), Kind::ended);
    EXPECT_EQ(devbackend::handoffEndCount(backend, sessionId), 1);

    // The first session is over by now, so the remaining cases use a fresh id.
    const QString other = QStringLiteral("another-session-id-1");
    devbackend::scriptHandoffAnswers(backend, {HandoffScript::badGateway, HandoffScript::serverError});
    test::succeed<BrowserHandoffError>(handoff.end(other));
    // A 502 counted as ended just above, but a 500 doesn't tell whether the session is over, so
    // end has to fail and keep the status number.
    const auto error = test::failureOf<BrowserHandoffError>(handoff.end(other));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, BrowserHandoffError::of(Kind::http, 500));
}

TEST(HandoffInputEventTest, BuildersKeepToWhatTheRemoteSideAccepts)
{
    EXPECT_EQ(HandoffInputEvent::text(QString()), std::nullopt);
    // Text may hold 1 to 200 characters; one more gives no event, and the text isn't shortened to
    // fit.
    EXPECT_EQ(HandoffInputEvent::text(QString(201, QLatin1Char('a'))), std::nullopt);
    EXPECT_TRUE(HandoffInputEvent::text(QString(200, QLatin1Char('a'))));
    QString emoji;
    // Each of these characters takes two UTF-16 units, so 200 of them make 400 units and are still
    // accepted. The limit therefore counts whole characters and not units.
    for (int i = 0; i < 200; ++i)
        emoji += QStringLiteral("\U0001F600");
    EXPECT_TRUE(HandoffInputEvent::text(emoji));
    EXPECT_EQ(HandoffInputEvent::text(emoji + QStringLiteral("\U0001F600")), std::nullopt);
    // In UTF-8 this is the three bytes 68 C3 A9, which make exactly four base64 characters with no
    // padding.
    EXPECT_EQ(HandoffInputEvent::text(QStringLiteral("h\u00e9"))->b64, QStringLiteral("aMOp"));
    // Every padding case of the base64 text, against Qt's own encoder.
    for (const QString &typed :
         {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("abcd"),
          QStringLiteral("\u00e9"), QStringLiteral("\U0001F600"), QStringLiteral("~\x7f\xff"),
          QStringLiteral("a\u00e9\u20ac\U0001F600z"), QString(QChar(0xD83D)) + QStringLiteral("ok"),
          QStringLiteral("ok") + QChar(0xDE00), QString(QChar(0xDE00)) + QChar(0xD83D)})
        EXPECT_EQ(HandoffInputEvent::text(typed)->b64, QString::fromLatin1(typed.toUtf8().toBase64()))
            << typed.toStdString();
    // A single ASCII character's encoding is shared between events: each one still has its own.
    for (char16_t unit = 0x20; unit < 0x80; ++unit) {
        const QString typed(QChar{unit});
        EXPECT_EQ(HandoffInputEvent::text(typed)->b64, QString::fromLatin1(typed.toUtf8().toBase64())) << int(unit);
    }

    // Key names must match exactly, including case. A modifier is accepted only as part of a
    // listed name, so Control+z passes while Control+c and Shift+Enter don't.
    const std::pair<const char *, bool> keys[] = {
        {"Space", true}, {"Control+z", true},    {"Enter", true},      {"space", false},
        {"F5", false},   {"Shift+Enter", false}, {"Control+c", false}, {"", false},
    };
    for (const auto &[name, accepted] : keys)
        EXPECT_EQ(HandoffInputEvent::keyEvent(QString::fromLatin1(name)).has_value(), accepted) << name;

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Wheel
    {
        double dx, dy;
        // Empty where no event may be built.
        std::optional<std::pair<qint64, qint64>> rounded;
    };
    // Halves round away from zero: 0.5 gives 1 and -2.5 gives -3. If both axes round to 0 there is
    // no event. A value that is infinite, not a number or beyond 64 bits refuses the whole event,
    // even when the other axis is fine.
    const Wheel wheels[] = {
        {0.4, -0.4, std::nullopt},
        {0.5, 0, std::pair<qint64, qint64>{1, 0}},
        {-16, -0.0, std::pair<qint64, qint64>{-16, 0}},
        {-2.5, 0, std::pair<qint64, qint64>{-3, 0}},
        {0, inf, std::nullopt},
        {nan, 3, std::nullopt},
        {1e30, 0, std::nullopt},
        {0, -9.3e18, std::nullopt},
    };
    for (const Wheel &row : wheels) {
        const auto event = HandoffInputEvent::wheel(row.dx, row.dy, 5, 6);
        // Fatal on a mismatch, since the comparison below dereferences both sides.
        ASSERT_EQ(event.has_value(), row.rounded.has_value()) << row.dx << "," << row.dy;
        if (event) {
            EXPECT_EQ(std::pair(*event->dx, *event->dy), *row.rounded);
        }
    }

    // Fields a move doesn't use are left out of the object, not written as null.
    EXPECT_EQ(HandoffInputEvent::move(3, 4).encode(),
              QJsonObject(
                  {{QStringLiteral("t"), QStringLiteral("move")}, {QStringLiteral("x"), 3}, {QStringLiteral("y"), 4}}));
    const HandoffInputEvent down = HandoffInputEvent::down(1, 2, QStringLiteral("left"));
    EXPECT_EQ(HandoffInputEvent::decode(down.encode()), down);
    // An object without a type can't be decoded, and a coordinate of 1.5 is refused, not rounded.
    EXPECT_EQ(HandoffInputEvent::decode(QJsonObject{{QStringLiteral("x"), 1}}), std::nullopt);
    EXPECT_EQ(HandoffInputEvent::decode(
                  QJsonObject{{QStringLiteral("t"), QStringLiteral("move")}, {QStringLiteral("x"), 1.5}}),
              std::nullopt);
}

} // namespace
} // namespace quillstead
