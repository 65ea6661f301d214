#pragma once

// The card on the Discover tab that opens the starter library: a mosaic of six tiles, the title
// with the library's skill count, a summary and an arrow. The whole card is one button; under the
// pointer it lifts a point, its glow deepens and the arrow moves right.

#include <QAbstractButton>

class QGraphicsDropShadowEffect;
class QLabel;

namespace quillstead {

class HoverMotion;
class MotionValue;

class LibraryDoor : public QAbstractButton
{
    Q_OBJECT
public:
    static const QColor &subInk();
    // The hover's ease-out; the glow's opacity at rest and under the pointer.
    static constexpr int hoverMs = 160;
    static constexpr qreal restGlow = 0.10;
    static constexpr qreal hoverGlow = 0.18;

    // Counts the starter library's entries itself, so no caller can show another number.
    explicit LibraryDoor(QWidget *parent = nullptr);

    bool isHovering() const;
    // Whether the hover moves over time (off: it lands at once).
    void setAnimated(bool animated);
    // 0 at rest to 1 lifted; what a test drives to its end.
    MotionValue *lift() const;
    QGraphicsDropShadowEffect *glow() const { return m_glow; }
    // "<n> helpers", plural for every count.
    static QString countText(int skillCount);
    QLabel *countBadge() const { return m_count; }
    QWidget *arrow() const { return m_arrow; }
    QWidget *body() const { return m_body; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    HoverMotion *m_hover;              // parent: this
    QGraphicsDropShadowEffect *m_glow; // parent: this
    QWidget *m_body;
    QLabel *m_count;
    QWidget *m_arrow;
};

} // namespace quillstead
