#pragma once

#include "platform/Input/KeyChord.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace quillstead {

// What the keyboard drawing shows: the practice phase (1 the assistant key, 2 the dictation key,
// any other lights nothing), both hot keys and their key cap texts ("Alt", "Super").
struct GestureKeyboardInputs
{
    int phase = 1;
    KeyChord askKeyCode{XKB_KEY_Alt_R};
    KeyChord dictKeyCode{XKB_KEY_Super_R};
    QString askGlyph;
    QString dictGlyph;
    bool operator==(const GestureKeyboardInputs &) const = default;
};

// A drawn PC keyboard showing where the two hot keys sit: the current practice phase's key lights up
// (phase 1 the assistant key in the accent, phase 2 the dictation key dark) and the caption names
// its position in words. The bottom row is Ctrl, Super, Alt, space, AltGr, Super, Ctrl. A hot key is
// matched as a whole binding, so a combo or Fn (no PC key reports it) lights nothing; the caption still
// names it. A hot key from F1 to F12 draws the function row above the letters, and lights there. No state
// of its own.
class GestureKeyboardMap : public QWidget
{
    Q_OBJECT
public:
    using Inputs = GestureKeyboardInputs;

    // One key as drawn.
    struct Key
    {
        enum class Look { plain, light, dark };
        QString text;
        Look look = Look::plain;
        bool active = false;
        qreal minWidth = 0;
        bool operator==(const Key &) const = default;
    };

    static constexpr qreal keyHeight = 34;
    static constexpr qreal spacing = 7;
    static constexpr qreal inset = 14;
    static constexpr qreal spaceBarMinWidth = 120;
    static constexpr qreal hotFunctionKeyMinWidth = 64;

    explicit GestureKeyboardMap(Inputs inputs = {}, QWidget *parent = nullptr);

    void setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return m_inputs; }

    // The four rows as the inputs light them.
    static std::vector<std::vector<Key>> rows(const Inputs &inputs);
    // F1 to F12 while either hot key is one of them alone, drawn above the rows; else empty.
    static std::vector<Key> functionRow(const Inputs &inputs);
    static QString caption(const Inputs &inputs);
    // The position words of a hot key: "RIGHT OF THE SPACEBAR", "CAPS LOCK", "F5, IN THE TOP ROW", else the
    // label upper-cased.
    static QString hint(const KeyChord &keyCode);
    // Where each key of a row goes across `width`: keys share it, the space bar at least 120.
    static std::vector<qreal> keyWidths(const std::vector<Key> &row, qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The function row, when drawn, then the four rows.
    static std::vector<std::vector<Key>> drawnRows(const Inputs &inputs);

    Inputs m_inputs;
};

} // namespace quillstead
