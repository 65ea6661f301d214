// The Drive applier of ProposalAppliers, straight against the Drive v3 REST API with the Google token.

#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Services/Http/FailureSentence.h"

#include "core/Actions/Policy/ClientActionGate.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"

#include "core/Actions/Plugins/DriveImportConversion.h"
#include "core/Services/Http/ProviderCall.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillstead {

namespace {

using Action = DriveProposalPayload::Action;
using DriveWire::returnedFields;

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An id as a query value: everything but the unreserved characters escaped.
QString queryValue(const QString &id)
{
    // The escaped text is pure ASCII, so fromLatin1 loses nothing. An `&` or `,` inside an id
    // becomes `%26` or `%2C` and cannot start a new parameter or split the removeParents list in
    // driveMove.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Absent content and content that decodeContent reports as none come out the same, so driveUpdate
// has a single optional to test.
std::optional<QByteArray> decodedContent(const std::optional<QString> &base64)
{
    return base64 ? DriveWire::decodeContent(*base64) : std::nullopt;
}

QByteArray contentTypeOf(const DriveProposalPayload &payload)
{
    // The fallback matters because both upload forms need a type: driveUpload writes it on the
    // content part, driveUpdate sends it as the request's Content-Type.
    return payload.mimeType ? payload.mimeType->toUtf8() : QByteArrayLiteral("application/octet-stream");
}

} // namespace

// `prefix` must end with "/", because the encoded id is appended directly. A refused id throws the
// same "bad url" error as an unusable URL in driveRequest, and it does so before anything is sent.
QString ProposalAppliers::driveFileUrl(const QString &prefix, const QString &fileId) const
{
    // "", "." and ".." cannot be one segment: Qt would drop or fold them and reach another resource.
    const std::optional<QString> segment = BackendPath::encodeSegment(fileId);
    if (!segment)
        throw ProviderCallError::http(-1, QStringLiteral("bad url"));
    return m_hosts.googleApis + prefix + *segment;
}

// Runs one approved proposal in a fixed order: policy gate, Google credential, Drive request, then
// the outcome written into `payload`. Failures end as an outcome with the user's text instead of
// leaving as a ProviderCallError. `payload` is a reference used after each suspension, so the
// caller must keep it alive until the task has finished.
QCoro::Task<ApplyOutcome> ProposalAppliers::applyDrive(DriveProposalPayload &payload, PolicyContext context)
{
    // Set ahead of the first co_await, so the payload already reads as executing while the gate,
    // the credential and the request are pending.
    payload.status = ProposalStatus::executing;
    // Kept in the coroutine frame, so cancellation can be checked after a suspension without
    // reading m_lifetime again.
    const CancellationToken alive = m_lifetime.token();
    ClientWriteAction write = ClientWriteAction::fileWrite(QStringLiteral("google"));
    // The gate comes before the credential, so a refused write never asks for a token.
    const std::optional<QString> refused = co_await ClientActionGate::enforce(std::move(write), context);
    if (refused)
        co_return markFailed(payload, *refused);
    if (alive.isCancelled())
        co_return markFailed(payload, QStringLiteral("Drive operation failed: cancelled"));

    // Copied because the same account is needed again after the request, to invalidate its token
    // and to word the reauthorisation message.
    const std::optional<QString> fromAccount = payload.fromAccount;
    const GoogleCredential google = co_await googleCredentialOrFail(fromAccount, context);
    if (google.failure)
        co_return markFailed(payload, *google.failure);
    const QString token = google.token;
    if (alive.isCancelled())
        co_return markFailed(payload, QStringLiteral("Drive operation failed: cancelled"));

    // A copy: the payload stays the caller's, and the request is built from what was approved.
    const DriveProposalPayload approved = payload;
    // Set in the handler and acted on after the try block. The `break` below leaves only the
    // switch, and control then runs out of the handler to the invalidation.
    bool refusedToken = false;
    try {
        // The payload's id and link change only once a parsed file has come back; a throw here
        // leaves both as they were.
        DriveFile file = co_await driveAct(approved, token);
        payload.fileId = file.id;
        payload.webViewLink = file.webViewLink;
        co_return markApplied(payload);
    } catch (const ProviderCallError &error) {
        // The kind decides how certain the failure is. An http error has a complete sentence of
        // its own, while transport and foreign errors get a leading "Drive operation failed."
        // Cancellations raised in the helpers are transport errors and take that path too.
        switch (error.kind()) {
        case ProviderCallError::Kind::http:
            co_return markFailed(payload, error.sentence(QStringLiteral("Drive")));
        case ProviderCallError::Kind::transport:
        case ProviderCallError::Kind::foreign:
            co_return markFailed(payload,
                                 QStringLiteral("Drive operation failed. ") + error.sentence(QStringLiteral("Drive")));
        // Without an answer nobody knows whether Drive made the change, so this is kept apart from
        // a plain failure. Repeating a save or a folder creation that did go through would make a
        // second item.
        case ProviderCallError::Kind::answerLost:
            co_return markMayHaveGone(payload,
                                      FailureSentence::mayHaveGoneThrough(
                                          QStringLiteral("Drive"), QStringLiteral("the change may have been made"),
                                          QStringLiteral("your Google Drive")));
        case ProviderCallError::Kind::unauthorized:
            refusedToken = true;
            break;
        }
    } catch (const std::exception &error) {
        // Catches other standard exceptions, so that they also end as a failed payload instead of
        // escaping to the awaiting caller.
        co_return markFailed(payload, QStringLiteral("Drive operation failed: ") + QString::fromUtf8(error.what()));
    }
    // The refused token is dropped so that it is not handed out again for this account. After
    // cancellation the token source is left alone, but the payload still gets the reauthorisation
    // message.
    if (refusedToken && !alive.isCancelled())
        tokens(TokenProvider::google).invalidate(fromAccount);
    co_return markFailed(payload, googleReauthMessage(fromAccount));
}

// Not a coroutine itself: it hands back the chosen helper's task. The helpers keep `payload` by
// reference, so it must outlive that task; applyDrive ensures this with `approved`, which stays in
// its frame during the co_await.
QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveAct(const DriveProposalPayload &payload, QString token)
{
    switch (payload.action) {
    case Action::save:
        return driveSave(payload, std::move(token));
    case Action::update:
        return driveUpdate(payload, std::move(token));
    case Action::rename:
        return driveRename(payload, std::move(token));
    case Action::move:
        return driveMove(payload, std::move(token));
    case Action::delete_:
        return driveTrash(payload, std::move(token));
    // Leaves the switch for the shared return below, which gives the function a result on every
    // path. With no default label, compiler switch warnings can point at a newly added action; at
    // run time such a value would create a folder.
    case Action::createFolder:
        break;
    }
    return driveCreateFolder(payload, std::move(token));
}

// The common end of the six write actions: check the URL, send, check the status, parse the
// returned file. The parameters are taken by value so the coroutine frame owns them while the
// request is pending.
QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveRequest(QString url, QByteArray method,
                                                                        QByteArray contentType, QByteArray body,
                                                                        QString token)
{
    // Validity alone is not enough. A base without a scheme, such as `localhost/drive`, parses as
    // a valid relative path with an empty host, so the host is tested as well.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        throw ProviderCallError::http(-1, QStringLiteral("bad url"));
    HttpRequest request;
    request.method = std::move(method);
    request.url = parsed;
    request.setHeader("Content-Type", contentType);
    request.body = std::move(body);
    const HttpResponse response = co_await ProviderCall::send(std::move(request), std::move(token), m_lifetime.token());
    // Comes before parsing, so that an error answer is judged by its status and not as an
    // unreadable file.
    requireSuccess(response);
    std::optional<DriveFile> file = DriveWire::parseFile(response.body);
    if (!file)
        throw ProviderCallError::foreign(response.status);
    co_return std::move(*file);
}

// The reading counterpart of driveRequest. It returns the raw response because its callers expect
// different bodies: metadata JSON in driveMetadata, file bytes in driveDownload.
QCoro::Task<HttpResponse> ProposalAppliers::driveGet(QString url, QString token)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        throw ProviderCallError::http(-1, QStringLiteral("bad url"));
    HttpRequest request;
    request.url = parsed;
    HttpResponse response = co_await ProviderCall::send(std::move(request), std::move(token), m_lifetime.token());
    requireSuccess(response);
    co_return response;
}

// Turns every failure into none, including a refused id, an HTTP error and a cancellation. The
// callers therefore check the id and the cancellation themselves; driveDownload reports none as a
// 404, while driveMove carries on with no parents to remove.
QCoro::Task<std::optional<DriveWire::Metadata>> ProposalAppliers::driveMetadata(QString fileId, QString token,
                                                                                QString fields)
{
    try {
        const QString url = driveFileUrl(QStringLiteral("/drive/v3/files/"), fileId) + QStringLiteral("?fields=")
            + fields + QStringLiteral("&supportsAllDrives=true");
        const HttpResponse response = co_await driveGet(url, std::move(token));
        co_return DriveWire::parseMetadata(response.body);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Takes two requests: the metadata gives the name and type, and the type decides which URL
// delivers the content.
QCoro::Task<ProposalAppliers::DriveDownload> ProposalAppliers::driveDownload(QString fileId,
                                                                             std::optional<QString> exportMime,
                                                                             QString token)
{
    // Checked first, so a refused id sends nothing at all.
    const QString fileUrl = driveFileUrl(QStringLiteral("/drive/v3/files/"), fileId);
    const CancellationToken alive = m_lifetime.token();
    const std::optional<DriveWire::Metadata> metadata
        = co_await driveMetadata(fileId, token, DriveWire::metadataFields);
    // driveMetadata hides a cancellation behind none, so without this check a cancelled download
    // would be reported as "file not found".
    if (alive.isCancelled())
        throw ProviderCallError::transport(QStringLiteral("cancelled"));
    if (!metadata)
        throw ProviderCallError::http(404, QStringLiteral("file not found"));
    QString url;
    QString mime;
    // Google's own document types have no stored bytes to fetch and must be exported to another
    // format. Other files are read as they are with `alt=media`, and `exportMime` has no effect on
    // them.
    if (DriveWire::isGoogleDocument(metadata->mimeType)) {
        mime = exportMime.value_or(DriveWire::defaultExportMime(metadata->mimeType));
        // "/" is left readable and the rest is escaped: `image/svg+xml` becomes `image/svg%2Bxml`.
        // A bare "+" in a query may be read as a space.
        url = fileUrl + QStringLiteral("/export?mimeType=")
            + QString::fromLatin1(QUrl::toPercentEncoding(mime, QByteArrayLiteral("/")));
    } else {
        mime = metadata->mimeType;
        url = fileUrl + QStringLiteral("?alt=media&supportsAllDrives=true");
    }
    HttpResponse response = co_await driveGet(std::move(url), std::move(token));
    // The type returned is that of the delivered bytes, which for an exported document is the
    // export type and not the one in the metadata.
    co_return DriveDownload{std::move(response.body), metadata->name, std::move(mime)};
}

// Builds the whole multipart request body in memory without touching the network. Missing content
// is thrown as a 400, so applyDrive words it like an answer from Drive.
ProposalAppliers::DriveUpload ProposalAppliers::driveUpload(const DriveProposalPayload &payload)
{
    if (!payload.contentBase64)
        throw ProviderCallError::http(400, QStringLiteral("missing content"));
    QJsonObject metadata{{QStringLiteral("name"), payload.filename}};
    // A converted upload names the Google type here while its part keeps the source type.
    if (const std::optional<QString> target = DriveImportConversion::targetMime(payload.mimeType))
        metadata.insert(QStringLiteral("mimeType"), *target);
    else if (payload.mimeType)
        metadata.insert(QStringLiteral("mimeType"), *payload.mimeType);
    // With no folder, or an empty one, the field is left out and Drive puts the file in the root
    // of My Drive.
    if (payload.destinationFolderId && !payload.destinationFolderId->isEmpty())
        metadata.insert(QStringLiteral("parents"), QJsonArray{*payload.destinationFolderId});
    // The same boundary must separate the parts in the body and be named in the Content-Type, or
    // the receiver cannot split the body.
    const QByteArray boundary = DriveWire::newBoundary();
    std::optional<QByteArray> body
        = DriveWire::multipartBody(metadata, contentTypeOf(payload), *payload.contentBase64, boundary);
    if (!body)
        throw ProviderCallError::http(400, QStringLiteral("missing content"));
    return {"multipart/related; boundary=" + boundary, std::move(*body)};
}

// Creates a new file, so no file id is needed. Errors from driveUpload arise inside this coroutine
// and reach applyDrive through its co_await.
QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveSave(const DriveProposalPayload &payload, QString token)
{
    DriveUpload upload = driveUpload(payload);
    QString url
        = m_hosts.googleApis + QStringLiteral("/upload/drive/v3/files?uploadType=multipart&fields=") + returnedFields;
    DriveFile file = co_await driveRequest(std::move(url), QByteArrayLiteral("POST"), std::move(upload.contentType),
                                           std::move(upload.body), std::move(token));
    co_return file;
}

// With `uploadType=media` the body is the bare content, so the decoded bytes are sent and the
// file's name and folder stay as they are.
QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveUpdate(const DriveProposalPayload &payload,
                                                                       QString token)
{
    const std::optional<QByteArray> content = decodedContent(payload.contentBase64);
    if (!payload.fileId || !content)
        throw ProviderCallError::http(400, QStringLiteral("missing file_id or content"));
    const QString url = driveFileUrl(QStringLiteral("/upload/drive/v3/files/"), *payload.fileId)
        + QStringLiteral("?uploadType=media&fields=") + returnedFields;
    QByteArray bytes = *content;
    DriveFile file = co_await driveRequest(url, QByteArrayLiteral("PATCH"), contentTypeOf(payload), std::move(bytes),
                                           std::move(token));
    co_return file;
}

// A PATCH changes only the fields in its body, so sending the name alone leaves content, type and
// folders untouched.
QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveRename(const DriveProposalPayload &payload,
                                                                       QString token)
{
    if (!payload.fileId || !payload.newName)
        throw ProviderCallError::http(400, QStringLiteral("missing file_id or new_name"));
    const QString url = driveFileUrl(QStringLiteral("/drive/v3/files/"), *payload.fileId) + QStringLiteral("?fields=")
        + returnedFields;
    QByteArray body = compactJson(QJsonObject{{QStringLiteral("name"), *payload.newName}});
    DriveFile file = co_await driveRequest(url, QByteArrayLiteral("PATCH"), QByteArrayLiteral("application/json"),
                                           std::move(body), std::move(token));
    co_return file;
}

// Drive changes a file's folders through the addParents and removeParents query values, so the
// current parents have to be read before the move can be written.
QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveMove(const DriveProposalPayload &payload, QString token)
{
    if (!payload.fileId || !payload.destinationFolderId)
        throw ProviderCallError::http(400, QStringLiteral("missing file_id or destination_folder_id"));
    const QString fileId = *payload.fileId;
    const QString destination = *payload.destinationFolderId;
    // Checked before the parents are read, so a refused id sends nothing.
    const QString fileUrl = driveFileUrl(QStringLiteral("/drive/v3/files/"), fileId);
    const CancellationToken alive = m_lifetime.token();
    const std::optional<DriveWire::Metadata> metadata
        = co_await driveMetadata(fileId, token, QStringLiteral("parents"));
    // Needed because driveMetadata reports a cancellation as none; otherwise the move would go on
    // as though the file had no parents.
    if (alive.isCancelled())
        throw ProviderCallError::transport(QStringLiteral("cancelled"));
    QStringList removed;
    // Unreadable metadata and metadata without parents both give an empty list. The conditional
    // yields a temporary list, which the range-for keeps alive for the whole loop.
    for (const QString &parent : metadata ? metadata->parents.value_or(QStringList()) : QStringList()) {
        // The destination is never listed for removal, since the same request adds it. With
        // parents A and B and destination B, the query has `addParents=B` and `removeParents=A`.
        if (parent != destination)
            removed.append(queryValue(parent));
    }
    QString url = fileUrl + QStringLiteral("?addParents=") + queryValue(destination) + QStringLiteral("&fields=")
        + returnedFields;
    // The ids were escaped one by one, so the commas joined in here are the only separators. With
    // nothing to remove, the parameter is left out.
    if (!removed.isEmpty())
        url += QStringLiteral("&removeParents=") + removed.join(QLatin1Char(','));
    // The change is entirely in the query, so the metadata patch in the body is empty.
    DriveFile file = co_await driveRequest(url, QByteArrayLiteral("PATCH"), QByteArrayLiteral("application/json"),
                                           QByteArrayLiteral("{}"), std::move(token));
    co_return file;
}

// Sets the trashed flag instead of using DELETE, so the file can still be restored from the trash.
// The PATCH also answers with the file, which driveRequest has to parse.
QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveTrash(const DriveProposalPayload &payload,
                                                                      QString token)
{
    if (!payload.fileId)
        throw ProviderCallError::http(400, QStringLiteral("missing file_id"));
    const QString url = driveFileUrl(QStringLiteral("/drive/v3/files/"), *payload.fileId) + QStringLiteral("?fields=")
        + returnedFields;
    QByteArray body = compactJson(QJsonObject{{QStringLiteral("trashed"), true}});
    DriveFile file = co_await driveRequest(url, QByteArrayLiteral("PATCH"), QByteArrayLiteral("application/json"),
                                           std::move(body), std::move(token));
    co_return file;
}

// A Drive folder is a file with the folder type and no content, so it is created at the plain
// files endpoint and not the upload one.
QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveCreateFolder(const DriveProposalPayload &payload,
                                                                             QString token)
{
    QJsonObject folder{{QStringLiteral("name"), payload.filename}, {QStringLiteral("mimeType"), DriveWire::folderMime}};
    const std::optional<QString> &destination = payload.destinationFolderId;
    // An absent, empty or "root" destination sends no parents, and Drive then creates the folder
    // in the root of My Drive.
    if (destination && !destination->isEmpty() && *destination != QLatin1String("root"))
        folder.insert(QStringLiteral("parents"), QJsonArray{*destination});
    QString url = m_hosts.googleApis + QStringLiteral("/drive/v3/files?fields=") + returnedFields;
    QByteArray body = compactJson(folder);
    DriveFile file = co_await driveRequest(std::move(url), QByteArrayLiteral("POST"),
                                           QByteArrayLiteral("application/json"), std::move(body), std::move(token));
    co_return file;
}

} // namespace quillstead
