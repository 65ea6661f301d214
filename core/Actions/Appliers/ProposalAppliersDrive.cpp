// The Drive applier of ProposalAppliers, straight against the Drive v3 REST API with the Google token.

#include "core/Actions/Appliers/ProposalAppliers.h"

#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Actions/Policy/ClientActionGate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace quillstead {

namespace {

using Action = DriveProposalPayload::Action;

const QString returnedFields = QStringLiteral("id,name,mimeType,webViewLink,size,parents");

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An id as a query value: everything but the unreserved characters escaped.
QString queryValue(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

std::optional<QByteArray> decodedContent(const std::optional<QString> &base64)
{
    if (!base64)
        return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || base64->size() % 4 != 0)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QString ProposalAppliers::driveFileUrl(const QString &prefix, const QString &fileId) const
{
    // "", "." and ".." cannot be one segment: Qt would drop or fold them and reach another resource.
    const std::optional<QString> segment = BackendPath::encodeSegment(fileId);
    if (!segment)
        throw ProviderCallError::http(-1, QStringLiteral("bad url"));
    return m_hosts.googleApis + prefix + *segment;
}

QCoro::Task<ApplyOutcome> ProposalAppliers::applyDrive(DriveProposalPayload &payload, PolicyContext context)
{
    payload.status = ProposalStatus::executing;
    const CancellationToken alive = m_lifetime.token();
    ClientWriteAction write = ClientWriteAction::fileWrite(QStringLiteral("google"));
    const std::optional<QString> refused = co_await ClientActionGate::enforce(std::move(write), context);
    if (refused)
        co_return markFailed(payload, *refused);
    if (alive.isCancelled())
        co_return markFailed(payload, QStringLiteral("Drive operation failed: cancelled"));

    const std::optional<QString> fromAccount = payload.fromAccount;
    QString token;
    try {
        const BackendTokenMint::Credential credential = co_await tokens(TokenProvider::google).credential(fromAccount, context);
        token = credential.accessToken;
    } catch (...) {
        co_return markFailed(payload, googleReauthMessage(fromAccount));
    }
    if (alive.isCancelled())
        co_return markFailed(payload, QStringLiteral("Drive operation failed: cancelled"));

    // A copy: the payload stays the caller's, and the request is built from what was approved.
    const DriveProposalPayload approved = payload;
    bool refusedToken = false;
    try {
        DriveFile file = co_await driveAct(approved, token);
        payload.fileId = file.id;
        payload.webViewLink = file.webViewLink;
        co_return markApplied(payload);
    } catch (const ProviderCallError &error) {
        switch (error.kind()) {
        case ProviderCallError::Kind::http:
            co_return markFailed(payload, QStringLiteral("Drive returned HTTP ") + QString::number(error.code())
                                             + QStringLiteral(": ") + error.text());
        case ProviderCallError::Kind::transport:
            co_return markFailed(payload, QStringLiteral("Drive operation failed: ") + error.text());
        case ProviderCallError::Kind::unauthorized:
            refusedToken = true;
            break;
        }
    } catch (const std::exception &error) {
        co_return markFailed(payload, QStringLiteral("Drive operation failed: ") + QString::fromUtf8(error.what()));
    }
    if (refusedToken && !alive.isCancelled())
        tokens(TokenProvider::google).invalidate(fromAccount);
    co_return markFailed(payload, googleReauthMessage(fromAccount));
}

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
    case Action::createFolder:
        break;
    }
    return driveCreateFolder(payload, std::move(token));
}

QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveRequest(QString url, QByteArray method,
                                                                        QByteArray contentType, QByteArray body,
                                                                        QString token)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        throw ProviderCallError::http(-1, QStringLiteral("bad url"));
    HttpRequest request;
    request.method = std::move(method);
    request.url = parsed;
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("Content-Type", contentType);
    request.body = std::move(body);
    const HttpResponse response = co_await HttpClient::send(std::move(request), m_lifetime.token());
    requireSuccess(response);
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonValue id = document.object().value(QStringLiteral("id"));
    if (!document.isObject() || !id.isString())
        throw ProviderCallError::http(response.status, QStringLiteral("could not decode file response"));
    const QJsonValue link = document.object().value(QStringLiteral("webViewLink"));
    co_return DriveFile{id.toString(), link.isString() ? std::optional<QString>(link.toString()) : std::nullopt};
}

QCoro::Task<QStringList> ProposalAppliers::driveParents(QString fileId, QString token)
{
    QString url;
    try {
        url = driveFileUrl(QStringLiteral("/drive/v3/files/"), fileId)
            + QStringLiteral("?fields=parents&supportsAllDrives=true");
    } catch (const ProviderCallError &) {
        co_return QStringList();
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        co_return QStringList();
    HttpRequest request;
    request.url = parsed;
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    const HttpResponse response = co_await HttpClient::send(std::move(request), m_lifetime.token());
    if (!response.isSuccess())
        co_return QStringList();
    const QJsonValue parents = QJsonDocument::fromJson(response.body).object().value(QStringLiteral("parents"));
    if (!parents.isArray())
        co_return QStringList();
    QStringList ids;
    for (const QJsonValue &parent : parents.toArray()) {
        if (!parent.isString())
            co_return QStringList();
        ids.append(parent.toString());
    }
    co_return ids;
}

QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveSave(const DriveProposalPayload &payload, QString token)
{
    const std::optional<QByteArray> content = decodedContent(payload.contentBase64);
    if (!content)
        throw ProviderCallError::http(400, QStringLiteral("missing content"));
    QJsonObject metadata{{QStringLiteral("name"), payload.filename}};
    if (payload.mimeType)
        metadata.insert(QStringLiteral("mimeType"), *payload.mimeType);
    if (payload.destinationFolderId && !payload.destinationFolderId->isEmpty())
        metadata.insert(QStringLiteral("parents"), QJsonArray{*payload.destinationFolderId});
    const QByteArray boundary = "quillstead-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    const QByteArray mediaType = payload.mimeType ? payload.mimeType->toUtf8() : QByteArray("application/octet-stream");
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Type: application/json; charset=UTF-8\r\n\r\n";
    body += compactJson(metadata);
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Type: " + mediaType + "\r\n\r\n";
    body += *content;
    body += "\r\n--" + boundary + "--\r\n";
    QString url = m_hosts.googleApis + QStringLiteral("/upload/drive/v3/files?uploadType=multipart&fields=") + returnedFields;
    QByteArray contentType = "multipart/related; boundary=" + boundary;
    DriveFile file = co_await driveRequest(std::move(url), QByteArrayLiteral("POST"), std::move(contentType), std::move(body), std::move(token));
    co_return file;
}

QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveUpdate(const DriveProposalPayload &payload,
                                                                       QString token)
{
    const std::optional<QByteArray> content = decodedContent(payload.contentBase64);
    if (!payload.fileId || !content)
        throw ProviderCallError::http(400, QStringLiteral("missing file_id or content"));
    const QString url = driveFileUrl(QStringLiteral("/upload/drive/v3/files/"), *payload.fileId)
        + QStringLiteral("?uploadType=media&fields=") + returnedFields;
    const QByteArray mediaType = payload.mimeType ? payload.mimeType->toUtf8() : QByteArray("application/octet-stream");
    QByteArray bytes = *content;
    DriveFile file = co_await driveRequest(url, QByteArrayLiteral("PATCH"), mediaType, std::move(bytes), std::move(token));
    co_return file;
}

QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveRename(const DriveProposalPayload &payload,
                                                                       QString token)
{
    if (!payload.fileId || !payload.newName)
        throw ProviderCallError::http(400, QStringLiteral("missing file_id or new_name"));
    const QString url =
        driveFileUrl(QStringLiteral("/drive/v3/files/"), *payload.fileId) + QStringLiteral("?fields=") + returnedFields;
    QByteArray body = compactJson(QJsonObject{{QStringLiteral("name"), *payload.newName}});
    DriveFile file = co_await driveRequest(url, QByteArrayLiteral("PATCH"), QByteArrayLiteral("application/json"), std::move(body), std::move(token));
    co_return file;
}

QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveMove(const DriveProposalPayload &payload, QString token)
{
    if (!payload.fileId || !payload.destinationFolderId)
        throw ProviderCallError::http(400, QStringLiteral("missing file_id or destination_folder_id"));
    const QString fileId = *payload.fileId;
    const QString destination = *payload.destinationFolderId;
    // Checked before the parents are read, so a refused id sends nothing.
    const QString fileUrl = driveFileUrl(QStringLiteral("/drive/v3/files/"), fileId);
    const CancellationToken alive = m_lifetime.token();
    const QStringList parents = co_await driveParents(fileId, token);
    if (alive.isCancelled())
        throw ProviderCallError::transport(QStringLiteral("cancelled"));
    QStringList removed;
    for (const QString &parent : parents) {
        if (parent != destination)
            removed.append(queryValue(parent));
    }
    QString url = fileUrl + QStringLiteral("?addParents=") + queryValue(destination) + QStringLiteral("&fields=")
        + returnedFields;
    if (!removed.isEmpty())
        url += QStringLiteral("&removeParents=") + removed.join(QLatin1Char(','));
    DriveFile file = co_await driveRequest(url, QByteArrayLiteral("PATCH"), QByteArrayLiteral("application/json"), QByteArrayLiteral("{}"), std::move(token));
    co_return file;
}

QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveTrash(const DriveProposalPayload &payload, QString token)
{
    if (!payload.fileId)
        throw ProviderCallError::http(400, QStringLiteral("missing file_id"));
    const QString url =
        driveFileUrl(QStringLiteral("/drive/v3/files/"), *payload.fileId) + QStringLiteral("?fields=") + returnedFields;
    QByteArray body = compactJson(QJsonObject{{QStringLiteral("trashed"), true}});
    DriveFile file = co_await driveRequest(url, QByteArrayLiteral("PATCH"), QByteArrayLiteral("application/json"), std::move(body), std::move(token));
    co_return file;
}

QCoro::Task<ProposalAppliers::DriveFile> ProposalAppliers::driveCreateFolder(const DriveProposalPayload &payload,
                                                                             QString token)
{
    QJsonObject folder{{QStringLiteral("name"), payload.filename},
                       {QStringLiteral("mimeType"), QStringLiteral("application/vnd.google-apps.folder")}};
    const std::optional<QString> &destination = payload.destinationFolderId;
    if (destination && !destination->isEmpty() && *destination != QLatin1String("root"))
        folder.insert(QStringLiteral("parents"), QJsonArray{*destination});
    QString url = m_hosts.googleApis + QStringLiteral("/drive/v3/files?fields=") + returnedFields;
    QByteArray body = compactJson(folder);
    DriveFile file = co_await driveRequest(std::move(url), QByteArrayLiteral("POST"), QByteArrayLiteral("application/json"), std::move(body), std::move(token));
    co_return file;
}

} // namespace quillstead
