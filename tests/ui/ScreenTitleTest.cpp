/*
 * Checks which words announce a screen. Each row arranges a fresh Screen by marking, naming or
 * hiding its parts, and ScreenTitle::of then picks the text: a marked heading that is not hidden,
 * else the root's accessible name, else nothing.
 */
#include "ui/ScreenTitle.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace quillstead {
namespace {

// A screen of a small eyebrow, a large heading set in rich text, and a body; each row changes one thing.
struct Screen
{
    Screen()
    {
        auto *column = new QVBoxLayout(&root);
        eyebrow = new QLabel(QStringLiteral("Step 2 of 5"), &root);
        heading = new QLabel(QStringLiteral("Three permissions <i>and</i> you&apos;re in."), &root);
        heading->setTextFormat(Qt::RichText);
        column->addWidget(eyebrow);
        column->addWidget(heading);
        column->addWidget(new QLabel(QStringLiteral("Ondi asks only once."), &root));
    }
    // Owns the labels and deletes them, so the two pointers below are valid for as long as the
    // Screen is.
    QWidget root;
    QLabel *eyebrow;
    QLabel *heading;
};

TEST(ScreenTitle, AScreenIsSaidByItsMarkedHeadingAsAScreenReaderReadsIt)
{
    const struct
    {
        const char *name;
        std::function<void(Screen &)> arrange;
        QString expected;
    } rows[] = {
        {"rich text, said as its words", [](Screen &s) { ScreenTitle::mark(*s.heading); },
         QStringLiteral("Three permissions and you're in.")},
        {"the heading's own accessible name first",
         [](Screen &s) {
             ScreenTitle::mark(*s.heading);
             // Set after the mark, so the name has to be read when the title is asked for, not
             // when the heading is marked.
             s.heading->setAccessibleName(QStringLiteral("Three permissions"));
         },
         QStringLiteral("Three permissions")},
        {"a hidden heading is not the screen's",
         [](Screen &s) {
             ScreenTitle::mark(*s.heading);
             // The root is never shown, so isVisible() would be false for every label; only a
             // label hidden in its own right may be passed over.
             s.heading->hide();
             ScreenTitle::mark(*s.eyebrow);
         },
         QStringLiteral("Step 2 of 5")},
        {"no heading: the screen's own name", [](Screen &s) { s.root.setAccessibleName(QStringLiteral("About you")); },
         QStringLiteral("About you")},
        {"neither: nothing to say", [](Screen &) {}, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Screen screen;
        row.arrange(screen);
        EXPECT_EQ(ScreenTitle::of(screen.root), row.expected);
    }
}

} // namespace
} // namespace quillstead
