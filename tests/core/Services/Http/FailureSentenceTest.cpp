#include "core/Services/Http/FailureSentence.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillstead {
namespace {

using Net = QNetworkReply::NetworkError;

TEST(FailureSentenceTest, EachFailureReadsAsWhyAndWhatToDo)
{
    struct Row
    {
        const char *name;
        FailureKind kind;
        int status;
        Net networkError;
        QString sentence;
    };
    const Row rows[] = {
        {"no server address", FailureKind::notConfigured, 0, Net::NoError,
         "Ondi isn't set up to reach its server yet — finish setup, then try again."},
        {"signed out", FailureKind::notSignedIn, 0, Net::NoError, "You're signed out — sign in again to continue."},
        {"an id that is no path", FailureKind::invalidPath, 0, Net::NoError,
         "Ondi couldn't tell which item this is, so nothing was sent."},
        {"401", FailureKind::http, 401, Net::NoError,
         "The server didn't accept the sign-in — sign in again, then try again."},
        {"403", FailureKind::http, 403, Net::NoError,
         "The server didn't allow this — check the account's permissions."},
        {"404", FailureKind::http, 404, Net::NoError, "The server couldn't find it — it may have been deleted."},
        {"410 reads as gone too", FailureKind::http, 410, Net::NoError,
         "The server couldn't find it — it may have been deleted."},
        {"409", FailureKind::http, 409, Net::NoError, "It was changed elsewhere — refresh and try again."},
        {"413", FailureKind::http, 413, Net::NoError, "That's too large for the server — try something smaller."},
        {"429", FailureKind::http, 429, Net::NoError, "The server is busy — wait a moment and try again."},
        {"another 4xx", FailureKind::http, 422, Net::NoError,
         "The server didn't accept the request — check the details and try again."},
        {"500", FailureKind::http, 500, Net::NoError, "The server had a problem — try again in a moment."},
        {"the last 5xx", FailureKind::http, 599, Net::NoError, "The server had a problem — try again in a moment."},
        {"502", FailureKind::http, 502, Net::NoError, "The server isn't available right now — try again in a moment."},
        {"503", FailureKind::http, 503, Net::NoError, "The server isn't available right now — try again in a moment."},
        {"504", FailureKind::http, 504, Net::NoError, "The server took too long to answer — try again."},
        {"408", FailureKind::http, 408, Net::NoError, "The server took too long to answer — try again."},
        {"a redirect nobody followed", FailureKind::http, 302, Net::NoError,
         "The server gave an unexpected answer — try again."},
        {"no status at all", FailureKind::http, -1, Net::NoError, "The server gave an unexpected answer — try again."},
        {"an unreadable answer", FailureKind::decode, 0, Net::NoError,
         "The server gave an answer Ondi couldn't read — try again."},
        {"refused connection", FailureKind::transport, 0, Net::ConnectionRefusedError,
         "Couldn't reach the server — check your connection and try again."},
        {"no such host", FailureKind::transport, 0, Net::HostNotFoundError,
         "Couldn't reach the server — check your connection and try again."},
        {"timed out", FailureKind::transport, 0, Net::TimeoutError, "The server took too long to answer — try again."},
        {"offline", FailureKind::transport, 0, Net::TemporaryNetworkFailureError,
         "You're offline — check your connection and try again."},
        {"no network session", FailureKind::transport, 0, Net::NetworkSessionFailedError,
         "You're offline — check your connection and try again."},
        {"cancelled", FailureKind::cancelled, 0, Net::NoError, "It was stopped before it finished."},
        {"aborted on the wire", FailureKind::transport, 0, Net::OperationCanceledError,
         "It was stopped before it finished."},
        {"the request left and its answer was lost", FailureKind::answerLost, 0, Net::RemoteHostClosedError,
         "The connection dropped before the server answered, so it may have gone through — check before you try "
         "again."},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FailureSentence::of(row.kind, row.status, row.networkError), row.sentence) << row.name;
}

TEST(FailureSentenceTest, TheCallerNamesWhoAnswered)
{
    EXPECT_EQ(FailureSentence::of(FailureKind::http, 403, Net::NoError, QStringLiteral("Google Calendar")),
              QStringLiteral("Google Calendar didn't allow this — check the account's permissions."));
    EXPECT_EQ(FailureSentence::of(FailureKind::http, 500, Net::NoError, QStringLiteral("the CRM")),
              QStringLiteral("The CRM had a problem — try again in a moment."));
    EXPECT_EQ(FailureSentence::of(FailureKind::transport, 0, Net::HostNotFoundError, QStringLiteral("Linear")),
              QStringLiteral("Couldn't reach Linear — check your connection and try again."));
    EXPECT_EQ(FailureSentence::of(FailureKind::answerLost, 0, Net::RemoteHostClosedError, QStringLiteral("Gmail")),
              QStringLiteral("The connection dropped before Gmail answered, so it may have gone through — check "
                             "before you try again."));
}

TEST(FailureSentenceTest, NoSentenceShowsTheStatus)
{
    for (int status = 100; status <= 599; ++status) {
        const QString sentence = FailureSentence::of(FailureKind::http, status);
        EXPECT_FALSE(sentence.contains(QString::number(status))) << status << ' ' << sentence.toStdString();
        EXPECT_TRUE(sentence.endsWith(u'.')) << status;
    }
}

TEST(FailureSentenceTest, OnlyAClientFailureHasASentence)
{
    const auto client = std::make_exception_ptr(
        BackendError(BackendFailure{.kind = FailureKind::http, .status = 500, .message = "oops"}));
    EXPECT_EQ(FailureSentence::of(client), QStringLiteral("The server had a problem — try again in a moment."));
    EXPECT_EQ(FailureSentence::of(std::make_exception_ptr(std::runtime_error("bad"))), std::nullopt);
    EXPECT_EQ(FailureSentence::of(std::make_exception_ptr(42)), std::nullopt);
}

TEST(FailureSentenceTest, TheServersOwnReasonOnlyWhenAPersonCanReadIt)
{
    const QString sentence = QStringLiteral("The CRM didn't accept the request — check the details and try again.");
    const QString said = sentence + QStringLiteral(" The CRM said: “email already exists”.");
    struct Row
    {
        const char *name;
        QString answer;
        QString shown;
    };
    const Row rows[] = {
        {"a plain line", "email already exists", said},
        {"an error string", R"({"error":"email already exists"})", said},
        {"an error object's message", R"({"error":{"code":422,"message":"email already exists"}})", said},
        {"a message", R"({"message":"email already exists","code":"E1"})", said},
        {"a detail", R"({"detail":"  email   already exists "})", said},
        {"a reason that ends its own sentence", "email already exists!",
         sentence + QStringLiteral(" The CRM said: “email already exists!”")},
        {"a code word", R"({"error":"internal"})", sentence},
        {"a bare word", "oops", sentence},
        {"a page", "<html><body>Bad gateway</body></html>", sentence},
        {"JSON without a reason", R"({"ok":false})", sentence},
        {"broken JSON", R"({"error":)", sentence},
        {"several lines", "line one here\nline two here", sentence},
        {"too long to be a reason", QString(200, u'a') + QStringLiteral(" b"), sentence},
        {"nothing", QString(), sentence},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FailureSentence::withReason(sentence, row.answer, QStringLiteral("the CRM")), row.shown) << row.name;
}

} // namespace
} // namespace quillstead
