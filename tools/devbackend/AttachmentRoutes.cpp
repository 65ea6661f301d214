/*
 * Answers the chat file API and plays the object store behind it, keeping uploads in memory per
 * backend. A file passes through issue, PUT, finalize, download-url and GET in that order: issuing
 * records what the PUT must match, the PUT stores the bytes, and finalize checks their digest and
 * opens the file to the two download steps. API calls name a file by its id, store calls by a
 * random key, with one map for each. The handlers share a FileState under its mutex, and its
 * script queue makes single requests deviate.
 */
#include "tools/devbackend/AttachmentRoutes.h"

#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>
#include <deque>
#include <initializer_list>

namespace quillstead::devbackend {

namespace {

using namespace transport;

const std::string encryptionHeader = "x-amz-server-side-encryption";
const std::string contextHeader = "x-amz-server-side-encryption-context";
// Issued beside the context; a client applies only the context.
const std::string metaHeader = "x-amz-meta-session-id";

struct StoredFile
{
    // The issued terms, fixed by handleIssue; handlePut compares the upload with them and the
    // download answers repeat them.
    QString fileId;
    std::string mimeType;
    qint64 sizeBytes = 0;
    std::optional<QString> filename;
    std::string encryptionContext; // empty: none was required
    // Unset until a PUT is accepted, so that an upload of zero bytes still differs from one that
    // has not arrived.
    std::optional<std::string> bytes;
    // Implies that bytes is set, since handleFinalize answers 409 without them; handleGet and
    // storedAttachment dereference bytes on the strength of this.
    bool finalized = false;
};

struct FileState
{
    // Held by each handler while it reads or changes the fields below; take and fileOf do not lock
    // and rely on the caller.
    std::mutex mutex;
    std::deque<AttachmentScript> scripts;
    // Replaces the generated id of one issue only; handleIssue clears it after use.
    std::optional<QString> nextFileId;
    int issued = 0;
    // Every key in keyOfFile has its entry here, because handleIssue writes both under one lock.
    std::map<std::string, StoredFile> byKey;
    std::map<QString, std::string> keyOfFile;
};

PerBackend<FileState> g_files;

// The first pending script among `kinds`, taken off the queue.
std::optional<AttachmentScript> take(FileState &state, std::initializer_list<AttachmentScript> kinds)
{
    // Scripts of other routes are stepped over and keep their place. With downloadNotFound,
    // putTooLarge, putForbiddenText queued, a PUT takes putTooLarge, the next PUT takes
    // putForbiddenText, and downloadNotFound still waits for a GET.
    const auto found = std::find_if(state.scripts.begin(), state.scripts.end(), [&](AttachmentScript script) {
        return std::find(kinds.begin(), kinds.end(), script) != kinds.end();
    });
    if (found == state.scripts.end())
        return std::nullopt;
    const AttachmentScript script = *found;
    state.scripts.erase(found);
    return script;
}

// The object store's refusals are text, not JSON.
void refuse(httplib::Response &response, int status, const std::string &text)
{
    response.status = status;
    response.set_content(text, "text/plain");
}

std::string objectUrl(const DevBackend &backend, const std::string &key, const char *operation)
{
    // The store routes match the path alone, so the key is what finds the file and the query takes
    // no part in the lookup.
    return backend.baseUrl().toStdString() + "/objects/" + key + "?X-Amz-Operation=" + operation
        + "&X-Amz-Signature=dev";
}

void handleIssue(const DevBackend &backend, FileState &state, const httplib::Request &request,
                 httplib::Response &response)
{
    if (!hasBearer(request))
        return replyError(response, 401, QStringLiteral("missing bearer token"));
    // JSON integers also count as isDouble, so a size of 12 passes. A filename may be left out,
    // but one that is present must be a string, which rules out null.
    const auto body = jsonBody(request);
    if (!body || !body->value(QLatin1String("session_id")).isString()
        || !body->value(QLatin1String("mime_type")).isString() || !body->value(QLatin1String("size_bytes")).isDouble()
        || (body->contains(QLatin1String("filename")) && !body->value(QLatin1String("filename")).isString()))
        return replyError(response, 400,
                          QStringLiteral("expected session_id, mime_type, size_bytes and a string filename"));

    std::lock_guard lock(state.mutex);
    // The counter advances even when a scripted id is used, so the third issue yields chat-files/3
    // whatever its file id, and generated ids never repeat among themselves.
    const int number = ++state.issued;
    const QString fileId = state.nextFileId.value_or(QStringLiteral("file-%1").arg(number));
    state.nextFileId.reset();
    // This key appears in upload_url and is what the PUT and GET look up; the s3_key in the answer
    // is a separate label that no route here reads.
    const std::string key = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    StoredFile file;
    file.fileId = fileId;
    file.mimeType = body->value(QLatin1String("mime_type")).toString().toStdString();
    file.sizeBytes = body->value(QLatin1String("size_bytes")).toInteger();
    if (body->contains(QLatin1String("filename")))
        file.filename = body->value(QLatin1String("filename")).toString();

    QJsonObject answer{{QStringLiteral("file_id"), fileId},
                       {QStringLiteral("upload_url"), QString::fromStdString(objectUrl(backend, key, "put"))},
                       {QStringLiteral("s3_key"), QStringLiteral("chat-files/%1").arg(number)},
                       {QStringLiteral("expires_in"), 900}};
    // Either script leaves encryptionContext empty, and handlePut then accepts only a PUT whose
    // context header is absent or empty. One omits required_headers altogether, the other sends an
    // empty object.
    const auto script
        = take(state, {AttachmentScript::issueWithoutRequiredHeaders, AttachmentScript::issueWithEmptyRequiredHeaders});
    if (script == AttachmentScript::issueWithEmptyRequiredHeaders) {
        answer.insert(QStringLiteral("required_headers"), QJsonObject());
    } else if (!script) {
        // The number makes the context differ from file to file, so a client that reuses an
        // earlier one is refused. For number 3 the text "file=3" becomes "ZmlsZT0z".
        file.encryptionContext = QStringLiteral("file=%1").arg(number).toUtf8().toBase64().toStdString();
        answer.insert(
            QStringLiteral("required_headers"),
            QJsonObject{{QString::fromStdString(contextHeader), QString::fromStdString(file.encryptionContext)},
                        {QString::fromStdString(metaHeader), body->value(QLatin1String("session_id"))}});
    }
    // Reissuing a scripted id points it at the new key, and finalize and download-url then see
    // only the newer upload.
    state.keyOfFile[fileId] = key;
    state.byKey[key] = std::move(file);
    DevBackend::replyJson(response, 200, answer);
}

void handlePut(FileState &state, const httplib::Request &request, httplib::Response &response)
{
    std::lock_guard lock(state.mutex);
    // Taken before the key is looked up, so a scripted refusal hits whichever PUT comes next, even
    // one with an unknown key. It leaves the stored file untouched, and a retry with the same URL
    // can succeed.
    if (const auto script = take(state,
                                 {AttachmentScript::putForbiddenText, AttachmentScript::putForbiddenNonUtf8,
                                  AttachmentScript::putTooLarge})) {
        if (script == AttachmentScript::putForbiddenText)
            return refuse(response, 403, forbiddenPutText);
        if (script == AttachmentScript::putForbiddenNonUtf8)
            return refuse(response, 403, forbiddenPutNonUtf8.toStdString());
        return refuse(response, 413, "EntityTooLarge");
    }
    const auto found = state.byKey.find(request.matches[1].str());
    if (found == state.byKey.end())
        return refuse(response, 403, "AccessDenied: no upload was issued for this key");
    StoredFile &file = found->second;
    // A signed URL is its own credential: the store refuses a second one.
    if (request.has_header("Authorization"))
        return refuse(response, 400, "InvalidArgument: only one auth mechanism allowed");
    // Compared as whole strings: for an issued "image/png", a PUT with "image/png; charset=utf-8"
    // is refused.
    if (request.get_header_value("Content-Type") != file.mimeType)
        return refuse(response, 403, "SignatureDoesNotMatch: Content-Type differs from the issued type");
    // Both the declared and the received length must equal the issued size; a request without
    // Content-Length fails the first test even if its body fits.
    if (request.get_header_value("Content-Length") != std::to_string(file.sizeBytes)
        || request.body.size() != static_cast<size_t>(file.sizeBytes))
        return refuse(response, 403, "SignatureDoesNotMatch: Content-Length differs from the issued size");
    if (request.get_header_value(encryptionHeader.c_str()) != "aws:kms")
        return refuse(response, 400, "InvalidArgument: x-amz-server-side-encryption must be aws:kms");
    // A missing header reads as an empty string, which matches exactly when no context was issued.
    if (request.get_header_value(contextHeader.c_str()) != file.encryptionContext)
        return refuse(response, 403, "SignatureDoesNotMatch: the encryption context differs from the issued one");
    file.bytes = request.body;
    response.status = 200;
    response.set_header("ETag", "\"dev\"");
}

StoredFile *fileOf(FileState &state, const QString &fileId)
{
    const auto key = state.keyOfFile.find(fileId);
    // The subscript inserts nothing here, as the key is known to be in byKey. The pointer is good
    // only while the caller holds the lock.
    return key == state.keyOfFile.end() ? nullptr : &state.byKey[key->second];
}

void handleFinalize(FileState &state, const httplib::Request &request, httplib::Response &response)
{
    if (!hasBearer(request))
        return replyError(response, 401, QStringLiteral("missing bearer token"));
    std::lock_guard lock(state.mutex);
    StoredFile *file = fileOf(state, QString::fromStdString(request.matches[1].str()));
    if (!file)
        return replyError(response, 404, QStringLiteral("no such file"));
    if (!file->bytes)
        return replyError(response, 409, QStringLiteral("the upload has not arrived"));
    const auto body = jsonBody(request);
    // toHex gives 64 lowercase digits and the comparison is case-sensitive, so an uppercase digest
    // is refused. A missing or non-string sha256 reads as empty and never matches.
    const QByteArray digest
        = QCryptographicHash::hash(QByteArray::fromStdString(*file->bytes), QCryptographicHash::Sha256).toHex();
    if (!body || body->value(QLatin1String("sha256")).toString().toLatin1() != digest)
        return replyError(response, 400, QStringLiteral("sha256 does not match the uploaded bytes"));

    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("file_id"), file->fileId},
                       {QStringLiteral("size_bytes"), file->sizeBytes}};
    // Taken only after every check has passed, so a finalize refused with 401, 404, 409 or 400
    // leaves the script for a later one.
    const auto script = take(state, {AttachmentScript::finalizeWithoutSize, AttachmentScript::finalizeNotOk});
    if (script == AttachmentScript::finalizeWithoutSize)
        answer.remove(QStringLiteral("size_bytes"));
    // A "not ok" answer leaves the file unfinished, so downloads keep answering 404 until another
    // finalize succeeds. The answer without a size does finish the file.
    if (script == AttachmentScript::finalizeNotOk)
        answer.insert(QStringLiteral("ok"), false);
    else
        file->finalized = true;
    DevBackend::replyJson(response, 200, answer);
}

void handleDownloadUrl(const DevBackend &backend, FileState &state, const httplib::Request &request,
                       httplib::Response &response)
{
    if (!hasBearer(request))
        return replyError(response, 401, QStringLiteral("missing bearer token"));
    std::lock_guard lock(state.mutex);
    const QString fileId = QString::fromStdString(request.matches[1].str());
    const StoredFile *file = fileOf(state, fileId);
    // take stands first so that the script is used up even when the file is unknown or unfinished
    // and would get 404 anyway.
    if (take(state, {AttachmentScript::downloadUrlNotFound}) || !file || !file->finalized)
        return replyError(response, 404, QStringLiteral("no such file"));
    QJsonObject answer{
        {QStringLiteral("url"), QString::fromStdString(objectUrl(backend, state.keyOfFile[fileId], "get"))},
        {QStringLiteral("expires_in"), 300},
        {QStringLiteral("mime_type"), QString::fromStdString(file->mimeType)},
        {QStringLiteral("size_bytes"), file->sizeBytes}};
    // Left out of the answer when the issue request gave no filename, instead of being sent empty.
    if (file->filename)
        answer.insert(QStringLiteral("filename"), *file->filename);
    DevBackend::replyJson(response, 200, answer);
}

void handleGet(FileState &state, const httplib::Request &request, httplib::Response &response)
{
    std::lock_guard lock(state.mutex);
    const auto found = state.byKey.find(request.matches[1].str());
    // The script is consumed first, as in handleDownloadUrl. No bearer token is asked for here,
    // since the URL stands in for one.
    if (take(state, {AttachmentScript::downloadNotFound}) || found == state.byKey.end() || !found->second.finalized)
        return refuse(response, 404, "NoSuchKey");
    response.status = 200;
    response.set_content(*found->second.bytes, found->second.mimeType.c_str());
}

} // namespace

void scriptAttachmentAnswers(DevBackend &backend, std::vector<AttachmentScript> scripts)
{
    // Appends to what is still pending, so repeated calls build one sequence.
    g_files.with(backend,
                 [&](FileState &state) { state.scripts.insert(state.scripts.end(), scripts.begin(), scripts.end()); });
}

void scriptAttachmentFileId(DevBackend &backend, const QString &fileId)
{
    g_files.with(backend, [&](FileState &state) { state.nextFileId = fileId; });
}

std::optional<QByteArray> storedAttachment(DevBackend &backend, const QString &fileId)
{
    std::optional<QByteArray> stored;
    g_files.with(backend, [&](FileState &state) {
        const StoredFile *file = fileOf(state, fileId);
        // Copies the bytes out while the state is at hand; the caller's array does not depend on
        // the stored file.
        if (file && file->finalized)
            stored = QByteArray::fromStdString(*file->bytes);
    });
    return stored;
}

void registerAttachmentRoutes(DevBackend &backend)
{
    const auto state = g_files.create(backend);
    // The handlers keep this plain pointer to build URLs from baseUrl at each request, so the
    // backend must outlive its server's handlers. The state handle is captured by value instead.
    const DevBackend *self = &backend;
    auto &server = backend.server();
    server.Post("/chat/files/upload-url", [self, state](const httplib::Request &request, httplib::Response &response) {
        handleIssue(*self, *state, request, response);
    });
    server.Post(R"(/chat/files/([^/]+)/finalize)",
                [state](const httplib::Request &request, httplib::Response &response) {
                    handleFinalize(*state, request, response);
                });
    server.Post(R"(/chat/files/([^/]+)/download-url)",
                [self, state](const httplib::Request &request, httplib::Response &response) {
                    handleDownloadUrl(*self, *state, request, response);
                });
    server.Put(R"(/objects/([^/]+))", [state](const httplib::Request &request, httplib::Response &response) {
        handlePut(*state, request, response);
    });
    server.Get(R"(/objects/([^/]+))", [state](const httplib::Request &request, httplib::Response &response) {
        handleGet(*state, request, response);
    });
}

} // namespace quillstead::devbackend
