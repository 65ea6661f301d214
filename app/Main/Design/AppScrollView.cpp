#include "app/Main/Design/AppScrollView.h"

#include "ui/DesignTokens.h"
#include "ui/ScrollAreaAccess.h"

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
    applyChrome();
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
