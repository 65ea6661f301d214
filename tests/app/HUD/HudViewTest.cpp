/*
 * Checks what the person sees for each mode: which card the view holds, its texts, key caps,
 * buttons and measured sizes, and how the small drawn widgets behave alone. Most tests show
 * something through the controller of a HudFixture and then look widgets up by object name, so
 * those names are part of what the tests rely on. State changes travel from the controller through
 * HudState to the card; an approval's measured height goes the other way and resizes the panel.
 * Drawing is tested by rendering into an image and looking at the alpha of its pixels.
 */
#include "app/HUD/HudApprovalCard.h"
#include "app/HUD/HudCards.h"
#include "app/HUD/HudSmallViews.h"
#include "app/HUD/HudTranscriptLayout.h"
#include "app/Main/Design/AppScrollView.h"
#include "tests/app/HUD/HudFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "ui/LineLimitedText.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;
using Case = HudMode::Case;

namespace {

// Searches at any depth and also finds hidden children, so a test that cares about visibility has
// to ask for it separately. A null root gives null, which lets card() be passed in directly.
template <typename T>
T *find(QWidget *root, const char *name)
{
    return root ? root->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

QStringList visibleLabelTexts(QWidget *root)
{
    QStringList out;
    // isVisibleTo() asks whether a label would show if the root did, so the answer does not depend
    // on the panel being mapped on the screen.
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && !label->text().trimmed().isEmpty())
            out << label->text();
    return out;
}

class HudViewTest : public ::testing::Test
{
protected:
    // Looked up anew on each call, since a showing may replace the card and a hide removes it; a
    // pointer kept across a show call can dangle.
    HudCard *card() const { return f.hud->view() ? f.hud->view()->card() : nullptr; }
    test::HudFixture f;
};

// Listening and processing share one card, as do the two dictation stages; the other modes in the
// table have a card each. A new mode needs its row here to have its card, its width and its
// accessible names checked.
TEST_F(HudViewTest, EachModeShowsItsCard)
{
    struct Row
    {
        const char *name;
        std::function<void(HudController &)> show;
        const char *card;
    };
    const std::vector<Row> rows = {
        {"Listening", [](HudController &h) { h.showListening(); }, "hudGlassCard"},
        {"Processing", [](HudController &h) { h.showProcessing(QStringLiteral("hi"), false); }, "hudGlassCard"},
        {"Dictating", [](HudController &h) { h.showDictationListening(false); }, "hudDictationCard"},
        {"Cleaning", [](HudController &h) { h.showDictationCleaning(); }, "hudDictationCard"},
        {"Inserted", [](HudController &h) { h.showDictationInserted(QStringLiteral("t")); }, "hudInsertedCard"},
        {"Copied", [](HudController &h) { h.showDictationCopied(QStringLiteral("t")); }, "hudCopiedCard"},
        {"AXLost", [](HudController &h) { h.showDictationAXLost(QStringLiteral("t"), false); }, "hudAXLostCard"},
        {"Routed", [](HudController &h) { h.showRouted({}, {}, {}); }, "hudRoutedCard"},
        {"Error", [](HudController &h) { h.showError(QStringLiteral("e"), true); }, "hudErrorCard"},
        {"Cancelled", [](HudController &h) { h.showCancelled(QStringLiteral("c")); }, "hudCancelledCard"},
        {"Approval",
         [](HudController &h) {
             h.showApproval(HudCronApproval{QStringLiteral("m"), QStringLiteral("n"), {}, {}});
         },
         "hudApprovalCard"},
    };
    for (const Row &row : rows) {
        test::HudFixture fixture;
        row.show(*fixture.hud);
        HudCard *shown = fixture.hud->view()->card();
        ASSERT_NE(shown, nullptr) << row.name;
        EXPECT_EQ(shown->objectName(), QString::fromLatin1(row.card)) << row.name;
        // The panel is 580 wide, so a card of at most 560 leaves 20 for the space beside it.
        EXPECT_LE(shown->width(), 560) << row.name;
        // QRect::bottom() is y + height - 1, so a card that rests on the bottom of a view 96 high
        // ends at 95.
        EXPECT_EQ(shown->geometry().bottom(), fixture.hud->view()->height() - 1) << row.name << ": rests on the bottom";
        EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(fixture.hud->panel())) << row.name;
    }
    // Hiding takes the card away but keeps the view, which is why view() can still be read here.
    f.hud->showListening();
    f.hud->hide();
    EXPECT_EQ(f.hud->view()->card(), nullptr);
}

// One look for one kind of state: every problem on the dark glass with the red warning tile, every
// dictation that arrived on the light card.
TEST_F(HudViewTest, ProblemsShareOneLookAndArrivalsAnother)
{
    using Look = HudCardFrame::Look;
    struct Row
    {
        const char *name;
        std::function<void(HudController &)> show;
        Look look;
        bool warns;
    };
    const std::vector<Row> rows = {
        {"an error", [](HudController &h) { h.showError(QStringLiteral("e"), true); }, Look::glass, true},
        {"dictation that can't type", [](HudController &h) { h.showDictationAXLost(QStringLiteral("t"), false); },
         Look::glass, true},
        {"typed in", [](HudController &h) { h.showDictationInserted(QStringLiteral("t")); }, Look::light, false},
        {"copied", [](HudController &h) { h.showDictationCopied(QStringLiteral("t")); }, Look::light, false},
    };
    // No colour is written down: the first warning tile sets the fill that the later ones have to
    // match, so the shade may change as long as it changes for all of them.
    std::optional<QColor> warningFill;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::HudFixture fixture;
        row.show(*fixture.hud);
        HudCard *shown = fixture.hud->view()->card();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->look(), row.look);
        if (!row.warns)
            continue;
        const auto *tile = shown->findChild<HudIconTile *>();
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
        if (!warningFill)
            warningFill = tile->fill();
        EXPECT_EQ(tile->fill(), *warningFill) << "the same warning tile";
    }
}

// The pointer must stay the same from listening to processing, so the card changes its contents
// and is not rebuilt. Warming up replaces the processing label for as long as it is set, and
// clearing it brings the routing text back.
TEST_F(HudViewTest, TheGlassCardStaysAcrossItsModesAndChangesInPlace)
{
    f.hud->showListening();
    HudCard *listening = card();
    EXPECT_TRUE(find<QWidget>(listening, "hudEscHint")->isVisibleTo(listening));
    f.hud->showProcessing(QString(), false);
    EXPECT_EQ(card(), listening);
    // The card holds more than one transcript block and shows the one that fits the mode, so the
    // visible ones are counted and not the ones that exist.
    int shownBlocks = 0;
    for (auto *block : card()->findChildren<HudTranscriptBlock *>())
        shownBlocks += block->isVisibleTo(card()) ? 1 : 0;
    EXPECT_EQ(shownBlocks, 0) << "processing with an empty transcript shows only the label";
    f.hud->state().setWarmingUp(true);
    EXPECT_EQ(find<QLabel>(card(), "hudProcessingLabel")->text(), QStringLiteral("Warming up…"));
    f.hud->state().setWarmingUp(false);
    EXPECT_EQ(find<QLabel>(card(), "hudProcessingLabel")->text(), QStringLiteral("Routing…"));
}

TEST_F(HudViewTest, IdleShowsTwoKeyCapsAndNoEscapeHint)
{
    // Listening is shown first because that creates the panel and its card; idle is then set
    // straight on the state. The glass card serves both modes.
    f.hud->showListening();
    f.hud->state().setMode(HudMode::of(Case::idle));
    QList<HudKeyCap *> caps;
    // findChildren() goes through children in the order they have in their parents, and the size
    // checks below rely on it: the small cap of the hint comes before the large picture.
    for (HudKeyCap *cap : card()->findChildren<HudKeyCap *>())
        if (cap->isVisibleTo(card()))
            caps << cap;
    ASSERT_EQ(caps.size(), 2);
    EXPECT_EQ(caps[0]->capSize(), HudKeyCap::Size::small);
    EXPECT_EQ(caps[1]->capSize(), HudKeyCap::Size::large);
    EXPECT_FALSE(find<QWidget>(card(), "hudEscHint")->isVisibleTo(card()));
}

// A hint that tells the person to hold the key names it with its side, as only that side is grabbed
// and the main window names it so; the key picture keeps its short cap.
TEST_F(HudViewTest, HintsNameTheKeyWithItsSideAndThePictureKeepsItsCap)
{
    struct Row
    {
        const char *name;
        std::optional<KeyChord> bound; // none: the default key
        QString named;
        QString cap;
    };
    const std::vector<Row> rows = {
        {"the default key", std::nullopt, QStringLiteral("Right Alt"), QStringLiteral("Alt")},
        {"Left Super", KeyChord{XKB_KEY_Super_L, {}}, QStringLiteral("Left Super"), QStringLiteral("Super")},
        {"a function key", KeyChord{XKB_KEY_F9, {}}, QStringLiteral("F9"), QStringLiteral("F9")},
    };
    // A missing cap gives a text that matches no row, so the test fails with a readable message
    // instead of reading through a null pointer.
    const auto capLabel = [](QWidget *root, const char *name) {
        HudKeyCap *cap = find<HudKeyCap>(root, name);
        return cap ? cap->label() : QStringLiteral("(no cap)");
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::HudFixture fixture;
        if (row.bound)
            fixture.binding.update(*row.bound);
        // The binding is set before the card is made, so this covers the label a cap starts with.
        // KeyCapsFollowTheBinding covers a change while the card is up.
        fixture.hud->showListening();
        fixture.hud->state().setMode(HudMode::of(Case::idle));
        HudCard *glass = fixture.hud->view()->card();
        EXPECT_EQ(capLabel(glass, "hudIdleKeyCap"), row.named) << "Hold … to delegate";
        EXPECT_EQ(capLabel(glass, "hudKeyCap"), row.cap) << "the key picture";

        // The approval card uses the object name hudKeyCap too, but there the cap is part of a
        // sentence, so it carries the side: Right Alt, where the picture above says just Alt.
        test::HudFixture approval;
        if (row.bound)
            approval.binding.update(*row.bound);
        approval.hud->showApproval(HudDriveApproval{
            QStringLiteral("m"), DriveProposalPayload::Action::delete_, QStringLiteral("old.pdf"), {}, true, {}});
        EXPECT_EQ(capLabel(approval.hud->view()->card(), "hudKeyCap"), row.named) << "Hold … to trash";
    }
}

// The key changes while the card is already showing, so the caps have to take the new label in
// place. The list holds all the caps of the card, shown or not, which also fixes their number at
// two.
TEST_F(HudViewTest, KeyCapsFollowTheBinding)
{
    f.hud->showListening();
    f.hud->state().setMode(HudMode::of(Case::idle));
    f.binding.update({XKB_KEY_Super_L}); // Left Super
    QStringList labels;
    for (HudKeyCap *cap : card()->findChildren<HudKeyCap *>())
        labels << cap->label();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Left Super"), QStringLiteral("Super")}));
}

// The line count is written to the state directly, so the height does not depend on fonts or
// wrapping. It is held to the block's range and multiplied by its line height: 20 lines give 6 *
// 16 = 96 while listening and 8 * 15 = 120 while processing, and 0 lines still give one.
TEST_F(HudViewTest, TranscriptBlockHeightFollowsTheMeasuredLines)
{
    struct Row
    {
        const char *name;
        bool processing;
        int lines;
        int height;
    };
    const Row rows[] = {
        {"ListeningNone", false, 0, 16},
        {"ListeningCapped", false, 20, 96},
        {"ProcessingNone", true, 0, 15},
        {"ProcessingCapped", true, 20, 120},
    };
    for (const Row &row : rows) {
        test::HudFixture fixture;
        if (row.processing)
            fixture.hud->showProcessing(QStringLiteral("words"), false);
        else
            fixture.hud->showListening();
        fixture.hud->state().setTranscriptLines(row.lines);
        HudTranscriptBlock *shown = nullptr;
        for (auto *block : fixture.hud->view()->card()->findChildren<HudTranscriptBlock *>())
            if (block->isVisibleTo(fixture.hud->view()->card()))
                shown = block;
        ASSERT_NE(shown, nullptr) << row.name;
        EXPECT_EQ(shown->height(), row.height) << row.name;
    }
}

TEST_F(HudViewTest, AListeningTranscriptPastItsCapKeepsItsNewestLineInView)
{
    f.hud->showListening();
    // The first block in the card is the listening one, and the glass card keeps it, so the
    // pointer stays good through both transcripts.
    auto *block = card()->findChildren<HudTranscriptBlock *>().first();
    // Gives the top and bottom of the label in the block's coordinates, after pending layout and
    // scrolling have run. A negative top means that lines have moved out above the block.
    const auto labelSpan = [block] {
        QCoreApplication::processEvents();
        const QLabel *label = block->label();
        return std::pair{label->mapTo(block, QPoint(0, 0)).y(), label->mapTo(block, QPoint(0, label->height())).y()};
    };
    const int lineHeight = HudTranscriptLayout::lineHeight(HudTranscriptLayout::Block::listening);

    f.hud->updateTranscript(QString(QStringLiteral("a long spoken sentence that keeps going ")).repeated(12));
    ASSERT_EQ(block->height(), 6 * lineHeight);
    const auto [top, bottom] = labelSpan();
    // The block is 6 lines high and the text is longer. The top must be more than one line above
    // the block, and the bottom must lie between the block's lower edge and one line below it: any
    // higher would leave a gap, any lower would hide the newest words.
    EXPECT_LT(top, -lineHeight) << "the first lines should have scrolled out of view";
    EXPECT_GE(bottom, block->height()) << "the last line is cut off";
    EXPECT_LE(bottom, block->height() + lineHeight) << "the last line is out of view";

    f.hud->updateTranscript(QStringLiteral("short again"));
    EXPECT_EQ(labelSpan().first, 0) << "a transcript that fits starts at the top";
}

TEST_F(HudViewTest, WarmingUpHintIsDimUntilWordsArrive)
{
    f.hud->showListening();
    f.hud->state().setWarmingUp(true);
    f.hud->updateTranscript(QString());
    auto *block = card()->findChildren<HudTranscriptBlock *>().first();
    EXPECT_EQ(block->text(), HudState::warmingUpHint);
    // The alpha is compared with a margin of 0.01, as a colour stores it in whole steps and 0.55
    // does not come back exactly.
    EXPECT_NEAR(block->label()->palette().color(QPalette::WindowText).alphaF(), 0.55, 0.01);
    f.hud->updateTranscript(QStringLiteral("book a table"));
    EXPECT_EQ(block->text(), QStringLiteral("book a table"));
    EXPECT_NEAR(block->label()->palette().color(QPalette::WindowText).alphaF(), 1.0, 0.01);
}

// A revision works on text that is already there, so the style toggle is hidden and the header
// says so; an ordinary dictation brings both back. While cleaning, warming up takes over the
// processing label, and the empty transcript is a single space, as in HudState.
TEST_F(HudViewTest, DictationHeaderAndToggleFollowTheRevision)
{
    f.hud->showDictationListening(true);
    EXPECT_EQ(find<QLabel>(card(), "hudDictationHeader")->text(), QStringLiteral("REVISING LAST DICTATION"));
    EXPECT_FALSE(find<QWidget>(card(), "hudStyleToggle")->isVisibleTo(card()));
    f.hud->showDictationListening(false);
    EXPECT_EQ(find<QLabel>(card(), "hudDictationHeader")->text(), QStringLiteral("DICTATING"));
    EXPECT_TRUE(find<QWidget>(card(), "hudStyleToggle")->isVisibleTo(card()));
    f.hud->showDictationCleaning();
    f.hud->state().setWarmingUp(true);
    EXPECT_EQ(find<QLabel>(card(), "hudDictationProcessing")->text(), QStringLiteral("Warming up…"));
    EXPECT_EQ(find<HudTranscriptBlock>(card(), "hudTranscript")->text(), QStringLiteral(" "));
}

// The toggle and the setting follow each other. A click writes the setting, and a change made
// elsewhere moves the selection, so the card cannot show a style other than the one in force.
TEST_F(HudViewTest, TheStyleToggleWritesTheVerbatimSwitch)
{
    f.dictation.setVerbatim(true);
    f.hud->showDictationListening(false);
    auto *yourTone = find<QAbstractButton>(card(), "hudStyleYourTone");
    auto *verbatim = find<QAbstractButton>(card(), "hudStyleVerbatim");
    EXPECT_TRUE(verbatim->isChecked());
    EXPECT_FALSE(yourTone->isChecked());
    yourTone->click();
    EXPECT_FALSE(f.dictation.verbatim());
    EXPECT_TRUE(yourTone->isChecked());
    // A second DictationSettings over the same store reads what was written there, not what the
    // first object holds in memory.
    EXPECT_FALSE(DictationSettings(f.temp.store()).verbatim()) << "stored at once";
    // Two separate checkable buttons would let a second click clear the selected one and leave no
    // style chosen.
    yourTone->click();
    EXPECT_TRUE(yourTone->isChecked()) << "pressing the selected segment keeps it";
    f.dictation.setVerbatim(true); // changed in the settings panel
    EXPECT_TRUE(verbatim->isChecked());
    EXPECT_EQ(yourTone->accessibleName(), QStringLiteral("Your Tone"));
    EXPECT_EQ(verbatim->toolTip(), QStringLiteral("Insert your exact words — stays on this computer"));
}

// Both callbacks are counted throughout, so a button that calls the wrong one, or both, is caught.
// With the flag false the person is sent to the settings; with it true the setting is already on
// and only a restart is left to do.
TEST_F(HudViewTest, TheAccessibilityCardCallsTheCallbackOfItsFlag)
{
    int settings = 0, relaunches = 0;
    f.hud->onOpenAccessibilitySettings = [&] { ++settings; };
    f.hud->onRelaunchForAccessibility = [&] { ++relaunches; };
    f.hud->showDictationAXLost(QStringLiteral("words"), false);
    auto *action = find<QAbstractButton>(card(), "hudAXLostAction");
    EXPECT_EQ(action->text(), QStringLiteral("Turn it on"));
    action->click();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(relaunches, 0);

    f.hud->showDictationAXLost(QStringLiteral("words"), true);
    // The second showing may have built a new button, so the old pointer is not used again.
    action = find<QAbstractButton>(card(), "hudAXLostAction");
    EXPECT_EQ(action->text(), QStringLiteral("Relaunch"));
    EXPECT_TRUE(visibleLabelTexts(card()).contains(QStringLiteral(
        "This computer only lets Ondi type into other apps after a restart once Accessibility is switched on. Press "
        "Ctrl+V to paste this one.")));
    action->click();
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(settings, 1);
}

TEST_F(HudViewTest, ALongAccessibilityBodyWrapsInFull)
{
    f.hud->showDictationAXLost(QStringLiteral("t"), true);
    // Delivers only the pending layout requests, so the heights below are final without running
    // unrelated events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *body = find<QLabel>(card(), "hudBody");
    ASSERT_TRUE(body->wordWrap());
    EXPECT_GT(body->height(), QFontMetrics(body->font()).height()) << "more than one line";
    // heightForWidth() is what the wrapped text needs at the width it was given. The label must be
    // at least that high and must also end inside the card, or the last words would be lost.
    EXPECT_GE(body->height(), body->heightForWidth(body->width())) << "never cut";
    EXPECT_LE(body->mapTo(card(), body->rect().bottomLeft()).y(), card()->contentsRect().bottom());
    EXPECT_EQ(card()->geometry().bottom(), f.hud->view()->height() - 1);
}

// With nothing to copy the button is disabled. After a click the visible text turns to Copied
// while the accessible name stays, so a screen reader still finds the button under the name it
// knows.
TEST_F(HudViewTest, TheInsertedCardCopiesTheLastDictation)
{
    f.hud->showDictationInserted(QString());
    auto *copy = find<DictationCopyButton>(card(), "hudCopyButton");
    EXPECT_FALSE(copy->isEnabled());
    f.hud->showDictationInserted(QStringLiteral("Ship it Friday."));
    copy = find<DictationCopyButton>(card(), "hudCopyButton");
    ASSERT_TRUE(copy->isEnabled());
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Ship it Friday."));
    EXPECT_TRUE(copy->isDone());
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    EXPECT_EQ(copy->accessibleName(), QStringLiteral("Copy dictation"));
}

// The line limit belongs to the kind of result: four lines of text are cut to 2 in an error and to
// 3 in a cancel. The width of 400 leaves room for the short words, so only the line breaks count.
// The accessible name keeps all four lines.
TEST_F(HudViewTest, ResultCardsTexts)
{
    f.hud->showRouted(QStringLiteral("Marlo"), QStringLiteral("iMessage"), QStringLiteral("Running five minutes late"));
    EXPECT_TRUE(visibleLabelTexts(card()).contains(QStringLiteral("Delegated to Marlo · iMessage")));
    EXPECT_EQ(find<LineLimitedText>(card(), "hudRoutedSummary")->text(), QStringLiteral("“Running five minutes late”"));

    const QString fourLines = QStringLiteral("one\ntwo\nthree\nfour");
    f.hud->showError(fourLines, true);
    EXPECT_EQ(find<LineLimitedText>(card(), "hudMessage")->shownLineCount(400), 2);
    f.hud->showCancelled(fourLines);
    EXPECT_EQ(find<LineLimitedText>(card(), "hudMessage")->shownLineCount(400), 3);
    EXPECT_EQ(card()->accessibleName(), fourLines) << "read once, as the message";
}

TEST_F(HudViewTest, ANewErrorTextIsANewCard)
{
    f.hud->showError(QStringLiteral("first"), true);
    // The QPointer turns null when the card is destroyed. No events are run in between, so the old
    // card has to be gone by the time showError() returns, not at some later turn of the event
    // loop.
    const QPointer<HudCard> first = card();
    f.hud->showError(QStringLiteral("second"), true);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(find<LineLimitedText>(card(), "hudMessage")->text(), QStringLiteral("second"));
}

// Follows one height through all its stops: the card measures its content, the state stores it,
// and the controller turns it into a panel height held to the available screen. The text is long
// enough to pass 100, so the 168 floor does not hide a wrong measurement.
TEST_F(HudViewTest, TheApprovalCardReportsItsContentHeight)
{
    const QString longBody = QString(QStringLiteral("A long message that wraps across the card. ")).repeated(20);
    f.hud->showApproval(
        HudDelegationApproval{QStringLiteral("m"), QStringLiteral("Sam"), ThreadChannel::slack, longBody});
    auto *approval = qobject_cast<HudApprovalCard *>(card());
    ASSERT_NE(approval, nullptr);
    const int measured = approval->measuredContentHeight();
    EXPECT_GT(measured, 100);
    EXPECT_EQ(f.hud->state().approvalContentHeight(), measured);
    EXPECT_EQ(
        f.panelHeight(),
        HudController::approvalPanelHeight(measured, QGuiApplication::primaryScreen()->availableGeometry().height()));
    EXPECT_EQ(approval->geometry().height(), f.hud->view()->height()) << "the card fills the fitted panel";
    EXPECT_EQ(approval->scrollView()->chrome(), ScrollerChrome::dark);
}

// fillWidth() turns progress into pixels: half of 200 is 100. Negative progress and NaN both give
// 0; a NaN must be caught before it becomes an integer, as that conversion is undefined in C++.
TEST_F(HudViewTest, TheProgressBarFollowsTheHold)
{
    f.hud->showApproval(HudCronApproval{QStringLiteral("m"), QStringLiteral("n"), {}, {}});
    auto *approval = qobject_cast<HudApprovalCard *>(card());
    f.hud->setApprovalProgress(0.5);
    EXPECT_EQ(approval->progressBar()->progress(), 0.5);
    EXPECT_EQ(HudProgressBar::fillWidth(200, 0.5), 100);
    EXPECT_EQ(HudProgressBar::fillWidth(200, -0.3), 0);
    EXPECT_EQ(HudProgressBar::fillWidth(200, std::numeric_limits<double>::quiet_NaN()), 0);
}

// The headline reads as one line of text: its pieces share the first baseline, each follows the one
// before it, and the body comes right under it however much room the panel has to spare.
TEST(HudApprovalHeadline, PiecesShareTheBaselineFollowEachOtherAndTheBodyComesUnder)
{
    struct Row
    {
        const char *name;
        HudApprovalRequest request;
    };
    const std::vector<Row> rows = {
        {"calendar with its account",
         HudCalendarApproval{QStringLiteral("m"), QStringLiteral("Lunch with Sam"), QStringLiteral("Jan 15"),
                             std::nullopt, std::nullopt, QStringLiteral("Work")}},
        {"drive with its owner",
         HudDriveApproval{QStringLiteral("m"), DriveProposalPayload::Action::delete_, QStringLiteral("old-plan.pdf"),
                          QStringLiteral("2.4 MB · PDF"), true, QStringLiteral("Sam")}},
        {"browser hand-off",
         HudBrowserHandoffApproval{QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("tickets.example"),
                                   QStringLiteral("The site asks to confirm you're not a robot.")}},
    };
    for (const Row &row : rows) {
        test::HudFixture f;
        f.hud->showApproval(row.request);
        QCoreApplication::processEvents();
        HudCard *card = f.hud->view()->card();
        QWidget *headline = find<QWidget>(card, "hudApprovalHeadline");
        ASSERT_NE(headline, nullptr) << row.name;
        struct Placed
        {
            QRect box;
            int baseline;
        };
        std::vector<Placed> pieces;
        for (QWidget *piece : headline->findChildren<QWidget *>(QStringLiteral("hudApprovalText"))) {
            // LineLimitedText reports the font it draws with through textFont(), while other
            // pieces use the widget's own font. A baseline worked out from the wrong font would be
            // off.
            const QFont font = qobject_cast<LineLimitedText *>(piece)
                ? qobject_cast<LineLimitedText *>(piece)->textFont()
                : piece->font();
            const QRect box(piece->mapTo(card, QPoint(0, 0)), piece->size());
            // The baseline is the top of the box plus the rounded ascent. A box at 20 with an
            // ascent of 11.6 has its baseline at 32, and the check below allows 1 for this
            // rounding.
            pieces.push_back({box, box.y() + int(std::lround(QFontMetricsF(font).ascent()))});
        }
        // With fewer than two pieces the loop below would compare nothing and pass.
        ASSERT_GE(pieces.size(), 2u) << row.name;
        // Children come in their parents' order, not in reading order, so they are sorted by their
        // left edge before neighbours are compared.
        std::sort(pieces.begin(), pieces.end(), [](const Placed &a, const Placed &b) { return a.box.x() < b.box.x(); });
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            EXPECT_LE(std::abs(pieces[i].baseline - pieces[0].baseline), 1) << row.name << ", piece " << i;
            EXPECT_LE(pieces[i].box.x() - pieces[i - 1].box.right(), 12) << row.name << ", piece " << i;
        }
        QWidget *body = find<QWidget>(card, "hudApprovalBody");
        ASSERT_NE(body, nullptr);
        // The lowest piece counts, as pieces in different fonts end at different heights even on
        // one baseline.
        int headlineBottom = 0;
        for (const Placed &piece : pieces)
            headlineBottom = std::max(headlineBottom, piece.box.bottom());
        EXPECT_LE(body->mapTo(card, QPoint(0, 0)).y() - headlineBottom, 12) << row.name;
    }
}

// The sentence is split over three widgets, a label, the key cap and a second label, and reads:
// Hold, the key, to trash, Esc to keep. The words of the last part go with the delete action; the
// cap is the small one because it stands within a line of text.
TEST_F(HudViewTest, TheApprovalHintRow)
{
    f.hud->showApproval(HudDriveApproval{
        QStringLiteral("m"), DriveProposalPayload::Action::delete_, QStringLiteral("old.pdf"), {}, true, {}});
    EXPECT_EQ(find<QLabel>(card(), "hudApprovalHold")->text(), QStringLiteral("Hold"));
    EXPECT_EQ(find<QLabel>(card(), "hudApprovalHint")->text(), QStringLiteral("to trash · Esc to keep"));
    EXPECT_EQ(find<HudKeyCap>(card(), "hudKeyCap")->capSize(), HudKeyCap::Size::small);
}

// Still (transitions off, or between showings) the dot is a clear mark, not its faintest phase.
TEST(HudProcessingDot, RestsAtFullStrengthWhenItDoesNotPulse)
{
    for (const bool animated : {false, true}) {
        test::ScopedTransitions transitions(animated);
        QWidget parent;
        // Show and hide events still reach the dot, but no window appears on the screen.
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        auto *dot = new ProcessingDot(&parent);
        EXPECT_EQ(dot->phase(), 1.0) << "before it is shown, animated " << animated;
        parent.show();
        QCoreApplication::processEvents();
        // With transitions on, the phase of a shown dot depends on the moment it is read, so only
        // the resting states are checked for both settings. Hiding must bring a running pulse back
        // to 1.0.
        if (!animated) {
            EXPECT_EQ(dot->phase(), 1.0) << "shown without transitions";
        }
        parent.hide();
        EXPECT_EQ(dot->phase(), 1.0) << "hidden again, animated " << animated;
    }
}

// The processing tile holds a mark that reads as work under way: three separate dots side by side, not
// one grey dot that read as a blank tile.
TEST(HudProcessingDot, DrawsThreeDotsInARow)
{
    test::ScopedTransitions transitions(false);
    ProcessingDot dot;
    dot.resize(dot.sizeHint());
    QImage picture(dot.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared first. DrawChildren alone leaves out the
    // window background, which would otherwise fill the gaps between the dots.
    picture.fill(Qt::transparent);
    dot.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int runs = 0;
    bool inInk = false;
    // Walks along the middle row and counts each step from clear to ink. Ink at 2 to 4, 7 to 9 and
    // 12 to 14 gives 3 runs, while dots that touch would merge into fewer. An alpha above half
    // counts as ink, so soft edges do not split a dot.
    const int middle = picture.height() / 2;
    for (int x = 0; x < picture.width(); ++x) {
        const bool ink = qAlpha(picture.pixel(x, middle)) > 128;
        runs += ink && !inInk;
        inInk = ink;
    }
    EXPECT_EQ(runs, 3);
}

// Levels below 0 and above 1 and very large times are all tried, for each bar with three seeds,
// which makes 7 * 4 * 3 = 84 cases a bar. The result must stay between 3 and 18 in all of them, as
// nothing in the call limits what is passed in.
TEST(HudWaveform, BarHeightStaysWithinItsBounds)
{
    for (const float level : {-5.0f, -1.0f, 0.0f, 0.3f, 1.0f, 2.0f, 50.0f})
        for (const double seconds : {0.0, 0.37, 12345.6, 7.8e8})
            for (int index = 0; index < Waveform::bars; ++index)
                for (const double seed : {0.2, 0.55, 0.9}) {
                    const double h = Waveform::barHeight(seed, level, index, seconds);
                    EXPECT_GE(h, 3) << level << " " << seconds << " " << index;
                    EXPECT_LE(h, 18) << level << " " << seconds << " " << index;
                }
}

TEST(HudWaveform, SilenceRipplesBetweenItsFloorAndCeiling)
{
    // The two extremes start at opposite ends, so the first sample replaces both. 200 samples 0.05
    // s apart cover just under 10 s; the allowed range is 2.7 wide, and more than 2 of it has to
    // be used.
    double low = 18, high = 0;
    for (int step = 0; step < 200; ++step) {
        const double h = Waveform::barHeight(0.5, 0, 3, step * 0.05);
        low = std::min(low, h);
        high = std::max(high, h);
    }
    EXPECT_GE(low, 3.6 - 1e-9);
    EXPECT_LE(high, 6.3 + 1e-9);
    EXPECT_GT(high - low, 2) << "the ripple moves";
}

// Ticking follows the visibility of the host, so a hidden waveform wakes nothing up. Seeds differ
// between two waveforms, which keeps them from moving in step, and stay in the 0.2 to 0.9 range
// that barHeight() is tested with.
TEST(HudWaveform, TicksOnlyWhileShownAndEachHasItsOwnSeeds)
{
    test::ManualClock clock;
    QWidget host;
    auto *a = new Waveform(clock, &host);
    auto *b = new Waveform(clock, &host);
    EXPECT_NE(a->seeds(), b->seeds());
    for (const double seed : a->seeds()) {
        EXPECT_GE(seed, 0.2);
        EXPECT_LE(seed, 0.9);
    }
    EXPECT_FALSE(a->isTicking());
    host.show();
    EXPECT_TRUE(a->isTicking());
    host.hide();
    EXPECT_FALSE(a->isTicking());
}

// An empty name hides the tag altogether. Shortening in the middle keeps both ends, here Ex and ce
// around the ellipsis, as names of similar devices often differ only at the end.
TEST(HudMicNameTag, NoNameTakesNoRoomALongOneIsShortenedInTheMiddle)
{
    QWidget host;
    auto *tag = new MicNameTag(&host);
    tag->setName(QString());
    EXPECT_FALSE(tag->isVisibleTo(&host));
    tag->setName(QStringLiteral("Extremely Long Microphone Name From A USB Audio Interface"));
    EXPECT_TRUE(tag->isVisibleTo(&host));
    tag->resize(120, tag->sizeHint().height());
    const QString shown = tag->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Ex")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("ce")));

    // Given the width it asks for, a name stands whole.
    for (const QString &name : {QStringLiteral("Built-in Microphone"), QStringLiteral("MacBook Pro Microphone"),
                                QStringLiteral("USB Audio"), QStringLiteral("Jabra Evolve2 65 (Headset)")}) {
        tag->setName(name);
        // sizeHint() must leave room for the whole text; a hint even slightly too narrow would put
        // an ellipsis into a name that fits.
        tag->resize(tag->sizeHint());
        EXPECT_EQ(tag->shownText(), name);
    }
}

} // namespace

// A key word ("Super", "Alt") keeps clear of the cap's edges at every size, as a glyph does.
TEST(HudKeyCapLook, AWordKeepsClearOfTheEdges)
{
    for (const auto size : {HudKeyCap::Size::small, HudKeyCap::Size::medium, HudKeyCap::Size::large}) {
        for (const QString &label : {QStringLiteral("Alt"), QStringLiteral("Super"), QStringLiteral("Super+F5")}) {
            HudKeyCap cap(label, size);
            cap.resize(cap.sizeHint());
            QImage picture(cap.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            cap.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            int first = picture.width(), last = -1;
            for (int x = 0; x < picture.width(); ++x) {
                for (int y = 0; y < picture.height(); ++y) {
                    // Only strong pixels count as part of the word, so the cap's own fainter fill
                    // and edge are not taken for it. Columns are visited from left to right, so
                    // last ends up as the rightmost one with ink.
                    if (qAlpha(picture.pixel(x, y)) > 160) {
                        first = std::min(first, x);
                        last = x;
                    }
                }
            }
            // A last of -1 means that no ink was found at all, and the margin checks would then
            // say nothing about the word.
            ASSERT_GE(last, 0) << label.toStdString();
            EXPECT_GE(first, 3) << label.toStdString() << " size " << int(size);
            // Leaves three clear columns on the right, as the check above does on the left: in a
            // cap 40 wide the word may use columns 3 to 36.
            EXPECT_LE(last, picture.width() - 4) << label.toStdString() << " size " << int(size);
        }
    }
}
