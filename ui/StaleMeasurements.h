#pragma once

// For layouts and labels that keep measurements between passes: the filter on an item's widget, and
// the events after which what was measured is stale.

#include <QEvent>
#include <QLayoutItem>
#include <QWidget>

namespace quillstead {

// Installs `filter` on the item's widget (none for a spacer or a layout), or removes it.
inline void watchItemWidget(QLayoutItem *item, QObject *filter, bool on)
{
    if (QWidget *widget = item->widget()) {
        if (on)
            widget->installEventFilter(filter);
        else
            widget->removeEventFilter(filter);
    }
}

// The widget's own layout asks for a pass (its content changed), or its look changed.
inline bool makesMeasurementsStale(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        return true;
    default:
        return false;
    }
}

// A label's own change events after which its text measures differently.
inline bool makesLabelMeasurementsStale(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        return true;
    default:
        return false;
    }
}

} // namespace quillstead
