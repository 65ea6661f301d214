#pragma once

#include "ui/BrandImages.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

namespace quillstead {

enum class BrandGlyph { linear, attio };

QString rawValue(BrandGlyph glyph);
std::optional<BrandGlyph> brandGlyphFromRawValue(const QString &raw);

// A system symbol, or one of the brand glyphs tinted in the colour, in a size × size box (a brand
// glyph fills 1.15 × size, fitted by aspect ratio). The symbol font has one weight, so the weight
// callers pass changes nothing.
class GlyphIcon : public QWidget
{
    Q_OBJECT

public:
    GlyphIcon(std::optional<BrandGlyph> brand, QString symbol, qreal size, QFont::Weight weight,
              QColor colour = QColor(), QWidget *parent = nullptr);

    const std::optional<BrandGlyph> &brand() const { return m_brand; }
    const QString &symbol() const { return m_symbol; }
    qreal glyphSize() const { return m_size; }
    void setColour(const QColor &colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<BrandGlyph> m_brand;
    QString m_symbol;
    qreal m_size;
    QColor m_colour;
    BrandImages::RenderCache m_brandImage;
};

} // namespace quillstead
