#pragma once

#include "app/Main/Tour/TourModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace quillstead {

// Where the tour's anchors are: widgets register themselves by anchor id, and the overlay asks for
// their frames in its own coordinates. When two widgets hold one anchor, the later registration wins
// while it is alive and shown. Registration neither draws nor changes layout.
class TourAnchors : public QObject
{
    Q_OBJECT

public:
    // The main window's registry unless a test installed its own.
    static TourAnchors &shared();

    void mark(TourAnchor anchor, QWidget *widget);
    // The anchor's frame in `in`'s coordinates: none when no registered widget is alive and visible
    // in the same window.
    std::optional<QRectF> frame(TourAnchor anchor, const QWidget &in) const;
    // The widget whose frame that is; null when none.
    QWidget *widget(TourAnchor anchor, const QWidget &in) const;

Q_SIGNALS:
    void anchorsChanged();

private:
    QHash<TourAnchor, QList<QPointer<QWidget>>> m_widgets;
};

// The widget reports its frame for the anchor to the shared registry.
inline void markTourAnchor(QWidget *widget, TourAnchor anchor)
{
    TourAnchors::shared().mark(anchor, widget);
}

} // namespace quillstead
