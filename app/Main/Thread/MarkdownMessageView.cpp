/*
 * Renders markdown as a column of widgets, one per block, and rebuilds only what changed.
 * setContent() shortens the text to its displayed head, gets the blocks from MarkdownCache, keeps
 * the views of the unchanged leading blocks and has blockView() make the rest. Fonts and colours
 * are stored before any view is built, because the builders read them from the members. Tables are
 * a widget of their own that lays out cells in a grid and paints the frame behind them.
 */
#include "app/Main/Thread/MarkdownMessageView.h"

#include "app/Main/Design/TintedPill.h"

#include "app/Main/Thread/Cards/CardOverflow.h"
#include "app/Main/Thread/MarkdownCache.h"
#include "app/Main/Thread/SelfSizingTextView.h"
#include "app/Main/Thread/ThreadViewParts.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillstead {

namespace {

using namespace MarkdownBlocks;

const QString nestedBullet = QStringLiteral("\u25E6");

QFont bold(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

// A filled bar or rule of a fixed thickness.
class Bar : public QWidget
{
public:
    Bar(QColor colour, qreal radius, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_colour(std::move(colour))
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_colour;
    qreal m_radius;
};

// The holder carries the 2 pixels of space above and below, since the line itself is fixed at 1
// pixel.
QWidget *rule(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *line = new Bar(AppColor::hairlineStrong(), 0, holder);
    line->setObjectName(QStringLiteral("markdownRule"));
    line->setFixedHeight(1);
    layout->addWidget(line);
    return holder;
}

LinkifiedTextContent contentOf(InlineText text, const QFont &font, const QColor &textColor, const QColor &linkColor)
{
    return LinkifiedTextContent{std::move(text), font, textColor, linkColor};
}

Qt::Alignment alignmentOf(const MarkdownTable &table, int column)
{
    // A column beyond the alignment list falls back to leading, so a short list is no error.
    switch (table.alignments.value(column, MarkdownTable::Alignment::leading)) {
    case MarkdownTable::Alignment::center:
        return Qt::AlignHCenter;
    case MarkdownTable::Alignment::trailing:
        return Qt::AlignRight;
    case MarkdownTable::Alignment::leading:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

MarkdownMessageView::MarkdownMessageView(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
}

// Gives a monospaced font one design size below the base, but at least 1. Dividing by the scaled
// size of 1 takes the point size back to design units, so a base of design size 14 gives 13. A
// font set in pixels has no positive point size, and its pixel size is used as it is.
QFont MarkdownMessageView::monoFont(const QFont &baseFont)
{
    // The font tokens take design sizes, which a font in points holds scaled by qtPointSize.
    const qreal designSize
        = baseFont.pointSizeF() > 0 ? baseFont.pointSizeF() / AppFont::qtPointSize(1) : baseFont.pixelSize();
    return AppFont::geistMono(std::max<qreal>(designSize - 1, 1));
}

// Adds a step that shrinks with the level and then makes the font bold: on a 14 point base, level
// 1 gives 22 and level 3 gives 17. Levels 5 and 6 keep the base size and differ from body text by
// weight alone. Levels outside 1 to 6 are clamped, which keeps the array index valid, and the step
// is added in whichever unit the font uses.
QFont MarkdownMessageView::headingFont(const QFont &baseFont, int level)
{
    static constexpr int steps[] = {8, 5, 3, 1, 0, 0};
    QFont font = baseFont;
    const int step = steps[std::clamp(level, 1, 6) - 1];
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + step);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() + step);
    return bold(font);
}

// Updates the text views that exist now, table cells included because findChildren searches all
// descendants, and keeps the action for views built later.
void MarkdownMessageView::setCopyMessageAction(std::function<void()> action)
{
    m_copyMessage = std::move(action);
    for (SelfSizingTextView *view : findChildren<SelfSizingTextView *>())
        view->setCopyMessageAction(m_copyMessage);
}

// The opacity fades text and links alike; quotes use it to look quieter than the text around them.
SelfSizingTextView *MarkdownMessageView::inlineLine(const QString &source, const QFont &font, QWidget *parent,
                                                    qreal opacity)
{
    auto *view = new SelfSizingTextView(parent);
    view->apply(contentOf(MarkdownCache::inlineText(source), font, AppColor::faded(m_textColor, opacity),
                          AppColor::faded(m_linkColor, opacity)));
    view->setCopyMessageAction(m_copyMessage);
    return view;
}

// The branch is chosen at compile time for each block type, and whatever is not named falls
// through to the last one, a horizontal rule. A new block type therefore needs its own branch, or
// it will be drawn as a line.
QWidget *MarkdownMessageView::blockView(const MarkdownBlock &block)
{
    return std::visit(
        [this](const auto &b) -> QWidget * {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, Paragraph>) {
                return inlineLine(b.text, m_font, this);
            } else if constexpr (std::is_same_v<T, Heading>) {
                auto *holder = new QWidget(this);
                auto *layout = new QVBoxLayout(holder);
                // Only levels 1 and 2 get the extra 2 pixels above them.
                layout->setContentsMargins(0, b.level <= 2 ? 2 : 0, 0, 0);
                layout->addWidget(inlineLine(b.text, headingFont(m_font, b.level), holder));
                holder->setObjectName(QStringLiteral("markdownHeading%1").arg(b.level));
                return holder;
            } else if constexpr (std::is_same_v<T, BulletList> || std::is_same_v<T, NumberedList>) {
                // Stays empty for a bullet list, so one path can number or bullet the items of
                // both list kinds.
                std::optional<int> start;
                if constexpr (std::is_same_v<T, NumberedList>)
                    start = b.start;
                const QList<std::optional<qint64>> numbers = MarkdownBlocks::shownNumbers(b.items, start);
                QStringList markers;
                for (qsizetype i = 0; i < b.items.size(); ++i) {
                    // An item without a number gets a bullet even in a numbered list, hollow when
                    // nested and solid at the top level.
                    if (numbers[i])
                        markers.append(QString::number(*numbers[i]) + u'.');
                    else
                        markers.append(b.items[i].depth > 0 ? nestedBullet : QStringLiteral("\u2022"));
                }
                // One marker box for the whole list, wide enough for its widest number, so the
                // markers line up and none is cut; a nested item starts one box and gap further in.
                const QFontMetrics metrics(m_font);
                // 18 is the least width. If the widest marker measures 30, every box is 30 wide
                // and an item at depth 2 is indented by 2 * (30 + 8) = 76 pixels. All markers have
                // to be known before the first row is built.
                int markerWidth = 18;
                for (const QString &marker : markers)
                    markerWidth = std::max(markerWidth, metrics.horizontalAdvance(marker));
                constexpr int markerGap = 8;
                auto *list = new QWidget(this);
                auto *rows = new QVBoxLayout(list);
                rows->setContentsMargins(0, 0, 0, 0);
                rows->setSpacing(3);
                for (qsizetype i = 0; i < b.items.size(); ++i) {
                    auto *row = new QWidget(list);
                    row->setObjectName(QStringLiteral("listItem"));
                    row->setProperty("depth", b.items[i].depth);
                    auto *line = new QHBoxLayout(row);
                    line->setContentsMargins(b.items[i].depth * (markerWidth + markerGap), 0, 0, 0);
                    line->setSpacing(markerGap);
                    QLabel *label = textLabel(markers[i], m_font, AppColor::muted(), QStringLiteral("listMarker"), row);
                    label->setFixedWidth(markerWidth);
                    // Right alignment keeps the markers at the same distance from the text
                    // whatever their width, and top alignment keeps them beside the first line of
                    // an item that wraps.
                    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
                    line->addWidget(label, 0, Qt::AlignTop);
                    line->addWidget(inlineLine(b.items[i].text, m_font, row), 1);
                    rows->addWidget(row);
                }
                return list;
            } else if constexpr (std::is_same_v<T, CodeBlock>) {
                auto *frame = new RoundedPanel(AppColor::soft(), 6, AppColor::hairline(), this);
                frame->setObjectName(QStringLiteral("markdownCode"));
                auto *layout = new QVBoxLayout(frame);
                layout->setContentsMargins(10, 10, 10, 10);
                auto *code = new SelfSizingTextView(frame);
                // Code goes in as plain text, so markdown characters and addresses in it are not
                // converted. An empty block is given one space in place of empty text.
                code->apply(contentOf(InlineText::plain(b.code.isEmpty() ? QStringLiteral(" ") : b.code),
                                      monoFont(m_font), m_textColor, m_linkColor));
                code->setCopyMessageAction(m_copyMessage);
                layout->addWidget(code);
                return frame;
            } else if constexpr (std::is_same_v<T, Quote>) {
                auto *row = new QWidget(this);
                row->setObjectName(QStringLiteral("markdownQuote"));
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(8);
                auto *bar = new Bar(AppColor::faded(AppColor::accent(), 0.5), 1.5, row);
                bar->setFixedWidth(3);
                line->addWidget(bar);
                line->addWidget(inlineLine(b.text, m_font, row, 0.85), 1);
                return row;
            } else if constexpr (std::is_same_v<T, MarkdownTable>) {
                auto *table = new MarkdownTableView(b, m_font, m_textColor, m_linkColor, this);
                // The table builds its cells itself and knows nothing of the copy action, so it is
                // handed to them here.
                for (SelfSizingTextView *view : table->findChildren<SelfSizingTextView *>())
                    view->setCopyMessageAction(m_copyMessage);
                return table;
            } else {
                return rule(this);
            }
        },
        block);
}

void MarkdownMessageView::setContent(const QString &text, const QFont &baseFont, const QColor &textColor,
                                     const QColor &linkColor)
{
    // Must be compared before the members are overwritten below. Blocks do not record font or
    // colours, so a style change has to rebuild every view.
    const bool styleChanged = baseFont != m_font || textColor != m_textColor || linkColor != m_linkColor;
    // m_hasContent lets the first call through even if the text is empty and the style equals the
    // defaults.
    if (!styleChanged && text == m_text && m_hasContent)
        return;
    m_hasContent = true;
    m_text = text;
    m_font = baseFont;
    m_textColor = textColor;
    m_linkColor = linkColor;
    // Only the head is parsed and shown; the count of what was left out feeds the caption at the
    // end.
    const CardDisplayLimits::BodyHead head = CardDisplayLimits::messageHead(text);
    const QList<MarkdownBlock> blocks = MarkdownCache::blocks(head.shown);
    // Blocks are kept by position: an unchanged block keeps its view (and its selection).
    qsizetype kept = 0;
    // Counts the leading blocks that are equal in the old and new lists. From A, B, C to A, B, D,
    // E it gives 2: the view of C goes, and D and E get new ones. A block inserted at the front
    // therefore rebuilds everything after it.
    if (!styleChanged) {
        while (kept < blocks.size() && kept < m_blocks.size() && blocks[kept] == m_blocks[kept])
            ++kept;
    }
    // Runs from the back so that removing a view does not shift the positions still to be visited.
    // Afterwards m_blockViews holds exactly the kept views.
    for (qsizetype i = m_blockViews.size() - 1; i >= kept; --i) {
        QWidget *view = m_blockViews.takeAt(i);
        m_layout->removeWidget(view);
        delete view;
    }
    for (qsizetype i = kept; i < blocks.size(); ++i) {
        QWidget *view = blockView(blocks[i]);
        m_layout->addWidget(view);
        m_blockViews.append(view);
    }
    // Stored only now, since the comparison above needed the old list. Entry i here has to keep
    // matching view i in m_blockViews.
    m_blocks = blocks;
    if (head.omitted > 0) {
        if (!m_omitted)
            m_omitted = CardOverflow::omittedCaption(head.omitted, this);
        else
            m_omitted->setText(CardDisplayLimits::omittedCaption(head.omitted));
        // New block views were appended to the layout after a caption left from an earlier call,
        // so it is taken out and put back last.
        m_layout->removeWidget(m_omitted);
        m_layout->addWidget(m_omitted); // under the last block
    } else if (m_omitted) {
        // Deletes the caption and clears the pointer in one step, so a later call with omitted
        // text creates a new one.
        delete std::exchange(m_omitted, nullptr);
    }
    updateGeometry();
}

// Builds the grid once from the table. The header is in grid row 0, and each body row takes two
// grid rows, a divider and then its cells, so the second body row sits in grid row 4.
MarkdownTableView::MarkdownTableView(const MarkdownTable &table, const QFont &baseFont, const QColor &textColor,
                                     const QColor &linkColor, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("markdownTable"));
    setMaximumWidth(maxWidth);
    auto *grid = new QGridLayout(this);
    // One pixel is left free on each side for the outline that paintEvent() draws, since the child
    // widgets lie on top of it.
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    // A table without headers still gets one column. The header count rules the width: a longer
    // row loses its extra cells and a shorter one is filled with empty cells, so every list in
    // m_cells has the same length.
    const int columns = std::max<int>(1, int(table.headers.size()));
    const auto addCell = [&](const QString &text, const QFont &font, int gridRow, int column) {
        auto *holder = new QWidget(this);
        auto *box = new QHBoxLayout(holder);
        box->setContentsMargins(10, 6, 10, 6);
        auto *view = new SelfSizingTextView(holder);
        view->apply(LinkifiedTextContent{MarkdownCache::convertInline(text), font, textColor, linkColor});
        box->addWidget(view);
        // Only the horizontal policy is replaced; the vertical one stays as the text view set it.
        view->setSizePolicy(QSizePolicy::Preferred, view->sizePolicy().verticalPolicy());
        grid->addWidget(holder, gridRow, column);
        return view;
    };
    QList<SelfSizingTextView *> header;
    for (int c = 0; c < columns; ++c)
        header.append(addCell(table.headers.value(c), bold(baseFont), 0, c));
    m_cells.append(header);
    int gridRow = 1;
    for (const QStringList &row : table.rows) {
        auto *divider = new Bar(AppColor::hairline(), 0, this);
        divider->setObjectName(QStringLiteral("tableDivider"));
        divider->setFixedHeight(1);
        grid->addWidget(divider, gridRow++, 0, 1, columns);
        QList<SelfSizingTextView *> cells;
        for (int c = 0; c < columns; ++c)
            cells.append(addCell(row.value(c), baseFont, gridRow, c));
        ++gridRow;
        m_cells.append(cells);
    }
    // Runs after all rows exist. Each cell is aligned within its own holder, and the equal stretch
    // shares spare width evenly between the columns.
    for (int c = 0; c < columns; ++c) {
        for (const QList<SelfSizingTextView *> &cells : std::as_const(m_cells))
            cells[c]->parentWidget()->layout()->setAlignment(cells[c], alignmentOf(table, c) | Qt::AlignTop);
        grid->setColumnStretch(c, 1);
    }
}

// Row 0 is the first body row and row -1 the header, as the header is stored first. An index out
// of range gives null.
SelfSizingTextView *MarkdownTableView::cell(int row, int column) const
{
    return m_cells.value(row + 1).value(column);
}

void MarkdownTableView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1 pixel pen falls on whole pixels and stays inside the
    // widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(shape, 6, 6);
    // The clip makes the header's fill follow the rounded corners.
    painter.setClipPath(clip);
    if (!m_cells.isEmpty() && !m_cells.first().isEmpty()) {
        const QWidget *headerCell = m_cells.first().first()->parentWidget();
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge: a
        // header cell at y 1 with height 30 has bottom() 30 and is filled down to 31.
        painter.fillRect(QRectF(0, 0, width(), headerCell->geometry().bottom() + 1), AppColor::softer());
    }
    // Switched off before the outline is drawn, because the clip runs along the middle of that
    // line and would cut off its outer half.
    painter.setClipping(false);
    painter.setPen(QPen(AppColor::hairlineStrong(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, 6, 6);
}

} // namespace quillstead
