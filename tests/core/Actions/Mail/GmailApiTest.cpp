/*
 * Tests the Gmail calls for sending a raw message, asking whether a mailbox owns a thread, and
 * reading a signature. A local backend with two mailboxes answers, and the access token alone
 * decides which one is meant. Single answers can be scripted to force a failure. Sending reports
 * trouble by throwing ProviderCallError, while the ownership and signature calls return an empty
 * optional, so callers must treat the two kinds differently.
 */
#include "core/Actions/Mail/GmailApi.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Mail/MailComposition.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/GmailRoutes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using devbackend::GmailFailure;
using devbackend::gmailFailure;

const QString work = QStringLiteral("work@quillstead.test");
const QString home = QStringLiteral("home@quillstead.test");

// The thread thread-home exists in the home mailbox only. Tests use it with tok-work to get the
// answer for a thread that belongs to someone else.
class GmailApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        devbackend::mapGmailToken(backend, QStringLiteral("tok-work"), work);
        devbackend::mapGmailToken(backend, QStringLiteral("tok-home"), home);
        devbackend::addGmailThread(backend, home, QStringLiteral("thread-home"));
    }

    // Sends as tok-work and returns the error, or nothing if the send went through. Any other
    // exception type is not caught and fails the test.
    std::optional<ProviderCallError> sendFailure(std::optional<QString> threadId = std::nullopt)
    {
        try {
            test::waitForTask(api.sendRaw(MailComposition::base64Url("To: a@b.test\r\n\r\nhi"),
                                          QStringLiteral("tok-work"), std::move(threadId)));
        } catch (const ProviderCallError &error) {
            return error;
        }
        return std::nullopt;
    }

    devbackend::DevBackend backend;
    // Starts without an address, because the backend is started later, in SetUp. Each test assigns
    // a GmailApi with the backend's address before its first call.
    GmailApi api{QString()};
};

TEST_F(GmailApiTest, SendsTheRawMessageFromTheTokensMailbox)
{
    api = GmailApi(backend.baseUrl());
    // The check mark is three UTF-8 bytes. Comparing the received raw message with these bytes
    // shows that encoding and decoding lose nothing outside ASCII.
    const QByteArray message = "To: a@b.test\r\nSubject: Hi\r\n\r\nbody \xe2\x9c\x93";
    const std::optional<QString> id = test::waitForTask(
        api.sendRaw(MailComposition::base64Url(message), QStringLiteral("tok-home"), QStringLiteral("thread-home")));
    EXPECT_EQ(id, QStringLiteral("sent-1"));
    const auto sent = devbackend::sentGmail(backend);
    // sent[0] is read next, so the test must stop here if nothing was recorded.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mailbox, home);
    EXPECT_EQ(sent[0].raw, message);
    EXPECT_EQ(sent[0].threadId, QStringLiteral("thread-home"));
    const auto request = backend.requests().back();
    EXPECT_EQ(request.headers.find("Authorization")->second, "Bearer tok-home");
    EXPECT_EQ(request.headers.find("Content-Type")->second, "application/json");

    // Without a thread the body carries no "threadId".
    test::waitForTask(api.sendRaw("YQ", QStringLiteral("tok-work"), QString()));
    // The call above passes QString(), an optional that holds an empty string, which is not the
    // same as no value. It has to be treated as "no thread" too. "YQ" is the unpadded base64 form
    // of the single letter a.
    EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(backend.requests().back().body))
                     .object()
                     .contains(QStringLiteral("threadId")));
}

TEST_F(GmailApiTest, SendFailuresMapToTheirErrors)
{
    struct Row
    {
        const char *name;
        std::optional<GmailFailure> scripted;
        std::optional<QString> threadId;
        ProviderCallError::Kind kind;
        int code;
        // Expected length of the error text, where -1 means that the row does not check it.
        qsizetype textLength;
    };
    // 401 and 403 both become "unauthorized", with code 0 and no text, so callers can't tell them
    // apart. Other statuses keep their code and a text cut to 256 bytes. The last row scripts
    // nothing: tok-work names a thread of the home mailbox, and the backend itself answers 404.
    const QList<Row> rows = {
        {"unauthorized", GmailFailure::unauthorized, std::nullopt, ProviderCallError::Kind::unauthorized, 0, 0},
        {"forbidden", GmailFailure::forbidden, std::nullopt, ProviderCallError::Kind::unauthorized, 0, 0},
        {"rateLimited", GmailFailure::rateLimited, std::nullopt, ProviderCallError::Kind::http, 429, -1},
        {"serverErrorPageCutTo256Bytes", GmailFailure::serverError, std::nullopt, ProviderCallError::Kind::http, 500,
         256},
        {"anotherMailboxsThread", std::nullopt, QStringLiteral("thread-home"), ProviderCallError::Kind::http, 404, -1},
    };
    api = GmailApi(backend.baseUrl());
    for (const Row &row : rows) {
        if (row.scripted)
            devbackend::scriptGmailAnswers(backend, "send", {gmailFailure(*row.scripted)});
        const std::optional<ProviderCallError> error = sendFailure(row.threadId);
        // The lines below read through the optional, so a send that unexpectedly succeeds must end
        // the test here.
        ASSERT_TRUE(error.has_value()) << row.name;
        EXPECT_EQ(error->kind(), row.kind) << row.name;
        EXPECT_EQ(error->code(), row.code) << row.name;
        if (row.textLength >= 0) {
            EXPECT_EQ(error->text().size(), row.textLength) << row.name;
        }
    }

    // A success whose body is no sent message is not Gmail's answer: nothing says the mail went.
    devbackend::scriptGmailAnswers(backend, "send", {gmailFailure(GmailFailure::notJson)});
    EXPECT_EQ(sendFailure()->kind(), ProviderCallError::Kind::foreign);

    // Nobody listening: a transport failure.
    GmailApi nowhere(QStringLiteral("http://127.0.0.1:1"));
    // The send helper uses the member api, so the client without a listener has to take its place
    // there.
    api = std::move(nowhere);
    EXPECT_EQ(sendFailure()->kind(), ProviderCallError::Kind::transport);
}

// The answer has three states. True and false are definite, while an empty optional means that the
// mailbox could not be asked. Reading empty as false would treat a passing server error as proof
// that the thread belongs to another mailbox.
TEST_F(GmailApiTest, ThreadOwnershipIsFalseOnlyFor404)
{
    api = GmailApi(backend.baseUrl());
    const auto owns = [this](const QString &thread, const char *token) {
        return test::waitForTask(api.mailboxOwnsThread(thread, QString::fromLatin1(token)));
    };
    EXPECT_EQ(owns(QStringLiteral("thread-home"), "tok-home"), true);
    EXPECT_EQ(owns(QStringLiteral("thread-home"), "tok-work"), false);
    // The scripted answer takes precedence over the stored thread. The home mailbox does own it,
    // as the first check showed, so the empty result comes from the failure alone.
    devbackend::scriptGmailAnswers(backend, "threads", {gmailFailure(GmailFailure::forbidden)});
    EXPECT_EQ(owns(QStringLiteral("thread-home"), "tok-home"), std::nullopt);
    devbackend::scriptGmailAnswers(backend, "threads", {gmailFailure(GmailFailure::serverError)});
    EXPECT_EQ(owns(QStringLiteral("thread-home"), "tok-home"), std::nullopt);
}

TEST_F(GmailApiTest, AHostileThreadIdStaysOnePathSegment)
{
    api = GmailApi(backend.baseUrl());
    struct Row
    {
        const char *name;
        QString id;
        std::optional<QString> target; // nothing: no request at all
    };
    const QString prefix = QStringLiteral("/gmail/v1/users/me/threads/");
    // The percent sign is encoded as well: %2e%2e is sent as %252e%252e, and one decoding on the
    // server gives back the text %2e%2e, not "..". Dots are not changed by encoding, which is why
    // "." and ".." are refused without a request, like the empty id.
    const QList<Row> rows = {
        {"empty", QString(), std::nullopt},
        {"dot", QStringLiteral("."), std::nullopt},
        {"dotDot", QStringLiteral(".."), std::nullopt},
        {"traversal", QStringLiteral("../../settings/sendAs"),
         prefix + QStringLiteral("..%2F..%2Fsettings%2FsendAs?format=minimal")},
        {"query", QStringLiteral("x?format=full&y"), prefix + QStringLiteral("x%3Fformat%3Dfull%26y?format=minimal")},
        {"fragment", QStringLiteral("a#b"), prefix + QStringLiteral("a%23b?format=minimal")},
        {"percent", QStringLiteral("%2e%2e"), prefix + QStringLiteral("%252e%252e?format=minimal")},
        {"blank", QStringLiteral("a b"), prefix + QStringLiteral("a%20b?format=minimal")},
    };
    for (const Row &row : rows) {
        // The log grows from row to row, so each row compares with the count taken just before its
        // own call.
        const qsizetype before = devbackend::gmailRequestTargets(backend).size();
        const std::optional<bool> owned = test::waitForTask(api.mailboxOwnsThread(row.id, QStringLiteral("tok-home")));
        const QStringList targets = devbackend::gmailRequestTargets(backend);
        if (!row.target) {
            EXPECT_EQ(owned, std::nullopt) << row.name;
            EXPECT_EQ(targets.size(), before) << row.name;
            continue;
        }
        ASSERT_EQ(targets.size(), before + 1) << row.name;
        EXPECT_EQ(targets.last(), *row.target) << row.name;
        // No mailbox has a thread with such an id, so the backend answers 404. That is a plain
        // "no", unlike the empty result for the ids that were refused.
        EXPECT_EQ(owned, false) << row.name;
    }
}

// The signature is taken from the primary entry, else from the default one, else from the first
// that is left. Blank signatures are passed over before this choice, and the chosen one is
// trimmed.
TEST(GmailApiAnswers, SignatureChoiceAndSendAnswer)
{
    struct Row
    {
        const char *name;
        QByteArray body;
        std::optional<QString> signature;
    };
    // In blankPrimaryIsSkipped the primary entry holds only white space, so E is used instead of
    // an empty signature. A signature of the wrong type or a body that is not JSON gives none.
    const QList<Row> rows = {
        {"primaryWinsOverDefault",
         R"({"sendAs":[{"signature":"<b>D</b>","isDefault":true},{"signature":" <b>P</b>\n","isPrimary":true}]})",
         QStringLiteral("<b>P</b>")},
        {"defaultWhenNoPrimary", R"({"sendAs":[{"signature":"A"},{"signature":"B","isDefault":true}]})",
         QStringLiteral("B")},
        {"firstKeptOtherwise", R"({"sendAs":[{"signature":"  "},{"signature":"C"},{"signature":"D"}]})",
         QStringLiteral("C")},
        {"blankPrimaryIsSkipped", R"({"sendAs":[{"signature":" \n","isPrimary":true},{"signature":"E"}]})",
         QStringLiteral("E")},
        {"noSendAs", R"({})", std::nullopt},
        {"wrongType", R"({"sendAs":[{"signature":7}]})", std::nullopt},
        {"notJson", "<html>", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(GmailApi::signatureFromSendAs(row.body), row.signature) << row.name;

    // The id must be a string inside an object. A number or an array gives none, and the send then
    // counts as not confirmed.
    EXPECT_EQ(GmailApi::sentMessageId(R"({"id":"abc","threadId":"t"})"), QStringLiteral("abc"));
    EXPECT_EQ(GmailApi::sentMessageId(R"({"id":12})"), std::nullopt);
    EXPECT_EQ(GmailApi::sentMessageId(R"([])"), std::nullopt);
}

TEST_F(GmailApiTest, FetchesTheSignatureOfTheTokensMailbox)
{
    api = GmailApi(backend.baseUrl());
    devbackend::setGmailSignature(backend, home, QStringLiteral("<i>Home</i>"));
    EXPECT_EQ(test::waitForTask(api.fetchSignature(QStringLiteral("tok-home"))), QStringLiteral("<i>Home</i>"));
    // No signature was set for the work mailbox. The result is the same as for the server error
    // below, so a caller can't tell a missing signature from a failed request.
    EXPECT_EQ(test::waitForTask(api.fetchSignature(QStringLiteral("tok-work"))), std::nullopt);
    devbackend::scriptGmailAnswers(backend, "sendAs", {gmailFailure(GmailFailure::serverError)});
    EXPECT_EQ(test::waitForTask(api.fetchSignature(QStringLiteral("tok-home"))), std::nullopt);
}

} // namespace
} // namespace quillstead
