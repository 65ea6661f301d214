#include "core/Services/Dictation/DictationScreenContext.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Dictation/DictationAppTables.h"

#include <QChar>
#include <QSet>
#include <QStringView>

#include <array>

namespace quillstead::DictationScreenContext {

namespace {

bool isBreak(char32_t scalar)
{
    return QChar::isSpace(scalar) || QChar::category(scalar) == QChar::Other_Control;
}

// Walks code points; a lone surrogate counts as one (it is neither space nor control).
template <typename F>
void forEachScalar(QStringView text, F &&f)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t scalar = text[i].unicode();
        if (QChar::isHighSurrogate(scalar) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            f(scalar, text.mid(i, 2));
            ++i;
        } else {
            f(scalar, text.mid(i, 1));
        }
    }
}

// Whether a code point of the basic plane can join the one before it (or, for prepended marks, the
// one after) into one character; everything else stands alone, so a line of only such points is
// measured in code points with no boundary walk. Surrogates that are not a pair join nothing either.
bool mayJoin(char32_t point)
{
    if (point < 0x0300)
        return false;
    switch (QChar::category(point)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format: // joiners, prepended number signs
        return true;
    default:
        break;
    }
    return (point >= 0x1100 && point <= 0x11FF) || (point >= 0xA960 && point <= 0xA97F)
        || (point >= 0xAC00 && point <= 0xD7FF)                     // Hangul jamo and syllables
        || (point >= 0xFE00 && point <= 0xFE0F)                     // variation selectors
        || (point >= 0x0E30 && point <= 0x0E4E) || point == 0x0EB3; // Thai and Lao vowels
}

qsizetype characterCount(const QString &text)
{
    qsizetype points = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i, ++points) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x0300)
            continue;
        // A pair goes to the boundary finder: script tailoring (Myanmar, for one) can put a
        // boundary inside it, so the finder may count more characters than code points.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate())
            return Graphemes::count(text);
        if (mayJoin(unit))
            return Graphemes::count(text);
    }
    return points;
}

bool isGenericSegment(const QString &lowered)
{
    static const QSet<QString> generic{QStringLiteral("messages"), QStringLiteral("whatsapp"),
                                       QStringLiteral("signal"),   QStringLiteral("telegram"),
                                       QStringLiteral("slack"),    QStringLiteral("microsoft teams"),
                                       QStringLiteral("teams"),    QStringLiteral("chat"),
                                       QStringLiteral("activity"), QStringLiteral("calendar"),
                                       QStringLiteral("calls"),    QStringLiteral("files"),
                                       QStringLiteral("home"),     QStringLiteral("direct messages"),
                                       QStringLiteral("threads"),  QStringLiteral("unreads"),
                                       QStringLiteral("dms"),      QStringLiteral("new message")};
    return generic.contains(lowered);
}

// Whitespace only, not newlines (a Swift-style `.whitespaces` trim).
QString trimWhitespace(const QString &text)
{
    auto isTrimmed = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text[start]))
        ++start;
    while (end > start && isTrimmed(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

bool allNumbers(QStringView text)
{
    bool all = true;
    forEachScalar(text, [&all](char32_t scalar, QStringView) {
        if (!QChar::isNumber(scalar))
            all = false;
    });
    return all;
}

} // namespace

bool isDenylisted(const std::optional<QString> &appId, const std::optional<QString> &ownAppId)
{
    if (!appId || appId->isEmpty())
        return true;
    if (ownAppId && !ownAppId->isEmpty() && appId->compare(*ownAppId, Qt::CaseInsensitive) == 0)
        return true;
    return DictationAppTables::contains(DictationAppTables::denylisted(), *appId);
}

QString normalizeLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    forEachScalar(text, [&](char32_t scalar, QStringView units) {
        if (isBreak(scalar)) {
            pendingSpace = !out.isEmpty();
            return;
        }
        if (pendingSpace)
            out.append(u' ');
        pendingSpace = false;
        out.append(units);
    });
    return out;
}

qsizetype usefulCharCount(const QString &text)
{
    qsizetype count = 0;
    forEachScalar(text, [&count](char32_t scalar, QStringView) {
        if (!QChar::isSpace(scalar))
            ++count;
    });
    return count;
}

QString assemble(const QStringList &lines, const std::optional<QString> &excluding, qsizetype maxChars)
{
    const QString excluded = excluding ? normalizeLine(*excluding) : QString();
    QSet<QString> taken;
    QStringList output;
    qsizetype length = 0;
    for (const QString &raw : lines) {
        const QString line = normalizeLine(raw);
        const qsizetype characters = characterCount(line);
        if (characters < 2 || taken.contains(line))
            continue;
        if (!excluded.isEmpty() && excluded.contains(line))
            continue;
        taken.insert(line);
        const qsizetype cost = characters + (output.isEmpty() ? 0 : 1);
        if (length + cost > maxChars) {
            if (output.isEmpty())
                output.append(Graphemes::left(line, maxChars));
            break;
        }
        length += cost;
        output.append(line);
    }
    return output.join(u'\n');
}

std::optional<QString> clampLine(const std::optional<QString> &line, qsizetype max)
{
    if (!line)
        return std::nullopt;
    const QString normalized = normalizeLine(*line);
    if (normalized.isEmpty())
        return std::nullopt;
    return Graphemes::left(normalized, max);
}

QString cleanSegment(const QString &segment)
{
    QString text = trimWhitespace(segment);
    for (const QLatin1StringView suffix : {QLatin1StringView(" (DM)"), QLatin1StringView(" (Channel)"),
                                           QLatin1StringView(" (Private)"), QLatin1StringView(" (Group)")}) {
        if (text.endsWith(suffix))
            text.chop(suffix.size());
    }
    if (text.startsWith(u'*'))
        text = trimWhitespace(text.mid(1));
    if (text.startsWith(u'(')) {
        const qsizetype close = text.indexOf(u')');
        if (close > 0) {
            if (allNumbers(QStringView(text).mid(1, close - 1)))
                return trimWhitespace(text.mid(close + 1));
            return text;
        }
    }
    return text;
}

std::optional<QString> recipientHintFromWindowTitle(const std::optional<QString> &windowTitle,
                                                    const std::optional<QString> &appId)
{
    if (!appId || !windowTitle || !DictationAppTables::contains(DictationAppTables::messagingApps(), *appId))
        return std::nullopt;
    const QString title = normalizeLine(*windowTitle);
    if (title.isEmpty())
        return std::nullopt;

    QStringList pieces{Graphemes::left(title, 1000)};
    for (const QString &separator :
         {QStringLiteral(" | "), QStringLiteral(" - "), QStringLiteral(" \u2013 "), QStringLiteral(" \u2014 ")}) {
        QStringList split;
        for (const QString &piece : std::as_const(pieces))
            split.append(piece.split(separator));
        pieces = split;
    }
    for (const QString &piece : std::as_const(pieces)) {
        const QString cleaned = cleanSegment(piece);
        if (cleaned.isEmpty() || isGenericSegment(cleaned.toLower()))
            continue;
        const QString hint = normalizeLine(cleaned);
        if (hint.isEmpty())
            return std::nullopt;
        return Graphemes::left(hint, maxRecipientHintChars);
    }
    return std::nullopt;
}

std::optional<QString> recipientHintFromToField(const std::optional<QString> &toField,
                                                const std::optional<QString> &appId)
{
    if (!appId || !toField || !DictationAppTables::contains(DictationAppTables::mailCompose(), *appId))
        return std::nullopt;
    return clampLine(toField, maxRecipientHintChars);
}

} // namespace quillstead::DictationScreenContext
