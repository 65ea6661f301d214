#pragma once

// The buttons of the thread's cards, in four looks: primary (a card's main action: send, approve,
// save), ghost (its secondary actions: edit, cancel, discard, retry), accent (a scheduled job's
// accept) and danger (a destructive approval: deleting a file). The look has no pressed or hover variant; a disabled button is drawn faded. An optional
// leading symbol stands before the text; the text is the accessible name.

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

#include <optional>

namespace quillstead {

class CardButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Look { primary, ghost, accent, danger };

    struct Symbol
    {
        QString name;
        qreal size = 11;
        int spacing = 6;
    };

    CardButton(Look look, const QString &text, std::optional<Symbol> symbol = std::nullopt, QWidget *parent = nullptr);

    Look look() const { return m_look; }
    void setButtonText(const QString &text);
    // Text and symbol in another colour (the draft card's Edit label).
    void setLabelColour(const QColor &colour);
    QColor labelColour() const;
    QColor fillColour() const;
    std::optional<QColor> borderColour() const;
    QMargins padding() const;
    qreal radius() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolWidth() const;

    Look m_look;
    std::optional<Symbol> m_symbol;
    std::optional<QColor> m_labelColour;
};

} // namespace quillstead
