/*
 * Runs TextInserter against a simulated desktop and compares the outcome it reports with what
 * really reached the field and the clipboard. The tables pair a change to the default desktop or
 * front window with the expected route: typed keys, a paste chord, a copy left for the user, or a
 * refusal. Fields of this process's own windows are real Qt widgets, reached through
 * FocusedWidgetInput. Coroutines run on a manual clock, and each row starts from a fresh desktop
 * so that counters and texts do not carry over.
 */
#include "app/Services/Dictation/TextInserter.h"
#include "app/Services/Dictation/FocusedWidgetInput.h"
#include "platform/Desktop/FrontApplication.h"
#include "tests/app/Services/Dictation/DictationTestDriving.h"
#include "tests/support/SimulatedDesktop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

// The number fields are the same for every application made here, so rows differ by class, its
// lower-case form and whether the window is our own.
FrontApplication appOf(const char *appClass, bool own = false)
{
    return FrontApplication{0x400001, QString::fromLatin1(appClass), QString::fromLatin1(appClass).toLower(), 123, own};
}

// One SimulatedDesktop stands in for three collaborators of the inserter: accessibility, keys and
// pasteboard. That is why a simulated paste can be followed from the clipboard into the field.
class TextInserterTest : public ::testing::Test
{
protected:
    TextInserterTest() { front.set(appOf("Gedit")); }

    TextInsertOutcome insert(const QString &text) { return test::runOnClock(clock, inserter.insert(text)); }
    // Stands for a later correction of words already inserted; false means the field was left as
    // it was.
    bool revise(const QString &previous, const QString &replacement)
    {
        return test::runOnClock(clock, inserter.replaceLastInsertion(previous, replacement));
    }

    test::ManualClock clock;
    test::SimulatedDesktop desktop;
    FixedFrontApplicationWatcher front;
    FocusedWidgetInput ownInput;
    // Last, because it is built from the members above and goes on using them; they must be
    // constructed before it and outlive it.
    TextInserter inserter{desktop, desktop, desktop, front, clock, &ownInput};
};

// A window of this process, shown and active, with `field` (none: nothing that takes focus) focused.
struct OwnWindow
{
    // Adding the field to the layout makes the window its parent, so the window deletes it and a
    // test must not. Focus is set once the window has been waited for. The wait's result is stored
    // because a constructor cannot use gtest's ASSERT macros; tests assert `active` themselves.
    explicit OwnWindow(QWidget *field)
    {
        auto *column = new QVBoxLayout(&window); // parent: window
        column->addWidget(field ? field : new QLabel(QStringLiteral("Nothing to type into")));
        window.show();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window);
        if (field)
            field->setFocus();
    }
    QWidget window;
    bool active = false;
};

// A null field is allowed and gives an empty string, since qobject_cast passes null through. The
// row without a focus widget relies on this.
QString textOf(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (const auto *edit = qobject_cast<const QTextEdit *>(field))
        return edit->toPlainText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->toPlainText();
    return QString();
}

TEST_F(TextInserterTest, Insertion)
{
    struct Row
    {
        const char *name;
        // Runs after the defaults are set, so a row names just what differs from a typeable field
        // in Gedit.
        std::function<void(test::SimulatedDesktop &, FixedFrontApplicationWatcher &)> setUp;
        TextInsertOutcome outcome;
        QString field;     // the field afterwards
        // Left empty, it means the clipboard still holds "before", not that it is empty.
        QString clipboard; // the pasteboard afterwards
        QList<PasteChord> pastes;
        int restores = 0; // the user's clipboard put back after a paste that arrived
    };
    // Chosen for its characters: "ü" can be declared missing from the layout, and the emoji takes
    // two UTF-16 units, so these 12 characters have a QString length of 13.
    const QString words = QStringLiteral("Grüße 👋 done");
    const Row rows[] = {
        {"a text field takes typed keys", [](auto &, auto &) {}, TextInsertOutcome::typed, words, QString(), {}},
        {"a password field is refused, pasteboard untouched",
         [](auto &d, auto &) { d.password = true; },
         TextInsertOutcome::refusedSecure,
         QString(),
         QStringLiteral("before"),
         {}},
        {"refused even with no keys either",
         [](auto &d, auto &) {
             // Both obstacles at once show which wins: without keys alone the words go to the
             // pasteboard, but for a password field they must not be left there.
             d.password = true;
             d.keysAvailable = false;
         },
         TextInsertOutcome::refusedSecure,
         QString(),
         QStringLiteral("before"),
         {}},
        {"no keys: the pasteboard",
         [](auto &d, auto &) { d.keysAvailable = false; },
         TextInsertOutcome::copiedAXLost,
         QString(),
         words,
         {}},
        {"Chrome pastes into a text field",
         [](auto &, auto &f) { f.set(appOf("Google-chrome")); },
         TextInsertOutcome::pasted,
         words,
         words,
         {PasteChord::controlV},
         1},
        {"Chrome without a window types",
         [](auto &, auto &f) { f.set(std::nullopt); },
         TextInsertOutcome::typed,
         words,
         QString(),
         {}},
        {"a button of a window gets a paste",
         [](auto &d, auto &) {
             // With no readable length, growth of the field cannot prove the paste. The expected
             // single restore shows that arrival was noticed in another way.
             d.probe = FocusProbe::pasteIfPossible;
             d.lengthReadable = false;
         },
         TextInsertOutcome::pasted,
         words,
         words,
         {PasteChord::controlV},
         1},
        {"a paste into a window that neither grows a field nor reads the clipboard: copied",
         [](auto &d, auto &) {
             // Neither sign of arrival is given here, so the words stay on the clipboard and
             // nothing is restored.
             d.probe = FocusProbe::pasteIfPossible;
             d.lengthReadable = false;
             d.fieldTakesPaste = false;
         },
         TextInsertOutcome::copied,
         QString(),
         words,
         {PasteChord::controlV}},
        {"a button and no window: copied",
         [](auto &d, auto &f) {
             // The same probe as for the button above, but with no front window not even a chord
             // is sent.
             d.probe = FocusProbe::pasteIfPossible;
             f.set(std::nullopt);
         },
         TextInsertOutcome::copied,
         QString(),
         words,
         {}},
        {"our own window is no paste target",
         [](auto &d, auto &f) {
             d.probe = FocusProbe::failed;
             f.set(appOf("Quillstead", true));
         },
         TextInsertOutcome::copied,
         QString(),
         words,
         {}},
        {"a field whose length cannot be read: typed, unchecked",
         [](auto &d, auto &) {
             // The simulated field drops the keys, yet the outcome is still typed: without a
             // length there is nothing to compare, and a paste on mere suspicion could insert the
             // words twice.
             d.lengthReadable = false;
             d.fieldTakesTyping = false;
         },
         TextInsertOutcome::typed,
         QString(),
         QString(),
         {}},
        {"typing that does not arrive falls back to a paste",
         [](auto &d, auto &) { d.fieldTakesTyping = false; },
         TextInsertOutcome::pasted,
         words,
         words,
         {PasteChord::controlV},
         1},
        {"nor does the paste: copied",
         [](auto &d, auto &) {
             // Both routes fail in turn. The paste is tried once, and the words remain on the
             // clipboard for the user.
             d.fieldTakesTyping = false;
             d.fieldTakesPaste = false;
         },
         TextInsertOutcome::copied,
         QString(),
         words,
         {PasteChord::controlV}},
        {"a terminal is not checked",
         [](auto &d, auto &f) {
             // The keys are dropped here as well, but for this class no fallback follows, unlike
             // the same failure in Gedit above.
             d.fieldTakesTyping = false;
             f.set(appOf("kitty"));
         },
         TextInsertOutcome::typed,
         QString(),
         QString(),
         {}},
        {"a terminal pastes with Ctrl+Shift+V",
         [](auto &d, auto &f) {
             // The field does not change and the outcome is still pasted, so a terminal's paste is
             // taken on trust. With no restore, the words stay on the clipboard.
             d.probe = FocusProbe::pasteIfPossible;
             d.fieldTakesPaste = false;
             f.set(appOf("gnome-terminal-server"));
         },
         TextInsertOutcome::pasted,
         QString(),
         words,
         {PasteChord::controlShiftV}},
        {"XTerm pastes PRIMARY with Shift+Insert, the clipboard holding the text too",
         [](auto &d, auto &f) {
             // The words do reach the field here, yet the user's clipboard is not put back:
             // restores stays at 0.
             d.probe = FocusProbe::pasteIfPossible;
             d.lengthReadable = false;
             f.set(appOf("XTerm"));
         },
         TextInsertOutcome::pasted,
         words,
         words,
         {PasteChord::shiftInsert}},
        // Keys for characters the layout lacks would be dropped on the way, the rest arriving.
        {"a character the keyboard layout lacks: the whole text is pasted",
         [](auto &d, auto &) { d.lacking = QStringLiteral("ü"); },
         TextInsertOutcome::pasted,
         words,
         words,
         {PasteChord::controlV},
         1},
        {"so into a field of a window no watcher sees (a Wayland one): checked by its length",
         [](auto &d, auto &f) {
             d.lacking = QStringLiteral("ü");
             f.set(std::nullopt);
         },
         TextInsertOutcome::pasted,
         words,
         words,
         {PasteChord::controlV},
         1},
        {"that paste not arriving: copied, the text left on the clipboard",
         [](auto &d, auto &) {
             d.lacking = QStringLiteral("ü");
             d.fieldTakesPaste = false;
         },
         TextInsertOutcome::copied,
         QString(),
         words,
         {PasteChord::controlV}},
        // The desktop took the chord's Ctrl (a hold key on Ctrl, a modifier lost on the way): its letter arrives.
        {"the chord arriving as its letter, again when tried once more: taken back each time, copied",
         [](auto &d, auto &f) {
             // Each "v" that arrives in place of the paste is removed again, so the field ends
             // empty after two attempts. Leaving it would put a stray letter into the user's text.
             d.lacking = QStringLiteral("ü");
             d.chordArrivesAs = QStringLiteral("v");
             f.set(std::nullopt);
         },
         TextInsertOutcome::copied,
         QString(),
         words,
         {PasteChord::controlV, PasteChord::controlV}},
        {"the chord arriving as its letter once: taken back, and the paste tried again arrives",
         [](auto &d, auto &f) {
             d.lacking = QStringLiteral("ü");
             d.chordArrivesAs = QStringLiteral("v");
             // Limits the fault to the first chord: "v" arrives and is taken back, then the second
             // Ctrl+V brings the words.
             d.chordsArrivingAs = 1;
             f.set(std::nullopt);
         },
         TextInsertOutcome::pasted,
         words,
         words,
         {PasteChord::controlV, PasteChord::controlV},
         1},
        {"a field that grew by one other letter: nothing is taken back",
         [](auto &d, auto &f) {
             // An "x" is not the letter of Ctrl+V, so it may be the user's own typing. It stays in
             // the field, and no second paste is tried.
             d.lacking = QStringLiteral("ü");
             d.chordArrivesAs = QStringLiteral("x");
             f.set(std::nullopt);
         },
         TextInsertOutcome::copied,
         QStringLiteral("x"),
         words,
         {PasteChord::controlV}},
        {"our own window in front, its field out of reach: copied",
         [](auto &d, auto &f) {
             d.lacking = QStringLiteral("ü");
             f.set(appOf("Quillstead", true));
         },
         TextInsertOutcome::copied,
         QString(),
         words,
         {}},
        {"keys that cannot be posted: copied, no paste tried",
         [](auto &d, auto &) { d.keysPost = false; },
         TextInsertOutcome::copied,
         QString(),
         words,
         {}},
        // No clipboard (Wayland without wl-copy): "copied" would send the user to paste what is nowhere.
        {"no clipboard, a character the layout lacks: neither typed nor copied, and said so",
         [](auto &d, auto &) {
             // Typing would lose the "ü" and the clipboard cannot take the words, so both routes
             // are closed. The empty clipboard column again means "before".
             d.lacking = QStringLiteral("ü");
             d.clipboardReachable = false;
         },
         TextInsertOutcome::uncopied,
         QString(),
         QString(),
         {}},
        {"no clipboard, keys that cannot be posted: the same",
         [](auto &d, auto &) {
             d.keysPost = false;
             d.clipboardReachable = false;
         },
         TextInsertOutcome::uncopied,
         QString(),
         QString(),
         {}},
        {"no clipboard, the words typed: typed",
         [](auto &d, auto &) { d.clipboardReachable = false; },
         TextInsertOutcome::typed,
         words,
         QString(),
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Assigned in place rather than replaced by a new object, because the inserter was built
        // on this one. The assignment also clears the counters of the previous row.
        desktop = test::SimulatedDesktop();
        // A known earlier content makes both an untouched and a restored clipboard visible.
        desktop.clipboard = QStringLiteral("before");
        // Rows may have changed or removed the front window, so it is set anew before setUp.
        front.set(appOf("Gedit"));
        row.setUp(desktop, front);
        EXPECT_EQ(insert(words), row.outcome);
        EXPECT_EQ(desktop.value, row.field);
        EXPECT_EQ(desktop.clipboard, row.clipboard.isEmpty() ? QStringLiteral("before") : row.clipboard);
        EXPECT_EQ(desktop.pastes, row.pastes);
        EXPECT_EQ(desktop.restores, row.restores);
    }
}

// Accessibility does not reach our own window (switched on after start, or refused): its fields are
// asked of the application itself.
TEST_F(TextInserterTest, IntoAFieldOfOurOwnWindow)
{
    struct Row
    {
        const char *name;
        // A function rather than a widget, so that each field is created in its own round and can
        // be handed to that round's window, which deletes it.
        std::function<QWidget *()> field; // nothing: no focus widget
        bool ownWindowInFront;
        TextInsertOutcome outcome;
        QString shown;     // our field afterwards
        QString clipboard; // the pasteboard afterwards
    };
    // The selection is a start and a length: (3, 2) in "Hi Bo, see you" marks "Bo", which "Ana"
    // then replaces. A length of 0 selects nothing.
    const auto line = [](const char *text, int selectFrom, int selectLength) {
        auto *edit = new QLineEdit(QString::fromUtf8(text));
        edit->setSelection(selectFrom, selectLength);
        return edit;
    };
    const QString before = QStringLiteral("before");
    const Row rows[] = {
        {"a line edit: the words replace its selection", [&] { return line("Hi Bo, see you", 3, 2); }, true,
         TextInsertOutcome::typed, QStringLiteral("Hi Ana, see you"), before},
        {"a text edit: at its caret",
         [] {
             // The caret is put at position 3, between "Hi " and the comma. textCursor() returns a
             // copy, so moving it has no effect until setTextCursor().
             auto *edit = new QTextEdit;
             edit->setPlainText(QStringLiteral("Hi , see you"));
             QTextCursor caret = edit->textCursor();
             caret.setPosition(3);
             edit->setTextCursor(caret);
             return edit;
         },
         true, TextInsertOutcome::typed, QStringLiteral("Hi Ana, see you"), before},
        {"a plain text edit: at its caret, the end",
         [] {
             auto *edit = new QPlainTextEdit(QStringLiteral("Hi "));
             edit->moveCursor(QTextCursor::End);
             return edit;
         },
         true, TextInsertOutcome::typed, QStringLiteral("Hi Ana"), before},
        {"a password field: refused, the pasteboard untouched",
         [] {
             auto *edit = new QLineEdit;
             edit->setEchoMode(QLineEdit::Password);
             return edit;
         },
         true, TextInsertOutcome::refusedSecure, QString(), before},
        {"a field that shows its text only while it is edited is a password field too",
         [] {
             auto *edit = new QLineEdit;
             edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
             return edit;
         },
         true, TextInsertOutcome::refusedSecure, QString(), before},
        {"a read-only field: copied",
         [] {
             auto *edit = new QLineEdit(QStringLiteral("Hi"));
             edit->setReadOnly(true);
             return edit;
         },
         true, TextInsertOutcome::copied, QStringLiteral("Hi"), QStringLiteral("Ana")},
        {"a field at its length limit takes nothing: copied",
         [] {
             // "Hi" already fills the two characters allowed, so an insertion is accepted without
             // adding anything. The words have to go to the clipboard instead of being reported as
             // typed.
             auto *edit = new QLineEdit(QStringLiteral("Hi"));
             edit->setMaxLength(2);
             return edit;
         },
         true, TextInsertOutcome::copied, QStringLiteral("Hi"), QStringLiteral("Ana")},
        {"no focus widget: copied", {}, true, TextInsertOutcome::copied, QString(), QStringLiteral("Ana")},
        {"another program in front: typed there, our field untouched", [&] { return line("Hi ", 3, 0); }, false,
         TextInsertOutcome::typed, QStringLiteral("Hi "), before},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        desktop = test::SimulatedDesktop();
        desktop.clipboard = before;
        // For our own window the probe fails, which leaves FocusedWidgetInput as the way to the
        // field. With another program in front the probe finds a typeable field there.
        desktop.probe = row.ownWindowInFront ? FocusProbe::failed : FocusProbe::typeable;
        front.set(row.ownWindowInFront ? appOf("Quillstead", true) : appOf("Gedit"));
        // The row without a focus widget has an empty function, and calling that would throw.
        QWidget *field = row.field ? row.field() : nullptr;
        const OwnWindow own(field); // parent of the field
        ASSERT_TRUE(own.active);
        EXPECT_EQ(insert(QStringLiteral("Ana")), row.outcome);
        EXPECT_EQ(textOf(field), row.shown);
        EXPECT_EQ(desktop.clipboard, row.clipboard);
        // The simulated field stands for the other program. It must stay empty when our own window
        // takes the words, or they would have been entered twice.
        EXPECT_EQ(desktop.value, row.ownWindowInFront ? QString() : QStringLiteral("Ana"));
    }
}

// The words arrive as an edit of the field's own: whoever follows its changes hears of them.
TEST_F(TextInserterTest, OurOwnLineEditSignalsTheWords)
{
    desktop.probe = FocusProbe::failed;
    front.set(appOf("Quillstead", true));
    auto *field = new QLineEdit;
    const OwnWindow own(field);
    ASSERT_TRUE(own.active);
    // The spies start after the window is set up, so they count the insertion alone.
    QSignalSpy changed(field, &QLineEdit::textChanged);
    QSignalSpy edited(field, &QLineEdit::textEdited);
    EXPECT_EQ(insert(QStringLiteral("Meet at noon")), TextInsertOutcome::typed);
    EXPECT_EQ(field->text(), QStringLiteral("Meet at noon"));
    // One signal for the whole text shows that it goes in as a single edit, not letter by letter.
    EXPECT_EQ(changed.count(), 1);
    // setText() does not emit textEdited, so this tells an edit at the caret from a replaced text.
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(field->cursorPosition(), field->text().size());
}

TEST_F(TextInserterTest, EmptyTextTouchesNothing)
{
    // Nothing to insert counts as success, and the answer comes before the focus is even queried.
    EXPECT_EQ(insert(QString()), TextInsertOutcome::typed);
    EXPECT_EQ(desktop.focusQueries, 0);
    EXPECT_TRUE(desktop.typed.isEmpty());
}

TEST_F(TextInserterTest, TheLengthCheckWaitsAQuarterSecond)
{
    desktop.fieldTakesTyping = false;
    insert(QStringLiteral("hi"));
    // The field drops the keys, so the insertion goes on to a paste. Two sleeps of 250 ms are
    // requested in all, half a second that passes on the manual clock.
    EXPECT_EQ(clock.requestedSleeps(), (std::vector<std::chrono::milliseconds>{250ms, 250ms}));
}

TEST_F(TextInserterTest, SurroundingContext)
{
    desktop.value = QStringLiteral("Dear Ana, | see you");
    // "Dear Ana, " is 10 units long, so the split falls right before the bar. The bar is ordinary
    // text here and comes back as part of `after`.
    desktop.caret = 10;
    auto context = test::runOnClock(clock, inserter.surroundingContext());
    ASSERT_TRUE(context);
    EXPECT_EQ(context->before, QStringLiteral("Dear Ana, "));
    EXPECT_EQ(context->after, QStringLiteral("| see you"));

    desktop.password = true;
    EXPECT_FALSE(test::runOnClock(clock, inserter.surroundingContext()));
    desktop.password = false;
    // A typeable field with no text gives no context at all, rather than two empty strings.
    desktop.value.clear();
    desktop.caret = 0;
    EXPECT_FALSE(test::runOnClock(clock, inserter.surroundingContext()));
    desktop.value = QStringLiteral("x");
    // Now there is text, but the probe no longer reports a typeable field, and that alone is
    // enough to give none.
    desktop.probe = FocusProbe::pasteIfPossible;
    EXPECT_FALSE(test::runOnClock(clock, inserter.surroundingContext()));
}

TEST_F(TextInserterTest, SnapshotNeverReadsAPassword)
{
    desktop.value = QStringLiteral("hunter2");
    desktop.caret = 7;
    // Text and caret are the same in both reads; the flag is the sole difference, so it must be
    // what withholds the snapshot.
    desktop.password = true;
    EXPECT_FALSE(test::runOnClock(clock, inserter.snapshot()));
    desktop.password = false;
    const auto snapshot = test::runOnClock(clock, inserter.snapshot());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->value, QStringLiteral("hunter2"));
    EXPECT_EQ(snapshot->caretUTF16, 7);
}

TEST_F(TextInserterTest, Revision)
{
    // 12 characters, which is the number of Shift+Left presses expected wherever the selection is
    // made by keys.
    const QString previous = QStringLiteral("see you soon");
    const QString revised = QStringLiteral("See you soon!");
    struct Row
    {
        const char *name;
        std::function<void(test::SimulatedDesktop &, FixedFrontApplicationWatcher &)> setUp;
        bool replaced;
        QString field;
        QList<PasteChord> pastes;
        int shiftLefts;
        // Presses of Right, which collapse a selection made by keys when it turns out not to be
        // the earlier insertion.
        int rights;
    };
    const QString field = QStringLiteral("Hi. see you soon");
    const Row rows[] = {
        {"the accessible text is edited in place",
         [](auto &, auto &) {},
         true,
         QStringLiteral("Hi. See you soon!"),
         {},
         0,
         0},
        {"caret moved: untouched", [](auto &d, auto &) { d.caret -= 2; }, false, field, {}, 0, 0},
        {"a selection present: untouched", [](auto &d, auto &) { d.selectionLength = 1; }, false, field, {}, 0, 0},
        {"a password field: untouched", [](auto &d, auto &) { d.password = true; }, false, field, {}, 0, 0},
        {"no keys: untouched", [](auto &d, auto &) { d.keysAvailable = false; }, false, field, {}, 0, 0},
        {"Chrome: selected, then pasted",
         [](auto &, auto &f) { f.set(appOf("Chromium")); },
         true,
         QStringLiteral("Hi. See you soon!"),
         {PasteChord::controlV},
         0,
         0},
        {"not editable: selected, then pasted",
         [](auto &d, auto &) { d.editable = false; },
         true,
         QStringLiteral("Hi. See you soon!"),
         {PasteChord::controlV},
         0,
         0},
        {"no accessible text: Shift+Left per character, checked through PRIMARY",
         [](auto &d, auto &) { d.textReadable = false; },
         true,
         QStringLiteral("Hi. See you soon!"),
         {PasteChord::controlV},
         12,
         0},
        {"no accessible text and PRIMARY unset: collapsed, untouched",
         [](auto &d, auto &) {
             // The 12 presses are made, but PRIMARY cannot confirm what they selected. One Right
             // drops the selection, since leaving it would let the user's next key overwrite it.
             d.textReadable = false;
             d.setsPrimary = false;
         },
         false,
         field,
         {},
         12,
         1},
        {"no accessible text, the caret elsewhere: PRIMARY differs, untouched",
         [](auto &d, auto &) {
             // Only "Hi." lies before the caret, so that is all the 12 presses can select. It
             // differs from "see you soon", and nothing is pasted.
             d.textReadable = false;
             d.caret = 3;
         },
         false,
         field,
         {},
         12,
         1},
        {"no accessible text, no window: untouched",
         [](auto &d, auto &f) {
             // Without a known front window no key is pressed at all, hence no Right to undo a
             // selection either.
             d.textReadable = false;
             f.set(std::nullopt);
         },
         false,
         field,
         {},
         0,
         0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        desktop = test::SimulatedDesktop();
        desktop.value = field;
        // The caret is at 16, directly behind the earlier words, as an insertion leaves it. The
        // row that moves it back by 2 ends at 14, where the text before it no longer matches.
        desktop.caret = field.size();
        front.set(appOf("Gedit"));
        row.setUp(desktop, front);
        EXPECT_EQ(revise(previous, revised), row.replaced);
        // Checked for failed revisions too: they must leave "Hi. see you soon" exactly as it was.
        EXPECT_EQ(desktop.value, row.field);
        EXPECT_EQ(desktop.pastes, row.pastes);
        EXPECT_EQ(desktop.shiftLefts, row.shiftLefts);
        EXPECT_EQ(desktop.rights, row.rights);
    }
}

TEST_F(TextInserterTest, ALongInsertionIsNotSelectedByKeys)
{
    desktop.textReadable = false;
    // With unreadable text, selecting means one key press per character. 1501 of them are too
    // many, so the revision is declined before the first press.
    const QString previous(1501, u'a');
    desktop.value = previous;
    desktop.caret = previous.size();
    EXPECT_FALSE(revise(previous, QStringLiteral("b")));
    EXPECT_EQ(desktop.shiftLefts, 0);
    EXPECT_EQ(desktop.value, previous);
}

} // namespace
