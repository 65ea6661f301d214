#pragma once

// The frame every proposal card is drawn in: skin A (padded, a hue stripe down the leading edge,
// opened by an eyebrow) or skin B (unpadded, opened by a tinted band header), and the fade of a
// rejected card.

#include "app/Main/Design/BrandGlyphs.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QPainter;
class QPainterPath;
class QVBoxLayout;

namespace quillstead {

// The monospaced caption font with its letter tracking (eyebrows, card headers).
QFont trackedMono(qreal size, qreal tracking);
// A card's ground: the shadow one point down and the paper fill of the rounded shape it returns.
QPainterPath paintCardGround(QPainter &painter, const QRectF &card, qreal radius);
// The hairline border of a card, drawn inside the rounded shape.
void strokeCardBorder(QPainter &painter, const QRectF &card, qreal radius);

class GlyphIcon;

// A symbol and an upper-cased label in the hue (muted when dimmed); a status word at the trailing edge.
class CardEyebrow : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString icon;
        QString label;
        std::optional<QString> status;
        QColor hue;
        bool dimmed = false;
        std::optional<BrandGlyph> brand;
    };

    explicit CardEyebrow(const Content &content, QWidget *parent = nullptr);

    QLabel *labelView() const { return m_label; }
    QLabel *statusView() const { return m_status; } // null without a status
    GlyphIcon *glyph() const { return m_glyph; }

private:
    GlyphIcon *m_glyph = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_status = nullptr;
};

// The eyebrow on a band tinted with the hue, a hue rule along its bottom.
class CardBandHeader : public QWidget
{
    Q_OBJECT
public:
    explicit CardBandHeader(CardEyebrow::Content content, QWidget *parent = nullptr);
    CardEyebrow *eyebrow() const { return m_eyebrow; }
    // Where the tint goes: the header's rectangle, cut to the rounded shape of the card it sits in.
    QPainterPath bandShape() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CardEyebrow *m_eyebrow;
    QColor m_hue;
};

// The card's white ground, border, corners and shadow; content goes into body().
class CardSkin : public QFrame
{
    Q_OBJECT
public:
    enum class Kind { a, b };
    static constexpr int maxWidth = 620;

    // Skin A draws the stripe in `hue`; skin B ignores it.
    CardSkin(Kind kind, QColor hue, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QVBoxLayout *body() const { return m_body; }
    qreal radius() const { return m_kind == Kind::a ? 11 : 12; }
    // The card's shape less the shadow's point below, in the skin's coordinates.
    QRectF cardRect() const { return QRectF(rect()).adjusted(0, 0, 0, -1); }
    // A rejected card draws its chrome (stripe, border, band tint) at 0.58 opacity; its words keep
    // their colour, so they still read at AA contrast. It stays laid out and interactive.
    void setRejected(bool rejected);
    bool isRejected() const { return m_rejected; }
    qreal chromeOpacity() const { return m_rejected ? 0.58 : 1.0; }
    // Skin A's stripe (a card whose hue follows its payload, like a Drive deletion's red).
    void setHue(const QColor &hue);
    const QColor &hue() const { return m_hue; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    QColor m_hue;
    QVBoxLayout *m_body;
    bool m_rejected = false;
};

} // namespace quillstead
