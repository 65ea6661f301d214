/*
 * Decides what a provider's tile shows in the static plan(), then builds one child for it and
 * paints the tile behind. The plan is made once, in the constructor, and both the child and
 * paintEvent() read from it, so a tile does not follow later changes to the entry.
 */
#include "app/Main/Design/IntegrationBrandBadge.h"

#include "ui/DesignTokens.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillstead {

IntegrationBrandBadge::Plan IntegrationBrandBadge::plan(const QString &providerId,
                                                        const std::optional<IntegrationsCatalog::Entry> &entry,
                                                        qreal size)
{
    Plan plan;
    // The proportions come from a tile of 36 with radius 8 and glyph 16; a tile of 18 gets 4 and
    // 8.
    plan.cornerRadius = size * 8 / 36;
    plan.glyphSize = size * 16 / 36;
    // The comparison is case-sensitive: "Slack" would fall through to the catalogue branch.
    if (providerId == QLatin1String("slack")) {
        plan.background = ChannelColor::bg(ThreadChannel::slack);
        plan.symbol = QStringLiteral("number");
    } else if (providerId == QLatin1String("google")) {
        plan.background = ChannelColor::bg(ThreadChannel::email);
        plan.symbol = QStringLiteral("envelope.fill");
    } else if (providerId == QLatin1String("microsoft")) {
        plan.background = ChannelColor::bg(ThreadChannel::outlook);
        plan.symbol = QStringLiteral("person.2.fill");
    } else if (providerId == QLatin1String("linear")) {
        plan.background = LinearBrand::nordicGray();
        plan.brand = BrandGlyph::linear;
    } else {
        plan.background = QColor::fromRgb(
            IntegrationsCatalog::color(entry ? entry->brandColorHex : IntegrationsCatalog::fallbackColorHex));
        // A brand mark wins over the entry's monogram and is drawn larger than the other glyphs:
        // 18 instead of 16 on a tile of 36.
        if (const std::optional<BrandGlyph> brand = brandGlyphFromRawValue(providerId)) {
            plan.brand = brand;
            plan.glyphSize = size * 0.5;
        } else {
            // Without an entry the id's first letter stands in, so "xyz" gives "X"; an empty id
            // gives an empty letter.
            plan.letter = entry ? entry->monogram() : providerId.left(1).toUpper();
        }
    }
    return plan;
}

IntegrationBrandBadge::IntegrationBrandBadge(const QString &providerId,
                                             const std::optional<IntegrationsCatalog::Entry> &entry, qreal size,
                                             QWidget *parent)
    : QWidget(parent)
    , m_plan(plan(providerId, entry, size))
    , m_size(size)
{
    const int side = int(std::ceil(size));
    // The widget is still hidden here, so Qt holds the resize event back until it is shown; by
    // then m_glyph is set for resizeEvent() to move.
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(entry ? entry->displayName : providerId);
    if (m_plan.brand || !m_plan.symbol.isEmpty()) {
        m_glyph = new GlyphIcon(m_plan.brand, m_plan.symbol, m_plan.glyphSize, QFont::Medium, QColor(Qt::white), this);
    } else {
        auto *letter = new QLabel(m_plan.letter, this);
        letter->setFont(AppFont::geist(m_plan.glyphSize, QFont::DemiBold));
        letter->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        letter->setAlignment(Qt::AlignCenter);
        // The label fills the whole tile, so its own alignment centres the letter and
        // resizeEvent() leaves it at the origin.
        letter->setFixedSize(side, side);
        m_glyph = letter;
    }
}

void IntegrationBrandBadge::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_glyph->move((width() - m_glyph->width()) / 2, (height() - m_glyph->height()) / 2);
}

void IntegrationBrandBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_plan.background);
    painter.drawRoundedRect(QRectF(0, 0, m_size, m_size), m_plan.cornerRadius, m_plan.cornerRadius);
}

} // namespace quillstead
