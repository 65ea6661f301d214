/*
 * Supplies the shared layout, icon, labels, background and folding for warning strips. A strip
 * calls row() first, adds its icon and texts to that row, calls paint() from its own paint event
 * and uses setFolded() to appear or vanish.
 */
#include "app/Main/BannerStrip.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

QHBoxLayout *BannerStrip::row(QWidget *strip)
{
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 8, 14, 9); // the hairline takes the last pixel
    row->setSpacing(10);
    return row;
}

GlyphIcon *BannerStrip::addIcon(QHBoxLayout *row, QWidget *strip, const QString &symbol)
{
    auto *icon = new GlyphIcon(std::nullopt, symbol, 14, QFont::DemiBold, AppColor::badgeWaitFg(), strip);
    row->addWidget(icon);
    return icon;
}

BannerStrip::Texts BannerStrip::addTexts(QHBoxLayout *row, QWidget *strip, const QString &namePrefix)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    Texts texts{
        textLabel(QString(), AppFont::geist(13, QFont::Medium), AppColor::fg(), namePrefix + QStringLiteral("Title"),
                  strip),
        textLabel(QString(), AppFont::geist(12), AppColor::muted(), namePrefix + QStringLiteral("Body"), strip)};
    // Only the body wraps; the title stays on one line.
    texts.body->setWordWrap(true);
    column->addWidget(texts.title);
    column->addWidget(texts.body);
    row->addLayout(column, 1);
    return texts;
}

void BannerStrip::paint(QWidget *strip)
{
    QPainter painter(strip);
    painter.fillRect(strip->rect(), AppColor::badgeWaitBg());
    // Drawn after the ground so that it stays visible: in a strip 40 pixels high it fills row 39.
    painter.fillRect(QRect(0, strip->height() - 1, strip->width(), 1), AppColor::hairline());
}

void BannerStrip::setFolded(QWidget *strip, bool folded)
{
    if (folded) {
        strip->setFixedHeight(0);
    } else {
        // Folding set both the minimum and the maximum height to 0, so both must be released, or
        // the strip would stay closed.
        strip->setMinimumHeight(0);
        strip->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    strip->updateGeometry();
    strip->update();
}

} // namespace quillstead
