#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>

#include <optional>

namespace quillstead {

// A plain button drawn as a capsule of the accent colour with its text in white; the whole capsule
// takes clicks and the text is its accessible name. Used by the window's banners and sheets.
class AccentPillButton : public QAbstractButton
{
    Q_OBJECT

public:
    AccentPillButton(const QString &text, const QFont &font, QMargins padding, QWidget *parent = nullptr);

    // A rounded rectangle of that radius instead of a capsule.
    void setCornerRadius(qreal radius);
    // A symbol before the text, in white, with 5 points between them.
    void setLeadingSymbol(const QString &symbol, qreal size);
    // Other colours than the accent fill and white ink.
    void setColours(const QColor &fill, const QColor &ink);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The symbol and the space after it; none without a symbol.
    int symbolWidth() const;

    QMargins m_padding;
    std::optional<qreal> m_radius;
    QString m_symbol;
    qreal m_symbolSize = 0;
    std::optional<QColor> m_fill;
    std::optional<QColor> m_ink;
};

} // namespace quillstead
