/*
 * Checks the composer at two levels: a ComposerView on its own, fed through its setters and
 * observed through its widgets and signals, and the same view tied to a ChatViewModel by
 * bindComposer. On its own the view only reports intents, such as attached files or a project
 * switch. In the bound tests, those intents change the view model, and its new state comes back
 * into the view. Animations are moved by setting their current time, and the error timeout by a
 * manual clock, so neither needs real waiting. Tests that read isVisible() show the view first,
 * whereas isHidden() also works on a view that was never shown.
 */
#include "app/Main/Composer/ComposerView.h"

#include "app/Chat/ComposerState.h"
#include "app/Main/Composer/ComposerTextView.h"
#include "app/Main/Composer/ContextChips.h"
#include "app/Main/Composer/FileDrop.h"
#include "app/Main/Design/GlyphButton.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ChatViewModelHarness.h"
#include "ui/DesignTokens.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Sets only what the tests read. A nullopt filename stands for an attachment without a name, whose
// chip falls back to "Attachment".
ChatAttachment attachment(const QString &id, std::optional<QString> filename)
{
    ChatAttachment a;
    a.id = id;
    a.mimeType = QStringLiteral("text/plain");
    a.filename = std::move(filename);
    return a;
}

// The project is the same each time; the thread it came from is the parameter, because that
// decides whether the chip shows.
ProjectSuggestion suggestion(const QString &fromThreadId)
{
    ProjectSuggestion s;
    s.projectId = QStringLiteral("p1");
    s.projectTitle = QStringLiteral("Launch");
    s.fromThreadId = fromThreadId;
    return s;
}

class ComposerViewTest : public ::testing::Test
{
protected:
    ComposerViewTest()
    {
        view.resize(640, 200);
        view.setAssistantKeyLabel(QStringLiteral("Right Alt"));
        // Stands in for the file dialog. The lambda reads picked when the button is clicked, so a
        // test can change the answer after the view is built; an empty list acts as a cancelled
        // dialog.
        view.setFilePicker([this](QWidget *) { return picked; });
    }

    ComposerView view;
    QList<QUrl> picked;
};

// Typing and staging refresh the composer on every change: a screen reader hears the microphone's name
// again only when it changes, not at each refresh.
int g_microphoneRenames = 0;
// A global, like the counter, because Qt takes the update handler as a plain function pointer that
// can carry no state.
QObject *g_microphone = nullptr;

// While installed, this handler receives the accessibility updates in place of Qt's normal
// delivery and passes nothing on. Name changes of other objects are ignored.
void countMicrophoneRenames(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged && event->object() == g_microphone)
        ++g_microphoneRenames;
}

// Under a screen reader's bridge (the accessibility script's display), where Qt passes the namings on.
TEST(ComposerUnderAtspi, TheMicrophoneIsRenamedOnlyWhenItsNameChanges)
{
    ComposerView view;
    view.setAssistantKeyLabel(QStringLiteral("Right Alt"));
    view.show();
    if (!QAccessible::isActive())
        GTEST_SKIP() << "no accessibility bridge on this display";
    // Pointer and counter are set after the key label and show(), and before the handler goes in,
    // so the namings made while setting up are not counted.
    g_microphone = view.microphoneButton();
    g_microphoneRenames = 0;
    const auto previous = QAccessible::installUpdateHandler(countMicrophoneRenames);
    for (const QString &text : {QStringLiteral("H"), QStringLiteral("He"), QStringLiteral("Hey")})
        view.setText(text);
    // Changing the thread refreshes the composer as well, yet the microphone's name does not
    // depend on the thread.
    view.setThread(QStringLiteral("t2"), QStringLiteral("Ana"));
    const int whileIdle = g_microphoneRenames;
    // Recording renames the button once; the text change after it refreshes the composer without a
    // second renaming.
    view.setRecording(true);
    view.setText(QStringLiteral("Hey there"));
    const int afterRecording = g_microphoneRenames;
    // Put back before the view is destroyed, so that events from its teardown don't reach the
    // counter.
    QAccessible::installUpdateHandler(previous);
    EXPECT_EQ(whileIdle, 0);
    EXPECT_EQ(afterRecording, 1) << "once, for \"Stop and send\"";
}

TEST_F(ComposerViewTest, PlaceholderByThread)
{
    struct Row
    {
        const char *name;
        QString threadId;
        std::optional<QString> recipient;
        QString expected;
    };
    const std::vector<Row> rows{
        {"the assistant's own thread names the assistant key", "assistant", std::nullopt,
         "Ask Ondi anything — or hold Right Alt from any app to speak…"},
        {"a thread with a recipient", "t1", QStringLiteral("Dana"), "Reply to Dana, or ask Ondi…"},
        {"a thread without one", "t2", std::nullopt, "Reply to thread, or ask Ondi…"},
    };
    for (const Row &row : rows) {
        // The same view goes through all rows, so the last one also shows that a nullopt recipient
        // drops "Dana" from the row before.
        view.setThread(row.threadId, row.recipient);
        EXPECT_EQ(view.placeholder(), row.expected) << row.name;
        // The text view draws its own placeholder, so it has to be given the new wording too.
        EXPECT_EQ(view.textView()->placeholder(), row.expected) << row.name;
    }
}

TEST_F(ComposerViewTest, ANewTalkKeyReachesThePlaceholderTooltipAndKeycap)
{
    view.setThread(QStringLiteral("assistant"), std::nullopt);
    // The label changes after the thread was set, so the placeholder has to be composed again from
    // the stored thread and not only in setThread.
    view.setAssistantKeyLabel(QStringLiteral("F13"));
    EXPECT_TRUE(view.placeholder().contains(QStringLiteral("hold F13 from any app")));
    EXPECT_EQ(view.microphoneButton()->toolTip(),
              QStringLiteral("Talk to Ondi (or hold F13 anywhere on this computer)"));
    EXPECT_EQ(view.footerKeycap()->text(), QStringLiteral("F13"));
}

TEST_F(ComposerViewTest, AKeyThatNeverReachesOndiIsNotOneToHold)
{
    view.setThread(QStringLiteral("assistant"), std::nullopt);
    view.setAssistantKeyLabel(QStringLiteral("Right Alt"));
    // The key exists but its presses go elsewhere. The keycap therefore keeps naming it, while the
    // wording around it stops telling the user to hold it.
    view.setAssistantKeyReaches(KeyReach::keyTaken);
    EXPECT_EQ(view.placeholder(), QStringLiteral("Ask Ondi anything — or click the microphone to speak…"));
    EXPECT_EQ(view.microphoneButton()->toolTip(),
              QStringLiteral("Talk to Ondi. Right Alt can't reach Ondi here — pick another in Settings → Hotkeys"));
    EXPECT_EQ(view.footerKeycap()->text(), QStringLiteral("Right Alt"));
    // isHidden() reads the widget's own flag; isVisible() would be false in any case, since this
    // test never shows the view.
    EXPECT_TRUE(view.footerHold()->isHidden());
    EXPECT_EQ(view.footerSpeak()->text(), QStringLiteral("can't reach Ondi here — pick another in Settings → Hotkeys"));

    // Going back must restore the hold label and the usual footer text, not just the placeholder.
    view.setAssistantKeyReaches(KeyReach::reaches);
    EXPECT_TRUE(view.placeholder().contains(QStringLiteral("hold Right Alt from any app")));
    EXPECT_FALSE(view.footerHold()->isHidden());
    EXPECT_EQ(view.footerSpeak()->text(), ComposerCopy::footerSpeak);
}

// Where the desktop serves no hotkey at all, no key is the one to hold or to change: the footer says
// what holds instead, without the keycap.
TEST_F(ComposerViewTest, ADesktopThatServesNoHotkeyIsSaidInsteadOfTheKey)
{
    view.setThread(QStringLiteral("assistant"), std::nullopt);
    view.setAssistantKeyLabel(QStringLiteral("Right Alt"));
    const struct
    {
        const char *name;
        KeyReach reach;
        const char *tooltip;
        const char *footer;
    } rows[] = {
        {"refused", KeyReach::refused,
         "Talk to Ondi. Your desktop refused the hotkeys — allow Ondi in its Shortcuts settings",
         "Your desktop refused the hotkeys — allow Ondi in its Shortcuts settings"},
        {"taken without a key", KeyReach::unassigned,
         "Talk to Ondi. Your desktop hasn't set a key for Ondi yet — assign one in its Shortcuts settings",
         "Your desktop hasn't set a key for Ondi yet — assign one in its Shortcuts settings"},
        {"none offered", KeyReach::noHotkeys, "Talk to Ondi. Hotkeys can't reach Ondi on this desktop",
         "Hotkeys can't reach Ondi on this desktop — use the microphone button"},
    };
    for (const auto &row : rows) {
        // Moves straight from one reason to the next, so each must replace the former tooltip and
        // footer completely.
        view.setAssistantKeyReaches(row.reach);
        EXPECT_EQ(view.placeholder(), QStringLiteral("Ask Ondi anything — or click the microphone to speak…"))
            << row.name;
        EXPECT_EQ(view.microphoneButton()->toolTip(), QString::fromUtf8(row.tooltip)) << row.name;
        EXPECT_TRUE(view.footerHold()->isHidden()) << row.name;
        // Unlike a key that is taken, these states leave no key worth naming, so the keycap goes
        // as well.
        EXPECT_TRUE(view.footerKeycap()->isHidden()) << row.name;
        EXPECT_EQ(view.footerSpeak()->text(), QString::fromUtf8(row.footer)) << row.name;
    }
    view.setAssistantKeyReaches(KeyReach::reaches);
    EXPECT_FALSE(view.footerKeycap()->isHidden());
}

TEST_F(ComposerViewTest, SendIsEnabledByTextOrAnAttachment)
{
    struct Row
    {
        const char *name;
        QString text;
        QList<ChatAttachment> staged;
        bool expectedSendable;
        // Kept apart from expectedSendable because the two follow different rules. The placeholder
        // goes as soon as the document holds any character, even a blank, while sending needs
        // visible text or an attachment. So "  \n\t" gives neither, and an attachment alone gives
        // both.
        bool expectedPlaceholderShown;
    };
    const std::vector<Row> rows{
        {"empty", "", {}, false, true},
        {"only blanks and newlines hide the placeholder but cannot be sent", "  \n\t", {}, false, false},
        {"text", "hi", {}, true, false},
        {"one attachment without text", "", {attachment("a", QStringLiteral("a.txt"))}, true, true},
    };
    for (const Row &row : rows) {
        view.setText(row.text);
        // Text and staging are both set for each row, so nothing carries over from the row before.
        view.setStaging({row.staged, false, std::nullopt});
        EXPECT_EQ(view.canSend(), row.expectedSendable) << row.name;
        EXPECT_EQ(view.sendButton()->isEnabled(), row.expectedSendable) << row.name;
        EXPECT_EQ(view.textView()->document()->isEmpty(), row.expectedPlaceholderShown) << row.name;
        // The label is a widget of its own, so it is checked next to the document: an empty
        // document alone would not prove that the label shows.
        EXPECT_EQ(!view.textView()->placeholderLabel()->isHidden(), row.expectedPlaceholderShown) << row.name;
    }
}

TEST_F(ComposerViewTest, ThePlaceholderKeepsToOneLineAndEndsInAnEllipsisWhenCut)
{
    view.setThread(QStringLiteral("assistant"), std::nullopt);
    const QString whole = view.placeholder();
    const struct
    {
        const char *name;
        int width;
        bool cut;
    } rows[] = {{"wide", 900, false}, {"narrow", 320, true}};
    view.show();
    for (const auto &row : rows) {
        view.resize(row.width, 200);
        // Delivers the layout requests posted by the resize, so the label is cut for the new width
        // before it is measured.
        QApplication::sendPostedEvents();
        const ComposerTextView *text = view.textView();
        const QLabel *label = text->placeholderLabel();
        ASSERT_FALSE(label->isHidden()) << row.name;
        // Measured with the label's own font against the visible width, so the check holds for any
        // font.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), text->viewport()->width()) << row.name;
        EXPECT_LE(label->geometry().bottom(), text->viewport()->height()) << row.name << ": one line, inside the view";
        if (row.cut) {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << row.name;
            // Without its last character, the ellipsis, the cut text must be the beginning of the
            // whole one: words are lost at the end and nowhere else.
            EXPECT_TRUE(whole.startsWith(label->text().chopped(1))) << row.name;
        } else {
            EXPECT_EQ(label->text(), whole) << row.name;
        }
    }
}

TEST_F(ComposerViewTest, RecordingAndDropTargetingChangeTheMicrophoneAndTheBoxOutline)
{
    struct Row
    {
        const char *name;
        bool recording;
        bool targeted;
        QString symbol;
        QString tooltip;
        QColor stroke;
        qreal width;
        QColor fill;
    };
    // The rows cover the four combinations of the two flags, and each step changes one flag, so a
    // look left over from the row before would show. A drag decides the box's width and fill,
    // either flag turns its outline to the accent colour, and the microphone follows recording
    // alone.
    const std::vector<Row> rows{
        {"idle", false, false, "mic.fill", "Talk to Ondi (or hold Right Alt anywhere on this computer)",
         AppColor::hairlineStrong(), 1, AppColor::bgElev()},
        {"recording", true, false, "stop.fill", "Stop & send", AppColor::accent(), 1, AppColor::bgElev()},
        {"a drag over the box while recording", true, true, "stop.fill", "Stop & send", AppColor::accent(), 2,
         AppColor::accentSoft()},
        {"a drag over the box", false, true, "mic.fill", "Talk to Ondi (or hold Right Alt anywhere on this computer)",
         AppColor::accent(), 2, AppColor::accentSoft()},
    };
    for (const Row &row : rows) {
        view.setRecording(row.recording);
        view.setDropTargeted(row.targeted);
        EXPECT_EQ(view.microphoneButton()->look().symbol, row.symbol) << row.name;
        EXPECT_EQ(view.microphoneButton()->look().fill, row.recording ? AppColor::accentSoft() : AppColor::accent())
            << row.name;
        EXPECT_EQ(view.microphoneButton()->toolTip(), row.tooltip) << row.name;
        // These getters give the look the box settles in, not the one drawn during a transition,
        // so no animation has to finish first.
        EXPECT_EQ(view.box()->strokeColour(), row.stroke) << row.name;
        EXPECT_EQ(view.box()->strokeWidth(), row.width) << row.name;
        EXPECT_EQ(view.box()->fillColour(), row.fill) << row.name;
    }
}

TEST_F(ComposerViewTest, TheMicrophoneTogglesOnTheTurnAfterTheClick)
{
    QSignalSpy toggles(&view, &ComposerView::dictationToggled);
    view.microphoneButton()->click();
    // Nothing may be emitted inside click() itself; the signal comes with the next event turn.
    EXPECT_EQ(toggles.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(toggles.count(), 1);
}

TEST_F(ComposerViewTest, TheProjectChipShowsOnlyInItsOwnThread)
{
    view.show();
    view.setThread(QStringLiteral("t1"), std::nullopt);
    view.setProjectSuggestion(suggestion(QStringLiteral("t2")));
    EXPECT_FALSE(view.projectChip()->isVisible()) << "another thread's suggestion";
    // The suggestion is not set again here. The view must have kept it while it was hidden, and
    // must check it against the thread each time the thread changes.
    view.setThread(QStringLiteral("t2"), std::nullopt);
    EXPECT_TRUE(view.projectChip()->isVisible());
    EXPECT_TRUE(view.projectChip()
                    ->findChild<QLabel *>(QStringLiteral("projectPrompt"))
                    ->text()
                    .contains(QStringLiteral("Launch")));

    QSignalSpy switches(&view, &ComposerView::projectSwitchRequested);
    QSignalSpy dismissals(&view, &ComposerView::projectDismissRequested);
    // No view model is bound, so neither click removes the suggestion, and both buttons can be
    // tried on the same chip.
    view.projectChip()->findChild<QAbstractButton *>(QStringLiteral("projectSwitch"))->click();
    view.projectChip()->findChild<QAbstractButton *>(QStringLiteral("projectDismiss"))->click();
    EXPECT_EQ(switches.count(), 1);
    EXPECT_EQ(dismissals.count(), 1);
}

TEST_F(ComposerViewTest, FocusRunsAttachTextMicrophoneSendAndEveryControlIsNamed)
{
    view.setText(QStringLiteral("hi")); // send is enabled, so it takes the focus
    view.show();
    // QApplication::focusWidget() gives null unless a window of the application is active, and the
    // Tab presses below are sent to whatever it returns.
    QApplication::setActiveWindow(&view);
    view.attachButton()->setFocus();
    QList<QWidget *> order{QApplication::focusWidget()};
    // Three Tabs from the attach button give four stops. Passing the text view also shows that Tab
    // moves on there instead of being typed.
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget());
    }
    EXPECT_EQ(order,
              (QList<QWidget *>{view.attachButton(), view.textView(), view.microphoneButton(), view.sendButton()}));

    // Brings up the chip, the error and the project suggestion, so the audit also covers controls
    // that an idle composer doesn't show.
    view.setStaging({{attachment("a", QStringLiteral("a.txt"))}, true, QStringLiteral("Up to 5 files per message")});
    view.setProjectSuggestion(suggestion(QStringLiteral("assistant")));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&view));
}

TEST_F(ComposerViewTest, PickedPastedAndDroppedFilesLeaveAsIntents)
{
    QSignalSpy files(&view, &ComposerView::filesAttached);
    picked = {};
    view.attachButton()->click();
    EXPECT_EQ(files.count(), 0) << "a cancelled picker stages nothing";
    // Set after the first click, so the second click finds two files. They leave in one signal,
    // not in one for each file.
    picked = {QUrl::fromLocalFile(QStringLiteral("/tmp/a")), QUrl::fromLocalFile(QStringLiteral("/tmp/b"))};
    view.attachButton()->click();
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.last().first().value<QList<QUrl>>(), picked) << "in the picker's order";

    QSignalSpy images(&view, &ComposerView::dataAttached);
    auto *clipboard = new QMimeData; // owned by the clipboard
    // The three bytes are no real picture, so the view has to go by the MIME type and pass the
    // data on without decoding it.
    clipboard->setData(QStringLiteral("image/png"), "png");
    QApplication::clipboard()->setMimeData(clipboard);
    // Pastes through the text view, which offers the data to the composer's handler before
    // inserting anything.
    view.textView()->paste();
    ASSERT_EQ(images.count(), 1);
    EXPECT_EQ(images.last().at(1).toString(), QStringLiteral("image/png"));
    EXPECT_TRUE(view.text().isEmpty()) << "a taken paste inserts nothing";
}

TEST_F(ComposerViewTest, TheBoxAcceptsOnlyDragsThatCarryFiles)
{
    test::TempDir dir;
    view.setDropFolder(dir.filePath(QStringLiteral("DroppedFiles")));
    view.show();
    struct Row
    {
        const char *name;
        std::function<void(QMimeData &)> fill;
        bool expectedAccepted;
    };
    // The web link also arrives as a URL list, so having URLs is not enough: they must point to
    // local files.
    const std::vector<Row> rows{
        {"files", [](QMimeData &mime) { mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))}); }, true},
        {"a web link", [](QMimeData &mime) { mime.setUrls({QUrl(QStringLiteral("https://example.com/"))}); }, false},
        {"text", [](QMimeData &mime) { mime.setText(QStringLiteral("hi")); }, false},
    };
    for (const Row &row : rows) {
        QMimeData mime;
        row.fill(mime);
        // The events are built by hand and sent straight to the box, which needs no real drag. The
        // MIME data lives on the stack and must outlast the enter event that points to it.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.box(), &enter);
        EXPECT_EQ(enter.isAccepted(), row.expectedAccepted) << row.name;
        EXPECT_EQ(view.box()->isDropTargeted(), row.expectedAccepted) << row.name;
        // Sent after refused drags too: leaving must clear the targeted state, and must do no harm
        // where it was never set.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(view.box(), &leave);
        EXPECT_FALSE(view.box()->isDropTargeted()) << row.name;
    }
}

TEST_F(ComposerViewTest, TheDropLookMovesOverAnEaseOutTransitionFromWhereItIs)
{
    view.show();
    ComposerBox *box = view.box();
    // Found by object name, so renaming the animation in the box breaks this test at the check
    // below.
    auto *transition = box->findChild<QVariantAnimation *>(QStringLiteral("dropTargetTransition"));
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->duration(), 120);
    EXPECT_EQ(transition->easingCurve().type(), QEasingCurve::BezierSpline);
    // At half the time, a linear curve would give exactly 0.5 and a finished one 1.0. A value
    // between them means that more than half the change comes in the first half.
    EXPECT_LT(transition->easingCurve().valueForProgress(0.5), 1.0);
    EXPECT_GT(transition->easingCurve().valueForProgress(0.5), 0.5) << "fast first, slow last";

    box->setDropTargeted(true);
    EXPECT_EQ(box->fillColour(), AppColor::accentSoft()) << "the state it settles in is set at once";
    // The box keeps two looks: the one it is heading for, which changes at once, and the drawn
    // one, which starts from the old width of 1.
    EXPECT_EQ(box->drawnStrokeWidth(), 1) << "the drawn look has not moved yet";
    EXPECT_EQ(transition->state(), QAbstractAnimation::Running);
    // Half of the 120 ms, set by hand. No event loop runs in between, so the animation's own timer
    // cannot move it and the values stay repeatable.
    transition->setCurrentTime(60);
    EXPECT_GT(box->drawnStrokeWidth(), 1);
    EXPECT_LT(box->drawnStrokeWidth(), 2);

    // Leaving half-way turns back from the look drawn then.
    const qreal halfWay = box->drawnStrokeWidth();
    box->setDropTargeted(false);
    // Exact equality is meant: the way back starts at the width drawn at that moment, without a
    // jump to 1 or 2.
    EXPECT_EQ(box->drawnStrokeWidth(), halfWay);
    transition->setCurrentTime(transition->duration());
    EXPECT_EQ(box->drawnStrokeWidth(), 1);
    EXPECT_EQ(box->drawnFillColour(), AppColor::bgElev());
    EXPECT_EQ(box->drawnStrokeColour(), AppColor::hairlineStrong());

    box->setDropTargeted(true);
    transition->setCurrentTime(transition->duration());
    EXPECT_EQ(box->drawnStrokeWidth(), 2);
    EXPECT_EQ(box->drawnFillColour(), AppColor::accentSoft());
    EXPECT_EQ(box->drawnStrokeColour(), AppColor::accent());
}

TEST_F(ComposerViewTest, AHiddenBoxTakesItsDropLookAtOnce)
{
    // The view is never shown here. A transition nobody can see is skipped, so the drawn look is
    // final with no time set on the animation.
    view.box()->setDropTargeted(true);
    EXPECT_EQ(view.box()->drawnStrokeWidth(), 2);
    EXPECT_EQ(view.box()->drawnFillColour(), AppColor::accentSoft());
}

TEST_F(ComposerViewTest, TheStagingErrorFadesInAndOut)
{
    // One attachment stays staged throughout. The strip then remains when the error goes, and the
    // line's visibility depends on its own fade alone.
    view.setStaging({{attachment(QStringLiteral("a"), QStringLiteral("a.txt"))}, false, std::nullopt});
    view.show();
    auto *line = view.chips()->findChild<QLabel *>(QStringLiteral("attachmentError"));
    auto *fade = view.chips()->findChild<QPropertyAnimation *>(QStringLiteral("attachmentErrorFade"));
    // Both are looked up by object name and used below without further checks, so the test stops
    // here if either is missing.
    ASSERT_TRUE(line && fade);
    auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(line->graphicsEffect());
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(fade->duration(), 150);

    view.setStaging({{attachment(QStringLiteral("a"), QStringLiteral("a.txt"))}, false, QStringLiteral("Too large")});
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    // Jumps to the end of the fade instead of waiting 150 ms.
    fade->setCurrentTime(fade->duration());
    EXPECT_EQ(opacity->opacity(), 1.0);

    view.setStaging({{attachment(QStringLiteral("a"), QStringLiteral("a.txt"))}, false, std::nullopt});
    // Clearing the error starts the fade but must not yet hide the line or empty it, or there
    // would be nothing left to fade.
    EXPECT_TRUE(line->isVisible()) << "fading out";
    EXPECT_EQ(line->text(), QStringLiteral("Too large")) << "keeps its text while it fades";
    fade->setCurrentTime(fade->duration());
    EXPECT_EQ(opacity->opacity(), 0.0);
    // Hiding waits for the end of the fade, so the line no longer takes up room once it can't be
    // seen.
    EXPECT_FALSE(line->isVisible());
}

class ComposerBindingTest : public ::testing::Test
{
protected:
    ComposerBindingTest()
        : vm(harness.make())
    {
        // Ties the two together before any input, so what a test types reaches the view model, and
        // what it sets on the view model reaches the view.
        bindComposer(view, vm, nullptr);
        view.resize(640, 200);
    }

    // The order of these members matters. The view model comes from the harness, so the harness
    // must be built first; the view is declared last, so it goes away first, while the view model
    // it is bound to still exists.
    test::ChatViewModelHarness harness;
    ChatViewModel &vm;
    ComposerView view;
};

TEST_F(ComposerBindingTest, TypingWritesTheComposerAndSendingClearsIt)
{
    QTest::keyClicks(view.textView(), QStringLiteral("hello"));
    // The text goes from the view to the view model and is echoed back as it is typed. The echo
    // must not disturb the typing, or the text would not arrive whole.
    EXPECT_EQ(vm.composer().text(), QStringLiteral("hello"));
    EXPECT_TRUE(view.canSend());
    // Return only asks for the send; the view model empties its text, and the binding brings that
    // back to the view, which the checks below confirm.
    QTest::keyClick(view.textView(), Qt::Key_Return);
    EXPECT_TRUE(vm.composer().text().isEmpty()) << "the view model sent and cleared it";
    EXPECT_TRUE(view.text().isEmpty());
    EXPECT_FALSE(view.canSend());
    EXPECT_TRUE(view.textView()->document()->isEmpty()) << "the placeholder shows again";
}

TEST_F(ComposerBindingTest, RemovingTheMiddleChipKeepsTheOthersInOrder)
{
    // The middle one has no filename, which also covers the fallback label.
    vm.setStagedAttachments({attachment("a", QStringLiteral("a.txt")), attachment("b", std::nullopt),
                             attachment("c", QStringLiteral("c.txt"))});
    const QList<QWidget *> chips = view.chips()->findChildren<QWidget *>(QStringLiteral("attachmentChip"));
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[1]->findChild<QLabel *>(QStringLiteral("chipLabel"))->text(), QStringLiteral("Attachment"));
    // Looks for the button inside the second chip, since each chip has one of the same name.
    chips[1]->findChild<QAbstractButton *>(QStringLiteral("removeAttachment"))->click();
    QStringList ids;
    // Reads the view model and not the chips list, whose pointers were taken before the removal.
    for (const ChatAttachment &staged : vm.stagedAttachments())
        ids.append(staged.id);
    EXPECT_EQ(ids, (QStringList{"a", "c"}));
}

// A log of megabytes pasted whole: a line of words after another.
QString pastedLog(qsizetype characters)
{
    const QString line = QStringLiteral("request served in 12ms by worker 7, queue empty, cache miss\n");
    // The division rounds down, so one more line covers the remainder, and truncate() cuts to the
    // exact size. For 4 << 20 = 4,194,304 characters and a line of 60, 69,906 lines give
    // 4,194,360, and the last 56 are cut.
    QString text = line.repeated(characters / line.size() + 1);
    text.truncate(characters);
    return text;
}

// Goes through the real clipboard and the text view's own paste(), so the size check and the paste
// handler run as they do for a user.
void paste(ComposerView &view, const QString &text)
{
    auto *clipboard = new QMimeData; // owned by the clipboard
    clipboard->setText(text);
    QApplication::clipboard()->setMimeData(clipboard);
    view.textView()->paste();
}

TEST_F(ComposerBindingTest, AFourMegabytePasteGoesAsATextFileAndTheComposerSaysSoWhileItHolds)
{
    view.show();
    const QString text = pastedLog(4 << 20);
    paste(view, text);
    // Checked before any event turn: the decision to make a file falls inside the paste, and the
    // notice is already up while the upload still runs.
    EXPECT_TRUE(view.text().isEmpty()) << "none of it is laid out in the composer";
    EXPECT_TRUE(view.textView()->document()->isEmpty());
    EXPECT_TRUE(view.pasteNotice()->isVisible()) << "said while it uploads";
    EXPECT_EQ(view.pasteNotice()->text(),
              QStringLiteral("Pasted text over 20,000 characters goes with your message as a file"));
    // The upload ends over several event turns. The limit is a minute, and the assertion stops the
    // test if it runs out, since the checks below need the staged file.
    ASSERT_TRUE(test::processEventsUntil([&] { return !vm.isUploadingAttachment(); }, 60000));
    ASSERT_EQ(vm.stagedAttachments().size(), 1) << vm.attachmentError().value_or(QString()).toStdString();
    const ChatAttachment staged = vm.stagedAttachments().first();
    EXPECT_EQ(staged.mimeType, QStringLiteral("text/plain"));
    // Counts bytes of UTF-8, not characters. The log is plain ASCII, so both are 4,194,304 here,
    // and a shortened upload would show.
    EXPECT_EQ(staged.sizeBytes, text.toUtf8().size()) << "all of it";
    // The filename is optional and is dereferenced right below.
    ASSERT_TRUE(staged.filename);
    EXPECT_TRUE(staged.filename->startsWith(QStringLiteral("Pasted text "))) << staged.filename->toStdString();
    EXPECT_TRUE(staged.filename->endsWith(QStringLiteral(".txt")));
    EXPECT_TRUE(view.pasteNotice()->isVisible()) << "said while it is staged";
    view.chips()->findChild<QAbstractButton *>(QStringLiteral("removeAttachment"))->click();
    EXPECT_FALSE(view.pasteNotice()->isVisible()) << "removed, the file is no more";

    // No room for it: the strip says why, and nothing says it goes.
    QList<ChatAttachment> full;
    // Fills the message exactly to its limit, so the next paste is the first that doesn't fit. The
    // text is then neither staged nor inserted; only the error tells of it.
    for (int i = 0; i < AttachmentMime::maxAttachmentsPerMessage; ++i)
        full.append(attachment(QString::number(i), QStringLiteral("%1.txt").arg(i)));
    vm.setStagedAttachments(full);
    paste(view, text);
    EXPECT_TRUE(view.text().isEmpty());
    EXPECT_EQ(vm.attachmentError(), QStringLiteral("Up to 5 files per message"));
    EXPECT_FALSE(view.pasteNotice()->isVisible());

    // Makes room again, so the short paste below goes in because of its length and not because
    // staging was refused.
    vm.setStagedAttachments({});
    paste(view, QStringLiteral("a short text"));
    EXPECT_EQ(view.text(), QStringLiteral("a short text")) << "a text the composer takes goes in as it is";
    EXPECT_FALSE(view.pasteNotice()->isVisible());
}

TEST_F(ComposerBindingTest, TheStripShowsOnlyWhatThereIs)
{
    view.show();
    EXPECT_FALSE(view.chips()->isVisible()) << "nothing staged, no upload, no error";
    // An error alone is enough to show the strip, but the row of chips inside it must stay hidden
    // instead of leaving an empty band.
    vm.setAttachmentError(QStringLiteral("File exceeds 100 MB limit"));
    EXPECT_TRUE(view.chips()->isVisible());
    EXPECT_TRUE(view.chips()->findChild<QLabel *>(QStringLiteral("attachmentError"))->isVisible());
    EXPECT_FALSE(view.chips()->findChild<QWidget *>(QStringLiteral("chipScroll"))->isVisible()) << "no chips row";
}

TEST_F(ComposerBindingTest, AnErrorClearsFourSecondsAfterItsOwnAppearance)
{
    using namespace std::chrono_literals;
    // Time passes only through advance(), so the four seconds are exact and cost no waiting.
    test::ManualClock &clock = harness.clock.clock;
    // After the clock has moved, the clearing still has to come through the event loop; two turns
    // also cover work posted during the first.
    auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };

    vm.setAttachmentError(QStringLiteral("first"));
    clock.advance(3s);
    settle();
    // Set at 3 s, so it is due at 7 s. The next check comes at 6 s, past the 4 s at which "first"
    // would have ended: an old timeout still running would have cleared the new text.
    vm.setAttachmentError(QStringLiteral("second"));
    clock.advance(3s);
    settle();
    EXPECT_EQ(vm.attachmentError(), QStringLiteral("second")) << "a new text has its own 4 s";
    // The same text set again at 6 s must leave the deadline at 7 s, which the next step reaches
    // exactly.
    vm.setAttachmentError(QStringLiteral("second"));
    clock.advance(1s);
    settle();
    EXPECT_EQ(vm.attachmentError(), std::nullopt) << "the same text again does not extend it";

    vm.setAttachmentError(QStringLiteral("third"));
    vm.setAttachmentError(std::nullopt);
    vm.setAttachmentError(QStringLiteral("third"));
    // "third" was set at 7 s and is due at 11 s, so at 10 s it must still be there.
    clock.advance(3s);
    settle();
    EXPECT_EQ(vm.attachmentError(), QStringLiteral("third")) << "cleared and set again starts anew";
}

TEST(ComposerBindingLifetimeTest, AComposerThatGoesAwayClearsItsErrorAtOnce)
{
    test::ChatViewModelHarness harness;
    ChatViewModel &vm = harness.make();
    {
        // The inner scope destroys the view while the harness and the view model live on. With the
        // view gone, nothing would be left to show the error or let it time out.
        ComposerView view;
        bindComposer(view, vm, nullptr);
        vm.setAttachmentError(QStringLiteral("Up to 5 files per message"));
    }
    // The manual clock is never advanced, so the four-second timeout cannot be what clears the
    // error. The wait ends as soon as the error is gone, or after 1000 ms, and the line below
    // decides the result.
    test::processEventsUntil([&] { return !vm.attachmentError(); }, 1000);
    EXPECT_EQ(vm.attachmentError(), std::nullopt);
}

TEST_F(ComposerBindingTest, TheProjectChipFollowsTheViewModel)
{
    view.show();
    // Uses the view model's current thread, since the chip shows only for a suggestion that came
    // from the thread on screen.
    vm.setProjectSuggestion(suggestion(vm.currentThreadId()));
    ASSERT_TRUE(view.projectChip()->isVisible());
    // A full round trip: the click leaves the view as an intent, the view model drops the
    // suggestion, and that change hides the chip.
    view.projectChip()->findChild<QAbstractButton *>(QStringLiteral("projectDismiss"))->click();
    EXPECT_EQ(vm.projectSuggestion(), std::nullopt);
    EXPECT_FALSE(view.projectChip()->isVisible());
}

} // namespace
} // namespace quillstead
