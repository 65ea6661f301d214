/*
 * Moves attachment bytes in coroutines that work on a copied Context instead of the service
 * object. An upload settles the final bytes and type first, then runs issue, PUT and finalize in
 * that order, and fills the cache last. A download starts from the cache and goes to the network
 * only for what is missing there. Calls to the chat API share one route and one POST helper, while
 * the signed transfers use the HTTP client directly. The service's own methods just pack the
 * Context and start the matching coroutine.
 */
#include "app/Chat/AttachmentService.h"

#include "core/Chat/Model/LocalAttachmentID.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"
#include "platform/Images/VisionImageTranscoder.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QThreadPool>

#include <chrono>

namespace quillstead {

namespace {

using namespace std::chrono_literals;

// Indexed by the numeric value of AttachmentError::Kind, so the order has to match the enum:
// tooLarge is 3 and picks the fourth name. A kind added there needs its name at the same place
// here, or the constructor reads the wrong entry or past the end.
constexpr const char *kindNames[]
    = {"uploadFailed", "downloadFailed", "notSignedIn", "tooLarge", "unsupportedType", "finalizeFailed", "decode"};

// Serves both as the key looked up in the issue's required headers and as the name sent with the
// PUT. The lookup compares case, so the backend's key has to be spelled in lower case like this.
const QByteArray encryptionContextHeader = QByteArrayLiteral("x-amz-server-side-encryption-context");

// What an operation needs of its service, copied before it first suspends: the service may be gone
// when it resumes.
struct Context
{
    AttachmentCache cache;
    std::optional<QString> baseURL;
    // Cancelled when the service goes, which ends a call still in flight as a cancellation.
    CancellationToken lifetime;
};

// A missing base or token is "not signed in"; transport failures and cancellation pass on as they are.
[[noreturn]] void raiseAttachmentFailure(const BackendFailure &failure)
{
    // Every path has to throw, as [[noreturn]] promises. The default case keeps the whole failure
    // inside a BackendError, so attachmentFailureDescription can still show its message.
    switch (failure.kind) {
    case FailureKind::notConfigured:
    case FailureKind::notSignedIn:
        throw AttachmentError(AttachmentError::Kind::notSignedIn);
    case FailureKind::http:
        throw AttachmentError::uploadFailed(failure.status);
    default:
        throw BackendError(failure);
    }
}

BackendRoute chatRoute(const Context &context)
{
    BackendRoute route;
    route.baseKey = AppConfig::ChatApiBaseUrl;
    // Read once, when the service was made; an empty base counts as none.
    route.baseURL = context.baseURL.value_or(QString());
    route.token = BackendToken::storedAccess;
    route.refresh = BackendRefresh::ifNeeded;
    route.layer = BackendLayer::plain;
    route.timeout = 60s;
    route.cancellation = context.lifetime;
    // Failures raised through the route arrive as an AttachmentError where one fits, so callers
    // need not know the backend's failure kinds for a missing sign-in or a bad status.
    route.raise = &raiseAttachmentFailure;
    return route;
}

// Signed URLs come from the backend: only an absolute http(s) URL with a host is used.
std::optional<QUrl> signedUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString sha256Hex(const QByteArray &bytes)
{
    // The 32 bytes of the hash become 64 lower-case hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// ------------------------------------------------------------------------------------------------
// Answers of the chat API: every listed key is required unless marked; unknown keys are ignored.

QJsonObject answerObject(const QByteArray &body)
{
    return JsonDecoder::plain().decode<QJsonObject>(body);
}

struct UploadIssueResponse
{
    QString fileId;
    QString uploadUrl;
    QString s3Key;
    qint64 expiresIn = 0;
    QHash<QString, QString> requiredHeaders; // optional on the wire

    static UploadIssueResponse decode(const QJsonObject &object)
    {
        const JsonReader in(object, DateForm::Iso8601);
        UploadIssueResponse issue;
        issue.fileId = in.required<QString>(u"file_id");
        issue.uploadUrl = in.required<QString>(u"upload_url");
        issue.s3Key = in.required<QString>(u"s3_key");
        issue.expiresIn = in.required<qint64>(u"expires_in");
        // Without this key the map stays empty and the PUT goes out with the fixed headers alone.
        if (const auto headers = in.optional<QJsonObject>(u"required_headers")) {
            const JsonPath headersPath(in.context().path, u"required_headers");
            for (auto it = headers->begin(); it != headers->end(); ++it) {
                const QString name = it.key();
                // The entry's path refers to its parent by address, so headersPath has to stay
                // alive while the entries are decoded. It lets a value that is not a string be
                // reported under its header's name.
                const JsonPath entryPath(&headersPath, name);
                issue.requiredHeaders.insert(name, decodeJsonValue<QString>(it.value(), {in.dateForm(), &entryPath}));
            }
        }
        return issue;
    }
};

// Only ok is read after decoding, yet the other two keys must be present: an answer of just {"ok":
// true} throws and fails the upload.
struct FinalizeResponse
{
    bool ok = false;
    QString fileId;
    qint64 sizeBytes = 0;

    static FinalizeResponse decode(const QJsonObject &object)
    {
        const JsonReader in(object, DateForm::Iso8601);
        return {in.required<bool>(u"ok"), in.required<QString>(u"file_id"), in.required<qint64>(u"size_bytes")};
    }
};

// Serves two callers in runEnsureCached: a download needs the URL and the metadata, while the
// repair of a lost sidecar uses the metadata alone.
struct DownloadIssueResponse
{
    QString url;
    qint64 expiresIn = 0;
    QString mimeType;
    qint64 sizeBytes = 0;
    std::optional<QString> filename;

    static DownloadIssueResponse decode(const QJsonObject &object)
    {
        const JsonReader in(object, DateForm::Iso8601);
        return {in.required<QString>(u"url"), in.required<qint64>(u"expires_in"), in.required<QString>(u"mime_type"),
                in.required<qint64>(u"size_bytes"), in.optional<QString>(u"filename")};
    }
    // The server's size, not the count of bytes received.
    ChatAttachmentMeta meta() const { return {mimeType, sizeBytes, filename}; }
};

// ------------------------------------------------------------------------------------------------
// Calls

// One authorised POST of a JSON object; the answer's object. Any status outside 2xx is uploadFailed,
// the download-url call's included.
QCoro::Task<QJsonObject> postJSON(BackendRoute route, BackendPath path, QJsonObject payload)
{
    // Route, path and payload are parameters by value, so they live in the coroutine's frame while
    // the call is in flight. References could dangle once it suspends.
    BackendRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.jsonBody = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    if (!response.isSuccess())
        throw AttachmentError::uploadFailed(response.status);
    co_return answerObject(response.body);
}

BackendPath filePath(const QString &fileId, const char *action)
{
    BackendPath path("/chat/files/");
    // The id goes through segment and the fixed text through literal, which keeps text from
    // outside apart from the path's own slashes. Id "f1" with "finalize" gives
    // "/chat/files/f1/finalize".
    path.segment(fileId).literal(QLatin1Char('/') + QLatin1String(action));
    return path;
}

QCoro::Task<DownloadIssueResponse> fetchDownloadEnvelope(Context context, QString fileId)
{
    // Such a file exists only on this machine.
    if (LocalAttachmentID::isLocal(fileId))
        throw AttachmentError::downloadFailed(-1);
    const QJsonObject answer = co_await postJSON(chatRoute(context), filePath(fileId, "download-url"), QJsonObject());
    co_return DownloadIssueResponse::decode(answer);
}

using Transcoded = VisionImageTranscoder::Transcoded;

QCoro::Task<std::optional<Transcoded>> transcodeOffThread(QByteArray data, QString mimeType,
                                                          std::optional<QString> filename)
{
    Completion<std::optional<Transcoded>> done;
    // The worker captures everything by value, so it can finish even when the service is gone. Its
    // copy of done reports to the same completion that is awaited below.
    QThreadPool::globalInstance()->start([done, data, mimeType, filename] {
        done.complete(VisionImageTranscoder::transcodeForGateway(data, mimeType, filename));
    });
    std::optional<Transcoded> transcoded = co_await done.wait();
    co_return transcoded;
}

// The bytes, type and name can be replaced once, at the top. Everything after that, from the
// declared size to the hash, the sidecar and the returned attachment, reads the same three
// variables, so they keep describing the same file. A new step that alters the bytes belongs
// before the checks.
QCoro::Task<ChatAttachment> runUpload(Context context, QByteArray data, QString mimeType,
                                      std::optional<QString> filename, QString sessionId)
{
    const BackendRoute route = chatRoute(context);
    if (VisionImageTranscoder::needsTranscode(mimeType)) {
        std::optional<Transcoded> transcoded = co_await transcodeOffThread(data, mimeType, filename);
        // The conversion itself does not watch the token, so a cancellation during it is noticed
        // here, before the first network call.
        BackendCall::failIfCancelled(route, context.lifetime);
        // Without a result the original bytes and type stay and face the checks below like any
        // other file.
        if (transcoded) {
            data = std::move(transcoded->data);
            mimeType = std::move(transcoded->mimeType);
            filename = std::move(transcoded->filename);
        }
    }
    // Type and size are judged after the conversion, so a picture over the limit can still pass if
    // its JPEG is small enough. A size equal to the limit is accepted.
    if (!AttachmentMime::isAccepted(mimeType))
        throw AttachmentError(AttachmentError::Kind::unsupportedType);
    if (data.size() > AttachmentMime::maxBytes)
        throw AttachmentError(AttachmentError::Kind::tooLarge);

    QJsonObject issueRequest{{QStringLiteral("session_id"), sessionId},
                             {QStringLiteral("mime_type"), mimeType},
                             {QStringLiteral("size_bytes"), data.size()}};
    // An absent name leaves the key out instead of sending null.
    if (filename)
        issueRequest.insert(QStringLiteral("filename"), *filename);
    const QJsonObject issueAnswer = co_await postJSON(route, BackendPath("/chat/files/upload-url"), issueRequest);
    const UploadIssueResponse issue = UploadIssueResponse::decode(issueAnswer);
    // Refused before the PUT: a file whose id cannot name its cached copy is of no use here.
    if (!AccountScope::isUsableSegment(issue.fileId)) {
        qCCritical(Log::attachment, "upload refused file_id=%s: not a plain file name", qUtf8Printable(issue.fileId));
        throw AttachmentError(AttachmentError::Kind::decode);
    }
    // A URL refused here becomes uploadFailed(-1), where -1 says that there was no HTTP status to
    // report.
    const std::optional<QUrl> uploadUrl = signedUrl(issue.uploadUrl);
    if (!uploadUrl)
        throw AttachmentError::uploadFailed(-1);

    // Built by hand and not from the route, so the access token never goes to the storage host.
    // The signed URL carries the permission for this request.
    HttpRequest put;
    put.method = "PUT";
    put.url = *uploadUrl;
    put.timeout = 60s;
    put.body = data;
    put.setHeader("Content-Type", mimeType.toUtf8());
    put.setHeader("Content-Length", QByteArray::number(data.size()));
    put.setHeader("x-amz-server-side-encryption", "aws:kms");
    // The only required header applied; the store refuses a PUT without it when it asked for it.
    const auto contextValue = issue.requiredHeaders.constFind(QString::fromLatin1(encryptionContextHeader));
    if (contextValue != issue.requiredHeaders.constEnd())
        put.setHeader(encryptionContextHeader, contextValue->toUtf8());

    // Only the host is logged, because whoever holds a signed URL can use it until it expires.
    const QString host = uploadUrl->host();
    qCInfo(Log::attachment, "upload PUT start file_id=%s bytes=%lld mime=%s host=%s", qUtf8Printable(issue.fileId),
           static_cast<long long>(data.size()), qUtf8Printable(mimeType), host.isEmpty() ? "?" : qUtf8Printable(host));
    const HttpResponse stored = co_await HttpClient::send(put, context.lifetime);
    // Without a response head there is no status, so this is reported as a transport failure and
    // not as uploadFailed.
    if (!stored.headReceived())
        BackendCall::failNoAnswer(route, stored);
    if (!stored.isSuccess()) {
        // The store's answer is logged as text only when it is valid UTF-8; otherwise the log gets
        // its length, such as "<12 non-utf8 bytes>".
        const QString body
            = decodeUtf8Strict(stored.body).value_or(QStringLiteral("<%1 non-utf8 bytes>").arg(stored.body.size()));
        qCCritical(Log::attachment, "upload PUT failed status=%d body=%s", stored.status, qUtf8Printable(body));
        throw AttachmentError::uploadFailed(stored.status);
    }
    qCInfo(Log::attachment, "upload PUT ok status=%d", stored.status);

    // Built before the co_await: GCC 12 cannot keep an initializer list alive across one.
    const QJsonObject finalizeRequest{{QStringLiteral("sha256"), sha256Hex(data)}};
    // The block covers the call, the decoding and the ok check, so a failure of each is logged in
    // one place. The bare throw keeps the error's own type for the caller.
    try {
        const QJsonObject answer = co_await postJSON(route, filePath(issue.fileId, "finalize"), finalizeRequest);
        const FinalizeResponse finalized = FinalizeResponse::decode(answer);
        if (!finalized.ok)
            throw AttachmentError(AttachmentError::Kind::finalizeFailed);
    } catch (const std::exception &error) {
        qCCritical(Log::attachment, "upload finalize failed: %s", qUtf8Printable(attachmentFailureDescription(error)));
        throw;
    }
    qCInfo(Log::attachment, "upload finalize ok file_id=%s", qUtf8Printable(issue.fileId));

    // The backend holds the file already; a failed write still fails the upload.
    QString localPath = context.cache.writeData(issue.fileId, data);
    context.cache.writeMetaSidecar(issue.fileId, ChatAttachmentMeta{mimeType, data.size(), filename});
    co_return ChatAttachment{issue.fileId, mimeType, data.size(), filename, std::move(localPath)};
}

// Whether the data file exists decides the way: with a readable sidecar the path returns without a
// network call, without one the sidecar alone is fetched, and with no data file both are.
QCoro::Task<QString> runEnsureCached(Context context, QString fileId)
{
    // An id that cannot name a file fails here, before it is sent to the backend.
    const std::optional<QString> localPath = context.cache.dataPath(fileId);
    if (!localPath)
        throw AttachmentError::downloadFailed(-1);

    if (QFileInfo::exists(*localPath)) {
        if (context.cache.readMeta(fileId))
            co_return *localPath;
        // The file is there; a sidecar is only a bonus.
        try {
            // Whatever goes wrong in this block, cancellation included, the path below is still
            // returned. A local id takes this way when its sidecar is lost: the fetch throws at
            // once and the cached file is used as it is.
            const DownloadIssueResponse envelope = co_await fetchDownloadEnvelope(context, fileId);
            context.cache.writeMetaSidecar(fileId, envelope.meta());
        } catch (...) {
        }
        co_return *localPath;
    }

    const DownloadIssueResponse envelope = co_await fetchDownloadEnvelope(context, fileId);
    const std::optional<QUrl> url = signedUrl(envelope.url);
    if (!url)
        throw AttachmentError::downloadFailed(-1);
    HttpRequest get;
    get.url = *url;
    const HttpResponse fetched = co_await HttpClient::send(get, context.lifetime);
    // The route is made anew only to report the failure; the GET itself does not use it.
    if (!fetched.headReceived())
        BackendCall::failNoAnswer(chatRoute(context), fetched);
    if (!fetched.isSuccess())
        throw AttachmentError::downloadFailed(fetched.status);
    // The bytes go first because their file is what marks an attachment as cached. If the sidecar
    // write then fails, the next call finds the data and tries the sidecar again; if this write
    // throws, no sidecar is written.
    QString written = context.cache.writeData(fileId, fetched.body);
    context.cache.writeMetaSidecar(fileId, envelope.meta());
    co_return written;
}

} // namespace

// The text is built once and kept in the object, so the pointer what() returns stays valid as long
// as the error does.
AttachmentError::AttachmentError(Kind kind, int status)
    : m_kind(kind)
    , m_status(status)
    , m_what(QByteArray("AttachmentError.") + kindNames[static_cast<int>(kind)])
{
    // Only these two kinds carry a status: uploadFailed with 413 reads
    // "AttachmentError.uploadFailed(413)", while tooLarge stays "AttachmentError.tooLarge".
    if (kind == Kind::uploadFailed || kind == Kind::downloadFailed)
        m_what += "(" + QByteArray::number(status) + ")";
}

QString attachmentFailureDescription(const std::exception &error)
{
    if (const auto *decoding = dynamic_cast<const DecodingError *>(&error))
        return decoding->message();
    // A backend failure with an empty message falls through to what(), so the log line still says
    // something.
    if (const auto *backend = dynamic_cast<const BackendError *>(&error)) {
        if (!backend->failure().message.isEmpty())
            return backend->failure().message;
    }
    return QString::fromUtf8(error.what());
}

// A missing base URL does not fail here. It is kept as none and surfaces as notSignedIn when an
// operation first makes a call.
AttachmentService::AttachmentService(AttachmentCache cache)
    : AttachmentService(std::move(cache), AppConfig::shared().raw(AppConfig::ChatApiBaseUrl))
{
}

AttachmentService::AttachmentService(AttachmentCache cache, std::optional<QString> baseURL)
    : m_cache(std::move(cache))
    , m_baseURL(std::move(baseURL))
{
}

QCoro::Task<ChatAttachment> AttachmentService::upload(QByteArray data, QString mimeType,
                                                      std::optional<QString> filename, QString sessionId)
{
    // This method is no coroutine: it copies the members into the Context and returns the task, so
    // no suspended frame refers to this object.
    return runUpload(Context{m_cache, m_baseURL, m_lifetime.token()}, std::move(data), std::move(mimeType),
                     std::move(filename), std::move(sessionId));
}

QCoro::Task<QString> AttachmentService::ensureCached(QString fileId)
{
    // Two overlapping calls for the same missing id share nothing but the cache folder, so each
    // downloads and writes the file.
    return runEnsureCached(Context{m_cache, m_baseURL, m_lifetime.token()}, std::move(fileId));
}

void AttachmentService::writeMetaSidecar(const QString &fileId, const ChatAttachmentMeta &meta) const
{
    // Goes to the cache without a network call; a sidecar stored this way spares ensureCached the
    // request for a new one.
    m_cache.writeMetaSidecar(fileId, meta);
}

} // namespace quillstead
