/*
 * Checks what the reader collects about the window in front when a dictation starts. It first
 * decides from the front application whether to start at all, then asks for the focused field,
 * walks the window's accessible text and turns to text recognition when that text is thin. The
 * fakes for desktop, recognizer and front window supply the answers and record what they were
 * asked, so the tests can also prove that something was not read. Results come through a handle,
 * whose waiting runs on a manual clock.
 */
#include "app/Services/Dictation/LiveScreenContextReader.h"
#include "core/Services/Async/Async.h"
#include "platform/Desktop/FrontApplication.h"
#include "platform/ScreenText/WindowTextRecognizer.h"
#include "tests/app/Services/Dictation/DictationTestDriving.h"
#include "tests/support/SimulatedDesktop.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

// Recognition answered from a script; counts what it was asked.
class ScriptedRecognizer final : public WindowTextRecognizer
{
public:
    bool available = true;
    // No value stands for a recognition that failed, an empty list for one that ran and found
    // nothing.
    std::optional<QStringList> lines;
    int reads = 0;
    std::optional<qint64> askedPid;
    std::optional<QString> askedTitle;

    bool isAvailable() const override { return available; }
    QCoro::Task<std::optional<QStringList>> recognizeWindow(qint64 pid, std::optional<QString> title) override
    {
        ++reads;
        askedPid = pid;
        askedTitle = title;
        // Returns a copy because the script has to answer again if the test reads a second time.
        const std::optional<QStringList> copy = lines;
        co_return copy;
    }
};

// Builds a front window with a fixed window id and process id 4321, which the tests look for in
// the calls that follow. The lower-cased class is passed beside the original spelling.
FrontApplication appOf(const char *appClass, std::optional<QString> title = std::nullopt, bool own = false)
{
    FrontApplication front{0x400001, QString::fromLatin1(appClass), QString::fromLatin1(appClass).toLower(), 4321, own};
    front.title = std::move(title);
    return front;
}

// Enough distinct text that recognition is not needed (at least 200 useful characters).
QStringList richLines()
{
    // Twelve lines of 47 or 48 characters make 566 in total and 482 without the spaces, so the
    // limit is passed either way. The number in each line keeps them distinct.
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("Visible paragraph number %1 of the open document").arg(i);
    return lines;
}

class LiveScreenContextReaderTest : public ::testing::Test
{
protected:
    LiveScreenContextReaderTest()
    {
        // The front window's title differs from the one the walk returns, so a test can tell which
        // of the two was used.
        front.set(appOf("Gedit", QStringLiteral("notes.txt - gedit")));
        desktop.value = QStringLiteral("what I am typing");
        desktop.walk = WindowWalk{QStringLiteral("walk title"), richLines(), std::nullopt};
    }
    // The loop ends after 100 turns at the latest, so a read that cannot finish does not block the
    // whole run.
    ~LiveScreenContextReaderTest() override
    {
        // A read outliving the test would reach the fakes after they are gone.
        for (int i = 0; i < 100 && detachedTasksRunning() > 0; ++i)
            QCoreApplication::processEvents();
    }

    // Starts a read and waits for its whole result (no time limit in play).
    std::optional<DictationScreenPayload> read(bool enabled = true)
    {
        // A missing handle and a read without a payload both come back as nullopt; `started` tells
        // the two apart.
        const std::shared_ptr<ScreenContextHandle> handle = reader.start(enabled);
        if (!handle) {
            started = false;
            return std::nullopt;
        }
        started = true;
        return test::runOnClock(clock, handle->value(10s));
    }

    test::ManualClock clock;
    test::SimulatedDesktop desktop;
    ScriptedRecognizer recognizer;
    FixedFrontApplicationWatcher front;
    // Built from the four members above, so it has to be declared after them and is destroyed
    // first.
    LiveScreenContextReader reader{desktop, recognizer, front, clock};
    bool started = false;
};

TEST_F(LiveScreenContextReaderTest, NothingStartsForWhatIsNeverRead)
{
    struct Row
    {
        const char *name;
        bool enabled;
        std::optional<FrontApplication> front;
    };
    // The spelling rows show that a password store is recognised whatever the case of its class.
    // The last two lack something the reader needs to know about the window: its class or its
    // process.
    const Row rows[] = {
        {"the switch is off", false, appOf("Gedit")},
        {"nothing is in front", true, std::nullopt},
        {"our own window", true, appOf("Quillstead", std::nullopt, true)},
        {"a password store", true, appOf("KeePassXC")},
        {"a password store, spelt otherwise", true, appOf("keepassxc")},
        {"a window without a class", true, appOf("")},
        {"a window that names no process", true,
         FrontApplication{0x400001, QStringLiteral("Gedit"), QStringLiteral("gedit"), std::nullopt, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        front.set(row.front);
        EXPECT_EQ(reader.start(row.enabled), nullptr);
    }
    // Checked once after the loop, so a query made in an earlier row would show here as well.
    EXPECT_EQ(desktop.focusQueries, 0) << "the accessibility bus was asked anyway";
    EXPECT_EQ(recognizer.reads, 0);
}

TEST_F(LiveScreenContextReaderTest, AFocusedPasswordFieldYieldsNoPayloadAndNothingIsRead)
{
    desktop.password = true;
    const auto payload = read();
    // The password field is found by asking for the focus, which belongs to the read itself. So a
    // handle exists, but its result is empty.
    EXPECT_TRUE(started);
    EXPECT_EQ(payload, std::nullopt);
    // Stopping before the walk matters, since the walk would collect text from around the password
    // field.
    EXPECT_EQ(desktop.walkedPid, std::nullopt) << "the window was walked";
    EXPECT_EQ(recognizer.reads, 0);
}

TEST_F(LiveScreenContextReaderTest, TheWalkGivesTheContextWithoutTheFocusedFieldsText)
{
    desktop.value = QStringLiteral("Visible paragraph number 3 of the open document and more I typed");
    const auto payload = read();
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(desktop.walkedPid, 4321);
    EXPECT_EQ(desktop.walkSkipped, AccessibleRef{1}) << "the focused field must be skipped by the walk";
    ASSERT_TRUE(payload->screenContext.has_value());
    // The neighbouring line stays, which shows that just the repeated one was removed.
    EXPECT_TRUE(payload->screenContext->contains(QStringLiteral("number 2 of")));
    EXPECT_FALSE(payload->screenContext->contains(QStringLiteral("number 3 of")))
        << "a line repeating the focused field's text was kept";
    EXPECT_EQ(payload->windowTitle, QStringLiteral("notes.txt - gedit")) << "the display's title comes first";
    // The title would split at its dash like a chat's, but an editor has no recipient.
    EXPECT_EQ(payload->recipientHint, std::nullopt);
    EXPECT_EQ(recognizer.reads, 0) << "recognition ran although the walk had enough text";
}

TEST_F(LiveScreenContextReaderTest, ThinAccessibleTextIsJoinedByRecognisedLines)
{
    struct Row
    {
        const char *name;
        bool available;
        std::optional<QStringList> ocr;
        std::optional<QString> context;
        int reads;
    };
    const QStringList ocrLines{QStringLiteral("Meeting moved to Thursday"), QStringLiteral("Short"),
                               QStringLiteral("Reply")};
    const Row rows[] = {
        {"recognition adds its lines after the walk's", true, ocrLines,
         QStringLiteral("Inbox\nMeeting moved to Thursday\nShort\nReply"), 1},
        {"recognition failed: the walk alone", true, std::nullopt, QStringLiteral("Inbox"), 1},
        {"recognition found nothing: the walk alone", true, QStringList{}, QStringLiteral("Inbox"), 1},
        {"no recognition here: never asked", false, ocrLines, QStringLiteral("Inbox"), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // "Inbox" is 5 characters, far below the 200 that make recognition unnecessary, so each
        // row reaches that decision.
        desktop.walk = WindowWalk{QStringLiteral("walk title"), {QStringLiteral("Inbox")}, std::nullopt};
        recognizer.available = row.available;
        recognizer.lines = row.ocr;
        // The recognizer is shared by the rows, so its count starts again for each of them.
        recognizer.reads = 0;
        const auto payload = read();
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(payload->screenContext, row.context);
        EXPECT_EQ(recognizer.reads, row.reads);
        // The recorded arguments remain from earlier rows, so they say something only when this
        // row asked.
        if (row.reads > 0) {
            EXPECT_EQ(recognizer.askedPid, 4321);
            EXPECT_EQ(recognizer.askedTitle, QStringLiteral("notes.txt - gedit"));
        }
    }
}

TEST_F(LiveScreenContextReaderTest, TitlesAndRecipientHints)
{
    struct Row
    {
        const char *name;
        FrontApplication front;
        std::optional<QString> walkTitle;
        std::optional<QString> toField;
        std::optional<QString> windowTitle;
        std::optional<QString> hint;
    };
    const QString longTitle = QString(200, QLatin1Char('t'));
    // In the first row the hint is the part before the first dash without the "(DM)" mark: "Ana
    // Ruiz (DM) - Acme - Slack" gives "Ana Ruiz". The To field counts in the mail row and is
    // ignored in the editor row, though both walks return the same address.
    const Row rows[] = {
        {"a chat's title names the recipient", appOf("Slack", QStringLiteral("Ana Ruiz (DM) - Acme - Slack")),
         std::nullopt, std::nullopt, QStringLiteral("Ana Ruiz (DM) - Acme - Slack"), QStringLiteral("Ana Ruiz")},
        {"a mail compose window's To field", appOf("Thunderbird", QStringLiteral("Write: (no subject)")), std::nullopt,
         QStringLiteral("ben@example.com"), QStringLiteral("Write: (no subject)"), QStringLiteral("ben@example.com")},
        {"a To field means nothing in an editor", appOf("Gedit", QStringLiteral("notes")), std::nullopt,
         QStringLiteral("ben@example.com"), QStringLiteral("notes"), std::nullopt},
        {"without the display's title, the walk's", appOf("Gedit"), QStringLiteral("from the bus"), std::nullopt,
         QStringLiteral("from the bus"), std::nullopt},
        {"a long title is cut to 160 characters", appOf("Gedit", longTitle), std::nullopt, std::nullopt,
         QString(160, QLatin1Char('t')), std::nullopt},
        {"no title anywhere", appOf("Gedit"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        front.set(row.front);
        // The rich text keeps recognition out of these rows, so the title and the To field are
        // what varies.
        desktop.walk = WindowWalk{row.walkTitle, richLines(), row.toField};
        const auto payload = read();
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(payload->windowTitle, row.windowTitle);
        EXPECT_EQ(payload->recipientHint, row.hint);
    }
}

TEST_F(LiveScreenContextReaderTest, AnApplicationOffTheAccessibilityBusIsStillReadByItsTitleAndRecognition)
{
    // A failed focus query is not treated like a password field: the read goes on with what does
    // not need the accessibility bus.
    desktop.probe = FocusProbe::failed;
    desktop.walk = std::nullopt;
    recognizer.lines = QStringList{QStringLiteral("Terminal output line")};
    front.set(appOf("Signal", QStringLiteral("Cleo - Signal")));
    const auto payload = read();
    ASSERT_TRUE(payload.has_value());
    // With no walk to join to, the recognised line is the whole context.
    EXPECT_EQ(payload->screenContext, QStringLiteral("Terminal output line"));
    EXPECT_EQ(payload->recipientHint, QStringLiteral("Cleo"));

    // Nothing at all to say: a payload still, with every field empty.
    recognizer.lines = std::nullopt;
    // Without a title, a walk or recognised lines there is nothing left to fill in.
    front.set(appOf("Gedit"));
    const auto empty = read();
    // The payload has to exist even when empty, because no payload at all is what a password field
    // gives.
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, DictationScreenPayload{});
}

TEST_F(LiveScreenContextReaderTest, TheStartReturnsBeforeTheReadAndALateReadIsNotWaitedFor)
{
    // Recognition that answers only when released.
    class HeldRecognizer final : public WindowTextRecognizer
    {
    public:
        // Holds the read open until the test completes it, which makes "not finished yet" a state
        // the test controls.
        Completion<std::optional<QStringList>> answer;
        bool isAvailable() const override { return true; }
        QCoro::Task<std::optional<QStringList>> recognizeWindow(qint64, std::optional<QString>) override
        {
            std::optional<QStringList> lines = co_await answer.wait();
            co_return lines;
        }
    } held;
    // A reader of its own, since the fixture's one is tied to the scripted recognizer. It is
    // declared after `held` and so destroyed before it.
    LiveScreenContextReader slow{desktop, held, front, clock};
    // Thin text on purpose: with enough of it the held recognizer would not be asked and the read
    // would finish at once.
    desktop.walk = WindowWalk{std::nullopt, {QStringLiteral("Inbox")}, std::nullopt};

    const std::shared_ptr<ScreenContextHandle> handle = slow.start(true);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->isFinished());
    // The manual clock jumps over the waiting time, so the limit passes without real delay. No
    // value here means that the wait ran out, while the read itself goes on.
    EXPECT_EQ(test::runOnClock(clock, handle->value(ScreenContextReader::endOfDictationWait)), std::nullopt);

    held.answer.complete(QStringList{QStringLiteral("Recognised later")});
    // The same handle is asked again: a wait that ran out neither stops the read nor uses up its
    // result.
    const auto later = test::runOnClock(clock, handle->value(ScreenContextReader::endOfDictationWait));
    ASSERT_TRUE(later.has_value());
    // The late payload is complete, with the walk's text first and the recognised line after it.
    EXPECT_EQ(later->screenContext, QStringLiteral("Inbox\nRecognised later"));
}

} // namespace
