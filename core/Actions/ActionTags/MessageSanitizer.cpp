#include "core/Actions/ActionTags/MessageSanitizer.h"

#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Services/Coding/Utf16.h"

#include <algorithm>

namespace quillstead::MessageSanitizer {

namespace {

const QStringList silenceWords
    = {QStringLiteral("NO_REPLY"), QStringLiteral("NO_OUTPUT"), QStringLiteral("NO_SUGGESTIONS")};

const QString &silenceTagPattern()
{
    static const QString pattern = QStringLiteral(R"(</?(?:no_output|no_suggestions|no_reply)\b[^>]*/?>)");
    return pattern;
}

// Which names some "<" or "</" in the text is followed by: only those can match a pattern that
// starts with "<name" or "</name". A removal can join the text around it into a new tag, so the
// scan is repeated after every pass that changed the text.
class PresentTags
{
public:
    explicit PresentTags(const QString &text) { refresh(text); }

    void refresh(const QString &text)
    {
        static const QStringList names = selfClosingTags + fieldTags + pairedTags;
        static const QStringList slashed = [] {
            QStringList out;
            for (const QString &name : names)
                out.append(u'/' + name);
            return out;
        }();
        m_opened = TagPatterns::openedAmong(text, names);
        m_closed = TagPatterns::openedAmong(text, slashed);
    }
    bool opened(const QString &name) const { return m_opened.contains(name); }
    bool closed(const QString &name) const { return m_closed.contains(u'/' + name); }

private:
    QStringList m_opened;
    QStringList m_closed;
};

constexpr qsizetype minimumBase64Run = 512;

// What the blob pattern's class matches in any case: the long s and the Kelvin sign fold to "s"
// and "k".
bool isBase64Character(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9')
        || unit == u'+' || unit == u'/' || unit == 0x017F || unit == 0x212A;
}

// Whether some run of base64 characters is long enough for the blob pattern to match: one linear
// pass, where the pattern would retry at every character of every word of the reply.
bool holdsBase64Run(QStringView text)
{
    qsizetype run = 0;
    for (const QChar ch : text) {
        run = isBase64Character(ch.unicode()) ? run + 1 : 0;
        if (run >= minimumBase64Run)
            return true;
    }
    return false;
}

// Removes every match; true when something went.
bool removeAll(QString &text, const QRegularExpression &pattern)
{
    if (!pattern.isValid())
        return false;
    const qsizetype before = text.size();
    text.remove(pattern);
    return text.size() != before;
}

QString stripLocal(QString text)
{
    PresentTags present(text);
    const auto pass = [&](bool applies, const QString &pattern) {
        if (applies && removeAll(text, TagPatterns::anyCase(pattern)))
            present.refresh(text);
    };
    for (const QString &tag : pairedTags) {
        if (!present.opened(tag) || !present.closed(tag))
            continue;
        const QList<TagPatterns::TagBlock> found
            = TagPatterns::blocks(text, TagPatterns::anyCase(u'<' + tag + QStringLiteral(R"(\b[^>]*>)")), tag,
                                  Qt::CaseInsensitive, TagPatterns::Reading::whole);
        if (!found.isEmpty()) {
            text = TagPatterns::replaced(text, found, QString());
            present.refresh(text);
        }
    }
    for (const QString &tag : pairedTags)
        pass(present.closed(tag), QStringLiteral("</") + tag + u'>');
    for (const QString &tag : selfClosingTags)
        pass(present.opened(tag) || present.closed(tag), QStringLiteral("</?") + tag + QStringLiteral(R"(\b[^>]*/?>)"));
    for (const QString &tag : fieldTags)
        pass(present.opened(tag) || present.closed(tag), QStringLiteral("</?") + tag + QStringLiteral(R"(\b[^>]*>)"));
    // Each pattern below but the last needs a literal that is cheaper to look for than a match.
    if (text.contains(u':'))
        removeAll(text, TagPatterns::anyCase(QStringLiteral(R"(MEDIA:\S+)")));
    if (text.contains(QLatin1String("NO_"))) {
        removeAll(text, TagPatterns::cached(bareSilentMarkerPattern));
        removeAll(text, TagPatterns::cached(loneTruncatedMarkerPattern));
    }
    if (holdsBase64Run(text))
        removeAll(text, TagPatterns::anyCase(QStringLiteral("[A-Za-z0-9+/]{%1,}={0,2}").arg(minimumBase64Run)));
    return text;
}

// Cut at the earliest opening of a paired tag, outside code and quotes, that no closing tag follows.
QString stripOrphanOpenings(const QString &text)
{
    if (!text.contains(u'<'))
        return text;
    qsizetype cut = -1;
    for (const QString &tag : pairedTags) {
        const QString opener = u'<' + tag;
        if (!text.contains(opener))
            continue;
        const std::optional<qsizetype> orphan = ActionTagGrammar::firstUnclosedOpening(
            text, tag, TagPatterns::cached(opener + QStringLiteral(R"(\b[^>]*>)")),
            [](const QRegularExpressionMatch &match) { return match.capturedView(0).endsWith(QLatin1String("/>")); });
        if (orphan)
            cut = cut < 0 ? *orphan : qMin(cut, *orphan);
    }
    return cut < 0 ? text : text.left(cut);
}

} // namespace

QString finalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString source = Utf16::replacingLoneSurrogates(text);
    source.remove(QChar(0x1E));
    const QList<MarkdownRange> regions = ActionTagGrammar::literalRegions(source);
    QString joined;
    if (regions.isEmpty()) {
        joined = stripLocal(source);
    } else {
        // Each gap on its own, so no pattern reaches into code or a quote.
        qsizetype cursor = 0;
        for (const MarkdownRange &region : regions) {
            if (region.location > cursor)
                joined += stripLocal(source.sliced(cursor, region.location - cursor));
            joined += QStringView(source).sliced(region.location, region.length);
            cursor = region.end();
        }
        if (cursor < source.size())
            joined += stripLocal(source.sliced(cursor));
    }
    QString out = stripOrphanOpenings(joined);
    const QRegularExpression blankRuns = TagPatterns::cached(QStringLiteral("\n{3,}"));
    if (blankRuns.isValid() && out.contains(QLatin1String("\n\n\n")))
        out.replace(blankRuns, QStringLiteral("\n\n"));
    return out.trimmed();
}

QString displayBody(const QString &text, bool isAssistant, bool isSending)
{
    return isAssistant && !isSending ? finalize(text) : text;
}

bool containsSilentMarker(const QString &reply)
{
    const QString text = Utf16::replacingLoneSurrogates(reply);
    for (const QRegularExpression &pattern :
         {TagPatterns::anyCase(silenceTagPattern()), TagPatterns::cached(bareSilentMarkerPattern),
          TagPatterns::cached(loneTruncatedMarkerPattern)}) {
        if (pattern.isValid() && pattern.match(text).hasMatch())
            return true;
    }
    return false;
}

bool isLeakedMarkerPrefix(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 2)
        return false;
    return std::any_of(silenceWords.cbegin(), silenceWords.cend(),
                       [&](const QString &word) { return word.startsWith(trimmed); });
}

bool shouldSuppressSilencedTurn(const QString &rawBody, const QString &finalizedBody, bool hasProposals,
                                bool hasAttachments, bool hasDriveFiles)
{
    if (hasProposals || hasAttachments || hasDriveFiles)
        return false;
    if (isLeakedMarkerPrefix(rawBody))
        return true;
    if (!finalizedBody.trimmed().isEmpty())
        return false;
    return containsSilentMarker(rawBody);
}

bool isSilencedServerBody(const QString &body)
{
    if (isLeakedMarkerPrefix(body))
        return true;
    if (!containsSilentMarker(body))
        return false;
    return finalize(body).trimmed().isEmpty();
}

} // namespace quillstead::MessageSanitizer
