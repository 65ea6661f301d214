/*
 * Cuts the drive_file tags out of a text and turns those with an id into file chips. parse cleans
 * the text, finds the tags, has chipOf read each attribute text, removes the tags from the end
 * backwards and closes the gaps last.
 */
#include "core/Actions/ActionTags/DriveFileChips.h"

#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Services/Coding/Utf16.h"

namespace quillstead::DriveFileChips {

namespace {

// The first of the names present.
std::optional<QString> either(const TagFields &attributes, const char *first, const char *second)
{
    // Presence decides, not content: an empty value under the first name still wins over the
    // second.
    for (const char *name : {first, second}) {
        if (const auto it = attributes.constFind(QLatin1String(name)); it != attributes.cend())
            return *it;
    }
    return std::nullopt;
}

// The pattern is needed because toLongLong skips surrounding spaces and would accept " 42". A
// number too large for 64 bits gives none.
std::optional<qint64> signedDecimal(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<DriveFileRef> chipOf(const QString &attributes)
{
    const TagFields values = ActionTagGrammar::parseTagAttributes(attributes);
    DriveFileRef ref;
    ref.fileId = values.value(QStringLiteral("id"));
    if (ref.fileId.isEmpty())
        return std::nullopt;
    ref.name = values.value(QStringLiteral("name"), QStringLiteral("(untitled)"));
    ref.mimeType = either(values, "mime", "mime_type").value_or(QStringLiteral("application/octet-stream"));
    ref.webViewLink = either(values, "web_view_link", "webviewlink");
    ref.thumbnailLink = either(values, "thumbnail_link", "thumbnaillink");
    if (const std::optional<QString> size = either(values, "size_bytes", "sizebytes"))
        ref.sizeBytes = signedDecimal(*size);
    const QString flag = either(values, "is_google_doc", "isgoogledoc").value_or(QString()).toLower();
    // The flag can only add to what the MIME type says: "false" doesn't undo a Google type.
    ref.isGoogleDoc = flag == QLatin1String("true") || flag == QLatin1String("1")
        || ref.mimeType.startsWith(QLatin1String("application/vnd.google-apps."));
    return ref;
}

QRegularExpression pattern()
{
    return TagPatterns::anyCase(QStringLiteral(R"(<drive_file\b([^>]*?)/>)"));
}

void closeGaps(QString &text)
{
    // Replaced text isn't scanned again, so four line feeds become three, not two.
    text.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
}

Parsed parse(const QString &text)
{
    // Cleaned before matching, so that the match offsets belong to the very string that is cut
    // below.
    Parsed parsed{Utf16::replacingLoneSurrogates(text), {}};
    const QList<QRegularExpressionMatch> matches = TagPatterns::allMatches(pattern(), parsed.text);
    if (matches.isEmpty())
        return parsed;
    // Going from last to first keeps the offsets of the earlier matches valid; prepending puts the
    // chips back in text order. A tag without an id is removed too.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        if (const std::optional<DriveFileRef> chip = chipOf(match->captured(1)))
            parsed.chips.prepend(*chip);
        parsed.text.remove(match->capturedStart(0), match->capturedLength(0));
    }
    closeGaps(parsed.text);
    return parsed;
}

} // namespace quillstead::DriveFileChips
