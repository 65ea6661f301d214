/*
 * Builds the common top of a list screen and the scrolling page under it. makeListScreenFrame
 * stacks a ScreenSectionHead over an AppScrollView and hands back the pieces, so a screen fills
 * `stack` and later changes the subtitle through `head`. A screen that rebuilds its rows passes
 * the old ones to discardLater.
 */
#include "app/Main/Design/ScreenSectionHead.h"

#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/RowPlacement.h"
#include "app/Main/Design/TintedPill.h"
#include "ui/DecorativeAccessible.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/ScreenTitle.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

ScreenSectionHead::ScreenSectionHead(const QString &symbol, qreal symbolSize, const QString &title,
                                     const QString &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("screenSectionHead"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(12);
    // A tile, not a button: it takes no clicks.
    auto *tile = new GlyphButton(
        {symbol, symbolSize, AppColor::accentInk(), AppColor::faded(AppColor::accent(), 0.16), 8}, 32, this);
    tile->setObjectName(QStringLiteral("sectionHeadTile"));
    // Clicks pass through to the head behind the tile, and the focus policy below keeps it out of
    // the tab order.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->setFocusPolicy(Qt::NoFocus);
    // The title beside it says what the screen is: a reader passes over the tile.
    DecorativeAccessible::mark(tile);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = textLabel(title, AppFont::geist(15, QFont::DemiBold), AppColor::fg(), QStringLiteral("sectionHeadTitle"),
                        this);
    m_subtitle
        = textLabel(subtitle, AppFont::geist(11), AppColor::muted(), QStringLiteral("sectionHeadSubtitle"), this);
    ScreenTitle::mark(*m_title);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts);
    // The stretch takes the spare width, which keeps the texts at the left and pushes `trailing`
    // to the right edge.
    row->addStretch(1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    }
}

void ScreenSectionHead::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

// The rule is the bottom pixel row inside the head: at a height of 60 it fills y = 59, within the
// 14 pixel bottom margin and so clear of the children.
void ScreenSectionHead::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::hairline());
}

// Hidden first, because a widget without a parent counts as a window of its own. After the call
// the caller must not use the pointer past the current event.
void discardLater(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

ListScreenFrame makeListScreenFrame(QWidget *screen, const QString &symbol, qreal symbolSize, const QString &title,
                                    QWidget *headTrailing, int horizontalMargin, int verticalMargin, int spacing)
{
    setGround(screen, AppColor::bgElev());
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ListScreenFrame frame;
    // The subtitle starts empty, to be set through setSubtitle.
    frame.head = new ScreenSectionHead(symbol, symbolSize, title, QString(), headTrailing, screen);
    column->addWidget(frame.head);
    auto *page = new QWidget;
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    frame.column = new QWidget(page);
    // The cap leaves out the page margins: with a horizontal margin of 24 the column stops growing
    // once the page is 920 + 2 * 24 = 968 wide.
    frame.column->setMaximumWidth(920);
    frame.stack = new QVBoxLayout(frame.column);
    frame.stack->setContentsMargins(0, 0, 0, 0);
    frame.stack->setSpacing(spacing);
    addPlaced(centring, frame.column, Qt::AlignHCenter, Qt::AlignTop);
    frame.scroll = new AppScrollView(ScrollerChrome::automatic, page, screen);
    frame.scroll->setAccessibleName(title);
    // Stretch 1 gives the page all the height the head leaves.
    column->addWidget(frame.scroll, 1);
    return frame;
}

} // namespace quillstead
