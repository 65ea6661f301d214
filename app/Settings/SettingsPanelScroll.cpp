#include "app/Settings/SettingsPanelScroll.h"

#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/ScrollAreaAccess.h"

#include <QFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

SettingsPanelScroll::SettingsPanelScroll(int spacing, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("settingsPanelScroll"));
    setAccessibleName(QStringLiteral("Settings"));
    ScrollAreaAccess::holdControls(*this);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("settingsPanelColumn"));
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(spacing);
    m_column->addStretch(1);
    setWidget(column);
    // The ground shows through the column and the viewport.
    column->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void SettingsPanelScroll::addItem(QWidget *item)
{
    item->setParent(widget());
    // Before the closing stretch, so the column stays packed at the top.
    m_column->insertWidget(m_column->count() - 1, item);
}

void SettingsPanelScroll::layOutNow()
{
    QWidget *column = widget();
    // A row added to an item's nested layout leaves the item's own layout with its old heights.
    for (QWidget *item : column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (QLayout *layout = item->layout())
            layout->invalidate();
    }
    m_column->invalidate();
    const int width = viewport()->width();
    column->resize(width, std::max(viewport()->height(), column->heightForWidth(width)));
}

void SettingsPanelScroll::addDivider()
{
    addItem(divider());
}

QWidget *SettingsPanelScroll::divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("settingsDivider"));
    line->setFixedHeight(1);
    setGround(line, AppColor::hairline());
    return line;
}

} // namespace quillstead
