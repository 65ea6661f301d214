/*
 * Drives reply cards as a user and an owner would, then checks what shows and which callbacks ran.
 * A payload from mail() or burst() goes with a Recorder into cardFor(), the test presses buttons
 * or calls the card's methods, and the outcome is read from the Recorder and from widgets found by
 * object name. A Recorder has to outlive its card, because the callbacks hold its address. Steps
 * that end in a coroutine are waited for by pumping the event loop, and the one timed path runs on
 * a manual clock. The last test needs no card and checks the channel tile's mapping and sizes.
 */
#include "app/Main/Catchup/CatchupReplyCard.h"
#include "app/Main/Catchup/CatchupContextBubbles.h"
#include "app/Main/Catchup/CatchupIcons.h"
#include "core/Services/Async/Completion.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The base payload that other tests change: a sendable mail with the draft "Yes". The reply target
// is always set, so tests may write through replyTarget-> without testing it first.
CatchupDraftPayload mail()
{
    CatchupDraftPayload p;
    p.channel = QStringLiteral("email");
    p.sender = QStringLiteral("Fay");
    p.inbound = QStringLiteral("Are you free Friday?");
    p.setDraft(QStringLiteral("Yes"));
    CatchupReplyTarget target;
    target.sendable = true;
    target.emailTo = QStringLiteral("fay@example.com");
    p.replyTarget = target;
    return p;
}

// Three texts of which the first `sent` count as already sent: burst(1) leaves "two" and "three"
// open, burst(0) leaves all three open. Only the channel and the texts differ from mail(), so the
// target stays sendable.
CatchupDraftPayload burst(qint64 sent)
{
    CatchupDraftPayload p = mail();
    p.channel = QStringLiteral("imessage");
    p.draftParts = QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    // Reads draftParts, so the parts must be set before this line. The single draft then says the
    // same as the parts, "one\ntwo\nthree".
    p.setDraft(p.draftParts->join(QLatin1Char('\n')));
    p.sentParts = sent;
    return p;
}

// Every callback counts its calls and keeps its last argument.
struct Recorder
{
    int sends = 0, skips = 0, dismisses = 0, regenerates = 0, lives = 0, voiceTaps = 0;
    // Shared by the send and the two edit callbacks, because separate counters could not tell
    // which of them ran first.
    QStringList log;
    // The optionals stay empty until their callback runs, which keeps "never called" apart from
    // "called with an empty text" or "option 0".
    std::optional<QString> edited;
    std::optional<QStringList> editedParts;
    std::optional<int> option;
    // Read at the moment the callback runs, so a test may still change an answer after the card is
    // built.
    bool dismissAnswer = true, liveAnswer = true;

    // The lambdas capture this Recorder by address. Declare it before the card, so that it is
    // destroyed after it, and do not move it while a card is alive.
    CatchupReplyCard::Callbacks callbacks()
    {
        CatchupReplyCard::Callbacks c;
        c.onSend = [this] {
            ++sends;
            log.append(QStringLiteral("send"));
        };
        c.onSkip = [this] { ++skips; };
        // A plain lambda that returns the task of answer(), not a coroutine itself. A coroutine
        // lambda would reach its captures through the lambda object, which may be gone when the
        // body resumes.
        c.onDismiss = [this]() -> QCoro::Task<bool> {
            ++dismisses;
            return answer(dismissAnswer);
        };
        c.onShowLess = [] {};
        c.onDiscuss = [] {};
        c.onEditDraft = [this](QString text) {
            edited = text;
            log.append(QStringLiteral("edit"));
        };
        c.onEditDraftParts = [this](QStringList parts) {
            editedParts = parts;
            log.append(QStringLiteral("parts"));
        };
        c.onRegenerate = [this] { ++regenerates; };
        c.onSelectOption = [this](int i) { option = i; };
        c.onRegenerateLive = [this]() -> QCoro::Task<bool> {
            ++lives;
            return answer(liveAnswer);
        };
        c.onVoiceEditTap = [this] { ++voiceTaps; };
        return c;
    }
    // Static and by value, so the coroutine frame holds all it needs and depends on no Recorder.
    static QCoro::Task<bool> answer(bool value) { co_return value; }
};

// The sendable flag comes from the payload itself, so every change to the reply target has to be
// made before this call. The caller owns the card; r is only referred to.
std::unique_ptr<CatchupReplyCard> cardFor(const CatchupDraftPayload &p, Recorder &r)
{
    auto card = std::make_unique<CatchupReplyCard>(QStringLiteral("m"), p, p.isSendable(), r.callbacks(), std::nullopt);
    // The card has no parent whose layout would size it, so it gets a fixed width and the height
    // it asks for.
    card->resize(700, card->sizeHint().height());
    return card;
}

// Matches only a QPushButton with that object name and gives null otherwise. The callers use the
// result straight away, so the name has to exist in the state the card is in. Buttons of other
// types are looked up as QAbstractButton in the tests themselves.
QPushButton *button(QWidget *card, const char *name)
{
    return card->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Asks whether the widget would show if the card did, which works for a card that was never shown;
// isVisible() would be false there throughout. A widget that does not exist counts as not visible,
// so a false answer covers both "hidden" and "not built".
bool visible(QWidget *card, const char *name)
{
    QWidget *w = card->findChild<QWidget *>(QString::fromLatin1(name));
    return w && w->isVisibleTo(card);
}

// Leaves out editors that exist but are hidden, so the size of the list is the number of texts a
// user could edit now.
QList<QPlainTextEdit *> editors(QWidget *card)
{
    QList<QPlainTextEdit *> shown;
    for (auto *e : card->findChildren<QPlainTextEdit *>())
        if (e->isVisibleTo(card))
            shown.append(e);
    return shown;
}

// For object names that several widgets share, one per text of a burst; findChild would stop at a
// single one of them.
int shownCount(QWidget *card, const char *name)
{
    int n = 0;
    for (auto *w : card->findChildren<QWidget *>(QString::fromLatin1(name)))
        n += w->isVisibleTo(card) ? 1 : 0;
    return n;
}

// While a spoken change is heard or applied the draft on screen is about to change: it cannot be sent.
TEST(CatchupReplyCard, SendWaitsForASpokenChange)
{
    // Each case sets one flag alone, since either must be enough to hold the draft back.
    const struct
    {
        bool listening, rewriting;
    } cases[] = {{true, false}, {false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.listening ? "listening" : "rewriting");
        Recorder r;
        auto card = cardFor(mail(), r);
        // Checked before the voice state changes, so the disabled button below can only come from
        // that change.
        ASSERT_TRUE(button(card.get(), "catchupCardSend")->isEnabled());
        card->setVoiceState(c.listening, c.rewriting);
        EXPECT_FALSE(button(card.get(), "catchupCardSend")->isEnabled());
        // Goes past the disabled button: send() has to refuse by itself, because a caller need not
        // come through the button.
        card->send();
        EXPECT_EQ(r.sends, 0);
        // Clearing both flags is enough to free Send again; no new payload is needed.
        card->setVoiceState(false, false);
        EXPECT_TRUE(button(card.get(), "catchupCardSend")->isEnabled());
    }
}

TEST(CatchupReplyCard, SendNeedsATargetAndTextAndStoresAnEditFirst)
{
    // One recorder serves both cards. The first card sends and edits nothing, so the counts and
    // the log are still empty when the second one starts.
    Recorder r;
    CatchupDraftPayload manual = mail();
    // Has to happen before cardFor(), which works out the sendable flag from the payload.
    manual.replyTarget->sendable = false;
    auto noTarget = cardFor(manual, r);
    EXPECT_FALSE(button(noTarget.get(), "catchupCardSend")->isEnabled());
    EXPECT_EQ(button(noTarget.get(), "catchupCardSend")->toolTip(),
              QStringLiteral("Can't auto-send — open the original thread to reply manually"));
    noTarget->send();
    EXPECT_EQ(r.sends, 0);
    EXPECT_TRUE(button(noTarget.get(), "catchupCardSkip")->isEnabled()) << "the other controls still work";

    auto card = cardFor(mail(), r);
    button(card.get(), "catchupCardEdit")->click();
    EXPECT_TRUE(visible(card.get(), "catchupCardCancel"));
    EXPECT_FALSE(visible(card.get(), "catchupCardSkip"));
    ASSERT_EQ(editors(card.get()).size(), 1);
    // Blanks and a line break count as no text, although the editor is not empty.
    editors(card.get()).first()->setPlainText(QStringLiteral("  \n "));
    EXPECT_FALSE(button(card.get(), "catchupCardSend")->isEnabled()) << "white space only";
    editors(card.get()).first()->setPlainText(QStringLiteral(" Yes, Friday "));
    // Send follows the typed text at once, while the edit is still open.
    ASSERT_TRUE(button(card.get(), "catchupCardSend")->isEnabled());
    button(card.get(), "catchupCardSend")->click();
    // The send callback carries no text, so the owner learns of the change only through the edit
    // callback. In the other order it would be asked to send while it still knew the old "Yes".
    EXPECT_EQ(r.log, (QStringList{QStringLiteral("edit"), QStringLiteral("send")}));
    // The blanks at both ends are kept here, unlike the texts of a burst, which are trimmed when
    // they are stored.
    EXPECT_EQ(r.edited, QStringLiteral(" Yes, Friday ")) << "a single text goes as typed";
    EXPECT_FALSE(card->isEditing());
}

// While editing, the typed text and the payload's draft are two separate things. Cancel throws the
// typed one away and shows the latest payload, not the one the edit began with: "mine" gives way
// to "from the server", not to "Yes".
TEST(CatchupReplyCard, CancelRestoresAndAChangedDraftWaitsWhileEditing)
{
    Recorder r;
    auto card = cardFor(mail(), r);
    card->startEditing();
    editors(card.get()).first()->setPlainText(QStringLiteral("mine"));
    CatchupDraftPayload changed = mail();
    changed.setDraft(QStringLiteral("from the server"));
    // A new payload in the middle of an edit must be kept for later without touching the editor.
    card->setPayload(changed, true);
    EXPECT_EQ(card->draftText(), QStringLiteral("mine")) << "the editor keeps the user's text";
    button(card.get(), "catchupCardCancel")->click();
    EXPECT_EQ(card->draftText(), QStringLiteral("from the server"));
    // Cancel tells the owner nothing, so no edit may have been stored.
    EXPECT_FALSE(r.edited.has_value());
    CatchupDraftPayload again = changed;
    again.setDraft(QStringLiteral("third"));
    card->setPayload(again, true);
    EXPECT_EQ(card->draftText(), QStringLiteral("third")) << "outside editing the text follows the draft";
}

// Indexes count the sent texts too. With one of three sent, index 0 is fixed and 1 and 2 can be
// edited. The steps build on each other, so each expected list follows from the moves before it.
TEST(CatchupReplyCard, BurstEditingKeepsSentTextsInPlace)
{
    Recorder r;
    auto card = cardFor(burst(1), r);
    EXPECT_TRUE(visible(card.get(), "catchupPartsProgress"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("catchupPartsProgress"))->text(),
              QStringLiteral("Sent 1 of 3 — Send resumes the rest"));
    card->startEditing();
    // Three texts less the one already sent leave two editors.
    EXPECT_EQ(editors(card.get()).size(), 2) << "the sent text stays read-only";
    EXPECT_EQ(shownCount(card.get(), "catchupPartSentCheck"), 1);
    {
        // The tick sits beside its one-line text, level with it, not raised above it. Laid out at the height
        // the card asks for at its width, as a thread lays it out.
        card->resize(560, card->hasHeightForWidth() ? card->heightForWidth(560) : card->sizeHint().height());
        // Positions and heights are read below, and they are settled only after the card has been
        // shown and its layout events have run.
        card->show();
        QApplication::processEvents();
        const auto *chip = card->findChild<QWidget *>(QStringLiteral("catchupPartSent"));
        const auto *check = card->findChild<QWidget *>(QStringLiteral("catchupPartSentCheck"));
        ASSERT_TRUE(chip && check);
        // The text and its tick may sit in different parents, so both boxes are mapped into the
        // card's coordinates before they are compared.
        const QRect chipBox(chip->mapTo(card.get(), QPoint()), chip->size());
        const QRect checkBox(check->mapTo(card.get(), QPoint()), check->size());
        // Compares the middles, not the top edges, because the two may differ in height. A text at
        // y 40 and 20 tall and a tick at y 43 and 14 tall both have their middle at 49, a
        // difference of 0; up to 4 pixels pass.
        EXPECT_LE(std::abs(checkBox.center().y() - chipBox.center().y()), 4)
            << "chip " << chipBox.top() << "-" << chipBox.bottom() << ", tick " << checkBox.top() << "-"
            << checkBox.bottom();
        // A one-line text's editor is about a line tall, not its largest height.
        for (const QPlainTextEdit *editor : editors(card.get()))
            EXPECT_LT(editor->height(), 3 * editor->fontMetrics().lineSpacing()) << editor->toPlainText().toStdString();
        // The checks after this ask for visibility relative to the card, so they work on a hidden
        // one as well.
        card->hide();
    }
    // Above "two" is the sent "one", so "two" has nowhere to go; "three" can change places with
    // "two".
    EXPECT_EQ(shownCount(card.get(), "catchupPartUp"), 1) << "only the second unsent text moves up";
    auto *add = card->findChild<QAbstractButton *>(QStringLiteral("catchupPartAdd"));
    ASSERT_TRUE(add->isEnabled());
    // Appends an empty fourth text, which the commit at the end has to drop again.
    add->click();
    EXPECT_EQ(card->partTexts().size(), 4);
    // Looked up afresh, so the check does not depend on the old button having survived the click.
    EXPECT_FALSE(card->findChild<QAbstractButton *>(QStringLiteral("catchupPartAdd"))->isEnabled()) << "four at most";

    // Swaps index 2 with index 1, turning one, two, three into one, three, two. The empty fourth
    // text is left out of the comparison.
    card->movePartUp(2);
    EXPECT_EQ(card->partTexts().mid(0, 3),
              (QStringList{QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("two")}));
    // Index 1 would change places with the sent index 0, so the call must do nothing.
    card->movePartUp(1);
    EXPECT_EQ(card->partTexts().first(), QStringLiteral("one")) << "a sent text never moves";
    // A sent text cannot be removed either; the call is ignored.
    card->removePart(0);
    EXPECT_EQ(card->partTexts().first(), QStringLiteral("one"));

    // After the move, index 1 is "three". The blanks are added to show that storing trims them.
    card->setPartText(1, QStringLiteral("  three  "));
    // There are four texts, so index 9 does not exist: the call must neither append a text nor
    // change one.
    card->setPartText(9, QStringLiteral("dropped"));
    // The list held here is one, "  three  ", two and an empty text, and what reaches the owner is
    // one, three, two.
    card->commitEdit();
    EXPECT_EQ(r.editedParts, (QStringList{QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("two")}))
        << "trimmed, the empty fourth dropped";
}

TEST(CatchupReplyCard, RemovingDownToOneTextHidesRemoveAndAnEmptyBurstStoresNothing)
{
    Recorder r;
    // None of the texts is sent, so both can be removed.
    CatchupDraftPayload two = burst(0);
    two.draftParts = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    auto card = cardFor(two, r);
    card->startEditing();
    EXPECT_EQ(shownCount(card.get(), "catchupPartRemove"), 2);
    card->removePart(1);
    // The last text has no remove button, so the buttons alone can never empty a burst.
    EXPECT_EQ(shownCount(card.get(), "catchupPartRemove"), 0);
    // Blanks trim to nothing, which leaves no text to store. The commit then skips the callback
    // but still ends the edit.
    card->setPartText(0, QStringLiteral("   "));
    card->commitEdit();
    EXPECT_FALSE(r.editedParts.has_value());
    EXPECT_FALSE(card->isEditing());
}

// Two paths are covered. Draft options without an alternative ask the owner's live callback, which
// can fail. A payload with an alternative takes the local path, which pauses for 850 ms and then
// calls onRegenerate.
TEST(CatchupReplyCard, RegenerateGoesLiveOnlyForOptionsWithoutAnAlternative)
{
    // Put in place before any card exists, so that the local path's pause is taken from this clock
    // and not from real time.
    ScopedManualClock clock;
    Recorder r;
    CatchupDraftPayload options = mail();
    options.draftOptions = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
    // Makes the live answer a failure. It has to be set before regenerate(), since the callback
    // reads it when it runs.
    r.liveAnswer = false;
    auto live = cardFor(options, r);
    live->regenerate();
    ASSERT_TRUE(processEventsUntil([&] { return !live->regenInFlight(); }));
    EXPECT_EQ(r.lives, 1);
    EXPECT_TRUE(live->regenFailed());
    EXPECT_TRUE(visible(live.get(), "catchupCardRegenError"));
    // Choosing another option clears the line.
    CatchupDraftPayload chosen = options;
    // Only the chosen option differs from the payload that failed, so nothing else can be what
    // clears the error.
    chosen.selectOption(1);
    live->setPayload(chosen, true);
    EXPECT_FALSE(live->regenFailed());

    CatchupDraftPayload swap = mail();
    swap.alt = QStringLiteral("Sure");
    auto local = cardFor(swap, r);
    local->regenerate();
    EXPECT_TRUE(visible(local.get(), "catchupDraftRewriting"));
    // Wait until the card really sleeps before moving the clock. Time advanced earlier would be
    // lost on it: the sleep would begin afterwards and its end would never come.
    ASSERT_TRUE(processEventsUntil([&] { return clock.clock.pendingSleeps() > 0; }));
    EXPECT_EQ(clock.clock.requestedSleeps().back(), std::chrono::milliseconds(850));
    clock.clock.advance(std::chrono::milliseconds(850));
    ASSERT_TRUE(processEventsUntil([&] { return !local->regenInFlight(); }));
    EXPECT_EQ(r.regenerates, 1);
    EXPECT_FALSE(local->regenFailed()) << "the local path never fails";
}

// A dismissal that counts its runs and waits for the test's answer; what it needs comes in as parameters.
QCoro::Task<bool> countedWait(int &runs, Completion<bool> &answer)
{
    // Counted before the wait, so a second run would show up while the first is still held.
    ++runs;
    co_return co_await answer.wait();
}

TEST(CatchupReplyCard, DismissRunsOnceAtATimeAndShowsItsFailure)
{
    Recorder r;
    // The waiting coroutine refers to this object, so it is declared before the card and destroyed
    // after it.
    Completion<bool> held;
    // Built by hand because cardFor() takes the Recorder's callbacks as they are. The lambda
    // called on the spot copies them and replaces just the dismissal.
    auto card = std::make_unique<CatchupReplyCard>(
        QStringLiteral("m"), mail(), true,
        [&] {
            CatchupReplyCard::Callbacks c = r.callbacks();
            c.onDismiss = [&r, &held] { return countedWait(r.dismisses, held); };
            return c;
        }(),
        std::nullopt);
    button(card.get(), "catchupCardDismiss")->click();
    // The first dismissal is still waiting for its answer, so this second call must start nothing
    // and the count stays at 1.
    card->dismiss();
    EXPECT_EQ(r.dismisses, 1);
    EXPECT_EQ(button(card.get(), "catchupCardDismiss")->text(), QStringLiteral("Dismissing…"));
    EXPECT_FALSE(button(card.get(), "catchupCardDismiss")->isEnabled());
    // False stands for a dismissal that failed. The card must then stop showing it as in progress,
    // tell the failure and let the user try again.
    held.complete(false);
    ASSERT_TRUE(processEventsUntil([&] { return !card->dismissInFlight(); }));
    EXPECT_TRUE(visible(card.get(), "catchupCardDismissError"));
    EXPECT_TRUE(button(card.get(), "catchupCardDismiss")->isEnabled());
}

// The button needs both the mail channel and a non-empty address. The "slack" row has an address
// and the first row without one is mail, so neither condition can stand in for the other.
TEST(CatchupReplyCard, LessLikeThisOnlyForMailWithAnAddress)
{
    struct Row
    {
        const char *name;
        QString channel;
        // A missing address and an empty one are separate rows, as an optional that holds an empty
        // string still has a value.
        std::optional<QString> emailTo;
        bool shown;
    };
    const std::vector<Row> rows{
        {"mail", QStringLiteral("email"), QStringLiteral("a@b.c"), true},
        {"mail without address", QStringLiteral("email"), std::nullopt, false},
        {"mail with empty address", QStringLiteral("email"), QString(), false},
        {"slack", QStringLiteral("slack"), QStringLiteral("a@b.c"), false},
        {"imessage", QStringLiteral("imessage"), std::nullopt, false},
    };
    for (const Row &row : rows) {
        Recorder r;
        CatchupDraftPayload p = mail();
        p.channel = row.channel;
        p.replyTarget->emailTo = row.emailTo;
        auto card = cardFor(p, r);
        EXPECT_EQ(visible(card.get(), "catchupCardShowLess"), row.shown) << row.name;
    }
}

// The provider decides which id is used. "outlook" takes the conversation id and never falls back
// to the gmail one, while no provider or an unknown one takes the gmail id. A missing or empty id
// gives no target.
TEST(CatchupReplyCard, TheMailThreadLivesWithItsProvider)
{
    struct Row
    {
        const char *name;
        std::optional<QString> provider, gmail, outlook;
        // An empty target means there is no thread to open. The same field therefore gives the
        // expected target and whether the toggle shows.
        std::optional<CatchupReplyCard::MailThreadTarget> target;
    };
    const std::vector<Row> rows{
        {"gmail", std::nullopt, QStringLiteral("g1"), std::nullopt,
         CatchupReplyCard::MailThreadTarget{MailThreadProvider::gmail, QStringLiteral("g1"), QStringLiteral("me")}},
        {"outlook", QStringLiteral("outlook"), QStringLiteral("g1"), QStringLiteral("o1"),
         CatchupReplyCard::MailThreadTarget{MailThreadProvider::outlook, QStringLiteral("o1"), QStringLiteral("me")}},
        {"outlook without conversation", QStringLiteral("outlook"), QStringLiteral("g1"), std::nullopt, std::nullopt},
        {"other provider reads gmail", QStringLiteral("fastmail"), QStringLiteral("g1"), std::nullopt,
         CatchupReplyCard::MailThreadTarget{MailThreadProvider::gmail, QStringLiteral("g1"), QStringLiteral("me")}},
        {"empty thread id", std::nullopt, QString(), std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        CatchupDraftPayload p = mail();
        p.replyTarget->mailProvider = row.provider;
        p.replyTarget->gmailThreadId = row.gmail;
        p.replyTarget->outlookConversationId = row.outlook;
        p.replyTarget->account = QStringLiteral("me");
        // The static function is checked first and the card second, so a failing row tells whether
        // the rule or its use in the card is wrong.
        EXPECT_EQ(CatchupReplyCard::mailThreadTarget(p), row.target) << row.name;
        Recorder r;
        auto card = cardFor(p, r);
        EXPECT_EQ(visible(card.get(), "catchupThreadToggle"), row.target.has_value()) << row.name;
    }
    CatchupDraftPayload none = mail();
    // A payload without any reply target must give no thread rather than be read through.
    none.replyTarget.reset();
    EXPECT_EQ(CatchupReplyCard::mailThreadTarget(none), std::nullopt);
}

// The keyboard chooses an option as a click does, and a screen reader hears one chosen among several.
TEST(CatchupReplyCard, OptionsAreChosenByKeysAndReadAsChoices)
{
    Recorder r;
    CatchupDraftPayload p = mail();
    p.draftOptions = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
    // "Yes" is chosen, so it is the row named catchupOptionActive, and "No" is the only one named
    // catchupOption.
    p.selectedOption = 0;
    auto card = cardFor(p, r);
    card->show();
    QWidget *other = card->findChild<QWidget *>(QStringLiteral("catchupOption"));
    ASSERT_NE(other, nullptr);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(other);
    EXPECT_EQ(node->role(), QAccessible::RadioButton);
    EXPECT_FALSE(node->state().checked);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(card->findChild<QWidget *>(QStringLiteral("catchupOptionActive")))
                    ->state()
                    .checked);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sent straight to the row, so no active window or focus is needed. The key press alone has to
    // choose the option, as no release follows.
    QApplication::sendEvent(other, &space);
    // The callback gets the position in the list of options, and "No" is at 1.
    EXPECT_EQ(r.option, 1);
}

TEST(CatchupReplyCard, OptionsAnswerTapsOnlyWhileUnlocked)
{
    Recorder r;
    CatchupDraftPayload p = mail();
    p.draftOptions = QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Maybe")};
    // Valid choices are 0 to 2. With 7 the last one, "Maybe", is highlighted and the other two
    // stay ordinary rows.
    p.selectedOption = 7;
    auto card = cardFor(p, r);
    card->show();
    QWidget *active = card->findChild<QWidget *>(QStringLiteral("catchupOptionActive"));
    ASSERT_NE(active, nullptr);
    const QList<QWidget *> others = card->findChildren<QWidget *>(QStringLiteral("catchupOption"));
    ASSERT_EQ(others.size(), 2);
    // y grows downwards, so the highlighted row lies below the last ordinary one.
    EXPECT_GT(active->y(), others.last()->y()) << "an out-of-range choice highlights the last option";

    // A full click at one point inside the row: the press reports the left button as held, the
    // release reports none. sendEvent delivers at once, so the result can be read on the next
    // line.
    auto click = [](QWidget *w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    };
    card->startEditing();
    // The rows are looked up again for every click, so no pointer from before a change of mode is
    // used.
    click(card->findChildren<QWidget *>(QStringLiteral("catchupOption")).first());
    EXPECT_FALSE(r.option.has_value()) << "locked while editing";
    // Ends the edit and with it the lock, so the clicks after this one count.
    card->cancelEdit();
    click(card->findChild<QWidget *>(QStringLiteral("catchupOptionActive")));
    EXPECT_FALSE(r.option.has_value()) << "the active row ignores its own tap";
    click(card->findChildren<QWidget *>(QStringLiteral("catchupOption")).first());
    // The first ordinary row is "Yes", at position 0.
    EXPECT_EQ(r.option, 0);

    // Without the option callback, or for a burst, the plain draft frame shows.
    Recorder plain;
    CatchupReplyCard::Callbacks c = plain.callbacks();
    c.onSelectOption = nullptr;
    CatchupReplyCard noOptions(QStringLiteral("m"), p, true, c, std::nullopt);
    // Null means that the option list was not built at all, not merely hidden, although the
    // payload still has three options.
    EXPECT_EQ(noOptions.findChild<QWidget *>(QStringLiteral("catchupOptions")), nullptr);
    EXPECT_NE(noOptions.findChild<QWidget *>(QStringLiteral("catchupDraftFrame")), nullptr);
}

TEST(CatchupReplyCard, InboundShowsBubblesOrSummaryAndQuote)
{
    Recorder r;
    CatchupDraftPayload quoted = mail();
    // The asterisks are markup. They must not be read aloud, which is why the accessible name
    // further down has plain "Friday".
    quoted.summary = QStringLiteral("Wants **Friday**");
    quoted.quote = QStringLiteral("Friday?");
    quoted.inboundMeta = QStringLiteral("to you");
    auto card = cardFor(quoted, r);
    // The card adds the typographic quotation marks itself; the payload holds the bare text.
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("catchupQuoteText"))->text(), QStringLiteral("“Friday?”"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("catchupQuoteMeta")), nullptr)
        << "a summary hides the meta line";
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("catchupSummaryText"))->accessibleName(),
              QStringLiteral("Ondi summary: Wants Friday"));

    // Keeps the summary and the quote and adds only the context, so their absence below is due to
    // the bubbles.
    CatchupDraftPayload threaded = quoted;
    CatchupContext context;
    context.messages.append({std::nullopt, QStringLiteral("Fay"), false, QStringLiteral("Hi"), false});
    threaded.context = context;
    auto bubbles = cardFor(threaded, r);
    EXPECT_NE(bubbles->bubbles(), nullptr);
    EXPECT_EQ(bubbles->findChild<QWidget *>(QStringLiteral("catchupSummary")), nullptr)
        << "bubbles replace the summary";
    EXPECT_EQ(bubbles->findChild<QWidget *>(QStringLiteral("catchupQuoteBox")), nullptr);
}

TEST(CatchupReplyCard, VoiceEditFollowsTheCoordinatorsState)
{
    Recorder r;
    auto card = cardFor(mail(), r);
    // Looks the button up at each use, so the test still holds if a change of state replaces it.
    auto voice = [&] { return card->findChild<QAbstractButton *>(QStringLiteral("catchupVoiceEdit")); };
    EXPECT_EQ(voice()->text(), QStringLiteral("Voice edit"));
    voice()->click();
    EXPECT_EQ(r.voiceTaps, 1);
    card->setVoiceState(true, false);
    EXPECT_EQ(voice()->text(), QStringLiteral("Listening…"));
    // While listening the button stays usable; only rewriting turns it off.
    EXPECT_TRUE(voice()->isEnabled());
    card->setVoiceState(false, true);
    EXPECT_FALSE(voice()->isEnabled());
    // The same mark that the local regenerate shows, here set by the voice state.
    EXPECT_TRUE(visible(card.get(), "catchupDraftRewriting"));

    CatchupReplyCard::Callbacks without = r.callbacks();
    // Without the callback the button is not built, so the user is not offered a tap that nobody
    // would answer.
    without.onVoiceEditTap = nullptr;
    CatchupReplyCard hidden(QStringLiteral("m"), mail(), true, without, std::nullopt);
    EXPECT_EQ(hidden.findChild<QAbstractButton *>(QStringLiteral("catchupVoiceEdit")), nullptr);
    card->show();
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(card.get()));
}

// Channel names are compared with upper and lower case kept apart. "Slack", an unknown name and an
// empty one all end up as email.
TEST(ChannelSwatch, ChannelsAreMatchedExactlyAndSized)
{
    struct Row
    {
        const char *channel;
        ThreadChannel resolved;
        const char *symbol;
    };
    const std::vector<Row> rows{
        {"slack", ThreadChannel::slack, "number"},
        {"Slack", ThreadChannel::email, "envelope.fill"},
        {"calendar", ThreadChannel::email, "envelope.fill"},
        {"", ThreadChannel::email, "envelope.fill"},
        {"imessage", ThreadChannel::imessage, "bubble.left.fill"},
        {"notion", ThreadChannel::notion, "book.fill"},
        {"linear", ThreadChannel::linear, ""},
    };
    for (const Row &row : rows) {
        ChannelSwatch swatch(QString::fromUtf8(row.channel), 26);
        EXPECT_EQ(swatch.channel(), row.resolved) << row.channel;
        EXPECT_EQ(ChannelSwatch::glyphSymbol(swatch.channel()), QString::fromUtf8(row.symbol)) << row.channel;
    }
    ChannelSwatch tile(QStringLiteral("slack"), 26);
    // For a side of 26 the corner radius is 26 × 0.18 = 4.68 and the glyph side is 26 × 0.55 =
    // 14.3. Both are fractions, so they are compared as doubles and not as whole pixels.
    EXPECT_DOUBLE_EQ(tile.cornerRadius(), 4.68);
    EXPECT_DOUBLE_EQ(tile.glyphSide(), 14.3);
    EXPECT_EQ(tile.size(), QSize(26, 26));
}

} // namespace
