#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPushButton>

#include <optional>

namespace quillstead {

// A plain button drawn as its text in one font and colour, optionally on a filled and or bordered
// rounded shape with padding around the text (radius none: a capsule). The text is its accessible name.
class PlainTextButton : public QPushButton
{
    Q_OBJECT

public:
    struct Look
    {
        QFont font;
        QColor colour;
        std::optional<QColor> fill;
        std::optional<QColor> border;
        QMargins padding;
        std::optional<qreal> radius;
        bool underline = false;
        QString trailingSymbol; // drawn after the text, 7 apart
        qreal trailingSize = 12;
    };

    PlainTextButton(const QString &text, Look look, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    void setLook(Look look);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace quillstead
