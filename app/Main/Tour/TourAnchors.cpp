/*
 * Keeps a list of weakly held widgets for each anchor, in order of registration, and answers a
 * lookup by walking that list from its newest end. A frame is worked out afresh at each request,
 * so it follows a widget that has moved or been resized.
 */
#include "app/Main/Tour/TourAnchors.h"

#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

TourAnchors &TourAnchors::shared()
{
    return SharedInstance<TourAnchors>::get();
}

void TourAnchors::mark(TourAnchor anchor, QWidget *widget)
{
    QList<QPointer<QWidget>> &list = m_widgets[anchor];
    // Taking out the widget's own earlier entry first makes a repeated mark move it to the newest
    // place.
    list.removeIf([widget](const QPointer<QWidget> &held) { return !held || held == widget; });
    list.append(widget);
    Q_EMIT anchorsChanged();
}

QWidget *TourAnchors::widget(TourAnchor anchor, const QWidget &in) const
{
    const auto found = m_widgets.constFind(anchor);
    if (found == m_widgets.constEnd())
        return nullptr;
    for (auto it = found->crbegin(); it != found->crend(); ++it) {
        QWidget *widget = *it;
        if (widget && widget->window() == in.window() && widget->isVisible())
            return widget;
    }
    return nullptr;
}

std::optional<QRectF> TourAnchors::frame(TourAnchor anchor, const QWidget &in) const
{
    const QWidget *widget = this->widget(anchor, in);
    if (!widget)
        return std::nullopt;
    // Both origins are mapped to the shared window, so neither widget needs to be the other's
    // parent.
    const QPoint topLeft = widget->mapTo(in.window(), QPoint(0, 0)) - in.mapTo(in.window(), QPoint(0, 0));
    return QRectF(topLeft, widget->size());
}

} // namespace quillstead
