#pragma once

#include "core/Chat/Model/AttachmentCap.h"

#include <QString>
#include <QStringList>

namespace quillstead {

class AttachmentCache;

// Turns the files a finished reply carries in attachment blocks into cached attachments of the
// reply, under local ids that are never asked of the backend.
namespace AssistantAttachmentExtractor {

struct Result
{
    QString cleanedBody;       // every block removed, exactly as the parser returns it
    QStringList attachmentIds; // in block order; only files that were stored
    bool operator==(const Result &) const = default;
};

// A file of a refused type or over the attachment size limit, or one that cannot be written, is
// logged and not stored; its block is still gone from the text. Never throws. Tests lower the limit.
Result extract(const QString &text, const AttachmentCache &cache, qint64 maxBytes = AttachmentMime::maxBytes);

} // namespace AssistantAttachmentExtractor

} // namespace quillstead
