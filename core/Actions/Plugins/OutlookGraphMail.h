#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillstead {

// Replying to Outlook mail through Microsoft Graph: immutable message ids, an id as one path
// segment, and when a failed in-thread reply may be sent as a new message instead.
namespace OutlookGraphMail {

// The value of the "Prefer" header that makes Graph return and accept immutable ids.
inline const QString preferImmutableIds = QStringLiteral("IdType=\"ImmutableId\"");
inline const QString defaultGraphHost = QStringLiteral("https://graph.microsoft.com");

// `host` + "/v1.0/me/messages/" + the trimmed id as one segment (BackendPath::encodeSegment) +
// "/reply"; nothing for an id that is blank, "." or ".." once trimmed, or a text that forms no URL.
std::optional<QUrl> replyURL(const QString &messageId, const QString &host = defaultGraphHost);

// 404 always; 400 when the body names an unusable id; nothing else.
bool shouldFallBackToSendMail(int status, const QString &body);

} // namespace OutlookGraphMail

} // namespace quillstead
