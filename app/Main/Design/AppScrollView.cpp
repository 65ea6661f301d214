/*
 * Wraps one content widget in a vertical scroll area that keeps a gap beside its bar, can ask for
 * the content's full height and can recolour the bar. The event filter drives the first two: the
 * bar's show and hide events reset the gap, and the content's layout requests renew the size hint.
 * The bar's palette goes through applyChrome(), which remembers whether the dark one is in place.
 */
#include "app/Main/Design/AppScrollView.h"

#include "ui/DesignTokens.h"
#include "ui/ScrollAreaAccess.h"

#include <QEvent>
#include <QScrollBar>

namespace quillstead {

AppScrollView::AppScrollView(ScrollerChrome chrome, QWidget *content, QWidget *parent)
    : QScrollArea(parent)
    , m_chrome(chrome)
{
    setFrameShape(QFrame::NoFrame);
    ScrollAreaAccess::holdControls(*this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    if (content) {
        content->setAutoFillBackground(false);
        setWidget(content);
    }
    // The content needs no such call: QScrollArea::setWidget() already installs this object as its
    // filter.
    verticalScrollBar()->installEventFilter(this);
    applyChrome();
}

void AppScrollView::keepClearOfBar()
{
    // Narrowing only makes the content taller, so a bar that shows stays shown: no back-and-forth.
    const int right = verticalScrollBar()->isVisibleTo(this) ? barGap : 0;
    // Compared first, so that an unchanged margin does not set off another layout of the viewport.
    if (viewportMargins().right() != right)
        setViewportMargins(0, 0, right, 0);
}

void AppScrollView::askForContentHeight()
{
    // There is no way back: once set, the content's height counts for the rest of this view's
    // life.
    m_asksContentHeight = true;
    updateGeometry();
}

QSize AppScrollView::sizeHint() const
{
    const QSize own = QScrollArea::sizeHint();
    if (!m_asksContentHeight || !widget())
        return own;
    return {own.width(), widget()->sizeHint().height() + 2 * frameWidth()};
}

bool AppScrollView::hasHeightForWidth() const
{
    // Content that wraps needs more height when narrower.
    return m_asksContentHeight && widget() ? widget()->hasHeightForWidth() : QScrollArea::hasHeightForWidth();
}

int AppScrollView::heightForWidth(int width) const
{
    if (!m_asksContentHeight || !widget() || !widget()->hasHeightForWidth())
        return QScrollArea::heightForWidth(width);
    const int frame = 2 * frameWidth();
    // The content gets the width inside the frame, and the frame's two edges are added back to its
    // height.
    return widget()->heightForWidth(width - frame) + frame;
}

bool AppScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_asksContentHeight && watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    if (watched == verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        keepClearOfBar();
    // QScrollArea's own filter must still see the event, since it resizes the content on a layout
    // request.
    return QScrollArea::eventFilter(watched, event);
}

QPalette AppScrollView::darkScrollerPalette(const QPalette &base)
{
    QPalette dark = base;
    dark.setColor(QPalette::Window, AppColor::sideBg());
    dark.setColor(QPalette::Base, AppColor::sideBg());
    dark.setColor(QPalette::Button, AppColor::sideLine());
    dark.setColor(QPalette::Mid, AppColor::sideSeam());
    dark.setColor(QPalette::Dark, AppColor::sideMuted2());
    dark.setColor(QPalette::Light, AppColor::sideActive());
    dark.setColor(QPalette::Shadow, AppColor::sideBg2());
    dark.setColor(QPalette::WindowText, AppColor::sideFg());
    dark.setColor(QPalette::ButtonText, AppColor::sideFg());
    return dark;
}

void AppScrollView::setChrome(ScrollerChrome chrome)
{
    m_chrome = chrome;
    applyChrome();
}

void AppScrollView::applyChrome()
{
    // Setting dark twice writes once, and automatic on a view that was never dark writes nothing.
    if (m_chrome == ScrollerChrome::dark && !m_appliedDarkChrome) {
        verticalScrollBar()->setPalette(darkScrollerPalette(verticalScrollBar()->palette()));
        m_appliedDarkChrome = true;
        ++m_chromeWrites;
    } else if (m_chrome == ScrollerChrome::automatic && m_appliedDarkChrome) {
        // An empty palette of its own: the bar inherits its parent's again.
        verticalScrollBar()->setPalette(QPalette());
        verticalScrollBar()->setAttribute(Qt::WA_SetPalette, false);
        m_appliedDarkChrome = false;
        ++m_chromeWrites;
    }
}

} // namespace quillstead
