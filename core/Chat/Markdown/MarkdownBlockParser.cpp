#include "core/Chat/Markdown/MarkdownBlockParser.h"

#include "core/Services/Coding/HorizontalSpace.h"

#include <QStringView>

#include <algorithm>
#include <optional>

namespace quillstead::MarkdownBlockParser {

namespace {

using namespace MarkdownBlocks;

bool isLineBreak(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringView trimBlanksAndBreaks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (isHorizontalSpace(text[start]) || isLineBreak(text[start])))
        ++start;
    while (end > start && (isHorizontalSpace(text[end - 1]) || isLineBreak(text[end - 1])))
        --end;
    return text.mid(start, end - start);
}

// A combining mark or joiner after a character makes them one user-perceived character, so the
// character alone no longer matches a marker.
bool joinsPrevious(QChar ch)
{
    const QChar::Category category = ch.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing || ch.unicode() == 0x200D;
}

// Whether the user-perceived character at `at` is exactly `wanted`.
bool isCharacter(QStringView text, qsizetype at, char16_t wanted)
{
    return at < text.size() && text[at] == QChar(wanted) && !(at + 1 < text.size() && joinsPrevious(text[at + 1]));
}

QList<QStringView> splitLines(const QString &text)
{
    QList<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype at = 0; at < all.size(); ++at) {
        const QChar ch = all[at];
        if (ch == u'\n' || ch == u'\r') {
            lines.append(all.mid(start, at - start));
            if (ch == u'\r' && at + 1 < all.size() && all[at + 1] == u'\n')
                ++at;
            start = at + 1;
        }
    }
    lines.append(all.mid(start));
    return lines;
}

bool lineHasUnescapedPipe(QStringView line)
{
    bool escaped = false;
    for (const QChar ch : line) {
        if (escaped)
            escaped = false;
        else if (ch == u'\\')
            escaped = true;
        else if (ch == u'|')
            return true;
    }
    return false;
}

QStringList splitRow(QStringView line)
{
    QStringView row = trimHorizontal(line);
    if (row.startsWith(u'|'))
        row = row.mid(1);
    if (row.endsWith(u'|')) {
        qsizetype backslashes = 0;
        for (qsizetype at = row.size() - 2; at >= 0 && row[at] == u'\\'; --at)
            ++backslashes;
        if (backslashes % 2 == 0)
            row.chop(1);
    }
    QStringList cells;
    QString cell;
    bool escaped = false;
    for (const QChar ch : row) {
        if (escaped) {
            if (ch != u'|')
                cell.append(u'\\');
            cell.append(ch);
            escaped = false;
        } else if (ch == u'\\') {
            escaped = true;
        } else if (ch == u'|') {
            cells.append(trimHorizontal(cell).toString());
            cell.clear();
        } else {
            cell.append(ch);
        }
    }
    if (escaped)
        cell.append(u'\\');
    cells.append(trimHorizontal(cell).toString());
    return cells;
}

bool isDelimiterCell(QStringView cell)
{
    cell = trimHorizontal(cell);
    if (cell.isEmpty())
        return false;
    if (cell.startsWith(u':'))
        cell = cell.mid(1);
    if (cell.endsWith(u':'))
        cell.chop(1);
    if (cell.isEmpty())
        return false;
    for (const QChar ch : cell) {
        if (ch != u'-')
            return false;
    }
    return true;
}

bool isTableDelimiter(QStringView line)
{
    if (!lineHasUnescapedPipe(line))
        return false;
    const QStringList cells = splitRow(line);
    for (const QString &cell : cells) {
        if (!isDelimiterCell(cell))
            return false;
    }
    return true;
}

QStringList fitted(QStringList cells, qsizetype count)
{
    if (cells.size() > count)
        cells.resize(count);
    while (cells.size() < count)
        cells.append(QString());
    return cells;
}

// The caller guarantees that line `start + 1` exists. Returns the lines consumed.
qsizetype parseTable(const QList<QStringView> &lines, qsizetype start, MarkdownTable &table)
{
    table.headers = splitRow(lines[start]);
    const qsizetype columns = table.headers.size();
    for (const QString &cell : splitRow(lines[start + 1])) {
        const QStringView trimmed = trimHorizontal(cell);
        if (trimmed.startsWith(u':') && trimmed.endsWith(u':'))
            table.alignments.append(MarkdownTable::Alignment::center);
        else if (trimmed.endsWith(u':'))
            table.alignments.append(MarkdownTable::Alignment::trailing);
        else
            table.alignments.append(MarkdownTable::Alignment::leading);
    }
    if (table.alignments.size() > columns)
        table.alignments.resize(columns);
    while (table.alignments.size() < columns)
        table.alignments.append(MarkdownTable::Alignment::leading);
    qsizetype at = start + 2;
    while (at < lines.size() && !trimHorizontal(lines[at]).isEmpty() && lineHasUnescapedPipe(lines[at])) {
        table.rows.append(fitted(splitRow(lines[at]), columns));
        ++at;
    }
    return at - start;
}

std::optional<Heading> parseHeading(QStringView t)
{
    qsizetype hashes = 0;
    while (hashes < t.size() && t[hashes] == u'#')
        ++hashes;
    if (hashes == 0 || hashes > 6 || !isCharacter(t, hashes, u' '))
        return std::nullopt;
    QStringView rest = trimHorizontal(t.mid(hashes + 1));
    while (rest.endsWith(u'#'))
        rest.chop(1);
    return Heading{int(hashes), trimHorizontal(rest).toString()};
}

bool isBullet(QStringView t)
{
    return t.size() >= 2 && (isCharacter(t, 0, u'-') || isCharacter(t, 0, u'*') || isCharacter(t, 0, u'+'))
        && isCharacter(t, 1, u' ');
}

bool isNumbered(QStringView t)
{
    qsizetype at = 0;
    while (at < t.size()) {
        const QChar ch = t[at];
        if (ch.isHighSurrogate() && at + 1 < t.size() && t[at + 1].isLowSurrogate()
            && QChar::isNumber(QChar::surrogateToUcs4(ch, t[at + 1]))) {
            at += 2;
        } else if (ch.isNumber()) {
            ++at;
        } else {
            break;
        }
    }
    if (at == 0 || !(isCharacter(t, at, u'.') || isCharacter(t, at, u')')))
        return false;
    return isCharacter(t, at + 1, u' ');
}

QString stripBulletMarker(QStringView t)
{
    return trimHorizontal(t.mid(1)).toString();
}

QString stripNumberMarker(QStringView t)
{
    for (qsizetype at = 0; at < t.size(); ++at) {
        if (t[at] == u'.' || t[at] == u')')
            return trimHorizontal(t.mid(at + 1)).toString();
    }
    return t.toString();
}

bool isThematicBreak(QStringView t)
{
    QChar mark;
    qsizetype count = 0;
    for (const QChar ch : t) {
        if (ch == u' ')
            continue;
        if (ch != u'-' && ch != u'*' && ch != u'_')
            return false;
        if (count > 0 && ch != mark)
            return false;
        mark = ch;
        ++count;
    }
    return count > 2;
}

// The number a numbered line was written with (its leading digits, in any script); 1 when they are
// no decimal digits. Held under ten digits, as a longer run is no count anyone writes.
int sourceNumber(QStringView t)
{
    constexpr int limit = 999'999'999;
    qint64 value = 0;
    qsizetype at = 0;
    while (at < t.size()) {
        char32_t ch = t[at].unicode();
        qsizetype width = 1;
        if (t[at].isHighSurrogate() && at + 1 < t.size() && t[at + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(t[at], t[at + 1]);
            width = 2;
        }
        if (!QChar::isNumber(ch))
            break;
        const int digit = QChar::digitValue(ch);
        if (digit < 0)
            return 1;
        value = std::min<qint64>(value * 10 + digit, limit);
        at += width;
    }
    return int(value);
}

// The items of the list whose lines start at `at`, which moves past them.
QStringList listItems(const QList<QStringView> &lines, qsizetype &at, bool (*isItem)(QStringView),
                      QString (*itemText)(QStringView))
{
    QStringList items;
    while (at < lines.size()) {
        const QStringView line = trimHorizontal(lines[at]);
        if (!isItem(line))
            break;
        items.append(itemText(line));
        ++at;
    }
    return items;
}

QString joined(const QList<QStringView> &pieces)
{
    qsizetype length = 0;
    for (const QStringView piece : pieces)
        length += piece.size() + 1;
    QString text;
    text.reserve(length);
    for (qsizetype at = 0; at < pieces.size(); ++at) {
        if (at > 0)
            text.append(u'\n');
        text.append(pieces[at]);
    }
    return text;
}

} // namespace

QList<MarkdownBlock> parse(const QString &text)
{
    const QList<QStringView> lines = splitLines(text);
    QList<MarkdownBlock> blocks;
    QList<QStringView> paragraph;
    const auto flushParagraph = [&] {
        if (paragraph.isEmpty())
            return;
        const QString joinedText = joined(paragraph);
        const QStringView trimmed = trimBlanksAndBreaks(joinedText);
        if (!trimmed.isEmpty())
            blocks.append(Paragraph{trimmed.size() == joinedText.size() ? joinedText : trimmed.toString()});
        paragraph.clear();
    };

    qsizetype i = 0;
    while (i < lines.size()) {
        const QStringView t = trimHorizontal(lines[i]);
        if (t.isEmpty()) {
            flushParagraph();
            ++i;
            continue;
        }
        if (t.startsWith(u"```") || t.startsWith(u"~~~")) {
            flushParagraph();
            const QStringView fence = t.left(3);
            QList<QStringView> content;
            ++i;
            while (i < lines.size() && !trimHorizontal(lines[i]).startsWith(fence))
                content.append(lines[i++]);
            if (i < lines.size())
                ++i; // the closing fence
            blocks.append(CodeBlock{joined(content)});
            continue;
        }
        if (i + 1 < lines.size() && lineHasUnescapedPipe(lines[i]) && isTableDelimiter(lines[i + 1])) {
            flushParagraph();
            MarkdownTable table;
            i += parseTable(lines, i, table);
            blocks.append(std::move(table));
            continue;
        }
        if (isThematicBreak(t)) {
            flushParagraph();
            blocks.append(ThematicBreak{});
            ++i;
            continue;
        }
        if (std::optional<Heading> heading = parseHeading(t)) {
            flushParagraph();
            blocks.append(std::move(*heading));
            ++i;
            continue;
        }
        if (t.startsWith(u'>')) {
            flushParagraph();
            QList<QStringView> quoted;
            while (i < lines.size()) {
                QStringView line = trimHorizontal(lines[i]);
                if (!line.startsWith(u'>'))
                    break;
                line = line.mid(1);
                if (line.startsWith(u' '))
                    line = line.mid(1);
                quoted.append(line);
                ++i;
            }
            blocks.append(Quote{trimBlanksAndBreaks(joined(quoted)).toString()});
            continue;
        }
        if (isBullet(t)) {
            flushParagraph();
            blocks.append(BulletList{listItems(lines, i, isBullet, stripBulletMarker)});
            continue;
        }
        if (isNumbered(t)) {
            flushParagraph();
            const int start = sourceNumber(t);
            blocks.append(NumberedList{listItems(lines, i, isNumbered, stripNumberMarker), start});
            continue;
        }
        paragraph.append(t);
        ++i;
    }
    flushParagraph();
    return blocks;
}

} // namespace quillstead::MarkdownBlockParser
