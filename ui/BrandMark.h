#pragma once

#include "ui/BrandImages.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

namespace quillstead {

// The application's brand mark, drawn size × size with a soft shadow when elevated.
class BrandMark : public QWidget
{
    Q_OBJECT

public:
    struct Shadow
    {
        QColor colour;
        qreal radius = 0;
        QPointF offset;
    };

    // showAccentDot is kept for callers; the drawing is the same either way.
    explicit BrandMark(qreal size = 22, bool showAccentDot = true, bool elevated = true, QWidget *parent = nullptr);

    qreal markSize() const { return m_size; }
    bool showsAccentDot() const { return m_showAccentDot; }
    bool isElevated() const { return m_elevated; }

    static Shadow shadowFor(qreal size, bool elevated);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    bool m_showAccentDot;
    bool m_elevated;
    BrandImages::RenderCache m_shadowImage;
    BrandImages::RenderCache m_markImage;
};

} // namespace quillstead
