/*
 * Splits a reply into its text without the attachment blocks and the ids of the files it stored.
 * The parser does the splitting; each file then faces a type check, a size check and the cache
 * write, and failing one drops that file alone. An id joins the result only after its bytes were
 * written.
 */
#include "app/Chat/AssistantAttachmentExtractor.h"

#include "app/Chat/AttachmentCache.h"
#include "core/Chat/Model/LocalAttachmentID.h"
#include "core/Chat/Transport/AssistantAttachmentParser.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead::AssistantAttachmentExtractor {

Result extract(const QString &text, const AttachmentCache &cache, qint64 maxBytes)
{
    AssistantAttachmentParser::Result parsed = AssistantAttachmentParser::parse(text);
    Result result{std::move(parsed.cleanedBody), {}};
    for (const ParsedAssistantAttachment &file : parsed.attachments) {
        // The model's output is not trusted more than a user's file.
        if (!AttachmentMime::isAccepted(file.mimeType)) {
            qCWarning(Log::attachmentExtract, "refused type mime=%s filename=%s", qUtf8Printable(file.mimeType),
                      qUtf8Printable(file.filename));
            continue;
        }
        // A file of exactly maxBytes passes; one byte more is refused.
        if (file.data.size() > maxBytes) {
            qCWarning(Log::attachmentExtract, "refused size bytes=%lld filename=%s",
                      static_cast<long long>(file.data.size()), qUtf8Printable(file.filename));
            continue;
        }
        const QString id = LocalAttachmentID::mint();
        try {
            cache.writeData(id, file.data);
        } catch (const AttachmentCache::CacheError &error) {
            qCCritical(Log::attachmentExtract, "persist failed: %s", error.what());
            continue;
        }
        // Written after the bytes and best effort: a lost sidecar still leaves the id in the
        // result.
        cache.writeMetaSidecar(id, ChatAttachmentMeta{file.mimeType, file.data.size(), file.filename});
        result.attachmentIds.append(id);
    }
    return result;
}

} // namespace quillstead::AssistantAttachmentExtractor
