#include "app/Chat/AttachmentService.h"
#include "app/Chat/AttachmentStaging.h"
#include "core/Chat/Model/LocalAttachmentID.h"
#include "core/Services/Http/ClientFailure.h"
#include "tests/support/FakeSignInAccess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedChatBackend.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/AttachmentRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <memory>

namespace quillstead {
// googletest finds this by argument-dependent lookup, so it has to sit in the namespace of
// AttachmentError. A failed comparison then prints the error's text instead of its raw bytes, also
// when the error is inside a std::optional.
inline void PrintTo(const AttachmentError &error, std::ostream *out)
{
    *out << error.what();
}
} // namespace quillstead

using namespace quillstead;
using devbackend::AttachmentScript;
using Kind = AttachmentError::Kind;

namespace {

// A file that cannot be opened reads as empty, just like an empty file, so a missing file shows up
// as a failed comparison with the expected bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An absent header reads as an empty string, and of a repeated header only the first value is
// seen. Checks for absence or repetition therefore go through headers.count instead.
std::string headerOf(const devbackend::SeenRequest &request, const char *name)
{
    return httplib::detail::get_header_value(request.headers, name, 0, "");
}

// Anything that is not a JSON object, an empty body included, comes back as an empty object.
QJsonObject jsonOf(const std::string &body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// Every byte value, so a text conversion anywhere on the way shows.
QByteArray binarySample()
{
    QByteArray bytes;
    // Three rounds of 256 values make 768 bytes. The very first one is zero, so code that took the
    // length up to a terminator would send nothing.
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value)
            bytes.append(static_cast<char>(value));
    }
    return bytes;
}

// Both members empty means the task succeeded. A text without an attachment error means it threw
// some other std::exception, such as a decoding or transport failure.
struct Failure
{
    std::optional<AttachmentError> attachment; // none: another error type, or no failure
    QString text;                              // as the composer shows it; empty when it succeeded
};

// Takes over the task, runs it to its end and turns what it throws into a value. The
// AttachmentError handler has to stand first: it is a std::exception too, and behind the general
// handler it would not be reached, leaving `attachment` empty for every failure. An exception
// outside std::exception passes through to googletest.
template <typename T>
Failure failureOf(QCoro::Task<T> task)
{
    try {
        test::waitForTask(std::move(task));
    } catch (const AttachmentError &error) {
        return {error, AttachmentStaging::describeUploadError(error)};
    } catch (const std::exception &error) {
        return {std::nullopt, AttachmentStaging::describeUploadError(error)};
    }
    return {};
}

class AttachmentServiceTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs against a backend
    // that did not start.
    void SetUp() override { ASSERT_TRUE(stand.started); }
    // Uploads under the fixed thread id "thread-1", which the session_id checks below count on. A
    // null `through` means the fixture's own service.
    ChatAttachment upload(const QByteArray &data, const QString &mime, const std::optional<QString> &filename,
                          AttachmentService *through = nullptr)
    {
        AttachmentService &target = through ? *through : service;
        return test::succeed<std::exception>(target.upload(data, mime, filename, QStringLiteral("thread-1")));
    }
    // Gives copies, so the result outlives a later clearRequests().
    std::vector<devbackend::SeenRequest> requestsTo(const std::string &suffix) const
    {
        std::vector<devbackend::SeenRequest> found;
        for (const auto &request : stand.backend.requests()) {
            // The length test must come first, because the subtraction is unsigned. For the path
            // "/chat" (5) and the suffix "/chat/files/upload-url" (22), 5 - 22 would wrap to a
            // huge offset and compare() would throw std::out_of_range.
            if (request.path.size() >= suffix.size()
                && request.path.compare(request.path.size() - suffix.size(), suffix.size(), suffix) == 0)
                found.push_back(request);
        }
        return found;
    }
    // Goes by method and not by path, since the address of the PUT is the one the backend hands
    // out in its answer.
    std::vector<devbackend::SeenRequest> puts() const
    {
        std::vector<devbackend::SeenRequest> found;
        for (const auto &request : stand.backend.requests()) {
            if (request.method == "PUT")
                found.push_back(request);
        }
        return found;
    }
    // Hidden entries count as well, so a leftover temporary file with a leading dot is noticed. A
    // folder that does not exist gives an empty list too, so "nothing cached" holds whether or not
    // the folder was created.
    QStringList cachedFiles(const AttachmentService &of) const
    {
        return QDir(of.cacheDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    test::ScopedChatBackend stand;
    devbackend::DevBackend &backend = stand.backend;
    // No constructor here receives this object, yet its fields steer how the services sign in: one
    // test takes accessToken away, another holds a token refresh with holdCall.
    test::FakeSignInAccess signIn;
    test::TempDir dir;
    AttachmentService service{AttachmentCache(dir.filePath(QStringLiteral("attachments")))};
};

TEST_F(AttachmentServiceTest, UploadFinalizeAndDownloadIntoAnEmptyCacheGiveTheSameBytes)
{
    // Has to exist before the upload, or the first log lines would be missed.
    test::LogCapture log("com.quillstead.attachment");
    const QByteArray bytes = binarySample();
    const ChatAttachment sent = upload(bytes, QStringLiteral("application/pdf"), QStringLiteral("notes.pdf"));

    // A fresh backend names its first file "file-1"; the paths and log lines below rely on that.
    const QString cachedPath = QDir(service.cacheDir()).filePath(QStringLiteral("file-1"));
    EXPECT_EQ(sent,
              (ChatAttachment{QStringLiteral("file-1"), QStringLiteral("application/pdf"), bytes.size(),
                              QStringLiteral("notes.pdf"), cachedPath}));
    EXPECT_EQ(readFile(cachedPath), bytes);
    EXPECT_EQ(service.cache().readMeta(QStringLiteral("file-1")),
              (ChatAttachmentMeta{QStringLiteral("application/pdf"), bytes.size(), QStringLiteral("notes.pdf")}));
    // The mask 0x7077 drops Qt's 0x0700 bits, which describe the current user and not the owner,
    // and keeps those of owner, group and others. Read and write for the owner are 0x4000 | 0x2000
    // = 0x6000, so a single group bit such as 0x0040 makes the comparison fail.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    EXPECT_EQ(QFile::permissions(cachedPath) & QFileDevice::Permissions(0x7077), ownerOnly);
    EXPECT_EQ(QFile::permissions(*service.cache().metaPath(QStringLiteral("file-1")))
                  & QFileDevice::Permissions(0x7077),
              ownerOnly);
    EXPECT_EQ(devbackend::storedAttachment(backend, QStringLiteral("file-1")), bytes);

    const auto issue = requestsTo("/chat/files/upload-url");
    ASSERT_EQ(issue.size(), 1u);
    EXPECT_EQ(jsonOf(issue[0].body),
              (QJsonObject{{QStringLiteral("session_id"), QStringLiteral("thread-1")},
                           {QStringLiteral("mime_type"), QStringLiteral("application/pdf")},
                           {QStringLiteral("size_bytes"), bytes.size()},
                           {QStringLiteral("filename"), QStringLiteral("notes.pdf")}}));
    // The digest is taken over the bytes the caller passed in, in lowercase hex, so it fails if
    // anything on the way changed them.
    const auto finalize = requestsTo("/chat/files/file-1/finalize");
    ASSERT_EQ(finalize.size(), 1u);
    EXPECT_EQ(
        jsonOf(finalize[0].body),
        (QJsonObject{{QStringLiteral("sha256"),
                      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())}}));
    // The two JSON calls to the chat API carry the access token. The PUT and GET of the bytes go
    // out without it, as the checks on their headers show.
    for (const auto &call : {issue[0], finalize[0]}) {
        EXPECT_EQ(call.method, "POST");
        EXPECT_EQ(headerOf(call, "Authorization"), "Bearer test-access-token");
        EXPECT_EQ(headerOf(call, "Content-Type"), "application/json");
        EXPECT_EQ(call.headers.count("X-Ondi-Client"), 0u) << "the plain layer sends no client version";
    }
    // Compared as a whole list, so an extra, missing or reordered line fails. For the 768-byte
    // sample the first line reads bytes=768.
    EXPECT_EQ(
        log.messages(),
        (QStringList{QStringLiteral("upload PUT start file_id=file-1 bytes=%1 mime=application/pdf host=127.0.0.1")
                         .arg(bytes.size()),
                     QStringLiteral("upload PUT ok status=200"), QStringLiteral("upload finalize ok file_id=file-1")}));

    // A second service with an empty folder of its own has no copy to fall back on, so it must
    // fetch the file that the first one uploaded.
    test::TempDir otherDir;
    AttachmentService other{AttachmentCache(otherDir.path())};
    backend.clearRequests();
    const QString fetched = test::succeed<std::exception>(other.ensureCached(QStringLiteral("file-1")));
    EXPECT_EQ(fetched, QDir(otherDir.path()).filePath(QStringLiteral("file-1")));
    EXPECT_EQ(readFile(fetched), bytes);
    EXPECT_EQ(other.cache().readMeta(QStringLiteral("file-1")),
              (ChatAttachmentMeta{QStringLiteral("application/pdf"), bytes.size(), QStringLiteral("notes.pdf")}));
    EXPECT_EQ(QFile::permissions(fetched) & QFileDevice::Permissions(0x7077), ownerOnly);
    ASSERT_EQ(requestsTo("/chat/files/file-1/download-url").size(), 1u);
    EXPECT_EQ(jsonOf(requestsTo("/chat/files/file-1/download-url")[0].body), QJsonObject());
    // The log was cleared before the fetch, so these two are the whole download: first the POST
    // for the download URL, then the GET of the bytes at index 1.
    const auto gets = stand.backend.requests();
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[1].method, "GET");
    EXPECT_EQ(gets[1].headers.count("Authorization"), 0u);

    backend.clearRequests();
    // Now both the file and its sidecar are in place, and the same call is answered from disk with
    // the same path.
    EXPECT_EQ(test::succeed<std::exception>(other.ensureCached(QStringLiteral("file-1"))), fetched);
    EXPECT_TRUE(backend.requests().empty()) << "a cached file with its sidecar costs no request";
}

// Each row scripts one misbehaving step and checks four things together: the error value, the text
// for the user, an empty cache, and the error-level log lines.
TEST_F(AttachmentServiceTest, ScriptedFailuresGiveTheirErrorsAndTexts)
{
    struct Row
    {
        const char *name;
        AttachmentScript script;
        bool download; // the failure is met by a download into an empty cache, after a good upload
        // Empty for finalizeWithoutSize, whose failure is a decoding error and not an
        // AttachmentError.
        std::optional<AttachmentError> error;
        QString text;
        QString logLine; // the error-level line, when the row has one
    };
    // The error follows the request that was refused and not the direction of the transfer: a 404
    // on the download URL is uploadFailed(404), while a 404 on the bytes is downloadFailed(404). A
    // refused PUT logs the body of the answer if it is valid UTF-8 and otherwise just its length.
    const Row rows[] = {
        {"putForbiddenWithText", AttachmentScript::putForbiddenText, false, AttachmentError::uploadFailed(403),
         QStringLiteral("Upload failed (HTTP 403)"),
         QStringLiteral("upload PUT failed status=403 body=") + QString::fromLatin1(devbackend::forbiddenPutText)},
        {"putForbiddenNotUtf8", AttachmentScript::putForbiddenNonUtf8, false, AttachmentError::uploadFailed(403),
         QStringLiteral("Upload failed (HTTP 403)"),
         QStringLiteral("upload PUT failed status=403 body=<%1 non-utf8 bytes>")
             .arg(devbackend::forbiddenPutNonUtf8.size())},
        {"putTooLarge", AttachmentScript::putTooLarge, false, AttachmentError::uploadFailed(413),
         QStringLiteral("File exceeds 100 MB limit"),
         QStringLiteral("upload PUT failed status=413 body=EntityTooLarge")},
        {"finalizeWithoutSize", AttachmentScript::finalizeWithoutSize, false, std::nullopt,
         QStringLiteral("Upload failed: No value for key \"size_bytes\""),
         QStringLiteral("upload finalize failed: No value for key \"size_bytes\"")},
        {"finalizeNotOk", AttachmentScript::finalizeNotOk, false, AttachmentError(Kind::finalizeFailed),
         QStringLiteral("Server couldn't finalize upload"),
         QStringLiteral("upload finalize failed: AttachmentError.finalizeFailed")},
        {"downloadUrlNotFound", AttachmentScript::downloadUrlNotFound, true, AttachmentError::uploadFailed(404),
         QStringLiteral("Upload failed (HTTP 404)"), QString()},
        {"downloadNotFound", AttachmentScript::downloadNotFound, true, AttachmentError::downloadFailed(404),
         QStringLiteral("Download failed (HTTP 404)"), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A backend per row starts its ids at "file-1" again and keeps a scripted answer from
        // reaching the next row.
        test::ScopedChatBackend fresh;
        test::TempDir freshDir;
        // Two cache folders, because a downloader sharing the uploader's folder would find the
        // file on disk and not meet the scripted failure.
        AttachmentService uploader(AttachmentCache(freshDir.filePath(QStringLiteral("up"))), fresh.backend.baseUrl());
        AttachmentService downloader(AttachmentCache(freshDir.filePath(QStringLiteral("down"))),
                                     fresh.backend.baseUrl());
        test::LogCapture log("com.quillstead.attachment");
        // Set before the preparing upload of the download rows, which still has to succeed: those
        // scripts touch download answers alone.
        devbackend::scriptAttachmentAnswers(fresh.backend, {row.script});

        Failure failure;
        if (row.download) {
            upload("bytes", QStringLiteral("text/plain"), QStringLiteral("a.txt"), &uploader);
            failure = failureOf(downloader.ensureCached(QStringLiteral("file-1")));
        } else {
            failure = failureOf(uploader.upload("bytes", QStringLiteral("text/plain"), QStringLiteral("a.txt"),
                                                QStringLiteral("thread-1")));
        }
        EXPECT_EQ(failure.attachment, row.error);
        EXPECT_EQ(failure.text, row.text);
        EXPECT_TRUE(cachedFiles(row.download ? downloader : uploader).isEmpty()) << "nothing is cached";
        // Other levels are left out because an upload also logs its progress. Download rows have
        // no logLine and so expect no error line at all.
        QStringList errorLines;
        for (const auto &line : log.lines()) {
            if (line.type == QtCriticalMsg)
                errorLines.append(line.message);
        }
        EXPECT_EQ(errorLines, row.logLine.isEmpty() ? QStringList() : QStringList{row.logLine});
    }
}

// The checks run in the order type, size, base address, token. Rows that break two rules at once
// show it: "typeBeforeSize" is over the limit and of a refused type and must give unsupportedType,
// while "sizeBeforeBase" is over the limit without an address and must give tooLarge. A missing
// address and a missing token give the same kind.
TEST_F(AttachmentServiceTest, RefusalsBeforeTheNetworkComeInTheirOrder)
{
    struct Row
    {
        const char *name;
        qint64 size;
        QString mime;
        std::optional<QString> base; // the stand-in's when unset below
        bool useStandIn;
        bool signedIn;
        Kind expected;
    };
    const qint64 over = AttachmentMime::maxBytes + 1;
    const Row rows[] = {
        {"oneByteOver", over, QStringLiteral("text/plain"), {}, true, true, Kind::tooLarge},
        {"typeBeforeSize", over, QStringLiteral("application/x-msdownload"), {}, true, true, Kind::unsupportedType},
        {"typeInAnyCase", 3, QStringLiteral("Application/X-Executable"), {}, true, true, Kind::unsupportedType},
        {"emptyType", 3, QString(), {}, true, true, Kind::unsupportedType},
        {"sizeBeforeBase", over, QStringLiteral("text/plain"), std::nullopt, false, true, Kind::tooLarge},
        {"noBase", 3, QStringLiteral("text/plain"), std::nullopt, false, true, Kind::notSignedIn},
        {"placeholderBase", 3, QStringLiteral("text/plain"), QStringLiteral("https://REPLACE_ME"), false, true,
         Kind::notSignedIn},
        {"noToken", 3, QStringLiteral("text/plain"), {}, true, false, Kind::notSignedIn},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        backend.clearRequests();
        // Set anew for each row, so the row without a token does not affect the ones around it.
        signIn.accessToken = row.signedIn ? std::optional<QString>(QStringLiteral("t")) : std::nullopt;
        AttachmentService target(AttachmentCache(dir.filePath(QStringLiteral("refusals"))),
                                 row.useStandIn ? std::optional<QString>(backend.baseUrl()) : row.base);
        // The bytes are really allocated, so the oversized rows hold maxBytes + 1 bytes in memory
        // while they run.
        const Failure failure
            = failureOf(target.upload(QByteArray(row.size, 'a'), row.mime, QStringLiteral("f"), QStringLiteral("t1")));
        EXPECT_EQ(failure.attachment, AttachmentError(row.expected));
        EXPECT_TRUE(backend.requests().empty());
        EXPECT_TRUE(cachedFiles(target).isEmpty());
    }
}

// Together with the "oneByteOver" row above, this fixes the limit as inclusive: maxBytes passes,
// maxBytes + 1 does not.
TEST_F(AttachmentServiceTest, AFileOfExactlyTheLimitIsUploaded)
{
    const QByteArray limit(AttachmentMime::maxBytes, 'z');
    const ChatAttachment sent = upload(limit, QStringLiteral("application/octet-stream"), std::nullopt);
    EXPECT_EQ(sent.sizeBytes, AttachmentMime::maxBytes);
    EXPECT_EQ(QFileInfo(*sent.localPath).size(), AttachmentMime::maxBytes);
    // The size is checked at all three places it could be cut short: the returned value, the
    // cached file and the backend's copy.
    EXPECT_EQ(devbackend::storedAttachment(backend, sent.id)->size(), AttachmentMime::maxBytes);
}

// After the conversion, everything has to speak of the JPEG and nothing of the BMP: type, name,
// size, cached bytes, the request for the URL, the PUT's header and the sidecar. One value left
// over from the original would contradict the stored bytes.
TEST_F(AttachmentServiceTest, AnImageTheGatewayCannotReadIsSentAsJpegUnderItsNewName)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));

    const ChatAttachment sent = upload(bmp, QStringLiteral("image/bmp"), QStringLiteral("scan.BMP"));
    EXPECT_EQ(sent.mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(sent.filename, QStringLiteral("scan.jpg"));
    // The expected size is read from the cached file, because the length of the encoded JPEG
    // depends on the encoder and cannot be written down here.
    const QByteArray jpeg = readFile(*sent.localPath);
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << "cached as JPEG";
    EXPECT_EQ(sent.sizeBytes, jpeg.size());
    EXPECT_EQ(devbackend::storedAttachment(backend, sent.id), jpeg);
    EXPECT_EQ(jsonOf(requestsTo("/chat/files/upload-url").at(0).body),
              (QJsonObject{{QStringLiteral("session_id"), QStringLiteral("thread-1")},
                           {QStringLiteral("mime_type"), QStringLiteral("image/jpeg")},
                           {QStringLiteral("size_bytes"), jpeg.size()},
                           {QStringLiteral("filename"), QStringLiteral("scan.jpg")}}));
    EXPECT_EQ(headerOf(puts().at(0), "Content-Type"), "image/jpeg");
    EXPECT_EQ(service.cache().readMeta(sent.id),
              (ChatAttachmentMeta{QStringLiteral("image/jpeg"), jpeg.size(), QStringLiteral("scan.jpg")}));

    // An image no reader here decodes keeps what the caller gave.
    const ChatAttachment kept = upload("not a picture", QStringLiteral("image/heic"), QStringLiteral("IMG_1.HEIC"));
    EXPECT_EQ(kept.mimeType, QStringLiteral("image/heic"));
    EXPECT_EQ(kept.filename, QStringLiteral("IMG_1.HEIC"));
    EXPECT_EQ(readFile(*kept.localPath), QByteArray("not a picture"));
}

TEST_F(AttachmentServiceTest, AFileWithoutANameSendsNoFilenameAndGetsNoneInItsSidecar)
{
    const ChatAttachment sent = upload("plain", QStringLiteral("text/plain"), std::nullopt);
    EXPECT_EQ(sent.filename, std::nullopt);
    EXPECT_FALSE(jsonOf(requestsTo("/chat/files/upload-url").at(0).body).contains(QStringLiteral("filename")));
    // Read as raw JSON and compared whole, so a filename key holding null or an empty string would
    // fail as well. The 5 is the length of "plain".
    const QJsonObject sidecar = QJsonDocument::fromJson(readFile(*service.cache().metaPath(sent.id))).object();
    EXPECT_EQ(
        sidecar,
        (QJsonObject{{QStringLiteral("mimeType"), QStringLiteral("text/plain")}, {QStringLiteral("sizeBytes"), 5}}));
}

// Whatever the backend lists as required, the PUT takes just the encryption context from it. The
// encryption header itself is sent in all three rows, even when the list is absent or empty.
TEST_F(AttachmentServiceTest, OnlyTheEncryptionContextOfTheRequiredHeadersReachesThePut)
{
    struct Row
    {
        const char *name;
        // None leaves the backend's normal answer, whose list holds further entries such as
        // x-amz-meta-session-id that must not be forwarded.
        std::optional<AttachmentScript> script;
        bool expectContext;
    };
    const Row rows[] = {
        {"severalEntries", std::nullopt, true},
        {"absent", AttachmentScript::issueWithoutRequiredHeaders, false},
        {"empty", AttachmentScript::issueWithEmptyRequiredHeaders, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        backend.clearRequests();
        if (row.script)
            devbackend::scriptAttachmentAnswers(backend, {*row.script});
        upload("abc", QStringLiteral("text/csv"), QStringLiteral("t.csv"));
        const auto put = puts().at(0);
        EXPECT_EQ(put.headers.count("x-amz-server-side-encryption-context"), row.expectContext ? 1u : 0u);
        EXPECT_EQ(put.headers.count("x-amz-meta-session-id"), 0u);
        EXPECT_EQ(put.headers.count("Authorization"), 0u);
        EXPECT_EQ(headerOf(put, "x-amz-server-side-encryption"), "aws:kms");
        EXPECT_EQ(headerOf(put, "Content-Type"), "text/csv");
        EXPECT_EQ(headerOf(put, "Content-Length"), "3");
        // headerOf sees just the first value, so a second Content-Length would slip past the line
        // before the previous check; the count catches it.
        EXPECT_EQ(put.headers.count("Content-Length"), 1u);
    }
}

// The id becomes a file name in the cache folder, so one with a separator or a dot name would
// point somewhere else. Uploading, fetching and writing a sidecar each have to refuse it by
// themselves.
TEST_F(AttachmentServiceTest, AnIdThatIsNotAPlainFileNameLeavesNothingAnywhere)
{
    const QString ids[] = {QStringLiteral("nested/evil"), QStringLiteral(".."), QStringLiteral("."), QString()};
    for (const QString &id : ids) {
        SCOPED_TRACE(id.toStdString());
        backend.clearRequests();
        // Makes the backend hand out this id, so the upload learns of it only from the answer to
        // its first request and has to stop there, before the PUT.
        devbackend::scriptAttachmentFileId(backend, id);
        const Failure failure = failureOf(
            service.upload("x", QStringLiteral("text/plain"), QStringLiteral("x.txt"), QStringLiteral("t")));
        EXPECT_EQ(failure.attachment, AttachmentError(Kind::decode));
        EXPECT_EQ(failure.text, QStringLiteral("Server returned an unexpected response"));
        EXPECT_TRUE(puts().empty()) << "the bytes are not sent for a file that cannot be cached";

        backend.clearRequests();
        EXPECT_EQ(failureOf(service.ensureCached(id)).attachment, AttachmentError::downloadFailed(-1));
        EXPECT_TRUE(backend.requests().empty());
        // Reports nothing to the caller; whether it wrote a file shows in the folder listings
        // after the loop.
        service.writeMetaSidecar(id, ChatAttachmentMeta{QStringLiteral("text/plain"), 1, std::nullopt});
    }
    EXPECT_TRUE(cachedFiles(service).isEmpty());
    // Looks one level up, where ".." would have led: the cache folder must be the only entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("attachments")});
}

// Covers three states of a local id: data with a sidecar, data alone, and nothing. None of them
// may cause a request, not even the missing sidecar, which for an id from the backend would be
// fetched again.
TEST_F(AttachmentServiceTest, LocalIdsAreServedFromTheCacheAndNeverAskedFor)
{
    const QString stored = LocalAttachmentID::mint();
    const QString bare = LocalAttachmentID::mint();
    const QString absent = LocalAttachmentID::mint();
    service.cache().writeData(stored, "kept");
    service.writeMetaSidecar(stored, ChatAttachmentMeta{QStringLiteral("text/plain"), 4, QStringLiteral("k.txt")});
    service.cache().writeData(bare, "bare");

    EXPECT_EQ(test::succeed<std::exception>(service.ensureCached(stored)), *service.cache().dataPath(stored));
    EXPECT_EQ(test::succeed<std::exception>(service.ensureCached(bare)), *service.cache().dataPath(bare));
    EXPECT_FALSE(QFile::exists(*service.cache().metaPath(bare))) << "no sidecar is made up for a local file";
    const Failure missing = failureOf(service.ensureCached(absent));
    // With no HTTP answer to report, the status is -1, and the text leaves out the "(HTTP …)"
    // part.
    EXPECT_EQ(missing.attachment, AttachmentError::downloadFailed(-1));
    EXPECT_EQ(missing.text, QStringLiteral("Download failed"));
    EXPECT_TRUE(backend.requests().empty());
}

// The bytes are good and just their description is damaged, so ensureCached must succeed in every
// row. If the backend refuses the envelope, the file is still served and the sidecar simply stays
// unreadable.
TEST_F(AttachmentServiceTest, ACachedFileWithABadSidecarGetsANewOneWhenTheBackendAnswers)
{
    const ChatAttachment sent = upload("report", QStringLiteral("text/plain"), QStringLiteral("r.txt"));
    const QString metaPath = *service.cache().metaPath(sent.id);
    const ChatAttachmentMeta expected{QStringLiteral("text/plain"), 6, QStringLiteral("r.txt")};

    struct Row
    {
        const char *name;
        std::optional<QByteArray> sidecar; // none: removed
        bool backendAnswers;
        bool rewritten;
    };
    const Row rows[] = {
        {"corrupt", QByteArray("{\"mimeType\":"), true, true},
        {"missing", std::nullopt, true, true},
        {"wrongShape", QByteArray(R"({"mimeType":"text/plain"})"), true, true},
        {"corruptAndEnvelopeRefused", QByteArray("not json"), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Also clears away the sidecar the previous row left, so each row starts from its own
        // state.
        QFile::remove(metaPath);
        if (row.sidecar) {
            // Closed at the end of this block, which flushes the bytes before ensureCached looks
            // at the file.
            QFile file(metaPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*row.sidecar);
        }
        if (!row.backendAnswers)
            devbackend::scriptAttachmentAnswers(backend, {AttachmentScript::downloadUrlNotFound});
        backend.clearRequests();
        EXPECT_EQ(test::succeed<std::exception>(service.ensureCached(sent.id)), *sent.localPath);
        EXPECT_EQ(readFile(*sent.localPath), QByteArray("report"));
        EXPECT_EQ(service.cache().readMeta(sent.id), row.rewritten ? std::optional(expected) : std::nullopt);
        ASSERT_EQ(backend.requests().size(), 1u) << "only the envelope is asked for, never the bytes";
        EXPECT_EQ(backend.requests()[0].path, "/chat/files/" + sent.id.toStdString() + "/download-url");
    }
}

TEST_F(AttachmentServiceTest, TransportFailuresReadAsWhyAndWhatToDo)
{
    // A port nobody listens on: the stand-in on it is stopped before the call.
    test::ScopedChatBackend closed;
    const QString base = closed.backend.baseUrl();
    closed.backend.stop();
    AttachmentService target(AttachmentCache(dir.filePath(QStringLiteral("closed"))), base);
    const Failure failure
        = failureOf(target.upload("x", QStringLiteral("text/plain"), std::nullopt, QStringLiteral("t")));
    EXPECT_EQ(failure.attachment, std::nullopt);
    EXPECT_EQ(failure.text,
              QStringLiteral("Upload failed. Couldn't reach the server — check your connection and try again."));
}

// The upload is parked in its token refresh, its service is destroyed, and then the refresh
// completes. The resumed coroutine must notice that its owner is gone and end as cancelled,
// without touching it or sending anything.
TEST_F(AttachmentServiceTest, AnUploadWhoseServiceIsGoneFailsAsCancelledAndSendsNothing)
{
    signIn.holdCall = 1;
    auto owner = std::make_unique<AttachmentService>(AttachmentCache(dir.filePath(QStringLiteral("gone"))));
    QCoro::Task<ChatAttachment> pending
        = owner->upload("x", QStringLiteral("text/plain"), std::nullopt, QStringLiteral("t"));
    // Must come before the release; the other way round the upload could carry on with a living
    // service.
    owner.reset();
    signIn.release.complete(true);
    // Not failureOf, because isCancelled() belongs to BackendError and would be lost in the plain
    // Failure value.
    try {
        test::waitForTask(std::move(pending));
        ADD_FAILURE() << "an upload of a service that is gone succeeded";
    } catch (const BackendError &error) {
        EXPECT_TRUE(error.isCancelled()) << error.what();
    }
    EXPECT_TRUE(backend.requests().empty());
}

} // namespace
