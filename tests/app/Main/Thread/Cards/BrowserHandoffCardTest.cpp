/*
 * Drives the hand-off card through a scripted link and a clock moved by hand, so that answers,
 * failures and waits happen at chosen points. A shown pending card asks for the status, then polls
 * for frames; a test answers the waiting request, lets the event loop run and looks at the card.
 * Typed input, the probe behind Done and the login save go through the same link, while apply,
 * reject and the end of a hand-off are recorded by the card actions. The rules for wording and
 * sizes are also tested alone, without a widget.
 */
#include "app/Main/Thread/Cards/BrowserHandoffCard.h"
#include "app/Main/Thread/Cards/BrowserHandoffCardRules.h"
#include "app/Main/Thread/Cards/CardServices.h"
#include "app/Main/Thread/Cards/HandoffLiveView.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedCardServices.h"
#include "tests/support/ScriptedHandoffLink.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QImageWriter>
#include <QLineEdit>
#include <QTest>

#include <limits>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

using Link = ScriptedHandoffLink;

// The site set here is what the "connecting" line and the saved login are expected to name. A
// failed payload also gets an error message, and the other statuses leave it unset.
BrowserHandoffProposalPayload handoff(ProposalStatus status = ProposalStatus::pending)
{
    BrowserHandoffProposalPayload payload(QStringLiteral("hf_0123456789abcdef"), QStringLiteral("tickets.example"),
                                          QStringLiteral("Press and hold the button."), status);
    if (status == ProposalStatus::failed)
        payload.errorMessage = QStringLiteral("Hand-off ended \u2014 ask me to try again");
    return payload;
}

// One pass may queue work for the next, so several are run. No clock time passes here; where a
// picture has to be decoded, the tests wait with qWaitFor instead.
void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Carries a sequence number and nothing else. Answering a poll with it stands for "no new
// picture", which the card takes as a success.
BrowserHandoffFrame emptyFrame(qint64 seq)
{
    BrowserHandoffFrame frame;
    frame.seq = seq;
    return frame;
}

// The kind of failure the loop retries after a wait, unlike Kind::ended, which stops it at once.
BrowserHandoffError transportFailure()
{
    return BrowserHandoffError::of(BrowserHandoffError::Kind::transport, 0, QStringLiteral("offline"));
}

// Real encoded bytes, so the card's decoding runs for real. The picture's size is independent of
// the width and height a frame reports.
QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

// Members are destroyed in reverse order, so `card` must stay last: it holds a plain pointer to
// `actions` and must be gone before the actions and the clock are.
class BrowserHandoffCardTest : public ::testing::Test
{
protected:
    ScopedManualClock time;
    RecordingCardActions actions;
    // Shared with the card, so that the test can answer, hold or count the requests the card
    // makes.
    std::shared_ptr<Link> link = std::make_shared<Link>();
    std::unique_ptr<BrowserHandoffCard> card;

    // May be called again within a test: the new card replaces the old one under the same message
    // id, but `actions` and `link` carry on, so their recorded calls add up across cards.
    BrowserHandoffCard &make(const BrowserHandoffProposalPayload &payload, bool shown = true)
    {
        const ChatMessage message = cardMessage(QStringLiteral("h1"), MessageKind::browserHandoffProposal, payload);
        actions.put(message);
        card = std::make_unique<BrowserHandoffCard>(message, &actions, link);
        card->resize(560, 700);
        if (shown)
            card->show();
        settle();
        return *card;
    }
    // Hands the existing card a new message under its old id, which is how a status change reaches
    // it. The actions get the message before the card does, as in make().
    void publish(const BrowserHandoffProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("h1"), MessageKind::browserHandoffProposal, payload);
        actions.put(message);
        card->setMessage(message, {});
        settle();
    }
    void advance(std::chrono::milliseconds by)
    {
        // Moving the clock makes a due sleep end; the loop it wakes sends its next request during
        // the settle() that follows.
        time.clock.advance(by);
        settle();
    }
    // The loop past its status call and waiting for its first frame.
    void connect()
    {
        ASSERT_EQ(link->waitingStatuses(), 1);
        // The failure is deliberate: a lost status call does not stop the loop, which goes on to
        // frames. No URL or viewport is learned this way, so the card keeps its 1366 × 768 and
        // names the payload's site.
        link->answerStatus(transportFailure());
        settle();
        ASSERT_EQ(link->waitingFrames(), 1);
    }
    // The first frame arrives: the browser is there to finish the check in.
    void goLive()
    {
        connect();
        BrowserHandoffFrame frame = emptyFrame(1);
        frame.jpegData = jpeg(20, 10);
        frame.width = 1280;
        frame.height = 640;
        link->answerFrame(frame);
        // The picture takes an unknown time to decode, so this waits for the live state rather
        // than settling a fixed number of times.
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->isLive(); }, 5000));
    }
    // Typed text refused as a password field: the login save shows.
    void blockPasswords()
    {
        // The refusal has to be queued before the key goes out, because the link takes its answer
        // from this list when the card sends. The card need not be live for this.
        link->sendAnswers.push_back(HandoffInputAck{1, QStringLiteral("password_field")});
        card->forwarder()->keyed(HandoffKeyIntent::key(QStringLiteral("Enter")));
        settle();
        ASSERT_TRUE(card->isPasswordBlocked());
    }
    // One entry per apply, in order. The "<default>" mark tells an apply without a text of its own
    // from one that carries an empty text.
    QStringList resumeTexts() const
    {
        QStringList texts;
        for (const CardApplyInput &input : actions.applyInputs())
            texts.append(input.resumeText.value_or(QStringLiteral("<default>")));
        return texts;
    }
};

TEST(BrowserHandoffCardRulesTest, WordsByStatus)
{
    struct Row
    {
        std::optional<ProposalStatus> status;
        const char *eyebrow;
        const char *line; // live, with the page's URL known
    };
    // The first row has no payload at all, as when a message cannot be decoded: the eyebrow stays
    // neutral and the line empty. The rules give lower case words; the card shows them in
    // capitals.
    const Row rows[] = {
        {std::nullopt, "human check", ""},
        {ProposalStatus::pending, "needs you", "live \u00b7 seats.tickets.example"},
        {ProposalStatus::executing, "finishing\u2026", "ending\u2026"},
        {ProposalStatus::applied, "done", "ended \u00b7 you finished the check"},
        // A hand-off that ended in failure says so in the header, as every failed card does.
        {ProposalStatus::failed, "failed", "ended"},
        {ProposalStatus::rejected, "cancelled", "ended \u00b7 cancelled"},
    };
    for (const Row &row : rows) {
        const std::optional<BrowserHandoffProposalPayload> payload
            = row.status ? std::optional(handoff(*row.status)) : std::nullopt;
        EXPECT_EQ(BrowserHandoffCardRules::statusText(payload), QString::fromUtf8(row.eyebrow));
        // All rows pass live as true, yet just the pending one says so; a decided status wins over
        // a live stream. The host comes from the page's URL, so "seats.tickets.example" shows
        // rather than the payload's "tickets.example".
        EXPECT_EQ(
            BrowserHandoffCardRules::statusLineText(payload, true, QStringLiteral("https://seats.tickets.example/a")),
            QString::fromUtf8(row.line));
    }
    // Not live, and no usable URL: connecting to the site.
    EXPECT_EQ(BrowserHandoffCardRules::statusLineText(handoff(), false, QStringLiteral("not a url")),
              QStringLiteral("connecting \u00b7 tickets.example"));
}

TEST(BrowserHandoffCardRulesTest, SaveNeedsANameAndAnyPassword)
{
    // The name is judged after trimming, the password as typed: three spaces are a password, while
    // a name of blanks is none. A true first argument refuses even a good pair.
    EXPECT_TRUE(BrowserHandoffCardRules::canSaveVault(false, QStringLiteral(" ana "), QStringLiteral("   ")));
    EXPECT_FALSE(BrowserHandoffCardRules::canSaveVault(false, QStringLiteral(" \n "), QStringLiteral("pw")));
    EXPECT_FALSE(BrowserHandoffCardRules::canSaveVault(false, QStringLiteral("ana"), QString()));
    EXPECT_FALSE(BrowserHandoffCardRules::canSaveVault(true, QStringLiteral("ana"), QStringLiteral("pw")));
    // The sheet is the viewport plus 32 across and 80 down: 1366 × 768 gives 1398 × 848. For 300 ×
    // 200 that would be 332 × 280, so the minimum of 820 × 540 applies.
    EXPECT_EQ(BrowserHandoffCardRules::sheetIdealSize(1366, 768), QSize(1398, 848));
    EXPECT_EQ(BrowserHandoffCardRules::sheetIdealSize(300, 200), QSize(820, 540));
}

TEST_F(BrowserHandoffCardTest, PendingCardStreamsFramesAndFollowsThePage)
{
    make(handoff());
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("NEEDS YOU"));
    EXPECT_EQ(card->statusLineText(), QStringLiteral("connecting \u00b7 tickets.example"));
    ASSERT_TRUE(card->liveView());
    EXPECT_FALSE(card->liveView()->hasFrame());

    // A viewport of 0 × 0 is no viewport.
    BrowserHandoffStatus status;
    // The card must keep its default 1366 × 768 here, yet still take the URL from the same answer.
    status.viewport = BrowserHandoffStatus::Viewport{0, 0};
    status.url = QStringLiteral("https://www.tickets.example/queue");
    link->answerStatus(status);
    settle();
    EXPECT_EQ(card->viewport(), QSize(1366, 768));
    EXPECT_EQ(card->frameURL(), QStringLiteral("https://www.tickets.example/queue"));

    // A frame: the viewport it reports, its image, and the next poll asks for newer ones.
    BrowserHandoffFrame frame = emptyFrame(7);
    frame.jpegData = jpeg(200, 100);
    frame.width = 1280;
    frame.height = 640;
    link->answerFrame(frame);
    // A new poll waiting means the card is done with the previous frame, picture included, so the
    // checks below see its final effect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->waitingFrames() == 1; }, 5000));
    EXPECT_TRUE(card->isLive());
    EXPECT_TRUE(card->liveView()->hasFrame());
    EXPECT_EQ(card->viewport(), QSize(1280, 640));
    // The reported 1280 × 640 and the 200 × 100 picture are both two to one, so the expected ratio
    // is the same from either.
    EXPECT_DOUBLE_EQ(card->liveView()->aspectRatio(), 2.0);
    EXPECT_EQ(card->statusLineText(), QStringLiteral("live \u00b7 www.tickets.example"));

    // Only a width, and a picture that does not decode: the viewport and the frame stay.
    BrowserHandoffFrame broken = emptyFrame(8);
    broken.jpegData = QByteArray("not a jpeg");
    // The height stays unset, and a width alone must not change the viewport. The sequence number
    // still counts: the next poll asks from 8, not from 7 again.
    broken.width = 640;
    link->answerFrame(broken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->waitingFrames() == 1; }, 5000));
    EXPECT_EQ(card->viewport(), QSize(1280, 640));
    EXPECT_TRUE(card->liveView()->hasFrame());

    // No newer frame within the wait: still live, the same sequence asked again.
    link->answerFrame(emptyFrame(8));
    settle();
    EXPECT_TRUE(card->isLive());
    // The first call is the status, skipped by mid(1). Then 0 is asked before any frame, 7 after
    // the good one, 8 after the broken one, and 8 again because the empty answer brought nothing
    // newer.
    EXPECT_EQ(link->calls.mid(1),
              (QStringList{QStringLiteral("frame:0"), QStringLiteral("frame:7"), QStringLiteral("frame:8"),
                           QStringLiteral("frame:8")}));
}

TEST_F(BrowserHandoffCardTest, HostileFramesKeepThePictureAndTheLoopGoing)
{
    make(handoff());
    connect();
    BrowserHandoffFrame good = emptyFrame(1);
    good.jpegData = jpeg(64, 36);
    link->answerFrame(good);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->waitingFrames() == 1; }, 5000));
    QImage shown = card->frame();
    ASSERT_FALSE(shown.isNull());

    // Made larger than the first picture, so that half of it still holds enough data to decode
    // into a partial image.
    const QByteArray whole = jpeg(640, 360);
    struct Row
    {
        const char *name;
        QByteArray body;
        bool decodes; // a cut picture still shows what arrived of it
    };
    const Row rows[] = {
        {"empty", QByteArray(), false},
        {"cut in half", whole.left(whole.size() / 2), true},
        {"30 MB of noise", QByteArray(30 * 1024 * 1024, '\x5a'), false},
        {"a JPEG header and nothing else", QByteArray("\xff\xd8\xff\xe0", 4), false},
    };
    qint64 seq = 1;
    for (const Row &row : rows) {
        BrowserHandoffFrame hostile = emptyFrame(++seq);
        hostile.jpegData = row.body;
        // The largest 64-bit width does not fit the int of a QSize, so it has to be refused before
        // any narrowing. The height of 1 is valid by itself and must not be taken alone.
        hostile.width = std::numeric_limits<qint64>::max();
        hostile.height = 1;
        link->answerFrame(hostile);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->waitingFrames() == 1; }, 10000)) << row.name;
        EXPECT_TRUE(card->isLive()) << row.name;
        if (!row.decodes) {
            // An equal cache key means the card still holds the very same image, not a new one
            // that happens to look alike.
            EXPECT_EQ(card->frame().cacheKey(), shown.cacheKey()) << row.name;
        }
        // The cut picture replaces the one on show, so the rows after it are compared with that
        // one.
        shown = card->frame();
        EXPECT_FALSE(shown.isNull()) << row.name;
        EXPECT_EQ(card->viewport(), QSize(1366, 768)) << row.name; // a width past any screen is no viewport
    }
}

TEST_F(BrowserHandoffCardTest, FailedPollsBackOffAndTheEighthEndsTheHandOff)
{
    make(handoff());
    connect();
    // Seven failures, each followed by its wait; then a success resets the count.
    for (int i = 0; i < 7; ++i) {
        link->answerFrame(transportFailure());
        settle();
        EXPECT_FALSE(card->isLive());
        EXPECT_EQ(card->statusLineText(), QStringLiteral("connecting \u00b7 tickets.example"));
        // Wait i is 500 ms times i + 1, capped at 3000 ms: i = 0 gives 500, i = 5 gives 3000, and
        // i = 6 stays at 3000. Advancing by exactly that much must bring the next poll.
        advance(std::chrono::milliseconds(BrowserHandoffCardRules::retryDelayMs(i)));
    }
    std::vector<std::chrono::milliseconds> waits(time.clock.requestedSleeps().begin(),
                                                 time.clock.requestedSleeps().end());
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{500ms, 1000ms, 1500ms, 2000ms, 2500ms, 3000ms, 3000ms}));
    // An empty frame with sequence 0 is enough of a success. Without the reset it brings, the
    // first failure of the next loop would be the eighth and end the hand-off.
    link->answerFrame(emptyFrame(0));
    settle();
    EXPECT_TRUE(card->isLive());
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("handoffEnded")).isEmpty());

    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(link->waitingFrames(), 1) << i;
        link->answerFrame(transportFailure());
        settle();
        // The eighth failure ends the loop, so there is no wait left to step over after it.
        if (i < 7)
            advance(std::chrono::milliseconds(BrowserHandoffCardRules::retryDelayMs(i)));
    }
    EXPECT_EQ(actions.callsNamed(QStringLiteral("handoffEnded")).size(), 1);
    EXPECT_EQ(link->waitingFrames(), 0);
    EXPECT_EQ(time.clock.requestedSleeps().back(), 3000ms);
}

TEST_F(BrowserHandoffCardTest, TheSessionEndingOnTheServerEndsTheCardAtOnce)
{
    make(handoff());
    connect();
    // One such answer is enough: no retry is scheduled and no further frame is asked for, whereas
    // a transport failure would have started a 500 ms wait.
    link->answerFrame(BrowserHandoffError::of(BrowserHandoffError::Kind::ended));
    settle();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("handoffEnded")).size(), 1);
    EXPECT_EQ(time.clock.pendingSleeps(), 0);
    EXPECT_EQ(link->waitingFrames(), 0);
}

TEST_F(BrowserHandoffCardTest, TheLoopRunsOnlyWhileShownAndPending)
{
    // Decided cards, and a payload that does not decode, ask nothing.
    for (ProposalStatus status :
         {ProposalStatus::executing, ProposalStatus::applied, ProposalStatus::failed, ProposalStatus::rejected}) {
        make(handoff(status));
        EXPECT_FALSE(card->isPolling());
    }
    // The message keeps its kind, so the card is still built, but its payload has no fields to
    // read.
    const ChatMessage unreadable = withRawPayload(
        cardMessage(QStringLiteral("h1"), MessageKind::browserHandoffProposal, handoff()), QByteArray("{}"));
    card = std::make_unique<BrowserHandoffCard>(unreadable, &actions, link);
    card->show();
    settle();
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("HUMAN CHECK"));
    EXPECT_TRUE(card->statusLineText().isEmpty());
    // The link is shared by the five cards made so far, so an empty list speaks for all of them.
    EXPECT_TRUE(link->calls.isEmpty());

    // Hidden: it stops; shown again: a new loop from the status call, frames from 0.
    make(handoff());
    connect();
    card->hide();
    settle();
    EXPECT_FALSE(card->isPolling());
    // Hiding withdraws the request that was out; a late answer has nothing left to reach.
    EXPECT_EQ(link->waitingFrames(), 0);
    card->show();
    settle();
    EXPECT_TRUE(card->isPolling());
    // One call is from connect() before the card was hidden, the other from the new loop. The
    // earlier loop's place is not resumed.
    EXPECT_EQ(link->calls.count(QStringLiteral("status")), 2);

    // Leaving pending stops it too, and closes the sheet.
    card->setExpanded(true);
    ASSERT_TRUE(card->sheet());
    EXPECT_EQ(card->sheet()->windowModality(), Qt::WindowModal);
    publish(handoff(ProposalStatus::rejected));
    EXPECT_FALSE(card->isPolling());
    EXPECT_FALSE(card->isExpanded());
    EXPECT_FALSE(card->sheet());
}

// Done hands the check back: before the browser is there, there is nothing to hand back.
TEST_F(BrowserHandoffCardTest, DoneWaitsForTheBrowser)
{
    make(handoff());
    ASSERT_TRUE(card->doneButton());
    EXPECT_FALSE(card->doneButton()->isEnabled());
    EXPECT_TRUE(card->cancelButton()->isEnabled());
    goLive();
    EXPECT_TRUE(card->doneButton()->isEnabled());
}

TEST_F(BrowserHandoffCardTest, DoneAsksThePageFirstAndHandsBackOnce)
{
    make(handoff());
    goLive();
    // Holds the probe's answer until release(), which gives the test time to look at the card
    // while it is checking.
    link->holdCheck = true;
    link->checkAnswer = BrowserHandoffCheck{true, QStringLiteral("captcha")};
    click(card->doneButton());
    EXPECT_TRUE(card->isChecking());
    EXPECT_FALSE(card->doneButton()->isEnabled());
    EXPECT_FALSE(card->cancelButton()->isEnabled());
    EXPECT_TRUE(labelTexts(*card).contains(BrowserHandoffCardRules::checkingText));
    // Called directly because the disabled button would swallow a click; done() itself has to
    // ignore the repeat.
    card->done(); // a second press while the probe runs
    link->release();
    settle();
    EXPECT_EQ(link->calls.count(QStringLiteral("check")), 1);

    // Still showing: nothing is ended; the notice asks what to do.
    EXPECT_TRUE(card->isUnfinished());
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("apply")).isEmpty());
    ASSERT_TRUE(card->keepGoingButton());
    click(card->keepGoingButton());
    // The button is fetched again rather than kept from before, since the notice and the hand back
    // row swap places in between.
    ASSERT_TRUE(card->doneButton());
    EXPECT_TRUE(card->doneButton()->isEnabled());

    // The probe failing counts as a finished check.
    link->holdCheck = false;
    // With no answer set, the probe fails. The person's word is then taken, so that a broken probe
    // cannot keep the hand-off open.
    link->checkAnswer.reset();
    click(card->doneButton());
    settle();
    EXPECT_EQ(link->calls.count(QStringLiteral("check")), 2);
    EXPECT_EQ(resumeTexts(), QStringList{QStringLiteral("<default>")});
}

TEST_F(BrowserHandoffCardTest, ContinueAnywayDropsTypedTextAndHandsBackWithoutTheProbe)
{
    make(handoff());
    goLive();
    // The page still shows a check but gives no name for it, and that alone must bring the notice.
    link->checkAnswer = BrowserHandoffCheck{true, std::nullopt};
    click(card->doneButton());
    settle();
    ASSERT_TRUE(card->continueButton());
    // Text is held back for a short while before it is sent. Handing back must drop it, or it
    // would reach the page after the person has finished.
    card->forwarder()->keyed(HandoffKeyIntent::text(QStringLiteral("abc")));
    ASSERT_TRUE(card->forwarder()->isTextFlushScheduled());
    // Keeps the apply open until complete(), so the second continueAnyway() arrives while the
    // first is still running. Otherwise it would not test the guard.
    actions.gate = Completion<bool>();
    click(card->continueButton());
    EXPECT_FALSE(card->continueButton() && card->continueButton()->isEnabled());
    card->continueAnyway();
    // Gives a text flush that was left scheduled the time to fire, so the empty sentTexts() below
    // means it was dropped and not merely late.
    advance(1s);
    actions.gate->complete(true);
    settle();
    EXPECT_EQ(link->calls.count(QStringLiteral("check")), 1);
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);
    EXPECT_TRUE(link->sentTexts().isEmpty());
    EXPECT_FALSE(card->isInFlight());
}

TEST_F(BrowserHandoffCardTest, DecidedLooks)
{
    make(handoff(ProposalStatus::rejected));
    EXPECT_TRUE(card->skin()->isRejected());
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("CANCELLED"));
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("handoffHeadline"))->font().strikeOut());
    EXPECT_TRUE(labelTexts(*card).contains(QStringLiteral("Cancelled")));
    EXPECT_FALSE(card->doneButton());
    // The live view may be gone or just hidden; either is right for a decided card.
    EXPECT_FALSE(card->liveView() && card->liveView()->isVisibleTo(card.get()));

    publish(handoff(ProposalStatus::failed));
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardStatusFailed")));
    EXPECT_FALSE(card->doneButton());
    EXPECT_EQ(card->statusLineText(), QStringLiteral("ended"));

    publish(handoff(ProposalStatus::executing));
    EXPECT_TRUE(labelTexts(*card).contains(BrowserHandoffCardRules::handingBackText));
    publish(handoff(ProposalStatus::applied));
    EXPECT_TRUE(labelTexts(*card).contains(BrowserHandoffCardRules::handedBackText));
    // The same card was rejected at the start, so this also shows that a later status clears the
    // cancelled look.
    EXPECT_FALSE(card->skin()->isRejected());
}

TEST_F(BrowserHandoffCardTest, HandBackWaitsWhileTheViewModelRunsTheApply)
{
    make(handoff());
    actions.running.insert(QStringLiteral("h1"));
    // The payload is unchanged; publishing it again makes the card look at the actions anew and
    // find its message running.
    publish(handoff());
    EXPECT_FALSE(card->doneButton()->isEnabled());
    EXPECT_FALSE(card->cancelButton()->isEnabled());
    // The buttons are disabled, so both ways to hand back are called directly to test their own
    // guards.
    card->done();
    card->continueAnyway();
    settle();
    EXPECT_FALSE(link->calls.contains(QStringLiteral("check")));
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("apply")).isEmpty());
}

TEST_F(BrowserHandoffCardTest, PasswordFieldBringsTheLoginSaveWhichStoresAndHandsBackOnce)
{
    make(handoff());
    goLive();
    card->liveView()->surface()->setFocus();
    blockPasswords();
    // The refusal asks the page's view to give up the keyboard, so that further typing does not go
    // on to the page.
    EXPECT_EQ(card->resignToken(), 1);
    EXPECT_TRUE(shows(*card, QStringLiteral("vaultRecovery")));
    EXPECT_FALSE(shows(*card, QStringLiteral("handoffHintRow")));

    ASSERT_TRUE(card->saveButton());
    EXPECT_FALSE(card->saveButton()->isEnabled());
    card->usernameField()->setText(QStringLiteral("  ana@example.com "));
    EXPECT_FALSE(card->saveButton()->isEnabled()); // no password yet
    // Typed key by key on purpose: setText() clears a line edit's undo history, and the undo check
    // after the save would then pass without proving anything.
    QTest::keyClicks(card->passwordField(), QStringLiteral(" s3cret "));
    EXPECT_EQ(card->passwordField()->echoMode(), QLineEdit::Password);
    for (QLineEdit *field : {card->usernameField(), card->passwordField()})
        EXPECT_FALSE(field->accessibleName().contains(QStringLiteral("s3cret")));
    ASSERT_TRUE(card->saveButton()->isEnabled());

    link->holdSave = true;
    click(card->saveButton());
    EXPECT_FALSE(card->saveButton()->isEnabled());
    EXPECT_FALSE(card->usernameField()->isEnabled());
    EXPECT_TRUE(card->doneButton()->isEnabled()); // the save leaves the hand back alone
    // A second save while the first is held must be ignored; the single login recorded below shows
    // it.
    card->saveVaultLogin();
    link->release();
    settle();
    ASSERT_EQ(link->logins.size(), 1);
    EXPECT_EQ(link->logins[0].site, QStringLiteral("tickets.example"));
    // The name is stored trimmed and the password with its spaces, since those may belong to it.
    // The name field itself keeps what was typed.
    EXPECT_EQ(link->logins[0].username, QStringLiteral("ana@example.com"));
    EXPECT_EQ(link->logins[0].password, QStringLiteral(" s3cret "));
    EXPECT_TRUE(card->passwordField()->text().isEmpty());
    // An emptied field could still give the password back through undo, so its history has to go
    // as well.
    EXPECT_FALSE(card->passwordField()->isUndoAvailable());
    EXPECT_EQ(card->usernameField()->text(), QStringLiteral("  ana@example.com "));
    EXPECT_EQ(resumeTexts(), QStringList{QStringLiteral("Saved a login for tickets.example \u2014 try again now.")});
}

TEST_F(BrowserHandoffCardTest, AFailedSaveShowsWhyAndKeepsNoPassword)
{
    make(handoff());
    blockPasswords();
    link->saveError = QStringLiteral("boom");
    card->usernameField()->setText(QStringLiteral("ana"));
    card->passwordField()->setText(QStringLiteral("pw"));
    click(card->saveButton());
    settle();
    // What shows is the plan's fixed sentence, not the "boom" from the link. The password is wiped
    // after a failure too, so the next attempt has to type it again.
    EXPECT_TRUE(labelTexts(*card).contains(BrowserHandoffPlan::passwordBlockedSaveError));
    EXPECT_TRUE(card->passwordField()->text().isEmpty());
    EXPECT_TRUE(actions.applyInputs().isEmpty());

    // The next attempt clears the error when it starts.
    link->saveError.reset();
    // Held so that the label can be checked while the save is still running, before its success
    // could change the card.
    link->holdSave = true;
    card->passwordField()->setText(QStringLiteral("pw2"));
    click(card->saveButton());
    EXPECT_FALSE(labelTexts(*card).contains(BrowserHandoffPlan::passwordBlockedSaveError));
    link->release();
    settle();
    EXPECT_EQ(actions.applyInputs().size(), 1);

    // "Not a password" brings the hint back.
    make(handoff());
    blockPasswords();
    click(card->notPasswordButton());
    settle();
    EXPECT_FALSE(card->isPasswordBlocked());
    EXPECT_TRUE(shows(*card, QStringLiteral("handoffHintRow")));
}

TEST_F(BrowserHandoffCardTest, ASaveThatLandsAfterCancelHandsNothingBack)
{
    make(handoff());
    blockPasswords();
    card->usernameField()->setText(QStringLiteral("ana"));
    card->passwordField()->setText(QStringLiteral("pw"));
    // The save must still be out when the card is cancelled. The login is stored all the same, but
    // its completion finds the hand-off rejected and must not apply it.
    link->holdSave = true;
    click(card->saveButton());
    click(card->cancelButton());
    EXPECT_EQ(actions.callsNamed(QStringLiteral("reject")).size(), 1);
    publish(handoff(ProposalStatus::rejected));
    link->release();
    settle();
    EXPECT_EQ(link->logins.size(), 1);
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("apply")).isEmpty());
    EXPECT_TRUE(card->passwordField()->text().isEmpty());
}

TEST_F(BrowserHandoffCardTest, ExpandedSheetShowsThePageLargeAndEscapeClosesIt)
{
    QWidget window;
    window.resize(700, 800);
    const ChatMessage message = cardMessage(QStringLiteral("h1"), MessageKind::browserHandoffProposal, handoff());
    actions.put(message);
    // Owned by `window`, not by the fixture's `card`. The window is local to the test, so this
    // card is destroyed before `actions`, which it points to.
    auto *inWindow = new BrowserHandoffCard(message, &actions, link, &window); // parent: the window
    window.show();
    settle();
    click(inWindow->expandButton());
    QDialog *sheet = inWindow->sheet();
    ASSERT_TRUE(sheet);
    // No frame has arrived, so the size comes from the default viewport of 1366 × 768, and the
    // page is not stretched beyond that width.
    EXPECT_EQ(sheet->size(), QSize(1398, 848));
    ASSERT_TRUE(inWindow->sheetLiveView());
    EXPECT_LE(inWindow->sheetLiveView()->maximumWidth(), 1366);
    // The sheet's live view takes the keyboard by itself; Escape there closes the sheet, sends nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inWindow->isInputFocused(); }, 2000));
    QTest::keyClick(inWindow->sheetLiveView()->surface(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(inWindow->isExpanded());
    EXPECT_FALSE(inWindow->sheet());
    EXPECT_TRUE(link->batches.isEmpty());
    // Inline, Escape reaches the page.
    inWindow->liveView()->surface()->setFocus();
    QTest::keyClick(inWindow->liveView()->surface(), Qt::Key_Escape);
    settle();
    // The same key goes to the page here, because there is no sheet to close.
    EXPECT_EQ(link->sentShape(), QStringLiteral("key:Escape"));
}

TEST_F(BrowserHandoffCardTest, DispatchDrawsTheCardOverTheServicesLink)
{
    auto services = std::make_shared<ScriptedCardServices>();
    // The fixture's own link is handed in through the services, so the calls it records show which
    // link the drawn card uses.
    services->handoffLink = link;
    const ChatMessage message = cardMessage(QStringLiteral("h1"), MessageKind::browserHandoffProposal, handoff());
    const ChatSession thread;
    QWidget parent;
    QWidget *body
        = MessageBodyDispatch::bodyContent({message, thread, {}, {}, &actions, services, AttachmentSource{}}, &parent);
    auto *drawn = qobject_cast<BrowserHandoffCard *>(body);
    ASSERT_TRUE(drawn);
    parent.show();
    settle();
    // A single status call proves that the card got this link and started its loop once when its
    // parent was shown.
    EXPECT_EQ(link->calls, QStringList{QStringLiteral("status")});
}

} // namespace
