#include "app/Services/Dictation/TextInserter.h"
#include "core/Services/Async/Clock.h"
#include "platform/Accessibility/Accessibility.h"
#include "platform/Desktop/FrontApplication.h"
#include "platform/Input/SyntheticKeys.h"
#include "platform/Input/X11SyntheticKeys.h"
#include "tests/app/Services/Dictation/DictationTestDriving.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#ifdef QUILLSTEAD_HAVE_X11

using namespace quillstead;

namespace {

// The inserter against the real desktop seams: XTest keys into this process's own Qt window, read
// back over AT-SPI from its worker while the GUI thread serves the window's accessibility.
class TextInserterUnderAtspi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::onPrivateAccessibleDisplay())
            GTEST_SKIP() << test::privateAccessibleDisplayOnly;
        ASSERT_TRUE(keys.isOpen());
        window.setLayout(new QVBoxLayout); // parent: window
        field.setAccessibleName(QStringLiteral("Message"));
        password.setAccessibleName(QStringLiteral("Password"));
        password.setEchoMode(QLineEdit::Password);
        window.layout()->addWidget(&field);
        window.layout()->addWidget(&password);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(focus(field));
    }
    // Focus, then the bus's focus event reaching the worker.
    bool focus(QLineEdit &edit)
    {
        edit.setFocus();
        const QString role = &edit == &password ? QStringLiteral("password text") : QStringLiteral("text");
        return test::processEventsUntil([&] { return test::waitForTask(accessibility->focusedElement()).role == role; },
                                        5000);
    }
    bool fieldShows(const QString &text)
    {
        return test::processEventsUntil([&] { return field.text() == text; }, 5000);
    }

    QWidget window;
    QLineEdit field;
    QLineEdit password;
    const std::unique_ptr<Accessibility> accessibility = Accessibility::create({});
    X11SyntheticKeys keys;
    test::RecordingPasteboard pasteboard;
    FixedFrontApplicationWatcher front;
    TextInserter inserter{*accessibility, keys, pasteboard, front, Clock::shared()};
};

TEST_F(TextInserterUnderAtspi, TypesIntoTheFocusedFieldAndRevisesIt)
{
    const QString words = QStringLiteral("Gr\u00FC\u00DFe \U0001F44B done");
    EXPECT_EQ(test::waitForTask(inserter.insert(words)), TextInsertOutcome::typed);
    ASSERT_TRUE(fieldShows(words));
    EXPECT_TRUE(pasteboard.written.isEmpty());

    const auto context = test::waitForTask(inserter.surroundingContext());
    ASSERT_TRUE(context);
    EXPECT_EQ(context->before, words); // the caret counted in UTF-16 units, past the emoji
    EXPECT_EQ(context->after, QString());

    EXPECT_TRUE(test::waitForTask(inserter.replaceLastInsertion(words, QStringLiteral("Hello there"))));
    ASSERT_TRUE(fieldShows(QStringLiteral("Hello there"))) << qPrintable(field.text());

    field.setCursorPosition(2); // the user clicked elsewhere
    EXPECT_FALSE(test::waitForTask(inserter.replaceLastInsertion(QStringLiteral("Hello there"), QStringLiteral("x"))));
    EXPECT_EQ(field.text(), QStringLiteral("Hello there"));
}

TEST_F(TextInserterUnderAtspi, APasswordFieldIsRefusedAndNeverRead)
{
    ASSERT_TRUE(focus(password));
    password.setText(QStringLiteral("hunter2"));
    EXPECT_EQ(test::waitForTask(inserter.insert(QStringLiteral("secret words"))), TextInsertOutcome::refusedSecure);
    EXPECT_EQ(password.text(), QStringLiteral("hunter2"));
    EXPECT_TRUE(pasteboard.written.isEmpty());
    EXPECT_FALSE(test::waitForTask(inserter.surroundingContext()));
    EXPECT_FALSE(test::waitForTask(inserter.snapshot()));
}

// Run in a process of its own (scripts/accessibility-xvfb): the bus's listener must not have heard the
// focus move. The onboarding practice is such a case: its note field has the focus from the start,
// the dictation into it is the application's first, and the window is its own.
TEST(TextInserterFirstQueryUnderAtspi, TypesIntoTheFieldFocusedBeforeAnyQuery)
{
    if (!test::onPrivateAccessibleDisplay())
        GTEST_SKIP() << test::privateAccessibleDisplayOnly;
    QWidget window;
    window.setLayout(new QVBoxLayout); // parent: window
    QPlainTextEdit note;
    note.setAccessibleName(QStringLiteral("Notes"));
    window.layout()->addWidget(&note);
    window.show();
    window.activateWindow();
    note.setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return note.hasFocus() && window.isActiveWindow(); }, 5000));

    FixedFrontApplicationWatcher front;
    front.set(FrontApplication{window.winId(), QStringLiteral("Quillstead"), QStringLiteral("quillstead"),
                               QCoreApplication::applicationPid(), true, std::nullopt});
    // Made only now, as the application makes it at the first dictation.
    const std::unique_ptr<Accessibility> accessibility = Accessibility::create([&front]() -> std::optional<qint64> {
        const std::optional<FrontApplication> app = front.current();
        return app ? app->pid : std::nullopt;
    });
    X11SyntheticKeys keys;
    ASSERT_TRUE(keys.isOpen());
    test::RecordingPasteboard pasteboard;
    TextInserter inserter{*accessibility, keys, pasteboard, front, Clock::shared()};

    const QString words = QStringLiteral("Renko owns the Q2 deck, due Friday.");
    EXPECT_EQ(test::waitForTask(inserter.insert(words)), TextInsertOutcome::typed);
    EXPECT_TRUE(test::processEventsUntil([&] { return note.toPlainText() == words; }, 5000))
        << qPrintable(note.toPlainText());
    EXPECT_TRUE(pasteboard.written.isEmpty());
}

} // namespace

#endif
