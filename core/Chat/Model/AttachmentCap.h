#pragma once

// Files attached to user messages: the records, the sidecar kept beside a cached file, and the
// rules every path applies before a file is staged or uploaded.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

struct ChatAttachment
{
    QString id; // issued by the backend
    QString mimeType;
    qint64 sizeBytes = 0;
    std::optional<QString> filename;
    std::optional<QString> localPath;

    static ChatAttachment decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ChatAttachment &) const = default;
};

struct ChatAttachmentMeta
{
    QString mimeType;
    qint64 sizeBytes = 0;
    std::optional<QString> filename;

    static ChatAttachmentMeta decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ChatAttachmentMeta &) const = default;
};

// How many of the files offered now fit beside the slots already taken.
struct AttachmentAdmission
{
    int accepted = 0;
    int dropped = 0;
    bool operator==(const AttachmentAdmission &) const = default;
};

namespace AttachmentMime {

// A file of exactly this size is allowed.
inline constexpr qint64 maxBytes = 104'857'600;
inline constexpr int maxAttachmentsPerMessage = 5;

// Executables and disk images: never accepted. Declaration order kept.
const QStringList &denied();
// Source code and configuration text.
const QStringList &codeText();

// A deny list: unknown and unusual types are accepted. Empty or over 200 characters is refused.
bool isAccepted(const QString &mimeType);
// Case-sensitive: "text/..." and the code and structured-text types.
bool isTextLike(const QString &mimeType);
bool isImage(const QString &mimeType);
bool isVideo(const QString &mimeType);
bool isAudio(const QString &mimeType);
AttachmentAdmission admit(int batchCount, int slotsUsed);

} // namespace AttachmentMime

namespace AttachmentCap {

inline constexpr int maxPerMessage = 5;
AttachmentAdmission admit(int batchCount, int slotsUsed);

} // namespace AttachmentCap

} // namespace quillstead
