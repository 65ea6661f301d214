#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The stand-in chat file API, each call with a bearer token: "POST /chat/files/upload-url" issues a
// file id and a signed upload URL on the stand-in itself ("/objects/<key>") with the headers it
// requires; "POST /chat/files/<id>/finalize" confirms the upload with the SHA-256 of the bytes (400
// for any other digest); "POST /chat/files/<id>/download-url" answers a signed URL that serves the
// bytes by GET. The signed PUT must carry the issued Content-Type and Content-Length, the header
// "x-amz-server-side-encryption: aws:kms", the issued encryption context and no Authorization;
// otherwise it is refused as the object store would refuse it.

// One scripted deviation, used by the next request of the route it belongs to.
enum class AttachmentScript {
    putForbiddenText,              // the PUT answers 403 with a text body
    putForbiddenNonUtf8,           // the PUT answers 403 with a body that is not UTF-8
    putTooLarge,                   // the PUT answers 413
    finalizeWithoutSize,           // finalize answers 200 without "size_bytes"
    finalizeNotOk,                 // finalize answers 200 with "ok": false
    downloadUrlNotFound,           // download-url answers 404
    downloadNotFound,              // the signed GET answers 404
    issueWithoutRequiredHeaders,   // upload-url answers without "required_headers"
    issueWithEmptyRequiredHeaders, // upload-url answers an empty "required_headers"
};

// The texts of the scripted 403 bodies.
inline constexpr char forbiddenPutText[] = "AccessDenied: the signature has expired";
inline const QByteArray forbiddenPutNonUtf8 = QByteArrayLiteral("\xff\xfe\x00\x80 denied");

void scriptAttachmentAnswers(DevBackend &backend, std::vector<AttachmentScript> scripts);
// The next upload-url answer names this file id, whatever it is.
void scriptAttachmentFileId(DevBackend &backend, const QString &fileId);
// The bytes of a finalized file; none for an unknown or unfinished one.
std::optional<QByteArray> storedAttachment(DevBackend &backend, const QString &fileId);

} // namespace quillstead::devbackend
