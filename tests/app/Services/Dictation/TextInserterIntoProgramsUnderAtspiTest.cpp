// Dictation into other programs than Qt ones, on a private virtual X server with AT-SPI: each program
// writes what it received to a file, so the test reads what arrived rather than what was sent.
#include "app/Services/Dictation/TextInserter.h"
#include "core/Services/Async/Clock.h"
#include "platform/Accessibility/Accessibility.h"
#include "platform/Desktop/FrontApplication.h"
#include "platform/Input/SyntheticKeys.h"
#include "platform/Input/X11SyntheticKeys.h"
#include "tests/app/Services/Dictation/DictationTestDriving.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef QUILLSTEAD_HAVE_X11

// Last: X11's macros would clash with what comes before.
#include "platform/Desktop/X11WindowProperties.h"

using namespace quillstead;

namespace {

// The top-level window a process shows, found by its _NET_WM_PID (no window manager reparents it),
// and the keyboard focus given to it as a person's click would.
class Windows
{
public:
    Windows()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~Windows()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    unsigned long shownBy(qint64 pid) const
    {
        const X11WindowProperties::Atoms atoms = X11WindowProperties::Atoms::intern(m_display);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        unsigned long found = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable
                && X11WindowProperties::pid(m_display, children[i], atoms) == pid)
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }
    void focus(unsigned long window) const
    {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display *m_display;
};

class TextInserterIntoProgramsUnderAtspi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::onPrivateAccessibleDisplay())
            GTEST_SKIP() << test::privateAccessibleDisplayOnly;
        ASSERT_TRUE(keys.isOpen());
        ASSERT_TRUE(front.start());
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
    }

    QTemporaryDir folder;
    Windows windows;
    X11FrontApplicationWatcher front;
    const std::unique_ptr<Accessibility> accessibility = Accessibility::create([this]() -> std::optional<qint64> {
        const std::optional<FrontApplication> app = front.current();
        return app ? app->pid : std::nullopt;
    });
    X11SyntheticKeys keys;
    const std::unique_ptr<Pasteboard> pasteboard = Pasteboard::create();
    TextInserter inserter{*accessibility, keys, *pasteboard, front, Clock::shared()};
    QProcess program;
};

TEST_F(TextInserterIntoProgramsUnderAtspi, TheWordsArriveWhereThePanelSaysTheyDid)
{
    const struct
    {
        const char *name;
        QString program;
        QStringList arguments; // "OUT" stands for the file that receives what the program was given
        bool writesStandardOutput;
        QString finish; // typed after the insertion, for a program that tells only when it is done
        TextInsertOutcome outcome;
        bool arrives; // else the program got something else, and the clipboard keeps the words
    } rows[] = {
        {"XTerm pastes from PRIMARY with Shift+Insert",
         QStringLiteral("xterm"),
         {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
          QStringLiteral("stty raw -echo; exec cat > \"$0\""), QStringLiteral("OUT")},
         false,
         QString(),
         TextInsertOutcome::pasted,
         true},
        {"a terminal of no known kind gets Ctrl+V, types ^V and reads no clipboard: copied",
         QStringLiteral("xterm"),
         {QStringLiteral("-class"), QStringLiteral("Notaterminal"), QStringLiteral("-e"), QStringLiteral("sh"),
          QStringLiteral("-c"), QStringLiteral("stty raw -echo; exec cat > \"$0\""), QStringLiteral("OUT")},
         false,
         QString(),
         TextInsertOutcome::copied,
         false},
        {"a GTK entry takes typed keys, checked by its length",
         QStringLiteral("zenity"),
         {QStringLiteral("--entry"), QStringLiteral("--text=Note")},
         true,
         QStringLiteral("\n"),
         TextInsertOutcome::typed,
         true},
    };
    const QString words = QStringLiteral("Renko owns the Q2 deck, due Friday.");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (QStandardPaths::findExecutable(row.program).isEmpty()) {
            ADD_FAILURE() << qPrintable(row.program) << " is not installed (scripts/install-deps.sh installs it)";
            continue;
        }
        const QString out = folder.filePath(QStringLiteral("%1.out").arg(&row - rows));
        QStringList arguments = row.arguments;
        arguments.replaceInStrings(QStringLiteral("OUT"), out);
        program.setStandardOutputFile(row.writesStandardOutput ? out : QProcess::nullDevice());
        program.start(row.program, arguments);
        ASSERT_TRUE(program.waitForStarted(5000));
        // A terminal's shell makes the file once its terminal is raw. A key before that meets the line
        // discipline, which takes Ctrl+V as "the next key literally" and keeps the line until Return.
        if (!row.writesStandardOutput) {
            ASSERT_TRUE(test::processEventsUntil([&] { return QFile::exists(out); }));
        }

        unsigned long window = 0;
        ASSERT_TRUE(test::processEventsUntil([&] {
            window = windows.shownBy(program.processId());
            return window != 0;
        }));
        windows.focus(window);
        ASSERT_TRUE(test::processEventsUntil([&] {
            const std::optional<FrontApplication> app = front.current();
            return app && app->pid == program.processId();
        }));

        const int reads = pasteboard->reads();
        EXPECT_EQ(test::waitForTask(inserter.insert(words)), row.outcome);
        if (!row.finish.isEmpty()) {
            EXPECT_TRUE(test::waitForTask(keys.type(row.finish)));
        }
        QString arrived;
        EXPECT_TRUE(test::processEventsUntil([&] {
            QFile file(out);
            arrived = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
            return row.arrives ? arrived == words : !arrived.isEmpty();
        })) << qPrintable(arrived);
        if (row.outcome == TextInsertOutcome::pasted) {
            EXPECT_GT(pasteboard->reads(), reads) << "the paste asked this process for the text";
        }
        if (!row.arrives) {
            EXPECT_NE(arrived, words);
            EXPECT_EQ(pasteboard->text(), words);
        }

        program.kill();
        program.waitForFinished(3000);
    }
}

} // namespace

#endif
