#include "ui/LineLimitedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

// Widths whose lines are kept. A card in a grid that is laid out anew is asked about a dozen or more
// widths (its column's in each place, the natural one, while hidden); a few ranges each are cheap.
constexpr qsizetype keptWidths = 32;

QList<QPair<int, int>> breakLines(const QString &text, const QFont &font, qreal width)
{
    QList<QPair<int, int>> ranges;
    // Explicit line breaks start new paragraphs; each is wrapped on its own.
    int offset = 0;
    const QStringList paragraphs = text.split(u'\n');
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max<qreal>(width, 1));
            ranges.append({offset + line.textStart(), line.textLength()});
            any = true;
        }
        layout.endLayout();
        if (!any)
            ranges.append({offset, 0});
        offset += int(paragraph.size()) + 1;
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
}

const LineLimitedText::LineRanges &LineLimitedText::lines(int width) const
{
    for (const auto &[keptWidth, ranges] : std::as_const(m_lines)) {
        if (keptWidth == width)
            return ranges;
    }
    if (m_lines.size() == keptWidths)
        m_lines.removeFirst();
    m_lines.append({width, breakLines(m_text, m_font, width)});
    return m_lines.constLast().second;
}

void LineLimitedText::forgetLines()
{
    m_lines.clear();
    m_naturalWidth.reset();
}

void LineLimitedText::setText(const QString &text)
{
    m_text = text;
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
    updateGeometry();
    update();
}

int LineLimitedText::lineCount(int width) const
{
    return int(lines(width).size());
}

int LineLimitedText::shownLineCount(int width) const
{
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
    if (!m_naturalWidth)
        m_naturalWidth = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text.section(u'\n', 0, 0))));
    const int width = std::min(*m_naturalWidth, 480);
    return QSize(width, heightForWidth(width > 0 ? width : 480));
}

QSize LineLimitedText::minimumSizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(0, int(std::ceil(std::max(metrics.lineSpacing(), metrics.height()))));
}

void LineLimitedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    const QFontMetricsF metrics(m_font);
    const LineRanges &ranges = lines(width());
    const int shown = shownLineCount(width());
    for (int i = 0; i < shown; ++i) {
        const auto [start, length] = ranges[i];
        QString line = m_text.mid(start, length);
        if (i == shown - 1 && shown < ranges.size())
            line = metrics.elidedText(m_text.mid(start).replace(u'\n', u' '), Qt::ElideRight, width());
        painter.drawText(QPointF(0, i * metrics.lineSpacing() + metrics.ascent()), line.trimmed());
    }
}

} // namespace quillstead
