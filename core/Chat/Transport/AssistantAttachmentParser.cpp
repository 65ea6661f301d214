/*
 * Takes the attachment blocks out of an assistant reply and returns them decoded, together with
 * the text left to show. Each pass finds the first block, decodes its content, reads its
 * attributes and cuts it from the body; the search then starts again on the shorter text, because
 * the old offsets no longer hold. Blank lines left by the cuts are closed up at the end.
 */
#include "core/Chat/Transport/AssistantAttachmentParser.h"

#include "core/Chat/Markdown/MatchesOutsideCodeAndQuotes.h"
#include "core/Services/Coding/Utf16.h"

#include <QHash>
#include <QRegularExpression>

namespace quillstead {

namespace {

struct Block
{
    qsizetype start = 0;
    qsizetype end = 0; // one past "</attachment>"
    QString attributes;
    QString content;
};

// The first block whose opening stands outside code and quotes: there it is text the reply shows.
std::optional<Block> findBlock(const QString &text)
{
    static const QString opening = QStringLiteral("<attachment");
    static const QString closing = QStringLiteral("</attachment>");
    static const QRegularExpression openings(QRegularExpression::escape(opening));
    // A plain search spares most replies the costlier scan for code and quotes.
    if (!text.contains(opening))
        return std::nullopt;
    const QList<QRegularExpressionMatch> found = matchesOutsideCodeAndQuotes(openings, text);
    if (found.isEmpty())
        return std::nullopt;
    const qsizetype start = found.first().capturedStart(0);
    const qsizetype tagEnd = text.indexOf(u'>', start + opening.size());
    if (tagEnd < 0)
        return std::nullopt;
    const qsizetype close = text.indexOf(closing, tagEnd + 1);
    // An opening without its closing tag is no block, so the text stays in the body as it is.
    if (close < 0)
        return std::nullopt;
    // For "<attachment a>QUJD</attachment>" start is 0, tagEnd 13 and close 18: the attributes are
    // " a", the content is the 4 characters from 14, and end is 31.
    return Block{start, close + closing.size(), text.mid(start + opening.size(), tagEnd - start - opening.size()),
                 text.mid(tagEnd + 1, close - tagEnd - 1)};
}

// Double-quoted attributes first, then single-quoted ones, which win over a double-quoted twin.
QHash<QString, QString> parseAttributes(const QString &attributes)
{
    static const QRegularExpression doubleQuoted(QStringLiteral(R"re(([a-zA-Z_][a-zA-Z0-9_]*)\s*=\s*"([^"]*)")re"));
    static const QRegularExpression singleQuoted(QStringLiteral(R"re(([a-zA-Z_][a-zA-Z0-9_]*)\s*=\s*'([^']*)')re"));
    QHash<QString, QString> values;
    for (const QRegularExpression *expression : {&doubleQuoted, &singleQuoted}) {
        auto matches = expression->globalMatch(attributes);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Names are stored in lower case, so MIME="..." is found as "mime"; insert replaces an
            // earlier value of the same name.
            values.insert(match.captured(1).toLower(), match.captured(2));
        }
    }
    return values;
}

// Standard alphabet, padding where the standard puts it; anything else fails.
std::optional<QByteArray> strictBase64(const QString &content)
{
    // Qt's decoder accepts missing padding, so the length is checked here: "QUI" fails, "QUI="
    // gives "AB".
    if (content.size() % 4 != 0)
        return std::nullopt;
    const QByteArray ascii = content.toLatin1();
    // toLatin1 cannot keep characters beyond Latin-1; comparing the round trip catches them.
    if (QString::fromLatin1(ascii) != content)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *std::move(decoded);
}

QString trimSpacesAndTabs(const QString &value)
{
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && (value[start] == u' ' || value[start] == u'\t'))
        ++start;
    while (end > start && (value[end - 1] == u' ' || value[end - 1] == u'\t'))
        --end;
    return value.mid(start, end - start);
}

} // namespace

AssistantAttachmentParser::Result AssistantAttachmentParser::parse(const QString &text)
{
    Result result;
    // QRegularExpression does not match in text that is not valid UTF-16.
    QString body = Utf16::replacingLoneSurrogates(text);
    while (const std::optional<Block> block = findBlock(body)) {
        QString content = block->content;
        // Base64 may be wrapped over several lines, and the strict decoder would refuse the line
        // breaks.
        content.removeIf([](QChar ch) { return ch.isSpace(); });
        if (!content.isEmpty()) {
            if (std::optional<QByteArray> data = strictBase64(content)) {
                const QHash<QString, QString> attributes = parseAttributes(block->attributes);
                const QString mime = attributes.contains(QStringLiteral("mime"))
                    ? attributes.value(QStringLiteral("mime"))
                    : attributes.value(QStringLiteral("mime_type"), defaultMime);
                result.attachments.append({trimSpacesAndTabs(mime),
                                           attributes.value(QStringLiteral("filename"), defaultFilename),
                                           std::move(*data)});
            }
        }
        // The block goes even when its content was empty or did not decode; this also shortens the
        // body on each pass, so the loop ends.
        body.remove(block->start, block->end - block->start);
    }
    static const QRegularExpression blankRuns(QStringLiteral("\n\n\n+"));
    // Cutting a block between two blank lines leaves four line breaks in a row, which become two.
    if (body.contains(QLatin1String("\n\n\n")))
        body.replace(blankRuns, QStringLiteral("\n\n"));
    result.cleanedBody = body.trimmed();
    return result;
}

} // namespace quillstead
