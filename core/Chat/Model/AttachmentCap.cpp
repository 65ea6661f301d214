/*
 * Reads and writes the attachment records as JSON and decides which files may join a message. A
 * MIME type is checked for length and then against a deny list, while separate tests sort types
 * into text, image, video and audio. How many files fit is plain arithmetic shared by both admit
 * functions. The type lists and the sets used for lookup are built once, on first use, and do not
 * change afterwards.
 */
#include "core/Chat/Model/AttachmentCap.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace quillstead {

ChatAttachment ChatAttachment::decode(const JsonReader &in)
{
    ChatAttachment a;
    a.id = in.required<QString>(u"id");
    a.mimeType = in.required<QString>(u"mimeType");
    a.sizeBytes = in.required<qint64>(u"sizeBytes");
    a.filename = in.optional<QString>(u"filename");
    a.localPath = in.optional<QString>(u"localPath");
    return a;
}

// Uses the same keys as decode, so the two have to change together or stored records stop reading
// back.
void ChatAttachment::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.put(u"mimeType", mimeType);
    out.put(u"sizeBytes", sizeBytes);
    out.putIfPresent(u"filename", filename);
    out.putIfPresent(u"localPath", localPath);
}

ChatAttachmentMeta ChatAttachmentMeta::decode(const JsonReader &in)
{
    ChatAttachmentMeta m;
    m.mimeType = in.required<QString>(u"mimeType");
    m.sizeBytes = in.required<qint64>(u"sizeBytes");
    m.filename = in.optional<QString>(u"filename");
    return m;
}

void ChatAttachmentMeta::encode(JsonWriter &out) const
{
    out.put(u"mimeType", mimeType);
    out.put(u"sizeBytes", sizeBytes);
    out.putIfPresent(u"filename", filename);
}

namespace {

constexpr qsizetype maxMimeTypeCharacters = 200;

// User-perceived characters, so a combining mark does not count on its own.
qsizetype graphemeCount(const QString &text, qsizetype stopAfter)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Stops one past the limit: with stopAfter at 200 the count ends at 201 at most, which is
    // enough to tell that the limit is exceeded without walking a very long string.
    while (finder.toNextBoundary() != -1 && count <= stopAfter)
        ++count;
    return count;
}

// The entries are lower case, so a lookup has to lower-case its argument first, as isAccepted
// does.
const QSet<QString> &deniedSet()
{
    static const QSet<QString> set(AttachmentMime::denied().cbegin(), AttachmentMime::denied().cend());
    return set;
}

const QSet<QString> &codeTextSet()
{
    static const QSet<QString> set(AttachmentMime::codeText().cbegin(), AttachmentMime::codeText().cend());
    return set;
}

AttachmentAdmission admitInto(int capacity, int batchCount, int slotsUsed)
{
    // Both inputs are clamped at zero, so a negative batch offers nothing and slots used beyond
    // the capacity leave no room. With capacity 5, 3 slots used and 4 files offered, 2 are
    // accepted and 2 dropped.
    const int free = std::max(0, capacity - slotsUsed);
    const int offered = std::max(0, batchCount);
    const int accepted = std::min(free, offered);
    return {accepted, offered - accepted};
}

} // namespace

namespace AttachmentMime {

const QStringList &denied()
{
    static const QStringList list{
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msdos-program"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-mach-binary"),
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-elf"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/java-archive"),
        QStringLiteral("application/x-dosexec"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-apple-diskimage"),
    };
    return list;
}

const QStringList &codeText()
{
    static const QStringList list{
        QStringLiteral("text/x-python"),
        QStringLiteral("text/javascript"),
        QStringLiteral("application/javascript"),
        QStringLiteral("application/typescript"),
        QStringLiteral("text/x-swift"),
        QStringLiteral("text/x-go"),
        QStringLiteral("text/x-rust"),
        QStringLiteral("text/x-java"),
        QStringLiteral("text/x-c"),
        QStringLiteral("text/x-c++"),
        QStringLiteral("text/x-shellscript"),
        QStringLiteral("text/x-yaml"),
        QStringLiteral("application/x-yaml"),
        QStringLiteral("text/x-toml"),
    };
    return list;
}

bool isAccepted(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return false;
    // The UTF-16 length bounds the character count from above, so short strings skip the count.
    if (mimeType.size() > maxMimeTypeCharacters
        && graphemeCount(mimeType, maxMimeTypeCharacters) > maxMimeTypeCharacters)
        return false;
    // Lower-casing makes the check independent of case: "Application/X-MSI" is refused like its
    // lower-case form.
    return !deniedSet().contains(mimeType.toLower());
}

bool isTextLike(const QString &mimeType)
{
    if (mimeType.startsWith(u"text/"))
        return true;
    // Catches code types outside "text/", such as "application/x-yaml", which the prefix test
    // misses.
    if (codeTextSet().contains(mimeType))
        return true;
    return mimeType == u"application/json" || mimeType == u"application/xml" || mimeType == u"application/javascript"
        || mimeType == u"application/typescript";
}

bool isImage(const QString &mimeType)
{
    // The slash belongs to the prefix, so a bare "image" does not count; the video and audio tests
    // work the same way.
    return mimeType.startsWith(u"image/");
}

bool isVideo(const QString &mimeType)
{
    return mimeType.startsWith(u"video/");
}

bool isAudio(const QString &mimeType)
{
    return mimeType.startsWith(u"audio/");
}

AttachmentAdmission admit(int batchCount, int slotsUsed)
{
    // This limit and AttachmentCap::maxPerMessage are separate constants, both 5, so changing one
    // leaves the other admit as it was.
    return admitInto(maxAttachmentsPerMessage, batchCount, slotsUsed);
}

} // namespace AttachmentMime

namespace AttachmentCap {

AttachmentAdmission admit(int batchCount, int slotsUsed)
{
    return admitInto(maxPerMessage, batchCount, slotsUsed);
}

} // namespace AttachmentCap

} // namespace quillstead
