#include "ui/LineLimitedText.h"

#include "ui/RoleAccessible.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillstead {

namespace {

// A word wider than a line is broken wherever the line ends; an address or a path reads better broken
// after one of its own separators ("globalcorporation. / com", not "globalcor / poration.com"), and an
// address after its "@" when the line holds it (a break after a dot of the domain reads as two
// addresses). The characters to keep on the line that ends inside such a word at `start` + `length`,
// or 0 to keep it.
int separatorBreak(QStringView paragraph, int start, int length)
{
    const qsizetype end = start + length;
    if (length < 2 || end >= paragraph.size() || paragraph.at(end).isSpace() || paragraph.at(end - 1).isSpace())
        return 0;
    for (qsizetype i = end - 1; i > start && !paragraph.at(i).isSpace(); --i) {
        if (paragraph.at(i) == u'@')
            return i + 1 == end ? 0 : int(i + 1 - start);
    }
    for (qsizetype i = end - 1; i > start; --i) {
        const QChar c = paragraph.at(i);
        if (c.isSpace())
            return 0; // the line ends between words, not inside one
        if (c == u'.' || c == u'@' || c == u'/' || c == u'-' || c == u'_')
            return i + 1 == end ? 0 : int(i + 1 - start);
    }
    return 0;
}

// The lines of one paragraph starting at `offset`, appended until `ranges` holds `most` (0: all).
void breakParagraph(QStringView paragraph, int offset, const QFont &font, qreal width, int most,
                    QList<QPair<int, int>> &ranges)
{
    const qsizetype before = ranges.size();
    QTextLayout layout(paragraph.toString(), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (most > 0 && ranges.size() >= most)
            break;
        line.setLineWidth(std::max<qreal>(width, 1));
        if (const int kept = separatorBreak(paragraph, line.textStart(), line.textLength()))
            line.setNumColumns(kept);
        ranges.append({offset + line.textStart(), line.textLength()});
    }
    layout.endLayout();
    if (ranges.size() == before)
        ranges.append({offset, 0});
}

// Lines up to `most` (0: all). A limit stops the breaking early, so a megabyte of text cut to a few
// lines costs no more than those lines.
QList<QPair<int, int>> breakLines(const QString &text, const QFont &font, qreal width, int most)
{
    QList<QPair<int, int>> ranges;
    // Explicit line breaks start new paragraphs; each is wrapped on its own.
    int offset = 0;
    while (offset <= text.size() && (most == 0 || ranges.size() < most)) {
        qsizetype end = text.indexOf(u'\n', offset);
        if (end < 0)
            end = text.size();
        const QStringView paragraph = QStringView(text).sliced(offset, end - offset);
        // Shaping costs the whole paragraph: with a limit, a long one is tried in part first. A
        // character is seldom under a point wide, so the part mostly holds more lines than needed;
        // every line but its last is then the same as in the whole paragraph.
        const qsizetype part = qsizetype(most) * (qsizetype(width) + 1) * 2 + 64;
        bool done = false;
        if (most > 0 && paragraph.size() > part) {
            QList<QPair<int, int>> tried = ranges;
            breakParagraph(paragraph.first(part), offset, font, width, most, tried);
            if (tried.size() >= most) {
                ranges = std::move(tried);
                done = true;
            }
        }
        if (!done)
            breakParagraph(paragraph, offset, font, width, most, ranges);
        offset = int(end) + 1;
    }
    return ranges;
}

} // namespace

LineLimitedText::LineLimitedText(QWidget *parent)
    : QWidget(parent)
    , m_font(font())
    , m_colour(palette().color(QPalette::WindowText))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Text a screen reader reads among a group's words (a card's time, a mail's body), as it does a label's;
    // a plain widget is a filler it passes over.
    RoleAccessible::readAs(*this, QAccessible::StaticText);
}

const LineLimitedText::LineRanges &LineLimitedText::lines(int width) const
{
    const int most = m_maximumLines > 0 ? m_maximumLines + 1 : 0;
    return m_lines.at(
        width, [&] { return m_items.isEmpty() ? breakLines(m_text, m_font, width, most) : itemLines(width, most); });
}

LineLimitedText::LineRanges LineLimitedText::itemLines(int width, int most) const
{
    if (m_itemWidths.isEmpty()) {
        const QFontMetricsF metrics(m_font);
        m_itemWidths.reserve(m_items.size());
        for (const auto &[start, length] : m_items)
            m_itemWidths.append(metrics.horizontalAdvance(m_text.mid(start, length)));
        const QString separator = m_text.mid(m_items.first().first + m_items.first().second, m_separatorLength);
        m_separatorAdvance = metrics.horizontalAdvance(separator);
        // A line's trailing blanks are not drawn, so they never make an item overflow.
        qsizetype ink = separator.size();
        while (ink > 0 && separator.at(ink - 1).isSpace())
            --ink;
        m_separatorInk = metrics.horizontalAdvance(separator.first(ink));
    }
    LineRanges ranges;
    const qreal room = std::max(width, 1);
    const qsizetype count = m_items.size();
    std::optional<int> lineStart;
    qreal x = 0;
    for (qsizetype i = 0; i < count && (most == 0 || ranges.size() < most); ++i) {
        const int start = m_items.at(i).first;
        const qreal ink = m_itemWidths.at(i) + (i + 1 < count ? m_separatorInk : 0);
        if (lineStart && x + ink <= room) {
            x += m_itemWidths.at(i) + m_separatorAdvance;
            continue;
        }
        if (lineStart)
            ranges.append({*lineStart, start - *lineStart});
        if (most > 0 && ranges.size() >= most)
            break;
        if (ink <= room) {
            lineStart = start;
            x = m_itemWidths.at(i) + m_separatorAdvance;
            continue;
        }
        // Too wide for any line: it wraps inside itself, and its last line goes on with the items after
        // it, as in a wrapped paragraph.
        const int end = i + 1 < count ? m_items.at(i + 1).first : int(m_text.size());
        breakParagraph(QStringView(m_text).sliced(start, end - start), start, m_font, room, most, ranges);
        lineStart.reset();
        if (most > 0 && ranges.size() >= most)
            break;
        const int lastStart = ranges.takeLast().first;
        lineStart = lastStart;
        const int itemEnd = start + m_items.at(i).second;
        x = QFontMetricsF(m_font).horizontalAdvance(m_text.mid(lastStart, std::max(0, itemEnd - lastStart)))
            + m_separatorAdvance;
    }
    if (lineStart && (most == 0 || ranges.size() < most))
        ranges.append({*lineStart, int(m_text.size()) - *lineStart});
    if (ranges.isEmpty())
        ranges.append({0, 0});
    return ranges;
}

void LineLimitedText::forgetLines()
{
    m_lines.clear();
    m_naturalWidth.reset();
    m_itemWidths.clear();
}

void LineLimitedText::setItems(const QStringList &items, const QString &separator)
{
    const auto hasBreak = [](const QString &item) { return item.contains(u'\n'); };
    if (items.isEmpty() || separator.contains(u'\n') || std::any_of(items.cbegin(), items.cend(), hasBreak)) {
        setText(items.join(separator));
        return;
    }
    QString joined;
    QList<QPair<int, int>> ranges;
    ranges.reserve(items.size());
    for (const QString &item : items) {
        if (!ranges.isEmpty())
            joined += separator;
        ranges.append({int(joined.size()), int(item.size())});
        joined += item;
    }
    setText(joined);
    m_items = std::move(ranges);
    m_separatorLength = int(separator.size());
}

void LineLimitedText::setText(const QString &text)
{
    m_text = text;
    m_items.clear();
    forgetLines();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void LineLimitedText::setTextFont(const QFont &font)
{
    m_font = font;
    forgetLines();
    updateGeometry();
    update();
}

void LineLimitedText::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void LineLimitedText::setMaximumLines(int lines)
{
    m_maximumLines = std::max(0, lines);
    forgetLines();
    updateGeometry();
    update();
}

int LineLimitedText::lineCount(int width) const
{
    return int(lines(width).size());
}

int LineLimitedText::shownLineCount(int width) const
{
    // Every text takes at least a line, so one shown line needs no breaking: a long list of one-line
    // rows is laid out at each width without shaping any of them.
    if (m_maximumLines == 1)
        return 1;
    const int all = lineCount(width);
    return m_maximumLines > 0 ? std::min(all, m_maximumLines) : all;
}

int LineLimitedText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(m_font);
    // A font with a negative leading spaces lines closer than its glyphs are tall: the last line
    // still needs its whole height, or its descenders are cut.
    const int shown = shownLineCount(width);
    if (shown == 0)
        return 0;
    return int(std::ceil((shown - 1) * metrics.lineSpacing() + std::max(metrics.lineSpacing(), metrics.height())));
}

QSize LineLimitedText::sizeHint() const
{
    if (!m_naturalWidth) {
        // The hint is at most 480 wide: no more of the first line is measured than can fill that.
        const qsizetype firstLine = m_text.indexOf(u'\n');
        const QString head = m_text.first(std::min<qsizetype>(firstLine < 0 ? m_text.size() : firstLine, 480));
        // A pixel over the advance: the line breaker needs a text's whole advance, which rounding can
        // leave a fraction short of, and would break a one-word name before its last letter.
        m_naturalWidth = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(head))) + 1;
    }
    const int width = std::min(*m_naturalWidth, 480);
    return QSize(width, heightForWidth(width > 0 ? width : 480));
}

QSize LineLimitedText::minimumSizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(0, int(std::ceil(std::max(metrics.lineSpacing(), metrics.height()))));
}

void LineLimitedText::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    const QFontMetricsF metrics(m_font);
    const int shown = shownLineCount(width());
    // Only the lines in the exposed part: a long list in a scroll area shows a few of thousands.
    const qreal spacing = std::max<qreal>(metrics.lineSpacing(), 1);
    const int first = std::max(0, int(event->rect().top() / spacing) - 1);
    const int last = std::min(shown, int(event->rect().bottom() / spacing) + 2);
    for (int i = first; i < last; ++i)
        painter.drawText(QPointF(0, i * metrics.lineSpacing() + metrics.ascent()), shownLine(i, width()));
}

QString LineLimitedText::shownLine(int index, int width) const
{
    const LineRanges &ranges = lines(width);
    const int shown = shownLineCount(width);
    if (index < 0 || index >= shown)
        return QString();
    const auto [start, lineLength] = ranges[index];
    if (index < shown - 1 || shown >= ranges.size())
        return m_text.mid(start, lineLength).trimmed();
    qsizetype length = lineLength;
    const QFontMetricsF metrics(m_font);
    // Enough of the rest to overflow the width, not all of a long text. Over more lines the next
    // paragraph stays below, cut off, rather than being run into this line.
    const int overflow = 2 * length + 4 * int(width / std::max<qreal>(metrics.averageCharWidth(), 1)) + 16;
    // One line reads the text as one run, its breaks as single blanks.
    if (m_maximumLines == 1)
        return metrics.elidedText(m_text.mid(start, overflow).simplified(), Qt::ElideRight, width);
    // A blank line between paragraphs shows the head of the next one instead of a lone ellipsis.
    qsizetype from = start;
    while (from < m_text.size() && m_text.at(from).isSpace())
        ++from;
    if (from > start + length)
        length = 0;
    else
        from = start;
    qsizetype paragraphEnd = m_text.indexOf(u'\n', from);
    if (paragraphEnd < 0)
        paragraphEnd = m_text.size();
    QString rest = m_text.mid(from, std::min<qsizetype>(paragraphEnd - from, overflow)).trimmed();
    // A line that ends its paragraph fits: the ellipsis alone says more follows. The head of the
    // paragraph after a blank line may be longer than the line: the elision below then says it.
    if (length == 0 || paragraphEnd <= start + length)
        rest += u'\u2026';
    return metrics.elidedText(rest, Qt::ElideRight, width).trimmed();
}

} // namespace quillstead
