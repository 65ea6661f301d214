#pragma once

#include "app/Chat/AttachmentCache.h"
#include "core/Chat/Model/AttachmentCap.h"
#include "core/Services/Async/OwnerLifetime.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

// Why an attachment operation failed. Transport failures and cancellation (BackendError), decoding
// failures of an answer (DecodingError) and failed cache writes (AttachmentCache::CacheError) reach
// the caller as those errors instead.
class AttachmentError : public std::exception
{
public:
    enum class Kind {
        uploadFailed,    // an authorised call (download-url included) or the signed PUT got no 2xx: status
        downloadFailed,  // the signed GET got no 2xx: status; -1 for a local or unusable id or a bad URL
        notSignedIn,     // no base URL, no sign-in service, or no access token
        tooLarge,        // over AttachmentMime::maxBytes
        unsupportedType, // refused by AttachmentMime::isAccepted
        finalizeFailed,  // the finalize answer said "ok": false
        decode,          // an answer named a file id that cannot be a file name
    };

    explicit AttachmentError(Kind kind, int status = 0);
    static AttachmentError uploadFailed(int status) { return AttachmentError(Kind::uploadFailed, status); }
    static AttachmentError downloadFailed(int status) { return AttachmentError(Kind::downloadFailed, status); }

    Kind kind() const { return m_kind; }
    // uploadFailed and downloadFailed: the HTTP status, or -1 when there was none to take.
    int status() const { return m_status; }
    const char *what() const noexcept override { return m_what.constData(); }
    bool operator==(const AttachmentError &other) const { return m_kind == other.m_kind && m_status == other.m_status; }

private:
    Kind m_kind;
    int m_status;
    QByteArray m_what;
};

// A failure as one line, for logs and for "Upload failed: …": the decoder's description, the
// transport's own message, else what().
QString attachmentFailureDescription(const std::exception &error);

// Moves chat attachments between this machine and the backend's file store and keeps each one it
// sent or fetched in the attachment cache. An upload asks CHAT_API_BASE_URL for a signed URL, PUTs
// the bytes there (no Authorization), then confirms them with their SHA-256; a download asks for a
// signed URL and GETs it. The three chat API calls send the stored access token after a refresh
// when needed (a failed refresh is ignored); a 401 is a failing status like any other. Nothing is
// retried. Main thread; operations may overlap and keep running when the service goes, failing as
// cancelled without touching it.
class AttachmentService
{
public:
    // Reads CHAT_API_BASE_URL now; creates the cache folder (best effort).
    explicit AttachmentService(AttachmentCache cache = AttachmentCache());
    AttachmentService(AttachmentCache cache, std::optional<QString> baseURL);

    // An image the model gateway cannot read is re-encoded as JPEG first (off the main thread), and
    // its type and name replace the caller's everywhere. The result carries the backend's file id,
    // what was sent and the cached copy's path.
    QCoro::Task<ChatAttachment> upload(QByteArray data, QString mimeType, std::optional<QString> filename,
                                       QString sessionId);
    // The cached copy's path, downloaded first when missing. A cached file whose sidecar is missing
    // or unreadable gets a new one from the backend when it can.
    QCoro::Task<QString> ensureCached(QString fileId);
    // Best effort, never fails.
    void writeMetaSidecar(const QString &fileId, const ChatAttachmentMeta &meta) const;

    const QString &cacheDir() const { return m_cache.cacheDir(); }
    const AttachmentCache &cache() const { return m_cache; }

private:
    AttachmentCache m_cache;
    std::optional<QString> m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
