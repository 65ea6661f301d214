/*
 * Runs an attachment through the dev backend over HTTP: an upload URL is requested, the bytes are
 * PUT to it, the upload is finalized with its digest, and the bytes are fetched back through a
 * download URL. The steps depend on each other, since the file id and the required headers come
 * from the first reply. Refused PUTs come before the accepted one, so a check that nothing is
 * stored cannot be confused by an earlier success.
 */
#include "tools/devbackend/AttachmentRoutes.h"
#include "core/Services/Http/HttpClient.h"
#include "tools/devbackend/DevBackend.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;

namespace {

class AttachmentRoutesTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so the backend starts fresh; a fatal failure
    // here skips the test body.
    void SetUp() override { ASSERT_TRUE(backend.start()); }

    // Blocks until the reply is in, running an event loop meanwhile. Passing false for
    // `withBearer` leaves the Authorization header out.
    HttpResponse post(const QString &path, const QJsonObject &body, bool withBearer = true)
    {
        HttpRequest request{.method = "POST", .url = QUrl(backend.baseUrl() + path)};
        request.setJsonBody(QJsonDocument(body));
        if (withBearer)
            request.setHeader("Authorization", "Bearer access");
        return QCoro::waitFor(HttpClient::send(request));
    }
    // A body that is not a JSON object gives an empty object, so missing fields show up as failed
    // comparisons.
    static QJsonObject json(const HttpResponse &response) { return QJsonDocument::fromJson(response.body).object(); }

    devbackend::DevBackend backend;
};

TEST_F(AttachmentRoutesTest, TheSignedPutIsRefusedUnlessItCarriesExactlyWhatWasIssued)
{
    // Five bytes, the size declared in the upload request; the "otherLength" row sends four.
    const QByteArray bytes("hello");
    EXPECT_EQ(post(QStringLiteral("/chat/files/upload-url"), {}, false).status, 401);
    const HttpResponse issued = post(QStringLiteral("/chat/files/upload-url"),
                                     {{QStringLiteral("session_id"), QStringLiteral("s")},
                                      {QStringLiteral("mime_type"), QStringLiteral("text/plain")},
                                      {QStringLiteral("size_bytes"), bytes.size()}});
    ASSERT_EQ(issued.status, 200);
    const QJsonObject issue = json(issued);
    const QByteArray context = issue.value(QStringLiteral("required_headers"))
                                   .toObject()
                                   .value(QStringLiteral("x-amz-server-side-encryption-context"))
                                   .toString()
                                   .toUtf8();
    // The context must be sent back as issued, so an empty one would leave the context rows
    // proving nothing.
    ASSERT_FALSE(context.isEmpty());
    EXPECT_GT(issue.value(QStringLiteral("required_headers")).toObject().size(), 1);
    const QUrl uploadUrl(issue.value(QStringLiteral("upload_url")).toString());
    EXPECT_EQ(uploadUrl.host(), QStringLiteral("127.0.0.1"));

    // Builds a new request on each call, so one row's change cannot leak into the next.
    const auto goodPut = [&] {
        HttpRequest put{.method = "PUT", .url = uploadUrl, .body = bytes};
        put.setHeader("Content-Type", "text/plain");
        put.setHeader("x-amz-server-side-encryption", "aws:kms");
        put.setHeader("x-amz-server-side-encryption-context", context);
        return put;
    };
    // Each row but the last departs from the good PUT in one respect. An Authorization header or a
    // missing or different encryption header expects 400; a type, length or context that differs
    // from what was issued expects 403.
    const struct
    {
        const char *name;
        std::function<void(HttpRequest &)> change;
        int status;
    } rows[] = {
        {"authorization", [](HttpRequest &put) { put.setHeader("Authorization", "Bearer access"); }, 400},
        {"otherType", [](HttpRequest &put) { put.setHeader("Content-Type", "text/csv"); }, 403},
        {"otherLength", [](HttpRequest &put) { put.body = "hell"; }, 403},
        {"noEncryption",
         [](HttpRequest &put) {
             put.headers.removeIf([](const auto &h) { return h.first == "x-amz-server-side-encryption"; });
         },
         400},
        {"otherEncryption", [](HttpRequest &put) { put.setHeader("x-amz-server-side-encryption", "AES256"); }, 400},
        {"noContext",
         [](HttpRequest &put) {
             put.headers.removeIf([](const auto &h) { return h.first == "x-amz-server-side-encryption-context"; });
         },
         403},
        {"otherContext", [](HttpRequest &put) { put.setHeader("x-amz-server-side-encryption-context", "e30="); }, 403},
        {"asIssued", [](HttpRequest &) {}, 200},
    };
    const QString fileId = issue.value(QStringLiteral("file_id")).toString();
    for (const auto &row : rows) {
        HttpRequest put = goodPut();
        row.change(put);
        EXPECT_EQ(QCoro::waitFor(HttpClient::send(put)).status, row.status) << row.name;
        // The accepted row is left out because its bytes count as stored only after finalize,
        // checked below.
        if (row.status != 200) {
            EXPECT_EQ(devbackend::storedAttachment(backend, fileId), std::nullopt) << row.name;
        }
    }

    const QString finalize = QStringLiteral("/chat/files/%1/finalize").arg(fileId);
    // As long as a real SHA-256 in hex, but the wrong digest. The refusal must not use up the
    // upload, as the right digest is accepted next.
    EXPECT_EQ(post(finalize, {{QStringLiteral("sha256"), QString(64, u'0')}}).status, 400);
    EXPECT_EQ(devbackend::storedAttachment(backend, fileId), std::nullopt) << "not finalized";
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const HttpResponse finalized = post(finalize, {{QStringLiteral("sha256"), digest}});
    EXPECT_EQ(json(finalized),
              (QJsonObject{{QStringLiteral("ok"), true},
                           {QStringLiteral("file_id"), fileId},
                           {QStringLiteral("size_bytes"), bytes.size()}}));
    EXPECT_EQ(devbackend::storedAttachment(backend, fileId), bytes);

    const QJsonObject envelope = json(post(QStringLiteral("/chat/files/%1/download-url").arg(fileId), {}));
    EXPECT_EQ(envelope.value(QStringLiteral("mime_type")), QStringLiteral("text/plain"));
    EXPECT_EQ(envelope.value(QStringLiteral("size_bytes")), bytes.size());
    // The upload request gave no filename, so the key must be absent.
    EXPECT_FALSE(envelope.contains(QStringLiteral("filename")));
    // Sent without a bearer header: the issued URL is enough.
    HttpRequest get{.url = QUrl(envelope.value(QStringLiteral("url")).toString())};
    const HttpResponse fetched = QCoro::waitFor(HttpClient::send(get));
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, bytes);
    EXPECT_EQ(post(QStringLiteral("/chat/files/file-none/download-url"), {}).status, 404);
}

} // namespace
