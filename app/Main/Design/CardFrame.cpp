/*
 * Builds a card from nested widgets and paints its frame behind them. CardSkin paints ground,
 * stripe and border, and holds an inner widget whose layout takes the content. A CardBandHeader
 * among that content finds its skin by walking up its parents at paint time, then takes the card's
 * rectangle, radius and chrome opacity from it. Both clip to the same rounded shape, so stripe and
 * band follow the card's corners.
 */
#include "app/Main/Design/CardFrame.h"

#include "core/Chat/Payloads/CardKinds.h"
#include "ui/DesignTokens.h"
#include "ui/RoleAccessible.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillstead {

QFont trackedMono(qreal size, qreal tracking)
{
    QFont font = AppFont::geistMono(size);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QPainterPath paintCardGround(QPainter &painter, const QRectF &card, qreal radius)
{
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    // The shadow goes down first, so the paper lies over it and only the offset edge is left to
    // show.
    painter.fillPath(shape.translated(0, 1), AppColor::cardShadow());
    painter.fillPath(shape, AppColor::paper());
    return shape;
}

void strokeCardBorder(QPainter &painter, const QRectF &card, qreal radius)
{
    painter.setPen(QPen(AppColor::hairlineStrong(), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen of width 1 is centred on its path, so the path moves in by half a point to keep the
    // whole stroke inside: on a card 620 wide the line runs from x 0.5 to 619.5 and its ink from 0
    // to 620.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

CardEyebrow::CardEyebrow(const Content &content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cardEyebrow"));
    const QColor tint = content.dimmed ? AppColor::muted() : content.hue;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_glyph = new GlyphIcon(content.brand, content.icon, 10, QFont::Medium, tint, this); // parent: this
    row->addWidget(m_glyph, 0, Qt::AlignVCenter);
    // Upper case by the default Unicode mapping, whatever the user's locale.
    m_label = textLabel(content.label.toUpper(), trackedMono(10, 1.3), tint, QStringLiteral("cardEyebrowLabel"), this);
    m_label->setWordWrap(true);
    // The stretch gives the label all spare width, which pushes a status to the trailing edge.
    row->addWidget(m_label, 1);
    if (content.status) {
        // The row's own spacing of 6 still applies between label and status; 2 more make the gap
        // 8.
        row->addSpacing(8 - 6);
        // Every kind fails with the table's one failed word, so the header alone tells a failure apart.
        const bool failed = content.status->compare(CardStatusWords().failed, Qt::CaseInsensitive) == 0;
        // The status colour depends on the failed word alone, so a dimmed eyebrow still shows a
        // failure in the danger colour.
        m_status
            = textLabel(content.status->toUpper(), trackedMono(10, 1.1),
                        failed ? AppColor::dangerFg() : AppColor::muted2(), QStringLiteral("cardEyebrowStatus"), this);
        row->addWidget(m_status, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
}

namespace {

// Returns the nearest skin above the widget, or null when it sits in none; callers then paint
// uncut and at full opacity.
const CardSkin *skinOf(const QWidget &widget)
{
    for (const QWidget *up = widget.parentWidget(); up; up = up->parentWidget()) {
        if (const auto *skin = qobject_cast<const CardSkin *>(up))
            return skin;
    }
    return nullptr;
}

} // namespace

CardBandHeader::CardBandHeader(CardEyebrow::Content content, QWidget *parent)
    : QWidget(parent)
    , m_hue(content.hue)
{
    setObjectName(QStringLiteral("cardBandHeader"));
    // Without a brand the eyebrow is left with the icon symbol. `content` is a copy, so the
    // caller's brand stays.
    content.brand.reset();
    auto *layout = new QVBoxLayout(this);
    // The extra point at the bottom is the room the one-point rule is painted in.
    layout->setContentsMargins(15, 10, 15, 10 + 1);
    m_eyebrow = new CardEyebrow(content, this); // parent: this
    layout->addWidget(m_eyebrow);
}

QPainterPath CardBandHeader::bandShape() const
{
    QPainterPath band;
    band.addRect(rect());
    if (const auto *skin = skinOf(*this)) {
        QPainterPath card;
        // Moves the card's rectangle into the header's coordinates. For a header 40 below the
        // skin's top the card starts at y -40, so its top corners lie above the band and leave it
        // uncut.
        card.addRoundedRect(skin->cardRect().translated(mapFrom(skin, QPointF(0, 0))), skin->radius(), skin->radius());
        return band.intersected(card);
    }
    return band;
}

void CardBandHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The band stays inside the card's rounded corners.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(bandShape());
    const auto *skin = skinOf(*this);
    painter.setOpacity(skin ? skin->chromeOpacity() : 1.0);
    QColor band = m_hue;
    band.setAlphaF(0.08);
    painter.fillRect(rect(), band);
    QColor rule = m_hue;
    rule.setAlphaF(0.16);
    // The rule lies over the tint, so the two add up: 1 - 0.92 * 0.84 gives about 0.23 of the hue
    // at full chrome opacity.
    painter.fillRect(QRect(0, height() - 1, width(), 1), rule);
}

CardSkin::CardSkin(Kind kind, QColor hue, QWidget *parent)
    : QFrame(parent)
    , m_kind(kind)
    , m_hue(std::move(hue))
{
    setObjectName(kind == Kind::a ? QStringLiteral("cardSkinA") : QStringLiteral("cardSkinB"));
    // Only the look of a card: a screen reader hears the card's group around it, never a window frame.
    RoleAccessible::readAs(*this, QAccessible::Client);
    setMaximumWidth(maxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *outer = new QVBoxLayout(this);
    // One point below for the shadow.
    outer->setContentsMargins(0, 0, 0, 1);
    outer->setSpacing(0);
    auto *inner = new QWidget(this); // parent: this
    inner->setObjectName(QStringLiteral("cardBody"));
    // Content added through body() becomes a child of this inner widget, not of the skin itself,
    // which is why skinOf() climbs more than one level.
    m_body = new QVBoxLayout(inner);
    if (kind == Kind::a)
        m_body->setContentsMargins(16, 15, 16, 15);
    else
        m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(kind == Kind::a ? 8 : 0);
    outer->addWidget(inner);
}

void CardSkin::setHue(const QColor &hue)
{
    if (hue == m_hue)
        return;
    m_hue = hue;
    update();
}

void CardSkin::setRejected(bool rejected)
{
    if (rejected == m_rejected)
        return;
    m_rejected = rejected;
    update();
    // The bands read chromeOpacity() while painting; findChildren() searches the whole subtree, so
    // it reaches them inside the inner widget.
    for (auto *band : findChildren<CardBandHeader *>())
        band->update();
}

QSize CardSkin::sizeHint() const
{
    QSize hint = QFrame::sizeHint();
    hint.setWidth(maxWidth);
    return hint;
}

void CardSkin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const qreal r = radius();
    const QPainterPath shape = paintCardGround(painter, card, r);
    // Set only after the ground is painted, so a rejected card keeps its full paper and shadow. It
    // precedes save(), so it still holds for the border after restore() has lifted the stripe's
    // clip.
    painter.setOpacity(chromeOpacity());
    if (m_kind == Kind::a) {
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(QRectF(card.left(), card.top(), 2, card.height()), m_hue);
        painter.restore();
    }
    strokeCardBorder(painter, card, r);
}

} // namespace quillstead
