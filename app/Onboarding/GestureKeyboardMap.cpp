/*
 * Draws a keyboard card from a small set of inputs, lighting the key that the current practice
 * phase asks for and naming its place in a caption. Static functions turn the inputs into rows of
 * keys, key widths and caption text, so the picture depends on nothing but the inputs and the
 * widget's size. sizeHint() and paintEvent() both take their rows from drawnRows(), which keeps
 * the height asked for in step with what is painted. setInputs() asks for a new layout just when
 * the number of rows changes.
 */
#include "app/Onboarding/GestureKeyboardMap.h"

#include "app/Onboarding/OnboardingLook.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "ui/DesignTokens.h"

#include <QPainter>
#include <QPainterPath>

#include <numeric>

namespace quillstead {

namespace {

using Key = GestureKeyboardMap::Key;

Key plain(const QString &label, qreal minWidth = 0)
{
    return Key{label, Key::Look::plain, false, minWidth};
}

// A key that becomes a hot key when it alone is one of the two.
Key slot(const GestureKeyboardMap::Inputs &in, const QString &label, Keysym key)
{
    const KeyChord code{key, {}};
    // Dictation is tested first, so a key bound to both roles shows as the dictation key. The text
    // and look follow the binding in either phase, but active follows the phase: in phase 1 a
    // right Super key bound to dictation reads "Super dictate" in the ordinary colours.
    if (code == in.dictKeyCode)
        return Key{in.dictGlyph + QStringLiteral(" dictate"), Key::Look::dark, in.phase == 2};
    if (code == in.askKeyCode)
        return Key{in.askGlyph + QStringLiteral(" ask"), Key::Look::light, in.phase == 1};
    return plain(label);
}

// What a PC keyboard prints on a modifier key: its key cap, but AltGr on the right Alt key, which
// most layouts outside the US make the third-level shift.
QString printedOn(Keysym key)
{
    if (key == XKB_KEY_Alt_R)
        return QStringLiteral("AltGr");
    return HotkeyHints::keycap(HotkeyKeySpec::label({key, {}}));
}

Key slot(const GestureKeyboardMap::Inputs &in, Keysym key)
{
    return slot(in, printedOn(key), key);
}

std::vector<Key> letters(const char *row)
{
    std::vector<Key> keys;
    for (const char *c = row; *c; ++c)
        keys.push_back(plain(QString(QLatin1Char(*c))));
    return keys;
}

// Shared by the size hint and the painting, so the room kept for the caption matches the room it
// is drawn in.
qreal captionHeight()
{
    return QFontMetricsF(OnbFont::mono(10.5)).height();
}

} // namespace

GestureKeyboardMap::GestureKeyboardMap(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(caption(m_inputs));
}

void GestureKeyboardMap::setInputs(const Inputs &inputs)
{
    if (inputs == m_inputs)
        return;
    // Compared before m_inputs is replaced, as it needs the old and the new inputs. A function row
    // coming or going changes the height; any other change needs just a repaint.
    const bool rowsChange = functionRow(inputs).empty() != functionRow(m_inputs).empty();
    m_inputs = inputs;
    setAccessibleName(caption(m_inputs));
    if (rowsChange)
        updateGeometry();
    update();
}

std::vector<std::vector<Key>> GestureKeyboardMap::rows(const Inputs &in)
{
    std::vector<std::vector<Key>> out;
    out.push_back(letters("QWERTYUIOP"));
    std::vector<Key> home{slot(in, XKB_KEY_Caps_Lock)};
    for (Key &k : letters("ASDFGHJKL"))
        home.push_back(k);
    out.push_back(home);
    std::vector<Key> bottom{slot(in, XKB_KEY_Shift_L)};
    for (Key &k : letters("ZXCVBNM"))
        bottom.push_back(k);
    bottom.push_back(slot(in, XKB_KEY_Shift_R));
    out.push_back(bottom);
    // The space bar is the one key here with a minimum width; the others share what it leaves.
    out.push_back({slot(in, XKB_KEY_Control_L), slot(in, XKB_KEY_Super_L), slot(in, XKB_KEY_Alt_L),
                   plain(QString(), spaceBarMinWidth), slot(in, XKB_KEY_Alt_R), slot(in, XKB_KEY_Super_R),
                   slot(in, XKB_KEY_Control_R)});
    return out;
}

std::vector<Key> GestureKeyboardMap::functionRow(const Inputs &in)
{
    // Modifiers must be empty, so Ctrl+F5 brings up no function row. The range test and the loop
    // below rely on the F1 to F12 keysyms being consecutive.
    const auto isFunctionKey = [](const KeyChord &code) {
        return code.modifiers.isEmpty() && code.key >= XKB_KEY_F1 && code.key <= XKB_KEY_F12;
    };
    if (!isFunctionKey(in.askKeyCode) && !isFunctionKey(in.dictKeyCode))
        return {};
    std::vector<Key> keys;
    for (Keysym key = XKB_KEY_F1; key <= XKB_KEY_F12; ++key) {
        Key made = slot(in, key);
        // Twelve keys share the row: a hot key keeps room for its word and role.
        if (made.look != Key::Look::plain)
            made.minWidth = hotFunctionKeyMinWidth;
        keys.push_back(made);
    }
    return keys;
}

std::vector<std::vector<Key>> GestureKeyboardMap::drawnRows(const Inputs &in)
{
    std::vector<std::vector<Key>> drawn = rows(in);
    if (std::vector<Key> top = functionRow(in); !top.empty())
        drawn.insert(drawn.begin(), std::move(top));
    return drawn;
}

QString GestureKeyboardMap::caption(const Inputs &in)
{
    // Any phase but 1 gets the dictation caption, even one in which no key lights.
    if (in.phase == 1)
        return QStringLiteral("YOUR ONDI KEY — ") + hint(in.askKeyCode);
    return QStringLiteral("YOUR DICTATION KEY — ") + hint(in.dictKeyCode);
}

QString GestureKeyboardMap::hint(const KeyChord &keyCode)
{
    // A combo has no single place on the keyboard, so its label stands in for the position words.
    if (!keyCode.modifiers.isEmpty())
        return HotkeyKeySpec::label(keyCode).toUpper();
    switch (keyCode.key) {
    case XKB_KEY_Super_R:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Control_R:
        return QStringLiteral("RIGHT OF THE SPACEBAR");
    case XKB_KEY_Super_L:
    case XKB_KEY_Alt_L:
    case XKB_KEY_Control_L:
    case XKB_KEY_XF86Fn:
        return QStringLiteral("LEFT OF THE SPACEBAR");
    case XKB_KEY_Shift_L:
        return QStringLiteral("LEFT SHIFT");
    case XKB_KEY_Caps_Lock:
        return QStringLiteral("CAPS LOCK");
    case XKB_KEY_Shift_R:
        return QStringLiteral("RIGHT SHIFT");
    default:
        // The drawing has no function row to light: the words say where the key is.
        if (keyCode.key >= XKB_KEY_F1 && keyCode.key <= XKB_KEY_F35)
            return HotkeyKeySpec::label(keyCode).toUpper() + QStringLiteral(", IN THE TOP ROW");
        return HotkeyKeySpec::label(keyCode).toUpper();
    }
}

std::vector<qreal> GestureKeyboardMap::keyWidths(const std::vector<Key> &row, qreal width)
{
    // The gaps lie between keys, one fewer than the keys, and come off before the width is shared.
    const qreal room = std::max<qreal>(0, width - spacing * qreal(row.size() - 1));
    // Keys whose minimum exceeds an even share take their minimum; the rest share what is left.
    std::vector<bool> pinned(row.size(), false);
    qreal share = 0;
    // Pinning a key lowers the share of the others, which can push another key below its minimum,
    // so passes repeat until none is pinned. Pins are never taken back, so the loop ends. For the
    // bottom row at a widget width of 520, room is 449 and the first share 64.1; the space bar is
    // pinned at 120, and the other six get 329 / 6, about 54.8.
    for (bool changed = true; changed;) {
        changed = false;
        qreal left = room;
        std::size_t flexible = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (pinned[i])
                left -= row[i].minWidth;
            else
                ++flexible;
        }
        // With all keys pinned there is nobody to share with and nothing to divide by. When the
        // minimums alone exceed the room, the share is 0 and the row runs wider than asked.
        share = flexible ? std::max<qreal>(0, left) / qreal(flexible) : 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!pinned[i] && row[i].minWidth > share) {
                pinned[i] = true;
                changed = true;
            }
        }
    }
    std::vector<qreal> widths(row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        widths[i] = pinned[i] ? row[i].minWidth : share;
    return widths;
}

QSize GestureKeyboardMap::sizeHint() const
{
    const auto count = qreal(drawnRows(m_inputs).size());
    // Four rows give 28 + 136 + 28 + 6 = 198 plus the caption; a function row adds one key height
    // and one gap, 41.
    const qreal height = inset * 2 + keyHeight * count + spacing * count + 6 + captionHeight();
    return {520, qCeil(height)};
}

QSize GestureKeyboardMap::minimumSizeHint() const
{
    return {360, sizeHint().height()};
}

void GestureKeyboardMap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the one-pixel border falls on whole pixels and isn't cut off at the
    // widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(frame, 16, 16);
    painter.fillPath(card, OnbColor::bgElev());
    painter.setPen(QPen(OnbColor::hairline(), 1));
    painter.drawPath(card);
    painter.setClipPath(card);

    const qreal width = frame.width() - inset * 2;
    qreal y = inset;
    const QFont regular = OnbFont::mono(11);
    QFont bold = regular;
    bold.setWeight(QFont::DemiBold);
    for (const std::vector<Key> &row : drawnRows(m_inputs)) {
        const std::vector<qreal> widths = keyWidths(row, width);
        qreal x = inset;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const Key &key = row[i];
            const QRectF r(x, y, widths[i], keyHeight);
            QColor fill = OnbColor::soft(), ink = OnbColor::muted(), stroke = OnbColor::hairline();
            if (key.active && key.look == Key::Look::dark) {
                fill = AppColor::sideBg();
                ink = AppColor::sideMark();
                stroke = QColor(20, 18, 42);
            } else if (key.active && key.look == Key::Look::light) {
                fill = OnbColor::accent();
                ink = Qt::white;
                stroke = OnbColor::accentDeep();
            }
            // Painted before the key itself, so it shows only around the key's edges. It reaches 6
            // below the key, within the gap of 7 to the next row.
            if (key.active) {
                QColor glow = key.look == Key::Look::dark ? AppColor::sideBg() : OnbColor::accent();
                glow.setAlphaF(key.look == Key::Look::dark ? 0.25 : 0.45);
                QPainterPath halo;
                halo.addRoundedRect(r.translated(0, 4).adjusted(-2, -2, 2, 2), 9, 9);
                painter.fillPath(halo, glow);
            }
            QPainterPath keyShape;
            keyShape.addRoundedRect(r, 7, 7);
            painter.fillPath(keyShape, fill);
            painter.setPen(QPen(stroke, 1));
            painter.drawPath(keyShape);
            painter.setPen(ink);
            painter.setFont(key.active ? bold : regular);
            // A lit key's word and role ("Super dictate") take two lines where one is too narrow.
            painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, key.text);
            x += widths[i] + spacing;
        }
        y += keyHeight + spacing;
    }
    QFont captionFont = OnbFont::mono(10.5);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    painter.setFont(captionFont);
    painter.setPen(OnbColor::accentInk());
    // After the last row y already includes a gap; taking it off again puts the caption 6 below
    // the keys.
    painter.drawText(QRectF(inset, y + 6 - spacing, width, captionHeight()), Qt::AlignCenter, caption(m_inputs));
}

} // namespace quillstead
