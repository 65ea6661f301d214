/*
 * Scans a page's HTML once, from the top to the end of its head, and gathers a title, an image
 * address and an icon address. parse() drives the scan: it jumps from one "<" to the next, has
 * readTag() split the tag into a name and attributes, and goes on from the tag's end. Text and
 * attribute values pass through decodeEntities(), and addresses also through webAddress(), which
 * resolves them against the page. Markup that breaks off ends the scan, and what was found before
 * it is still returned.
 */
#include "core/Services/LinkPreview/LinkMetadata.h"

#include <QHash>
#include <QStringView>

namespace quillstead::LinkMetadataParsing {

namespace {

// Whitespace runs become single spaces and the ends are trimmed on both return paths, so a decoded
// nbsp also ends up as a plain space.
QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString().simplified();
    static const QHash<QString, QChar> named{{QStringLiteral("amp"), u'&'},   {QStringLiteral("lt"), u'<'},
                                             {QStringLiteral("gt"), u'>'},    {QStringLiteral("quot"), u'"'},
                                             {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), QChar(0xA0)}};
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const qsizetype semicolon = text[at] == u'&' ? text.indexOf(u';', at) : -1;
        // Skips an empty "&;" and looks at most 10 characters ahead; the longest code point in
        // hex, "&#x10FFFF;", has its semicolon 9 after the ampersand.
        if (semicolon > at + 1 && semicolon - at <= 10) {
            const QStringView entity = text.mid(at + 1, semicolon - at - 1);
            bool ok = false;
            char32_t code = 0;
            if (entity.startsWith(u"#x") || entity.startsWith(u"#X"))
                code = entity.mid(2).toUInt(&ok, 16);
            else if (entity.startsWith(u'#'))
                code = entity.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and values past the Unicode range are not decoded; they miss the
            // named table too and stay in the text as written.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                out.append(QString::fromUcs4(&code, 1));
                // The loop's own step then passes the semicolon. Output is never scanned again, so
                // "&amp;lt;" gives "&lt;" and not "<".
                at = semicolon;
                continue;
            }
            if (const auto hit = named.constFind(entity.toString()); hit != named.constEnd()) {
                out.append(*hit);
                at = semicolon;
                continue;
            }
        }
        out.append(text[at]);
    }
    return out.simplified();
}

struct Tag
{
    QString name;                       // lower case, "/name" for a closing tag
    QHash<QString, QString> attributes; // lower-case names, decoded values
    qsizetype end = 0;                  // just after ">"
};

bool isSpace(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f';
}

// The tag starting at `at` ("<"), or none when the text ends inside it.
std::optional<Tag> readTag(QStringView html, qsizetype at)
{
    Tag tag;
    qsizetype pos = at + 1;
    const qsizetype size = html.size();
    const qsizetype nameStart = pos;
    // A slash ends the name except as its first character: "</head>" gives "/head", "<br/>" gives
    // "br".
    while (pos < size && !isSpace(html[pos]) && html[pos] != u'>' && !(html[pos] == u'/' && pos > nameStart))
        ++pos;
    tag.name = html.mid(nameStart, pos - nameStart).toString().toLower();
    while (pos < size && html[pos] != u'>') {
        if (isSpace(html[pos]) || html[pos] == u'/') {
            ++pos;
            continue;
        }
        const qsizetype attrStart = pos;
        // A stray "=" leaves the name empty, but the "=" and its value are still consumed below,
        // so the loop always moves on.
        while (pos < size && !isSpace(html[pos]) && html[pos] != u'=' && html[pos] != u'>')
            ++pos;
        const QString name = html.mid(attrStart, pos - attrStart).toString().toLower();
        while (pos < size && isSpace(html[pos]))
            ++pos;
        QString value;
        if (pos < size && html[pos] == u'=') {
            ++pos;
            while (pos < size && isSpace(html[pos]))
                ++pos;
            if (pos < size && (html[pos] == u'"' || html[pos] == u'\'')) {
                const QChar quote = html[pos];
                // Searching for the matching quote lets a quoted value contain ">" without ending
                // the tag.
                const qsizetype close = html.indexOf(quote, pos + 1);
                if (close < 0)
                    return std::nullopt;
                value = decodeEntities(html.mid(pos + 1, close - pos - 1));
                pos = close + 1;
            } else {
                const qsizetype valueStart = pos;
                while (pos < size && !isSpace(html[pos]) && html[pos] != u'>')
                    ++pos;
                value = decodeEntities(html.mid(valueStart, pos - valueStart));
            }
        }
        // The first of duplicate attributes wins.
        if (!name.isEmpty() && !tag.attributes.contains(name))
            tag.attributes.insert(name, value);
    }
    if (pos >= size)
        return std::nullopt;
    tag.end = pos + 1;
    return tag;
}

QUrl webAddress(const QString &value, const QUrl &pageUrl)
{
    // An empty reference would resolve to the page's own address.
    if (value.isEmpty())
        return {};
    const QUrl resolved = pageUrl.resolved(QUrl(value));
    const QString scheme = resolved.scheme().toLower();
    if (!resolved.isValid() || (scheme != u"http" && scheme != u"https"))
        return {};
    return resolved;
}

} // namespace

LinkMetadata parse(const QByteArray &html, const QUrl &pageUrl)
{
    LinkMetadata metadata{pageUrl, {}, {}, {}};
    const QString text = QString::fromUtf8(html);
    const QStringView page(text);
    QString title;
    QString ogTitle;
    qsizetype at = 0;
    while ((at = page.indexOf(u'<', at)) >= 0) {
        // Comments are skipped whole, so tags inside them do not count.
        if (page.mid(at, 4) == u"<!--") {
            const qsizetype close = page.indexOf(u"-->", at + 4);
            if (close < 0)
                break;
            at = close + 3;
            continue;
        }
        const std::optional<Tag> tag = readTag(page, at);
        if (!tag)
            break;
        at = tag->end;
        if (tag->name == u"/head" || tag->name == u"body")
            break;
        if (tag->name == u"title" && title.isEmpty()) {
            // The title is taken as text up to its closing tag, so a "<" inside it starts no tag.
            const qsizetype close = page.indexOf(u"</title", at, Qt::CaseInsensitive);
            if (close < 0)
                break;
            title = decodeEntities(page.mid(at, close - at));
            at = close;
        } else if (tag->name == u"meta") {
            // "name" is used only when "property" is absent, not when it is empty.
            const QString property
                = tag->attributes.value(QStringLiteral("property"), tag->attributes.value(QStringLiteral("name")))
                      .toLower();
            const QString content = tag->attributes.value(QStringLiteral("content"));
            if (property == u"og:title" && ogTitle.isEmpty())
                ogTitle = content;
            else if (property == u"og:image" && metadata.imageUrl.isEmpty())
                metadata.imageUrl = webAddress(content, pageUrl);
        } else if (tag->name == u"link" && metadata.iconUrl.isEmpty()) {
            // rel is a list of words: "shortcut icon" matches through "icon", "mask-icon" does
            // not.
            const QStringList rel
                = tag->attributes.value(QStringLiteral("rel")).toLower().split(u' ', Qt::SkipEmptyParts);
            if (rel.contains(QStringLiteral("icon")) || rel.contains(QStringLiteral("apple-touch-icon")))
                metadata.iconUrl = webAddress(tag->attributes.value(QStringLiteral("href")), pageUrl);
        }
    }
    // og:title wins wherever it stood in the head.
    metadata.title = ogTitle.isEmpty() ? title : ogTitle;
    return metadata;
}

} // namespace quillstead::LinkMetadataParsing
