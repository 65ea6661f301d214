#include "core/Chat/Transport/StreamRunAccumulator.h"

#include "core/Chat/Markdown/MatchesOutsideCodeAndQuotes.h"
#include "core/Services/Coding/HorizontalSpace.h"
#include "core/Services/Coding/Utf16.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quillstead {

namespace {

// Word boundaries follow Unicode: a letter such as "é" right after a tag name continues the word,
// so "<bé>" is no tag "b".
const QRegularExpression &tagBlockExpression()
{
    static const QRegularExpression expression(QStringLiteral(R"(<([A-Za-z_][A-Za-z0-9_]*)\b[^>]*>[\s\S]*?</\1>)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// The trimmed value of the first <name>…</name> inside the block, any letter case.
std::optional<QString> childValue(const QString &block, const QString &name)
{
    const QString escaped = QRegularExpression::escape(name);
    const QRegularExpression expression(QStringLiteral("<%1>([\\s\\S]*?)</%1>").arg(escaped),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(block);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).trimmed();
}

// A recipient reduced to what identifies it: a mail address, the last ten digits of a phone
// number, or a name with its letter case and spacing normalised.
std::optional<QString> normalisedRecipient(const QString &value)
{
    if (value.contains(u'@'))
        return value.toLower();
    QString digits;
    for (const QChar ch : value) {
        if (ch.isNumber())
            digits.append(ch);
    }
    if (digits.size() > 6)
        return digits.size() <= 10 ? digits : digits.right(10);
    const QString words = value.toLower().split(u' ', Qt::SkipEmptyParts).join(u' ');
    if (words.isEmpty())
        return std::nullopt;
    return QStringLiteral("name:") + words;
}

// Tag names are ASCII; what ends one decides whether it was a name at all.
bool isNameStart(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || unit == u'_';
}

bool isNameCharacter(char16_t unit)
{
    return isNameStart(unit) || (unit >= u'0' && unit <= u'9');
}

// Whether one code point (one or two UTF-16 units) is a word character to the expressions above,
// which decides whether "\b" holds after a tag name it follows.
bool isWordCodePoint(QStringView codePoint)
{
    static const QRegularExpression word(QStringLiteral("^\\w$"), QRegularExpression::UseUnicodePropertiesOption);
    return word.match(codePoint.toString()).hasMatch();
}

bool isHorizontal(QChar ch)
{
    return ch.unicode() < 0x80 ? (ch == u' ' || ch == u'\t') : isHorizontalSpace(ch);
}

// Printable ASCII that plays no part in a tag, a marker or a line.
bool isPlainUnit(char16_t unit)
{
    return unit > u' ' && unit < 0x7F && unit != u'<' && unit != u'>';
}

bool startsStructuredLine(QChar first)
{
    return first == u'<' || first == u'{' || first == u'[' || first == u'"' || first == u'`';
}

} // namespace

void StreamRunAccumulator::appendDelta(const QString &delta)
{
    // `current` never holds a boundary between deltas, so only the new text needs searching. Deltas
    // are a few characters long: a plain loop beats a call into a search.
    const QChar boundary = runBoundary.front();
    const QStringView text(delta);
    qsizetype from = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != boundary)
            continue;
        appendToRun(text.mid(from, at - from));
        m_completedSegments.append(std::exchange(m_current, QString()));
        m_scan = RunScan();
        m_answer = Materialised();
        m_status = Materialised();
        m_sawBoundary = true;
        from = at + 1;
    }
    appendToRun(text.mid(from));
}

void StreamRunAccumulator::appendToRun(QStringView piece)
{
    if (piece.isEmpty())
        return;
    const qsizetype from = m_current.size();
    m_current.append(piece);
    const qsizetype finalBefore = m_scan.finalAt;
    m_scan.scan(m_current, from);
    if (m_scan.finalAt != finalBefore)
        m_answer = Materialised();
}

const QString &StreamRunAccumulator::finalBody() const
{
    static const QString empty;
    if (m_scan.answerFirst < 0)
        return empty;
    const qsizetype end = m_scan.lastNonSpace + 1;
    if (m_scan.answerFirst == 0 && end == m_current.size())
        return m_current;
    return *m_answer.of(m_current, m_scan.answerFirst, end);
}

const std::optional<QString> &StreamRunAccumulator::statusLine() const
{
    static const std::optional<QString> none;
    static const std::optional<QString> empty = QString();
    if (sawFinal())
        return none;
    const qsizetype cut = partialMarkerLength();
    if (m_scan.unclosedTag(m_current, cut))
        return none;
    const qsizetype length = m_current.size() - cut;
    // The open line is the last one (a partial marker holds no line break); the finished lines
    // only matter when it shows nothing.
    const qsizetype first = m_scan.lineFirstNonHorizontal;
    if (first >= 0 && first < length && !startsStructuredLine(m_current.at(first))) {
        const qsizetype start = m_scan.lineFirstNonSpace;
        if (start < 0 || start >= length)
            return empty;
        if (cut == 0) {
            const qsizetype end = m_scan.lastNonSpace + 1;
            if (const qsizetype shown = statusEnd(start, end); shown < end)
                return m_status.of(m_current, start, shown);
            // Without a line break before it, the line is the answer.
            Materialised &view = start == m_scan.answerFirst ? m_answer : m_status;
            return view.of(m_current, start, end);
        }
        // Rare and short-lived: copied rather than disturbing a view the next delta grows.
        qsizetype end = length;
        while (end > start && m_current.at(end - 1).isSpace())
            --end;
        end = statusEnd(start, end);
        m_cutStatus = m_current.mid(start, end - start);
        return m_cutStatus;
    }
    if (m_scan.hasShownLine)
        return m_status.of(m_current, m_scan.shownLineStart, statusEnd(m_scan.shownLineStart, m_scan.shownLineEnd));
    return none;
}

qsizetype StreamRunAccumulator::statusEnd(qsizetype start, qsizetype end) const
{
    if (end - start <= statusLineLimit)
        return end;
    qsizetype shown = start + statusLineLimit;
    if (m_current.at(shown - 1).isHighSurrogate())
        --shown; // never half a character
    while (shown > start && m_current.at(shown - 1).isSpace())
        --shown;
    return shown;
}

qsizetype StreamRunAccumulator::partialMarkerLength() const
{
    // A partial marker starts at the last "<".
    const qsizetype at = m_scan.lastLessThan;
    const qsizetype length = m_current.size() - at;
    if (at < 0 || length >= finalMarker.size())
        return 0;
    return QStringView(m_current).mid(at) == QStringView(finalMarker).left(length) ? length : 0;
}

const std::optional<QString> &StreamRunAccumulator::Materialised::of(const QString &run, qsizetype start, qsizetype end)
{
    // The run only grows, so what was taken from `start` on is still a prefix of the range.
    if (!text || from != start || text->size() > end - start) {
        from = start;
        text = run.mid(start, end - start);
    } else if (text->size() < end - start) {
        text->append(QStringView(run).mid(start + text->size(), end - start - text->size()));
    }
    return text;
}

void StreamRunAccumulator::RunScan::scan(QStringView text, qsizetype from)
{
    const QChar *data = text.data();
    const qsizetype size = text.size();
    for (qsizetype at = from; at < size;) {
        // Most of a run is printable ASCII outside tags: such a stretch is taken in one step.
        if (opening == Opening::idle && closing == Closing::idle) {
            const qsizetype start = at;
            while (at < size && isPlainUnit(data[at].unicode()))
                ++at;
            if (at > start) {
                lastNonSpace = at - 1;
                if (answerFirst < 0 && at > answerStart)
                    answerFirst = std::max(start, answerStart);
                if (lineFirstNonHorizontal < 0)
                    lineFirstNonHorizontal = start;
                if (lineFirstNonSpace < 0)
                    lineFirstNonSpace = start;
                if (at == size)
                    break;
            }
        }
        step(text, at);
        ++at;
    }
}

void StreamRunAccumulator::RunScan::step(QStringView text, qsizetype at)
{
    const QChar ch = text[at];
    const char16_t unit = ch.unicode();

    const bool space = ch.isSpace();
    if (!space) {
        lastNonSpace = at;
        if (answerFirst < 0 && at >= answerStart)
            answerFirst = at;
    }

    if (unit == u'\n') {
        if (lineFirstNonHorizontal >= 0 && !startsStructuredLine(text[lineFirstNonHorizontal])) {
            hasShownLine = true;
            shownLineStart = lineFirstNonSpace >= 0 ? lineFirstNonSpace : at;
            shownLineEnd = lineFirstNonSpace >= 0 ? lastNonSpace + 1 : at;
        }
        lineFirstNonHorizontal = -1;
        lineFirstNonSpace = -1;
    } else {
        if (lineFirstNonHorizontal < 0 && !isHorizontal(ch))
            lineFirstNonHorizontal = at;
        if (!space && lineFirstNonSpace < 0)
            lineFirstNonSpace = at;
    }

    switch (opening) {
    case Opening::idle:
        break;
    case Opening::afterLessThan:
        opening = isNameStart(unit) ? Opening::inName : Opening::idle;
        break;
    case Opening::inName:
        if (!isNameCharacter(unit))
            nameEnded(text, at);
        break;
    case Opening::awaitingLowSurrogate: {
        // The name ended at the high surrogate before this unit.
        const bool word = ch.isLowSurrogate() && isWordCodePoint(text.mid(at - 1, 2));
        if (!word && pendingOpening < 0) {
            pendingOpening = openingAt;
            pendingNameEnd = at - 1;
        }
        opening = Opening::idle;
        break;
    }
    }

    switch (closing) {
    case Closing::idle:
        break;
    case Closing::afterLessThan:
        closing = unit == u'/' ? Closing::afterSlash : Closing::idle;
        closingName.clear();
        break;
    case Closing::afterSlash:
    case Closing::inName:
        // Closing tags are counted in the lower-cased text, where the Kelvin sign is a "k".
        if (isNameCharacter(unit) || unit == 0x212A) {
            closingName.append(unit == 0x212A ? QChar(u'k') : ch.toLower());
            closing = Closing::inName;
        } else {
            if (unit == u'>' && closing == Closing::inName)
                count(closings, closingName);
            closing = Closing::idle;
        }
        break;
    }

    if (unit == u'<') {
        previousLessThan = lastLessThan;
        lastLessThan = at;
        opening = Opening::afterLessThan;
        openingAt = at;
        closing = Closing::afterLessThan;
    } else if (unit == u'>') {
        greaterThan(text, at);
        const qsizetype markerStart = at + 1 - finalMarker.size();
        if (markerStart >= 0 && text.mid(markerStart, finalMarker.size()) == finalMarker) {
            finalAt = markerStart;
            answerStart = at + 1;
            answerFirst = -1;
        }
    }
}

void StreamRunAccumulator::RunScan::nameEnded(QStringView text, qsizetype at)
{
    opening = Opening::idle;
    const QChar after = text[at];
    bool word = false;
    if (after.isHighSurrogate()) {
        if (at + 1 == text.size()) {
            opening = Opening::awaitingLowSurrogate;
            return;
        }
        word = text[at + 1].isLowSurrogate() && isWordCodePoint(text.mid(at, 2));
    } else if (after.unicode() >= 0x80) {
        word = isWordCodePoint(text.mid(at, 1));
    }
    // The earliest name still waiting is the one the next ">" closes; later ones are inside it.
    if (!word && pendingOpening < 0) {
        pendingOpening = openingAt;
        pendingNameEnd = at;
    }
}

void StreamRunAccumulator::RunScan::greaterThan(QStringView text, qsizetype at)
{
    lastGreaterThan = at;
    if (pendingOpening < 0)
        return;
    if (text[at - 1] != u'/')
        count(openings, text.mid(pendingOpening + 1, pendingNameEnd - pendingOpening - 1).toString().toLower());
    pendingOpening = -1;
}

void StreamRunAccumulator::RunScan::count(QHash<QString, int> &table, const QString &name)
{
    const auto open = [&] { return openings.value(name) > closings.value(name); };
    const bool before = open();
    ++table[name];
    unbalancedNames += int(open()) - int(before);
}

bool StreamRunAccumulator::RunScan::unclosedTag(QStringView text, qsizetype cut) const
{
    // A cut-off marker starts with the last "<", so the last one left is the one before it.
    const qsizetype lastOpen = cut > 0 ? previousLessThan : lastLessThan;
    if (lastOpen < 0)
        return false;
    const qsizetype length = text.size() - cut;
    if (unbalancedNames > 0)
        return true;
    if (lastGreaterThan > lastOpen)
        return false;
    if (lastOpen + 1 >= length)
        return true;
    const QChar first = text[lastOpen + 1];
    return first.isLetter() || first == u'_' || first == u'/';
}

QStringList StreamRunAccumulator::tagBlocks(const QString &text)
{
    QStringList blocks;
    for (const QRegularExpressionMatch &match :
         matchesOutsideCodeAndQuotes(tagBlockExpression(), Utf16::replacingLoneSurrogates(text)))
        blocks.append(match.captured(0));
    return blocks;
}

std::optional<QString> StreamRunAccumulator::supersedeKey(const QString &block)
{
    const QString lowered = block.toLower();
    if (lowered.startsWith(QLatin1String("<delegation"))) {
        const std::optional<QString> channel = childValue(block, QStringLiteral("channel"));
        if (!channel || channel->isEmpty())
            return std::nullopt;
        const QString channelKey = channel->toLower();
        if (const auto contactId = childValue(block, QStringLiteral("contact_id")); contactId && !contactId->isEmpty())
            return channelKey + QStringLiteral("|cid:") + contactId->toLower();
        for (const QString &name : {QStringLiteral("to"), QStringLiteral("handle")}) {
            const std::optional<QString> value = childValue(block, name);
            if (!value || value->isEmpty())
                continue;
            if (const auto recipient = normalisedRecipient(*value))
                return channelKey + u'|' + *recipient;
        }
        return std::nullopt;
    }
    if (lowered.startsWith(QLatin1String("<gmail>")) || lowered.startsWith(QLatin1String("<gmail "))) {
        const std::optional<QString> to = childValue(block, QStringLiteral("to"));
        if (!to || to->isEmpty())
            return std::nullopt;
        const QString thread = childValue(block, QStringLiteral("thread_id")).value_or(QString());
        return QStringLiteral("gmail|") + to->toLower() + u'|' + thread;
    }
    return std::nullopt;
}

QStringList StreamRunAccumulator::dropBlocksDuplicatedIn(const QString &finalRun, const QStringList &segments)
{
    const QStringList finalBlocks = tagBlocks(finalRun);
    if (finalBlocks.isEmpty())
        return segments;
    QSet<QString> keys;
    for (const QString &block : finalBlocks) {
        if (const auto key = supersedeKey(block))
            keys.insert(*key);
    }
    QStringList result;
    result.reserve(segments.size());
    for (QString segment : segments) {
        Utf16::replaceLoneSurrogates(segment); // the blocks were taken from such a text
        for (const QString &block : finalBlocks)
            segment.remove(block);
        if (!keys.isEmpty()) {
            for (const QString &block : tagBlocks(segment)) {
                const auto key = supersedeKey(block);
                if (key && keys.contains(*key))
                    segment.remove(block);
            }
        }
        result.append(segment);
    }
    return result;
}

QString StreamRunAccumulator::persistedTail(const QString &text)
{
    const qsizetype boundary = text.lastIndexOf(runBoundary);
    return QStringView(text).mid(boundary + 1).trimmed().toString();
}

bool StreamRunAccumulator::hasUnclosedTag(const QString &text)
{
    RunScan scan;
    scan.scan(text, 0);
    return scan.unclosedTag(text, 0);
}

} // namespace quillstead
