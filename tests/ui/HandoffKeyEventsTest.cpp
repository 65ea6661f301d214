/*
 * Builds Qt key and wheel events by hand and compares what the two HandoffKeyEvents conversions
 * make of them. The key test walks a table whose rows hold the parts of one event next to the
 * expected intent, where an empty optional means that the event yields none. The wheel test takes
 * one event with a pixel delta and one without, to show which delta counts. The events go straight
 * into the conversions, so no window has to receive them.
 */
#include "ui/HandoffKeyEvents.h"
#include "tests/support/QtPrinters.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Intent = std::optional<HandoffKeyIntent>;

TEST(HandoffKeyEventsTest, QtKeysAndModifiersReachTheKeyMap)
{
    struct Row
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // Three outcomes share this type: a named key, literal text, or nullopt for an event that
        // is not turned into an intent.
        Intent expected;
    };
    // Wrapping the result in Intent gives the table one type for key rows and nullopt rows. The
    // names carry their modifier as a prefix, as in "Shift+Home".
    const auto key = [](const char *name) { return Intent(HandoffKeyIntent::key(QString::fromLatin1(name))); };
    // Modifiers are folded or refused, not just copied. Alt and Control with Backspace both give
    // "Control+Backspace", Meta+Z gives "Control+z" although its text is a plain "z", and Shift is
    // dropped from Delete. Backtab means Shift+Tab even when the Shift flag is missing. Ctrl+C and
    // Ctrl+Shift+Z carry control characters as text, and must give nothing rather than be typed.
    const Row rows[] = {
        {"return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), key("Enter")},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), key("Enter")},
        {"tab", Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), key("Tab")},
        {"backtab", Qt::Key_Backtab, Qt::ShiftModifier, QString(), key("Shift+Tab")},
        {"backtab without shift", Qt::Key_Backtab, Qt::NoModifier, QString(), key("Shift+Tab")},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), key("Backspace")},
        {"ctrl backspace", Qt::Key_Backspace, Qt::ControlModifier, QString(), key("Control+Backspace")},
        {"alt backspace", Qt::Key_Backspace, Qt::AltModifier, QString(), key("Control+Backspace")},
        {"delete", Qt::Key_Delete, Qt::ShiftModifier, QString(), key("Delete")},
        {"escape", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), key("Escape")},
        {"shift home", Qt::Key_Home, Qt::ShiftModifier, QString(), key("Shift+Home")},
        {"page down", Qt::Key_PageDown, Qt::NoModifier, QString(), key("PageDown")},
        {"shift up", Qt::Key_Up, Qt::ShiftModifier, QString(), key("Shift+ArrowUp")},
        {"ctrl a", Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"), key("Control+a")},
        {"meta z", Qt::Key_Z, Qt::MetaModifier, QStringLiteral("z"), key("Control+z")},
        {"ctrl shift z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x1a"), std::nullopt},
        {"ctrl c", Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"), std::nullopt},
        {"alt left", Qt::Key_Left, Qt::AltModifier, QString(), std::nullopt},
        {"letter", Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), HandoffKeyIntent::text(QStringLiteral("A"))},
        {"space", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), HandoffKeyIntent::text(QStringLiteral(" "))},
        {"function key", Qt::Key_F5, Qt::NoModifier, QString(), std::nullopt},
    };
    for (const Row &row : rows) {
        const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers, row.text);
        EXPECT_EQ(HandoffKeyEvents::fromQtKeyEvent(event), row.expected) << row.name;
    }
}

TEST(HandoffKeyEventsTest, WheelEventsGivePixelOrLineDeltasWithQtsSign)
{
    const QPointF at(10, 10);
    // Both deltas are set, so the result tells which one is used: the pixel delta 30 gives -30,
    // while the angle delta 120 would have given -16 by the rule of the next event.
    const QWheelEvent precise(at, at, QPoint(0, 30), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
    EXPECT_EQ(HandoffKeyEvents::webWheelDeltas(precise), QPointF(0, -30));
    // With a null pixel delta the angle delta counts: 120 units make 16, and the sign is turned
    // round. So -240 across becomes 32 and 120 down the y axis becomes -16.
    const QWheelEvent lines(at, at, QPoint(), QPoint(-240, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                            false);
    EXPECT_EQ(HandoffKeyEvents::webWheelDeltas(lines), QPointF(32, -16));
}

} // namespace
} // namespace quillstead
