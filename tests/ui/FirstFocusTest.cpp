/*
 * Checks which control of a screen takes the keyboard focus first: a marked one that is enabled,
 * else the first Tab stop not passed over, else none. Each row arranges a fresh Screen, asks
 * FirstFocus::of for the control, then lets FirstFocus::enter move the focus and report whether
 * there was a place for it.
 */
#include "ui/FirstFocus.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace quillstead {
namespace {

// A screen of a title bar's help link, a heading, and two controls; each row changes one thing about it.
struct Screen
{
    Screen()
    {
        // Qt's Tab chain follows the order in which widgets are created under a window, so the
        // order here makes help the first stop, then first, then main.
        auto *column = new QVBoxLayout(&root);
        help = new QPushButton(QStringLiteral("Need help?"), &root);
        column->addWidget(help);
        column->addWidget(new QLabel(QStringLiteral("Welcome."), &root));
        first = new QPushButton(QStringLiteral("Skip"), &root);
        main = new QPushButton(QStringLiteral("Continue"), &root);
        column->addWidget(first);
        column->addWidget(main);
    }
    // Owns the buttons as their parent; the pointers below are valid only as long as it lives.
    QWidget root;
    QPushButton *help;
    QPushButton *first;
    QPushButton *main;
};

TEST(FirstFocus, AScreenStartsOnItsMarkedControlOrItsFirstStopPastTheOnesPassedOver)
{
    const struct
    {
        const char *name;
        std::function<void(Screen &)> arrange;
        std::function<QWidget *(Screen &)> expected;
    } rows[] = {
        {"the first stop of the Tab chain", [](Screen &) {}, [](Screen &s) { return s.help; }},
        {"the title bar's help passed over", [](Screen &s) { FirstFocus::passOver(*s.help); },
         [](Screen &s) { return s.first; }},
        {"the marked main action", [](Screen &s) { FirstFocus::mark(*s.main); }, [](Screen &s) { return s.main; }},
        {"a marked control that is disabled is not the one",
         [](Screen &s) {
             FirstFocus::mark(*s.main);
             s.main->setEnabled(false);
             FirstFocus::passOver(*s.help);
         },
         [](Screen &s) { return s.first; }},
        {"hidden and pointer-only controls are not stops",
         [](Screen &s) {
             // An explicit hide outlasts the later show() of the root, which shows only children
             // not hidden by hand.
             s.help->hide();
             s.first->setFocusPolicy(Qt::ClickFocus);
         },
         [](Screen &s) { return s.main; }},
        {"nothing to start on",
         [](Screen &s) {
             for (QPushButton *b : {s.help, s.first, s.main})
                 b->setFocusPolicy(Qt::NoFocus);
         },
         [](Screen &) { return nullptr; }},
    };
    for (const auto &row : rows) {
        Screen screen;
        row.arrange(screen);
        screen.root.show();
        // The focus widget is reported for the active window only, so this must come before enter.
        QApplication::setActiveWindow(&screen.root);
        QWidget *expected = row.expected(screen);
        EXPECT_EQ(FirstFocus::of(screen.root), expected) << row.name;
        EXPECT_EQ(FirstFocus::enter(screen.root), expected != nullptr) << row.name;
        if (expected) {
            EXPECT_EQ(QApplication::focusWidget(), expected) << row.name;
        }
    }
}

} // namespace
} // namespace quillstead
