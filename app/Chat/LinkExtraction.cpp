#include "app/Chat/LinkExtraction.h"

#include "core/Services/Coding/Utf16.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace quillstead::LinkExtraction {

namespace {

const QRegularExpression &markdownLinkExpression()
{
    static const QRegularExpression expression(QStringLiteral(R"(\[[^\]]+\]\((https?://[^)\s]+)\))"));
    return expression;
}

bool isAsciiAlphanumeric(char32_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9');
}

bool isLetterNumberOrMark(char32_t ch)
{
    switch (QChar::category(ch)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

char32_t codePointAt(QStringView text, qsizetype at)
{
    const QChar ch = text[at];
    if (ch.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(ch, text[at + 1]);
    return ch.unicode();
}

// Where the code points from `from` on stop being ones `keep` accepts.
template <typename Keep>
qsizetype runEnd(QStringView text, qsizetype from, Keep keep)
{
    qsizetype at = from;
    while (at < text.size()) {
        const char32_t ch = codePointAt(text, at);
        if (!keep(ch))
            break;
        at += QChar::requiresSurrogates(ch) ? 2 : 1;
    }
    return at;
}

// An address glued to a word, a mail address, a path or another address is none of its own.
bool mayPrecedeAddress(QStringView text, qsizetype at)
{
    if (at == 0)
        return true;
    const char16_t before = text[at - 1].unicode();
    return !isAsciiAlphanumeric(before) && before != u'@' && before != u'.' && before != u'/' && before != u'-'
        && before != u'+' && before != u'\\';
}

// Characters of a host, with its port and user: letters and digits of any script and a little
// punctuation; anything else ends the authority.
bool isAuthorityCharacter(char32_t ch)
{
    if (ch < 0x80)
        return isAsciiAlphanumeric(ch) || QStringView(u"-._~:@[]%").contains(QChar(ch));
    return isLetterNumberOrMark(ch);
}

// Where a path, query or fragment stops: white space, controls, what encloses addresses in prose and
// markup, and punctuation or symbols outside ASCII ("。", "」", an emoji).
bool endsPath(char32_t ch)
{
    if (ch < 0x80)
        return ch <= 0x20 || ch == 0x7F || QStringView(u"<>\"`\\|^{}").contains(QChar(ch));
    return !isLetterNumberOrMark(ch);
}

// Punctuation that closes the sentence rather than the address.
bool isTrailingPunctuation(QChar ch)
{
    return QStringView(u".,:;!?'*~_").contains(ch);
}

qsizetype trimmedEnd(QStringView text, qsizetype start, qsizetype end)
{
    // Bracket counts kept while trimming, so a long run of closers costs one pass.
    const QStringView candidate = text.mid(start, end - start);
    qsizetype parentheses = candidate.count(u')') - candidate.count(u'(');
    qsizetype brackets = candidate.count(u']') - candidate.count(u'[');
    while (end > start) {
        const QChar last = text[end - 1];
        if (isTrailingPunctuation(last)) {
            --end;
        } else if (last == u')' && parentheses > 0) {
            --parentheses;
            --end;
        } else if (last == u']' && brackets > 0) {
            --brackets;
            --end;
        } else {
            break;
        }
    }
    return end;
}

bool isValidHost(QStringView host, bool www)
{
    if (host.startsWith(u'['))
        return host.endsWith(u']') && host.size() > 2;
    const QList<QStringView> labels = host.split(u'.');
    const auto isLabelCharacter = [](char32_t ch) {
        return ch == u'-' || ch == u'_' || (ch < 0x80 ? isAsciiAlphanumeric(ch) : isLetterNumberOrMark(ch));
    };
    for (const QStringView label : labels) {
        if (label.isEmpty() || runEnd(label, 0, isLabelCharacter) != label.size())
            return false;
    }
    if (!www)
        return true;
    // "www." and at least a name and a top-level label with a letter in it.
    const QStringView top = labels.last();
    return labels.size() >= 3 && std::any_of(top.begin(), top.end(), [](QChar ch) { return ch.isLetter(); });
}

// Whether the authority (user, host, port) names a host an address can have.
bool isValidAuthority(QStringView authority, bool www)
{
    if (const qsizetype user = authority.lastIndexOf(u'@'); user >= 0) {
        if (www)
            return false;
        authority = authority.mid(user + 1);
    }
    QStringView host = authority;
    const qsizetype portColon = authority.lastIndexOf(u':');
    if (portColon >= 0 && !(authority.startsWith(u'[') && authority.lastIndexOf(u']') > portColon)) {
        const QStringView port = authority.mid(portColon + 1);
        if (port.isEmpty() || !std::all_of(port.begin(), port.end(), [](QChar ch) { return ch.isDigit(); }))
            return false;
        host = authority.left(portColon);
    }
    return !host.isEmpty() && isValidHost(host, www);
}

bool startsPath(QChar ch)
{
    return ch == u'/' || ch == u'?' || ch == u'#';
}

// The address starting at `at`, which holds "http://", "https://" or "www." (any letter case).
// Without one, `resumeAt` is where the search goes on: past the authority and path that were read,
// so that no start inside them reads the same run again.
std::optional<DetectedLink> addressAt(QStringView text, qsizetype at, qsizetype prefixLength, bool www,
                                      qsizetype &resumeAt)
{
    const qsizetype authorityStart = at + (www ? 0 : prefixLength);
    const qsizetype authorityEnd = runEnd(text, authorityStart, isAuthorityCharacter);
    resumeAt = std::max(at + 1, authorityEnd);
    // Checked before any path is read, so a failed start costs no more than its authority.
    const qsizetype shortEnd = trimmedEnd(text, at, authorityEnd);
    if (shortEnd <= authorityStart || !isValidAuthority(text.mid(authorityStart, shortEnd - authorityStart), www))
        return std::nullopt;
    qsizetype end = shortEnd;
    if (authorityEnd < text.size() && startsPath(text[authorityEnd])) {
        const qsizetype pathEnd
            = trimmedEnd(text, at, runEnd(text, authorityEnd, [](char32_t ch) { return !endsPath(ch); }));
        resumeAt = std::max(resumeAt, pathEnd);
        // A path that is only closing punctuation ("?" or "#.") leaves the address as it was.
        if (pathEnd > authorityEnd) {
            if (shortEnd != authorityEnd
                && !isValidAuthority(text.mid(authorityStart, authorityEnd - authorityStart), www))
                return std::nullopt;
            end = pathEnd;
        }
    }
    const QString address = text.mid(at, end - at).toString();
    const QUrl url(www ? QStringLiteral("http://") + address : address);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return DetectedLink{at, end - at, url};
}

QString keyOf(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

bool isLinkThroughout(const QTextDocument &document, qsizetype start, qsizetype end)
{
    for (QTextBlock block = document.findBlock(int(start)); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (piece.position() + piece.length() <= start || piece.position() >= end)
                continue;
            if (!piece.charFormat().isAnchor() || piece.charFormat().anchorHref().isEmpty())
                return false;
        }
    }
    return true;
}

} // namespace

QList<DetectedLink> detect(QStringView text)
{
    static constexpr QStringView http = u"http://";
    static constexpr QStringView https = u"https://";
    static constexpr QStringView www = u"www.";
    QList<DetectedLink> links;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t first = text[at].unicode() | 0x20;
        if (first != u'h' && first != u'w')
            continue;
        if (!mayPrecedeAddress(text, at))
            continue;
        const QStringView rest = text.mid(at);
        qsizetype resumeAt = at + 1;
        std::optional<DetectedLink> link;
        if (first == u'h' && rest.startsWith(https, Qt::CaseInsensitive))
            link = addressAt(text, at, https.size(), false, resumeAt);
        else if (first == u'h' && rest.startsWith(http, Qt::CaseInsensitive))
            link = addressAt(text, at, http.size(), false, resumeAt);
        else if (first == u'w' && rest.startsWith(www, Qt::CaseInsensitive))
            link = addressAt(text, at, www.size(), true, resumeAt);
        if (link) {
            resumeAt = link->start + link->length;
            links.append(*std::move(link));
        }
        at = resumeAt - 1;
    }
    return links;
}

QList<QUrl> extract(const QString &text)
{
    QSet<QString> seen;
    QList<QUrl> found;
    const auto add = [&](const QUrl &url) {
        const QString key = keyOf(url);
        if (seen.contains(key))
            return;
        seen.insert(key);
        found.append(url);
    };
    for (auto matches = markdownLinkExpression().globalMatch(Utf16::replacingLoneSurrogates(text));
         matches.hasNext();) {
        const QUrl url(matches.next().captured(1));
        if (url.isValid() && !url.host().isEmpty())
            add(url);
    }
    for (const DetectedLink &link : detect(text))
        add(link.url);
    return found;
}

QList<QUrl> UrlCache::urls(const QString &text)
{
    {
        const QMutexLocker locker(&m_lock);
        if (const auto hit = m_entries.constFind(text); hit != m_entries.constEnd())
            return *hit;
    }
    // Not under the lock: two threads may both compute a new text, and store equal results.
    QList<QUrl> found = extract(text);
    const QMutexLocker locker(&m_lock);
    if (m_entries.size() >= capacity)
        m_entries.clear();
    m_entries.insert(text, found);
    return found;
}

qsizetype UrlCache::size() const
{
    const QMutexLocker locker(&m_lock);
    return m_entries.size();
}

QList<QUrl> urls(const QString &text)
{
    static UrlCache cache;
    return cache.urls(text);
}

void decorateBareUrls(QTextDocument &document)
{
    const QString text = document.toRawText();
    if (text.isEmpty())
        return;
    // Setting a format leaves the characters alone, so the ranges found up front stay right.
    for (const DetectedLink &link : detect(text)) {
        if (isLinkThroughout(document, link.start, link.start + link.length))
            continue;
        QTextCursor cursor(&document);
        cursor.setPosition(int(link.start));
        cursor.setPosition(int(link.start + link.length), QTextCursor::KeepAnchor);
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorHref(keyOf(link.url));
        cursor.mergeCharFormat(anchor);
    }
}

} // namespace quillstead::LinkExtraction
