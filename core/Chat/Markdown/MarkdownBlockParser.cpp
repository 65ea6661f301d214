/*
 * Cuts Markdown text into blocks line by line, for two uses. parse turns each block into its
 * content, and codeAndQuoteRanges reports where code and quotes stand in the original text. Both
 * go through splitLines and blockLines, so they agree on the block borders, and a change to the
 * dialect's block rules belongs in blockLines. Lines are views into the caller's text, which must
 * stay alive and unchanged until the results have been copied out. shownNumbers works out
 * afterwards which number each list item shows.
 */
#include "core/Chat/Markdown/MarkdownBlockParser.h"

#include "core/Chat/Markdown/MarkdownInline.h"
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
    // 0x0A to 0x0D also takes in vertical tab and form feed. splitLines breaks only at \n and \r,
    // so the other breaks can stand inside a line.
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
    // A space followed by a combining accent is no plain space here, so "#", space, accent starts
    // no heading. An index past the end gives false, which lets callers look ahead without a check
    // of their own.
    return at < text.size() && text[at] == QChar(wanted) && !(at + 1 < text.size() && joinsPrevious(text[at + 1]));
}

// The lines of the text without their breaks, and where each starts.
struct Lines
{
    QList<QStringView> text;
    QList<qsizetype> starts;

    qsizetype size() const { return text.size(); }
    qsizetype end(qsizetype line) const { return starts[line] + text[line].size(); }
};

Lines splitLines(QStringView all)
{
    Lines lines;
    qsizetype start = 0;
    // "a\r\nb" gives "a" at 0 and "b" at 3, as \r\n counts as one break. Text ending in a break
    // gets a last empty line, and empty text gives one empty line, so the result always has at
    // least one.
    for (qsizetype at = 0; at < all.size(); ++at) {
        const QChar ch = all[at];
        if (ch == u'\n' || ch == u'\r') {
            lines.text.append(all.mid(start, at - start));
            lines.starts.append(start);
            if (ch == u'\r' && at + 1 < all.size() && all[at + 1] == u'\n')
                ++at;
            start = at + 1;
        }
    }
    lines.text.append(all.mid(start));
    lines.starts.append(start);
    return lines;
}

bool lineHasUnescapedPipe(QStringView line)
{
    bool escaped = false;
    // A backslash takes the next character with it: "\|" holds no bar, but in "\\|" the first
    // backslash escapes the second and the bar counts.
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
        // The closing bar is a border only when an even number of backslashes stands before it: in
        // "a \|" the single backslash makes it part of the cell, in "a \\|" it is dropped.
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
            // Only "\|" loses its backslash; other pairs, such as "\*", pass through unchanged.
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
    // No bar follows the last cell any more, so it is added here: "| a | b |" gives "a" and "b".
    // Even an empty row gives one empty cell.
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
    // Without this test a plain "---" would pass as a one-column delimiter under a line with a
    // bar.
    if (!lineHasUnescapedPipe(line))
        return false;
    const QStringList cells = splitRow(line);
    for (const QString &cell : cells) {
        if (!isDelimiterCell(cell))
            return false;
    }
    return true;
}

// Rows take the header's column count: with 3 columns, "a|b" gains an empty cell and "a|b|c|d"
// loses "d".
QStringList fitted(QStringList cells, qsizetype count)
{
    if (cells.size() > count)
        cells.resize(count);
    while (cells.size() < count)
        cells.append(QString());
    return cells;
}

// The line after a table whose header is line `start`; the caller guarantees that line `start + 1`
// (the delimiter row) exists.
qsizetype tableEnd(const QList<QStringView> &lines, qsizetype start)
{
    qsizetype at = start + 2;
    while (at < lines.size() && !trimHorizontal(lines[at]).isEmpty() && lineHasUnescapedPipe(lines[at]))
        ++at;
    return at;
}

// The table of lines [start, end), as tableEnd found them.
MarkdownTable parseTable(const QList<QStringView> &lines, qsizetype start, qsizetype end)
{
    MarkdownTable table;
    table.headers = splitRow(lines[start]);
    const qsizetype columns = table.headers.size();
    // The delimiter row may have more or fewer cells than the header: extra alignments are cut and
    // missing ones are leading. A colon on the left alone also gives leading.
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
    for (qsizetype at = start + 2; at < end; ++at)
        table.rows.append(fitted(splitRow(lines[at]), columns));
    return table;
}

std::optional<Heading> parseHeading(QStringView t)
{
    qsizetype hashes = 0;
    while (hashes < t.size() && t[hashes] == u'#')
        ++hashes;
    // "#tag" and a run of seven hashes are no headings. Since t comes trimmed, a lone "##" has no
    // space after it and is no heading either.
    if (hashes == 0 || hashes > 6 || !isCharacter(t, hashes, u' '))
        return std::nullopt;
    QStringView rest = trimHorizontal(t.mid(hashes + 1));
    // "## Notes ##" gives level 2 and "Notes": the closing hashes go here, and the second trim
    // takes the blank that stood before them.
    while (rest.endsWith(u'#'))
        rest.chop(1);
    return Heading{int(hashes), trimHorizontal(rest).toString()};
}

bool isBullet(QStringView t)
{
    // The space after the mark tells "- a" from "-a" and "**bold**". A trimmed line with nothing
    // but its mark is no bullet.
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
    // "12) a" stops at index 2, finds ")" there and the space at 3. A line without a leading
    // number has no marker.
    if (at == 0 || !(isCharacter(t, at, u'.') || isCharacter(t, at, u')')))
        return false;
    return isCharacter(t, at + 1, u' ');
}

QString stripBulletMarker(QStringView t)
{
    return trimHorizontal(t.mid(1)).toString();
}

QStringView afterNumberMarker(QStringView t)
{
    // In a numbered line only number characters come before the marker, so the first "." or ")" is
    // the marker, and later ones stay in the text.
    for (qsizetype at = 0; at < t.size(); ++at) {
        if (t[at] == u'.' || t[at] == u')')
            return trimHorizontal(t.mid(at + 1));
    }
    return t;
}

QString stripNumberMarker(QStringView t)
{
    return afterNumberMarker(t).toString();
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
        // isNumber also accepts signs such as "½" or a Roman numeral character, which have no
        // digit value.
        const int digit = QChar::digitValue(ch);
        if (digit < 0)
            return 1;
        // The cap is applied at each step, so value * 10 stays well within qint64 and the result
        // fits an int. "1234567890." gives 999999999.
        value = std::min<qint64>(value * 10 + digit, limit);
        at += width;
    }
    return int(value);
}

// The line after the run of lines from `at` on that `isLine` accepts once trimmed.
qsizetype runEnd(const QList<QStringView> &lines, qsizetype at, bool (*isLine)(QStringView))
{
    while (at < lines.size() && isLine(trimHorizontal(lines[at])))
        ++at;
    return at;
}

// The columns of blanks before a line's text (a tab stands for four).
int indentOf(QStringView line)
{
    int columns = 0;
    for (const QChar ch : line) {
        if (ch == u' ')
            ++columns;
        else if (ch == u'\t')
            columns += 4;
        else
            break;
    }
    return columns;
}

// The line after a list from `at`: lines of its own marker at its indent, and list lines of either
// marker indented further (nested under the item before them).
qsizetype listEnd(const QList<QStringView> &lines, qsizetype at, bool (*isOwnMarker)(QStringView))
{
    const int base = indentOf(lines[at]);
    ++at;
    while (at < lines.size()) {
        const QStringView t = trimHorizontal(lines[at]);
        // A blank line or plain text ends the list, and so does the other marker at the base
        // indent or less: after "- a", the line "1. b" starts a new list, but "  1. b" is nested.
        // Lines with the list's own marker are accepted at any indent.
        const bool nested = indentOf(lines[at]) > base && (isBullet(t) || isNumbered(t));
        if (!nested && !isOwnMarker(t))
            break;
        ++at;
    }
    return at;
}

bool isQuoteLine(QStringView t)
{
    return t.startsWith(u'>');
}

// What an item says after its list markers, nested ones too ("- 1. > a" says "> a").
QStringView afterListMarkers(QStringView t)
{
    for (;;) {
        if (isBullet(t))
            t = trimHorizontal(t.mid(1));
        else if (isNumbered(t))
            t = afterNumberMarker(t);
        else
            return t;
    }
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

// Where one block stands: its kind and its lines [first, end).
struct BlockLines
{
    enum class Kind { paragraph, heading, bulletList, numberedList, code, quote, table, rule };

    Kind kind;
    qsizetype first = 0;
    qsizetype end = 0;
    bool closed = true; // code: the closing fence is there
};

// The blocks of the dialect, line by line: what parse reads and codeAndQuoteRanges measures.
QList<BlockLines> blockLines(const QList<QStringView> &lines)
{
    using Kind = BlockLines::Kind;
    // Blocks come out in text order, do not overlap and hold at least one line each; blank lines
    // outside code belong to none. The order of the tests matters: the rule test precedes the
    // bullet test, since "* * *" would pass both, and a fence takes in its content before any
    // other test sees it.
    QList<BlockLines> blocks;
    // An open paragraph is held only as its start line, with -1 for none. It must be flushed
    // before the next block is appended, or the blocks would get out of order.
    qsizetype paragraphStart = -1;
    const auto flushParagraph = [&](qsizetype end) {
        if (paragraphStart >= 0)
            blocks.append({Kind::paragraph, paragraphStart, end});
        paragraphStart = -1;
    };

    qsizetype i = 0;
    while (i < lines.size()) {
        const QStringView t = trimHorizontal(lines[i]);
        if (t.isEmpty()) {
            flushParagraph(i);
            ++i;
            continue;
        }
        const qsizetype first = i;
        std::optional<Kind> kind;
        bool closed = true;
        if (t.startsWith(u"```") || t.startsWith(u"~~~")) {
            // The closing fence needs the same three characters, so "~~~" within a "```" block is
            // content. Without a closing fence the block runs to the end of the text.
            const QStringView fence = t.left(3);
            ++i;
            while (i < lines.size() && !trimHorizontal(lines[i]).startsWith(fence))
                ++i;
            closed = i < lines.size();
            if (closed)
                ++i; // the closing fence
            kind = Kind::code;
        } else if (i + 1 < lines.size() && lineHasUnescapedPipe(lines[i]) && isTableDelimiter(lines[i + 1])) {
            i = tableEnd(lines, i);
            kind = Kind::table;
        } else if (isThematicBreak(t)) {
            ++i;
            kind = Kind::rule;
        } else if (parseHeading(t)) {
            ++i;
            kind = Kind::heading;
        } else if (isQuoteLine(t)) {
            i = runEnd(lines, i, isQuoteLine);
            kind = Kind::quote;
        } else if (isBullet(t)) {
            i = listEnd(lines, i, isBullet);
            kind = Kind::bulletList;
        } else if (isNumbered(t)) {
            i = listEnd(lines, i, isNumbered);
            kind = Kind::numberedList;
        }
        if (!kind) {
            if (paragraphStart < 0)
                paragraphStart = i;
            ++i;
            continue;
        }
        flushParagraph(first);
        blocks.append({*kind, first, i, closed});
    }
    flushParagraph(i);
    return blocks;
}

QList<ListItem> listItems(const QList<QStringView> &lines, const BlockLines &block, QString (*itemText)(QStringView))
{
    QList<ListItem> items;
    const int base = indentOf(lines[block.first]);
    // Indents of 0, 2, 4 and 0 give depths 0, 1, 2 and 0. After 0 and 4, an indent of 2 closes the
    // level at 4 and opens a new one at depth 1, with its count back at 0.
    QList<int> indents{base}; // the indent of each open level, outermost first
    QList<int> counts{0};     // the items counted so far at each open level
    for (qsizetype at = block.first; at < block.end; ++at) {
        // listEnd also accepts lines with the list's own marker indented less than the first line;
        // they count as top-level.
        const int indent = std::max(indentOf(lines[at]), base);
        while (indents.size() > 1 && indents.last() > indent) {
            indents.removeLast();
            counts.removeLast();
        }
        // Once maxListDepth is reached no further level is opened, and deeper lines join the
        // deepest one.
        if (indents.last() < indent && indents.size() <= maxListDepth) {
            indents.append(indent);
            counts.append(0);
        }
        const int depth = int(indents.size()) - 1;
        const QStringView t = trimHorizontal(lines[at]);
        ListItem item;
        if (depth == 0) {
            item.text = itemText(t);
        } else if (isNumbered(t)) {
            item.text = stripNumberMarker(t);
            // Nested numbers are counted, not read: items written "5." and "9." get 1 and 2. A
            // bullet at the same level sets the count back, so the next numbered item there gets 1
            // again.
            item.number = ++counts[depth];
        } else {
            item.text = stripBulletMarker(t);
            counts[depth] = 0;
        }
        item.depth = depth;
        items.append(std::move(item));
    }
    return items;
}

// The pieces of a table row between its unescaped bars, as splitRow cuts them, where they stand in
// the line.
QList<MarkdownRange> cellRanges(QStringView line)
{
    // The pieces are neither trimmed nor unescaped, so their positions match the line: "|a|" gives
    // (0, 0), (1, 1) and (3, 0), with empty pieces outside the outer bars.
    QList<MarkdownRange> cells;
    qsizetype start = 0;
    bool escaped = false;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (escaped) {
            escaped = false;
        } else if (line[at] == u'\\') {
            escaped = true;
        } else if (line[at] == u'|') {
            cells.append({start, at - start});
            start = at + 1;
        }
    }
    cells.append({start, line.size() - start});
    return cells;
}

// Whether some line starts with ">" or "~~~" after blanks and what could be list markers: with no
// backtick either, a sign found in one pass that the text holds no code and no quote.
bool mayHoldTildeFenceOrQuote(QStringView text)
{
    const auto isLead
        = [](QChar ch) { return isHorizontalSpace(ch) || ch.isNumber() || QStringView(u"-*+.)").contains(ch); };
    // The next break of each kind, looked for again only once passed: one pass however many lines.
    qsizetype lineFeed = text.indexOf(u'\n');
    qsizetype carriageReturn = text.indexOf(u'\r');
    for (qsizetype start = 0;;) {
        qsizetype at = start;
        while (at < text.size() && isLead(text[at]))
            ++at;
        const QStringView rest = text.sliced(at);
        if (rest.startsWith(u'>') || rest.startsWith(u"~~~"))
            return true;
        // A break still ahead is reused, and -1 means none is left, so that kind is not searched
        // for again. For \r\n, the turn after \r covers an empty stretch.
        if (lineFeed >= 0 && lineFeed < at)
            lineFeed = text.indexOf(u'\n', at);
        if (carriageReturn >= 0 && carriageReturn < at)
            carriageReturn = text.indexOf(u'\r', at);
        const qsizetype next = lineFeed < 0 ? carriageReturn
            : carriageReturn < 0            ? lineFeed
                                            : qMin(lineFeed, carriageReturn);
        if (next < 0)
            return false;
        start = next + 1;
    }
}

// The ranges of one text without a run boundary, moved by `offset`.
void appendCodeAndQuotes(QStringView text, qsizetype offset, bool growing, QList<MarkdownRange> &out)
{
    using Kind = BlockLines::Kind;
    if (!text.contains(u'`') && !mayHoldTildeFenceOrQuote(text))
        return;
    const Lines lines = splitLines(text);
    const QList<BlockLines> blocks = blockLines(lines.text);
    const auto whole = [&](qsizetype from, qsizetype to) {
        if (to > from)
            out.append({offset + from, to - from});
    };
    const auto spans = [&](qsizetype from, qsizetype to, bool open) {
        // codeSpans counts from the start of the piece it is given, so from and offset are added
        // to reach the position in the whole text.
        for (const MarkdownRange &span : MarkdownInline::codeSpans(text.sliced(from, to - from), open))
            out.append({offset + from + span.location, span.length});
    };
    const qsizetype lastLine = lines.size() - 1;
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        const BlockLines &block = blocks[index];
        // Only the last block can still grow; a paragraph goes on after one line break.
        const bool endsText = block.end == lines.size()
            || (block.kind == Kind::paragraph && block.end == lastLine
                && trimHorizontal(lines.text[lastLine]).isEmpty());
        const bool open = growing && index == blocks.size() - 1 && endsText;
        const qsizetype start = lines.starts[block.first];
        const qsizetype end = lines.end(block.end - 1);
        switch (block.kind) {
        case Kind::code:
        case Kind::quote:
            whole(start, end);
            break;
        case Kind::paragraph:
        case Kind::heading:
            spans(start, end, open);
            break;
        case Kind::bulletList:
        case Kind::numberedList:
            // Each line is measured by itself, so a code span can't run from one item into the
            // next. An item that says a quote counts whole, its list marker included.
            for (qsizetype at = block.first; at < block.end; ++at) {
                if (isQuoteLine(afterListMarkers(trimHorizontal(lines.text[at]))))
                    whole(lines.starts[at], lines.end(at));
                else
                    spans(lines.starts[at], lines.end(at), open && at == lastLine);
            }
            break;
        case Kind::table:
            for (qsizetype at = block.first; at < block.end; ++at) {
                if (at == block.first + 1)
                    continue; // the delimiter row
                const QList<MarkdownRange> cells = cellRanges(lines.text[at]);
                for (qsizetype cell = 0; cell < cells.size(); ++cell) {
                    const qsizetype from = lines.starts[at] + cells[cell].location;
                    // Only the last piece of the last line can still grow. After a closing bar
                    // that is the empty piece behind it, so a cell already closed is not open.
                    spans(from, from + cells[cell].length, open && at == lastLine && cell == cells.size() - 1);
                }
            }
            break;
        case Kind::rule:
            break;
        }
    }
}

} // namespace

QList<MarkdownBlock> parse(const QString &text)
{
    using Kind = BlockLines::Kind;
    const QList<QStringView> lines = splitLines(text).text;
    QList<MarkdownBlock> blocks;
    for (const BlockLines &block : blockLines(lines)) {
        switch (block.kind) {
        case Kind::paragraph: {
            QList<QStringView> trimmedLines;
            for (qsizetype at = block.first; at < block.end; ++at)
                trimmedLines.append(trimHorizontal(lines[at]));
            const QString joinedText = joined(trimmedLines);
            const QStringView trimmed = trimBlanksAndBreaks(joinedText);
            // Trimming breaks as well as blanks can leave nothing, and then no paragraph is added.
            // When nothing was trimmed, joinedText is shared instead of copied.
            if (!trimmed.isEmpty())
                blocks.append(Paragraph{trimmed.size() == joinedText.size() ? joinedText : trimmed.toString()});
            break;
        }
        case Kind::heading:
            // blockLines chose this kind by the same call on the same trimmed line, so the
            // optional holds a value.
            blocks.append(*parseHeading(trimHorizontal(lines[block.first])));
            break;
        case Kind::code:
            // The fence lines are left out: first 0 and end 3 with a closing fence leave 1 line,
            // and first 0 and end 2 without one also leave 1. The inner lines keep their
            // indentation.
            blocks.append(
                CodeBlock{joined(lines.mid(block.first + 1, block.end - block.first - (block.closed ? 2 : 1)))});
            break;
        case Kind::table:
            blocks.append(parseTable(lines, block.first, block.end));
            break;
        case Kind::rule:
            blocks.append(ThematicBreak{});
            break;
        case Kind::quote: {
            QList<QStringView> quoted;
            for (qsizetype at = block.first; at < block.end; ++at) {
                // One ">" and one space go from each line: "> > a" leaves "> a" as text.
                QStringView line = trimHorizontal(lines[at]).mid(1);
                if (line.startsWith(u' '))
                    line = line.mid(1);
                quoted.append(line);
            }
            blocks.append(Quote{trimBlanksAndBreaks(joined(quoted)).toString()});
            break;
        }
        case Kind::bulletList:
            blocks.append(BulletList{listItems(lines, block, stripBulletMarker)});
            break;
        case Kind::numberedList:
            // Only the first line's number is read; the numbers written on later items do not
            // count.
            blocks.append(NumberedList{listItems(lines, block, stripNumberMarker),
                                       sourceNumber(trimHorizontal(lines[block.first]))});
            break;
        }
    }
    return blocks;
}

QList<MarkdownRange> codeAndQuoteRanges(const QString &text, bool growing)
{
    QList<MarkdownRange> ranges;
    const QChar boundary(0x1E);
    // Each piece between boundaries is parsed as a text of its own, so a fence left open in one
    // does not take in the next. Only the last piece, with no boundary after it, can still grow.
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(boundary, from);
        const qsizetype end = at < 0 ? text.size() : at;
        appendCodeAndQuotes(QStringView(text).sliced(from, end - from), from, growing && at < 0, ranges);
        if (at < 0)
            return ranges;
        from = at + 1;
    }
}

} // namespace quillstead::MarkdownBlockParser

namespace quillstead::MarkdownBlocks {

QList<std::optional<qint64>> shownNumbers(const QList<ListItem> &items, std::optional<int> start)
{
    QList<std::optional<qint64>> numbers;
    numbers.reserve(items.size());
    // With start 3 and depths 0, 1, 0, the top-level items show 3 and 4 and the nested one its own
    // number, as ownItems moves on only at depth 0. The sum is made in qint64, so a start near the
    // int limit does not overflow.
    qint64 ownItems = 0;
    for (const ListItem &item : items) {
        if (item.depth > 0)
            numbers.append(item.number ? std::optional<qint64>(*item.number) : std::nullopt);
        else if (start)
            numbers.append(qint64(*start) + ownItems++);
        else
            numbers.append(std::nullopt);
    }
    return numbers;
}

} // namespace quillstead::MarkdownBlocks
