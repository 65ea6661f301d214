#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace quillstead {

// A plain button whose label is a leading symbol, a text and a trailing symbol in one colour; the
// whole rectangle is clickable and the text is its accessible name.
class SymbolTextButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look
    {
        QString leadingSymbol;
        qreal leadingSize = 11;
        QFont textFont;
        QString trailingSymbol;
        qreal trailingSize = 9;
        QColor colour;
        int spacing = 5;
    };

    explicit SymbolTextButton(Look look, QWidget *parent = nullptr);

    void setLook(Look look);
    const Look &look() const { return m_look; }

    // Where the symbols and text are drawn: inside the contents margins, from the leading edge. The
    // whole rectangle, margins included, takes clicks.
    QRectF labelRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace quillstead
