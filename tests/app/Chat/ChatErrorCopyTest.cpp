/*
 * Holds the texts the chat shows for failures against the results of ChatErrorCopy. Three
 * parameterised suites feed it tables: whole reply bodies to token(), stream error messages to
 * userFacing(), and exceptions to thrownError(). The plain tests after them cover what a table row
 * cannot: sign-in state read from a keyring, a missing support address, and line ends. Expected
 * texts are built from the constants near the top or spelled out in the rows, so a change of
 * wording has to be made here too.
 */
#include "app/Chat/ChatErrorCopy.h"

#include "core/Chat/Transport/ChatStreamingClient.h"
#include "core/Services/Async/Async.h"
#include "tests/support/SignInFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace quillstead;

namespace {

// GoogleTest accepts only letters, digits and underscores in a parameterised test's name, so the
// readable case name is mapped: "not JSON" becomes "not_JSON". Names within one table must still
// differ after the mapping, because two equal ones stop the test program at registration.
std::string testName(const char *name)
{
    std::string out = name;
    // The cast matters because isalnum is undefined for a negative char, which a byte above 127
    // can be.
    for (char &ch : out)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return out;
}

// Stands before serverError on purpose: both are built at start-up in the order they appear, and
// serverError copies this one. The rows of TextsNamingTheSupportAddressEndBeforeItWithoutOne spell
// the same address out, so the two change together.
const QString support = QStringLiteral("support@example.com");

QString modelUnreachable()
{
    return "**Ondi couldn't reach its language model.** Give it a moment and try again — if it keeps happening, email "
        + support + ".";
}
// Names no support address, so unlike modelUnreachable() and fallback() it stays the same with or
// without one.
const QString snag = QStringLiteral(
    "**Ondi hit a snag finishing that just now.** Give it a moment and try again — it'll pick up where it left off.");
QString fallback()
{
    return "**Something went wrong.** Try again in a moment — if it keeps happening, email " + support + ".";
}

// {"error":"<filler>"} of exactly `length` UTF-16 units.
QString errorObjectOfLength(qsizetype length)
{
    // The wrapping takes 12 units, 10 before the filler and 2 after it. A length of 399 therefore
    // carries 387 x's, which is the token the 399 case expects.
    return QStringLiteral("{\"error\":\"") + QString(length - 12, u'x') + QStringLiteral("\"}");
}

// One reply body and the error it stands for.
struct TokenCase
{
    const char *name;
    QString body;
    // Empty when the body is to be treated as an ordinary reply, so a null result and an empty
    // string are different outcomes.
    std::optional<QString> token;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TokenCase. It prints the case name where the default would dump the bytes of the struct.
void PrintTo(const TokenCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChatErrorCopyToken : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(ChatErrorCopyToken, FindsTheErrorAWholeReplyStandsFor)
{
    EXPECT_EQ(ChatErrorCopy::token(GetParam().body), GetParam().token);
}

// Each emoji is one character but two UTF-16 units. With the 12 units of JSON around them, 195
// make 402 units and only 207 characters, so the body is under the limit of 400 only if characters
// are counted.
const QString emojis = QString(QStringLiteral("\U0001F600")).repeated(195);

// The rows come in pairs on either side of a rule. A failure line may carry 240 characters of
// detail but not 241, and an object may have 399 characters but not 400. The 300-character line is
// 24 characters of wording plus 276 of filler, so its detail is over 240 as well. An object counts
// only with an error text, or an error object holding a message, and with no key besides error,
// detail, message, status and code; one extra "id" makes it an ordinary reply.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatErrorCopyToken,
    ::testing::Values(
        TokenCase{"fixed failure line", "LLM request timed out.", QString("LLM request timed out.")},
        TokenCase{"fixed failure line trimmed", "\n LLM request unauthorized.  ", QString("LLM request unauthorized.")},
        TokenCase{"failure with a detail after a colon", "LLM request failed: upstream returned 500",
                  QString("LLM request failed: upstream returned 500")},
        TokenCase{"failure with a detail after with", "LLM request failed with status 429",
                  QString("LLM request failed with status 429")},
        TokenCase{"detail of 240 characters", "LLM request failed: " + QString(240, u'd'),
                  "LLM request failed: " + QString(240, u'd')},
        TokenCase{"detail of 241 characters", "LLM request failed: " + QString(241, u'd'), std::nullopt},
        TokenCase{"colon without a space", "LLM request failed:boom", std::nullopt},
        TokenCase{"fixed line without its full stop", "LLM request timed out", std::nullopt},
        TokenCase{"other letter case", "llm request timed out.", std::nullopt},
        TokenCase{"failure wording in a longer reply", "Sorry: LLM request timed out.", std::nullopt},
        TokenCase{"two lines", "LLM request failed: a\nb", std::nullopt},
        TokenCase{"a line of 300 characters", "LLM request failed with " + QString(276, u'z'), std::nullopt},
        TokenCase{"egress token with spaces and a line break", "  egress token unavailable \n",
                  QString("egress token unavailable")},
        TokenCase{"error text with a status", R"({"error":"quota exceeded","status":429})", QString("quota exceeded")},
        TokenCase{"every allowed key", R"({"error":"e","detail":1,"message":"m","status":2,"code":3})", QString("e")},
        TokenCase{"one more key of another name", R"({"error":"quota exceeded","status":429,"id":"r1"})", std::nullopt},
        TokenCase{"error object with a message and a code", R"({"error":{"message":"upstream down","code":502}})",
                  QString("upstream down")},
        TokenCase{"error object without a message", R"({"error":{"code":502}})", std::nullopt},
        TokenCase{"error that is a number", R"({"error":5})", std::nullopt},
        TokenCase{"no error key", R"({"message":"m","status":500})", std::nullopt},
        TokenCase{"empty object", "{}", std::nullopt}, TokenCase{"array", R"([{"error":"x"}])", std::nullopt},
        TokenCase{"not JSON", "{error}", std::nullopt},
        TokenCase{"object of 399 characters", errorObjectOfLength(399), QString(387, u'x')},
        TokenCase{"object of 400 characters", errorObjectOfLength(400), std::nullopt},
        TokenCase{"the limit counts characters, not UTF-16 units", "{\"error\":\"" + emojis + "\"}", emojis},
        TokenCase{"ordinary reply about the network", "The network at the office is down today.", std::nullopt}),
    [](const auto &info) { return testName(info.param.name); });

// One stream error message and the full text the person should read for it.
struct CopyCase
{
    const char *name;
    QString message;
    QString copy;
};

void PrintTo(const CopyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChatErrorCopyUserFacing : public ::testing::TestWithParam<CopyCase>
{
};

// Here the message is already known to be an error. That is why the sentence about the office
// network, which token() takes for an ordinary reply, still gets an error text from userFacing().
TEST_P(ChatErrorCopyUserFacing, ChoosesTheCopyOfAStreamError)
{
    EXPECT_EQ(ChatErrorCopy::userFacing(GetParam().message, support), GetParam().copy);
}

// Three outcomes, with the egress token first: inside an error object it wins although the 503
// next to it would give the snag text. Otherwise a marker anywhere in the message gives snag, in
// any letter case, as "502 Bad Gateway" and "Model Overloaded" show. In the "boom" row the token
// holds no marker and only the status beside it does. A message without a marker, the empty one
// included, gets fallback().
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatErrorCopyUserFacing,
    ::testing::Values(CopyCase{"timed out line", "LLM request timed out.", snag},
                      CopyCase{"unauthorized line", "LLM request unauthorized.", fallback()},
                      CopyCase{"failed line", "LLM request failed: quota", snag},
                      CopyCase{"egress token", "  egress token unavailable \n", modelUnreachable()},
                      CopyCase{"egress token inside an error object beats its status",
                               R"({"error":"egress token unavailable","status":503})", modelUnreachable()},
                      CopyCase{"markers are read in the whole message, not the token",
                               R"({"error":"boom","status":503})", snag},
                      CopyCase{"network mentioned", "The network at the office is down today.", snag},
                      CopyCase{"capitals", "502 Bad Gateway", snag}, CopyCase{"overloaded", "Model Overloaded", snag},
                      CopyCase{"rate limited", "You are being rate limited", snag},
                      CopyCase{"connection reset", "read ECONNRESET", snag},
                      CopyCase{"no marker", "Invalid API key", fallback()}, CopyCase{"empty", "", fallback()}),
    [](const auto &info) { return testName(info.param.name); });

struct ThrownCase
{
    const char *name;
    // Held by pointer to the base class so that copying the case keeps the real type of the error.
    // A std::exception held by value would slice a StreamError, and thrownError() could no longer
    // tell its kind.
    std::shared_ptr<std::exception> error;
    QString copy;
};

void PrintTo(const ThrownCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChatErrorCopyThrown : public ::testing::TestWithParam<ThrownCase>
{
};

TEST_P(ChatErrorCopyThrown, ChoosesTheCopyOfAThrownError)
{
    // Passes the error as a std::exception reference, the way a catch block would, so the choice
    // rests on the dynamic type.
    EXPECT_EQ(ChatErrorCopy::thrownError(*GetParam().error, support), GetParam().copy);
}

using StreamError = ChatStreamingClient::StreamError;

// Moves the error to the heap as its own type before the pointer is widened to std::exception.
std::shared_ptr<std::exception> streamError(StreamError error)
{
    return std::make_shared<StreamError>(std::move(error));
}

// The same for every status: the code is no part of what the person reads.
const QString serverError
    = QStringLiteral("Something went wrong on the server. Try again — if it keeps happening, email ") + support + ".";

// Also the text for an error that is no StreamError at all, as the runtime_error row and the plain
// std::exception further down show.
const QString unreachable = QStringLiteral("Couldn't reach Ondi. It may be restarting — try again in a moment.");
const QString offline = QStringLiteral("You're offline — the message will not be delivered until you reconnect.");

// Of the statuses, 503 and 504 mean a restart, while 500, 502 and 404 share serverError. Of the
// network errors, the temporary failure and the failed session count as offline, the refused
// connection and the unknown host as unreachable. A lost answer has its own text, since the turn
// may have been carried out and a blind retry could do it twice. The detail strings such as "dns"
// and "refused" never reach the expected text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatErrorCopyThrown,
    ::testing::Values(
        ThrownCase{"no assistant", streamError(StreamError(StreamError::Kind::noAssistant)),
                   "Ondi isn't set up yet — finish setup, or email " + support + " if it keeps happening."},
        ThrownCase{"signed out", streamError(StreamError(StreamError::Kind::notSignedIn)),
                   "You're signed out — sign in again to continue."},
        ThrownCase{"503", streamError(StreamError::badResponse(503)),
                   "Ondi is restarting. Give it a moment and try again."},
        ThrownCase{"504", streamError(StreamError::badResponse(504)),
                   "Ondi is restarting. Give it a moment and try again."},
        ThrownCase{"500", streamError(StreamError::badResponse(500)), serverError},
        ThrownCase{"502", streamError(StreamError::badResponse(502)), serverError},
        ThrownCase{"404", streamError(StreamError::badResponse(404)), serverError},
        ThrownCase{"temporary network failure",
                   streamError(StreamError::network(QNetworkReply::TemporaryNetworkFailureError, "offline")), offline},
        ThrownCase{"network session failed",
                   streamError(StreamError::network(QNetworkReply::NetworkSessionFailedError, "offline")), offline},
        ThrownCase{"connection refused",
                   streamError(StreamError::network(QNetworkReply::ConnectionRefusedError, "refused")), unreachable},
        ThrownCase{"host not found", streamError(StreamError::network(QNetworkReply::HostNotFoundError, "dns")),
                   unreachable},
        ThrownCase{"the answer lost after the turn went out",
                   streamError(StreamError::answerLost(QNetworkReply::RemoteHostClosedError, "closed")),
                   "The connection dropped before Ondi answered, so it may have gone through — check before you try "
                   "again."},
        ThrownCase{"another error type", std::make_shared<std::runtime_error>("boom"), unreachable}),
    [](const auto &info) { return testName(info.param.name); });

// A turn without a sign-in while the keyring keeps the stored one locked away: the person is not
// signed out, and the way on is to unlock the keyring, not to sign in again.
TEST(ChatErrorCopy, ATurnWithoutTheSignInALockedKeyringKeepsSaysToUnlockIt)
{
    // The read failure is set before startLoading() so that the first load already meets the
    // locked keyring. Loading finishes in the event loop, hence the wait for both loaded and
    // settled before any text is asked for.
    test::SignInEnvironment env;
    env.keychain.setPersists(true);
    env.keychain.setReadFailure(false, KeychainStatus::locked);
    env.store->startLoading();
    ASSERT_TRUE(test::processEventsUntil([&] { return env.store->isLoaded() && env.store->isSettled(); }));
    const StreamError signedOut(StreamError::Kind::notSignedIn);
    // The error and the address are the same here and in the last check of this test. Only the
    // state of the sign-in store differs, so thrownError() reads that state besides its arguments.
    const QString said = ChatErrorCopy::thrownError(signedOut, support);
    EXPECT_FALSE(said.contains(QStringLiteral("signed out"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("while your keyring is locked"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("Try again"))) << qPrintable(said);
    EXPECT_TRUE(ChatErrorCopy::signInLockedInKeyring().contains(QStringLiteral("while your keyring is locked")));

    // Lifts the lock and has the store try again. The wait is needed because the new outcome also
    // arrives through the event loop.
    env.keychain.setReadFailure(false, 0);
    env.store->rememberAgain();
    ASSERT_TRUE(test::processEventsUntil([&] { return env.store->isSettled(); }));
    EXPECT_EQ(ChatErrorCopy::thrownError(signedOut, support),
              QStringLiteral("You're signed out — sign in again to continue."))
        << "a keyring that answered and holds no sign-in: signed out it is";
    // Lets background tasks end while env still exists. The result is dropped, so a wait that runs
    // out does not fail the test.
    test::processEventsUntil([] { return detachedTasksRunning() == 0; });
}

TEST(ChatErrorCopy, NotSetUpEndsWithTheSupportAddress)
{
    EXPECT_EQ(ChatErrorCopy::notSetUp(support),
              "_(Ondi isn't set up yet. Finish setup, then try again — or email " + support
                  + " if it keeps happening.)_");
}

// Without a support address each text that closes by naming it ends after its first clause.
TEST(ChatErrorCopy, TextsNamingTheSupportAddressEndBeforeItWithoutOne)
{
    // An empty optional stands for a build or setup that has no support address to name.
    const std::optional<QString> none;
    const std::exception other;
    const StreamError noAssistant(StreamError::Kind::noAssistant);
    const StreamError server = StreamError::badResponse(500);
    const struct
    {
        const char *name;
        // Takes the address as a parameter so that one row can be asked twice, with and without
        // it. Two of the lambdas hold references to the errors above, which outlive the rows.
        std::function<QString(const std::optional<QString> &)> copy;
        QString withAddress;
        QString without;
    } rows[] = {
        {"language model unreachable",
         [](const std::optional<QString> &s) {
             // The message is the bare token constant, so this row takes the language model branch
             // and not the marker or fallback branch.
             return ChatErrorCopy::userFacing(ChatErrorCopy::egressTokenUnavailable, s);
         },
         "**Ondi couldn't reach its language model.** Give it a moment and try again — if it keeps happening, email "
         "support@example.com.",
         "**Ondi couldn't reach its language model.** Give it a moment and try again."},
        {"something went wrong",
         [](const std::optional<QString> &s) {
             return ChatErrorCopy::userFacing(QStringLiteral("Invalid API key"), s);
         },
         "**Something went wrong.** Try again in a moment — if it keeps happening, email support@example.com.",
         "**Something went wrong.** Try again in a moment."},
        {"no assistant",
         [&noAssistant](const std::optional<QString> &s) { return ChatErrorCopy::thrownError(noAssistant, s); },
         "Ondi isn't set up yet — finish setup, or email support@example.com if it keeps happening.",
         "Ondi isn't set up yet — finish setup."},
        {"server error", [&server](const std::optional<QString> &s) { return ChatErrorCopy::thrownError(server, s); },
         "Something went wrong on the server. Try again — if it keeps happening, email support@example.com.",
         "Something went wrong on the server. Try again."},
        {"not set up", [](const std::optional<QString> &s) { return ChatErrorCopy::notSetUp(s); },
         "_(Ondi isn't set up yet. Finish setup, then try again — or email support@example.com if it keeps "
         "happening.)_",
         "_(Ondi isn't set up yet. Finish setup, then try again.)_"},
        {"unreachable names no address either way",
         [&other](const std::optional<QString> &s) { return ChatErrorCopy::thrownError(other, s); },
         "Couldn't reach Ondi. It may be restarting — try again in a moment.",
         "Couldn't reach Ondi. It may be restarting — try again in a moment."},
    };
    // Uses EXPECT, not ASSERT, so one wrong text does not hide the rows after it; the row name in
    // the output tells them apart.
    for (const auto &row : rows) {
        EXPECT_EQ(row.copy(support), row.withAddress) << row.name;
        EXPECT_EQ(row.copy(none), row.without) << row.name;
    }
}

// A single carriage return at the end is tolerated, but a line feed there is not, nor is any line
// break inside, U+2028 included. The check does no trimming of line feeds itself, whereas token()
// accepts a failure line with line breaks and spaces around it and returns it trimmed.
TEST(ChatErrorCopy, FailureLineEndsAtItsOnlyLine)
{
    EXPECT_TRUE(ChatErrorCopy::isOpenclawLlmFailure(QStringLiteral("LLM request failed.")));
    EXPECT_TRUE(ChatErrorCopy::isOpenclawLlmFailure(QStringLiteral("LLM request rate limited.\r")));
    EXPECT_FALSE(ChatErrorCopy::isOpenclawLlmFailure(QStringLiteral("LLM request failed: a\rb")));
    EXPECT_FALSE(ChatErrorCopy::isOpenclawLlmFailure(QStringLiteral("LLM request failed.\n")));
    EXPECT_FALSE(ChatErrorCopy::isOpenclawLlmFailure(QStringLiteral("LLM request failed: a\u2028b")));
}

} // namespace
