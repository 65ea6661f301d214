#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingLook.h"
#include "app/Onboarding/OnboardingViewParts.h"
#include "app/Onboarding/ProvisioningModel.h"
#include "app/Onboarding/ProvisioningScreen.h"
#include "app/Onboarding/ProvisioningView.h"
#include "app/Onboarding/SignInRules.h"
#include "app/Onboarding/TestimonialColumnView.h"
#include "app/Onboarding/WaitlistModel.h"
#include "app/Onboarding/WaitlistScreen.h"
#include "app/Onboarding/WaitlistView.h"
#include "app/Onboarding/WelcomeSignInView.h"
#include "tests/app/Onboarding/OnboardingStandIn.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/CutTexts.h"
#include "tests/support/DrawnColours.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedTransitions.h"
#include "ui/OpacityFade.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

// Finds a descendant by object name and type; both must match, so a button looked up with the
// default QLabel isn't found. It uses EXPECT because a gtest ASSERT can't be used in a function
// that returns a value.
template <typename T = QLabel>
T *part(const QWidget &root, const char *name)
{
    T *found = root.findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// "<title>, step <n> of <count>" as the window chrome shows it.
QString chrome(const QWidget &root)
{
    // A view without a window yields words that match no expectation, so the case fails with a
    // readable difference instead of reading through null.
    const OnbWindow *window = root.findChild<OnbWindow *>();
    if (!window)
        return QStringLiteral("no window");
    return QStringLiteral("%1, step %2 of %3")
        .arg(window->titleBar()->titleLabel()->text())
        .arg(window->step())
        .arg(window->totalSteps());
}

// Asks whether the widget would be visible if the root were, so the root's own state doesn't
// matter. An absent widget counts as not shown: a false result alone doesn't tell hidden from
// missing.
bool shown(const QWidget &root, const char *name)
{
    const QWidget *widget = root.findChild<QWidget *>(QString::fromLatin1(name));
    return widget && widget->isVisibleTo(&root);
}

// Leaves the standing at its default; cases about an opened spot set it to admitted afterwards.
CapacitySnapshot queued(std::optional<qint64> position, std::optional<qint64> total = std::nullopt)
{
    CapacitySnapshot snapshot;
    snapshot.position = position;
    snapshot.total = total;
    return snapshot;
}

// The tip's icon tile is a faint tint of the accent under the accent's symbol: a style sheet given the
// tint without its transparency filled the tile with the full accent and hid the symbol.
TEST(OnboardingWaitViews, AnIconTileIsATintNotTheFullAccent)
{
    QWidget parent;
    QWidget *tile = OnboardingViewParts::iconTile(QStringLiteral("sparkle"), 14, &parent);
    parent.resize(40, 40);
    parent.show();
    QApplication::processEvents();
    // The tint made opaque is the colour the broken tile was filled with. A tile drawn properly
    // blends the tint with the page, so this colour may cover less than a twentieth of it.
    QColor opaque = OnbColor::accentSoft();
    opaque.setAlpha(255);
    EXPECT_LT(test::shareDrawnIn(*tile, opaque), 0.05);
}

TEST(OnboardingWaitViews, TheWaitlistShowsTheCardOrTheMarkAndSwitchesWhenAdmitted)
{
    WaitlistView view(true);
    view.resize(1000, 800);
    view.show();
    // The state's fields are, in order, the capacity snapshot, the email address, the freshness
    // line, the claim window and the step count shown by the chrome.
    view.setState({queued(12, 240), QStringLiteral("ada@example.com"), QStringLiteral("updated 12s ago"), {}, 5});
    EXPECT_TRUE(shown(view, "waitlistPositionCard"));
    EXPECT_EQ(part(view, "waitlistPosition")->text(), QStringLiteral("#12"));
    EXPECT_EQ(part(view, "waitlistTotal")->text(), QStringLiteral("of 240 waiting"));
    EXPECT_EQ(part(view, "waitlistHeadline")->accessibleName(), QStringLiteral("You're on the list."));
    // The rail joins a fixed phrase with the freshness line and puts both in upper case; the state
    // itself holds "updated 12s ago".
    EXPECT_EQ(part(view, "waitlistRail")->text(), QStringLiteral("CHECKING FOR AN OPENING  ·  UPDATED 12S AGO"));
    EXPECT_TRUE(part(view, "waitlistParagraph")->text().contains(QStringLiteral("email ada@example.com the moment")));
    EXPECT_EQ(chrome(view), QStringLiteral("You're on the list, step 2 of 5"));
    EXPECT_FALSE(shown(view, "waitlistClaim"));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&view));

    // Position 0 is no place in a queue worth showing, so the card goes even though a total is
    // known. The step count falls to 4 with the new state, and the chrome must follow.
    view.setState({queued(0, 240), std::nullopt, QStringLiteral("checking now"), {}, 4});
    EXPECT_FALSE(shown(view, "waitlistPositionCard"));
    // Looks the card up directly because shown() is also false for a missing widget: the card must
    // still exist and be hidden itself.
    EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("waitlistPositionCard"))->isHidden());
    EXPECT_EQ(part(view, "waitlistHeadline")->accessibleName(), QStringLiteral("You're on the list."));
    EXPECT_EQ(chrome(view), QStringLiteral("You're on the list, step 2 of 4"));

    // The standing decides, not the number: the snapshot still carries position 1, yet the view
    // changes to the opened spot.
    CapacitySnapshot admitted = queued(1);
    admitted.standing = CapacitySnapshot::Standing::admitted;
    view.setState({admitted, std::nullopt, QString(), QStringLiteral("5h left to claim it"), 5});
    EXPECT_EQ(chrome(view), QStringLiteral("Your spot is ready, step 2 of 5"));
    EXPECT_EQ(part(view, "waitlistHeadline")->accessibleName(), QStringLiteral("Your spot opened up."));
    EXPECT_TRUE(shown(view, "waitlistClaimWindow"));
    EXPECT_FALSE(shown(view, "waitlistUseDictation"));
    QSignalSpy claims(&view, &WaitlistView::claimRequested);
    part<QAbstractButton>(view, "waitlistClaim")->click();
    EXPECT_EQ(claims.size(), 1);

    // Without a claim window its line disappears instead of keeping the text of the state before.
    view.setState({admitted, std::nullopt, QString(), std::nullopt, 5});
    EXPECT_FALSE(shown(view, "waitlistClaimWindow"));
}

// The headlines, paragraphs and notes of the waiting screens wrap in full at any window width.
TEST(OnboardingWaitViews, TheWaitingScreensShowEveryTextWhole)
{
    CapacitySnapshot admitted = queued(1);
    admitted.standing = CapacitySnapshot::Standing::admitted;
    // A row builds its view anew for each width, so that no layout left from another width can
    // hide a text that is cut.
    struct Row
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const std::vector<Row> rows{
        {"waitlist",
         [] {
             auto view = std::make_unique<WaitlistView>(true);
             view->setState(
                 {queued(12, 240), QStringLiteral("ada@example.com"), QStringLiteral("updated 12s ago"), {}, 5});
             return view;
         }},
        {"admitted",
         [admitted] {
             auto view = std::make_unique<WaitlistView>(true);
             view->setState({admitted, std::nullopt, QString(), QStringLiteral("5h left to claim it"), 5});
             return view;
         }},
        {"provisioning",
         [] {
             auto view = std::make_unique<ProvisioningView>();
             view->setState({ProvisioningCopy::almostThere, std::nullopt, 2, 61, QStringLiteral("Right Alt"), 5});
             return view;
         }},
    };
    for (const Row &row : rows) {
        for (const int width : {640, 1000, 1400}) {
            const std::unique_ptr<QWidget> view = row.make();
            view->resize(width, 800);
            view->show();
            // Sizes and wrapping are settled by posted layout events, which have to be handled
            // before the texts are measured.
            QApplication::processEvents();
            EXPECT_EQ(cutTexts(*view), QStringList()) << row.name << " at " << width;
        }
    }
}

TEST(OnboardingWaitViews, TheProvisioningViewShowsPillsClockTipAndErrors)
{
    ProvisioningView view;
    view.resize(1000, 800);
    view.show();
    // The fields are the status line, the error, the index of the active step, the seconds
    // elapsed, the name of the key and the step count. 61 seconds are shown as 01:01.
    view.setState({ProvisioningCopy::almostThere, std::nullopt, 2, 61, QStringLiteral("Right Alt"), 5});
    EXPECT_EQ(part(view, "provisioningStatus")->text(), ProvisioningCopy::almostThere);
    QStringList states;
    // The pills share one object name, and the list is compared as a sequence, so they have to be
    // children in the order of their steps.
    for (const QLabel *pill : view.findChildren<QLabel *>(QStringLiteral("provisioningPill")))
        states << pill->property("pillState").toString();
    // Steps before the active index are done, the one at it is current and those after it wait:
    // index 2 of four gives done, done, current, waiting.
    EXPECT_EQ(states,
              (QStringList{QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("current"),
                           QStringLiteral("waiting")}));
    EXPECT_EQ(part(view, "provisioningClock")->text(), QStringLiteral("ELAPSED · 01:01   ·   EST · ~3MIN"));
    EXPECT_EQ(chrome(view), QStringLiteral("Setting up Ondi, step 5 of 5"));
    EXPECT_EQ(part(view, "provisioningTipText")->accessibleName(),
              QStringLiteral("You'll ask Ondi with your Right Alt key. Hold to speak, let go to send. It works "
                             "from any app — even Slack and email."));
    EXPECT_FALSE(shown(view, "provisioningRetry"));

    // The same step and time with an error: Retry appears and the estimate leaves the clock. The
    // other key name and step count check that a second state replaces the first completely.
    view.setState({ProvisioningCopy::almostThere, QStringLiteral("disk full"), 2, 61, QStringLiteral("F5"), 4});
    EXPECT_TRUE(shown(view, "provisioningRetry"));
    EXPECT_EQ(part(view, "provisioningError")->text(), QStringLiteral("disk full"));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&view));
    QSignalSpy retries(&view, &ProvisioningView::retryRequested);
    part<QAbstractButton>(view, "provisioningRetry")->click();
    EXPECT_EQ(retries.size(), 1);
    EXPECT_EQ(part(view, "provisioningClock")->text(), QStringLiteral("ELAPSED · 01:01")) << "no estimate once stopped";

    // Ready is drawn as finished: every step ticked, nothing left to wait for.
    view.setState({ProvisioningCopy::opening, std::nullopt, 3, 71, QStringLiteral("Right Alt"), 5});
    // By the rule for index 2, index 3 would leave the last pill current. Being ready makes it
    // done as well, and the tip and the estimate, which belong to waiting, go too.
    for (const QLabel *pill : view.findChildren<QLabel *>(QStringLiteral("provisioningPill")))
        EXPECT_EQ(pill->property("pillState").toString(), QStringLiteral("done"))
            << pill->accessibleName().toStdString();
    EXPECT_FALSE(shown(view, "provisioningTip"));
    EXPECT_EQ(part(view, "provisioningClock")->text(), QStringLiteral("ELAPSED · 01:11"));
}

// A stopped wait reads as stopped: the step it stopped at is marked failed or timed out (to a screen
// reader too), the reassuring status line gives way to the reason, the orbit stops pulsing and the
// tip meant for the wait goes.
TEST(OnboardingWaitViews, AFailedOrTimedOutProvisioningShowsWhereItStopped)
{
    // All rows use the same step, status and time, so a difference can come only from the error
    // and the timed-out flag. The working row is the baseline. The flag changes only the word on
    // the pill and what is spoken; everything else follows from there being an error.
    const struct
    {
        const char *name;
        std::optional<QString> error;
        bool timedOut;
        QString pill, spoken;
    } rows[] = {
        {"working", std::nullopt, false, QStringLiteral("current"), QStringLiteral("Connecting")},
        {"failed", QStringLiteral("Image pull failed"), false, QStringLiteral("failed"),
         QStringLiteral("Connecting, failed")},
        {"timed out", ProvisioningCopy::timedOut, true, QStringLiteral("timedOut"),
         QStringLiteral("Connecting, timed out")},
    };
    for (const auto &row : rows) {
        ProvisioningView view;
        view.resize(1000, 800);
        view.show();
        view.setState({ProvisioningCopy::takingLonger, row.error, 2, 96, QStringLiteral("Right Alt"), 5, row.timedOut});
        const QList<QLabel *> pills = view.findChildren<QLabel *>(QStringLiteral("provisioningPill"));
        // The checks below index up to 3, so the case stops here if the count is different.
        ASSERT_EQ(pills.size(), 4) << row.name;
        EXPECT_EQ(pills[2]->property("pillState").toString(), row.pill) << row.name;
        EXPECT_EQ(pills[2]->accessibleName(), row.spoken) << row.name;
        EXPECT_EQ(pills[1]->property("pillState").toString(), QStringLiteral("done")) << row.name;
        EXPECT_EQ(pills[3]->property("pillState").toString(), QStringLiteral("waiting")) << row.name;
        EXPECT_EQ(shown(view, "provisioningStatus"), !row.error) << row.name;
        EXPECT_EQ(shown(view, "provisioningError"), row.error.has_value()) << row.name;
        EXPECT_EQ(view.findChild<OnboardingPulseOrbit *>()->isPulsing(), !row.error) << row.name;
        EXPECT_EQ(shown(view, "provisioningTip"), !row.error) << row.name;
        EXPECT_EQ(shown(view, "provisioningContactSupport"), row.error.has_value()) << row.name;
        // With no mailbox to write to, a failure offers Retry alone.
        view.setState(
            {ProvisioningCopy::takingLonger, row.error, 2, 96, QStringLiteral("Right Alt"), 5, row.timedOut, false});
        // The extra false at the end of the state says there is no mailbox. Left out, it counts as
        // true, which is why the first state of a stopped row showed the button. The reason must
        // stay visible either way.
        EXPECT_FALSE(shown(view, "provisioningContactSupport")) << row.name;
        EXPECT_EQ(shown(view, "provisioningError"), row.error.has_value()) << row.name;
    }
}

TEST(OnboardingWaitViews, TheSignInViewOpensTheWorkEmailRowAndShowsFailures)
{
    // The offline cache keeps the testimonial column from fetching portraits during the case.
    WelcomeSignInView view(TestimonialPhotoCache::offline());
    view.resize(1200, 800);
    view.show();
    EXPECT_EQ(view.testimonialColumn()->width(), 520);
    EXPECT_EQ(chrome(view), QStringLiteral("Sign in, step 1 of 5"));
    EXPECT_TRUE(shown(view, "signInSSOLink"));
    EXPECT_FALSE(shown(view, "signInWorkEmail"));
    EXPECT_FALSE(shown(view, "signInError"));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&view));

    QSignalSpy edits(&view, &WelcomeSignInView::workEmailEdited);
    QSignalSpy continues(&view, &WelcomeSignInView::continueClicked);
    // The fields are the primary button's title, the error, whether the work email row is open,
    // whether Continue is enabled, and the step count. The open row takes the place of the link
    // that opens it.
    view.setState({SignInCopy::openingBrowser, QStringLiteral("Invalid OAuth callback"), true, false, 5});
    EXPECT_EQ(part<OnbButton>(view, "signInPrimary")->titleLabel()->text(), SignInCopy::openingBrowser);
    EXPECT_FALSE(shown(view, "signInSSOLink"));
    EXPECT_FALSE(part<QAbstractButton>(view, "signInContinue")->isEnabled());
    EXPECT_TRUE(shown(view, "signInContactSupport"));
    EXPECT_EQ(part(view, "signInError")->text(), QStringLiteral("Invalid OAuth callback"));
    WelcomeSignInViewState noMailbox{SignInCopy::openingBrowser, QStringLiteral("Invalid OAuth callback"), true, false,
                                     5};
    noMailbox.canContactSupport = false;
    view.setState(noMailbox);
    EXPECT_FALSE(shown(view, "signInContactSupport")) << "no mailbox to write to";
    EXPECT_TRUE(shown(view, "signInError"));
    // Brings the mailbox back, so that the typing below runs in the ordinary failed state.
    view.setState({SignInCopy::openingBrowser, QStringLiteral("Invalid OAuth callback"), true, false, 5});
    auto *email = part<QLineEdit>(view, "signInWorkEmail");
    email->setFocus();
    QTest::keyClicks(email, QStringLiteral("a@b.co"));
    // The signal carries the whole text of the field, so the last one holds everything typed and
    // not just its final letter.
    EXPECT_EQ(edits.last().at(0).toString(), QStringLiteral("a@b.co"));
    // Return asks to continue although the state given has the Continue button disabled, so a
    // receiver can't take the signal as a sign that the address is complete.
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_EQ(continues.size(), 1);
}

// The dictation-only path sets up dictation, and its sign-in says so rather than drawing like the full one.
TEST(OnboardingWaitViews, TheDictationOnlySignInSaysWhatItSetsUp)
{
    WelcomeSignInView view(TestimonialPhotoCache::offline());
    view.resize(1200, 800);
    view.show();
    EXPECT_EQ(part(view, "signInSubtitle")->text(), SignInCopy::subtitle);
    // Starts from the view's own state, so that only the named fields change and the rest keep
    // their values.
    WelcomeSignInViewState state = view.state();
    state.dictationOnly = true;
    state.stepCount = 4;
    view.setState(state);
    EXPECT_EQ(part(view, "signInSubtitle")->text(), SignInCopy::dictationSubtitle);
}

// No browser showed the page: the notice and the whole link, selectable and read-only, with a named Copy.
TEST(OnboardingWaitViews, TheSignInViewOffersTheLinkNoBrowserShowed)
{
    WelcomeSignInView view(TestimonialPhotoCache::offline());
    view.resize(1200, 800);
    view.show();
    EXPECT_FALSE(shown(view, "signInLink"));
    EXPECT_FALSE(shown(view, "signInCopyLink"));

    // The ampersands matter: the link must come back character for character, though many Qt
    // labels and buttons treat an ampersand as a shortcut mark.
    const QString link = QStringLiteral("https://id.example/launch?state=s&challenge=c&nonce=n");
    WelcomeSignInViewState state = view.state();
    state.linkNotice = SignInCopy::pageOpenerFailed;
    state.signInLink = link;
    view.setState(state);
    EXPECT_TRUE(shown(view, "signInLinkNotice"));
    EXPECT_EQ(part(view, "signInLinkNotice")->text(), SignInCopy::pageOpenerFailed);
    auto *field = part<QLineEdit>(view, "signInLink");
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->text(), link);
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Sign-in link"));
    // A read-only field can still be selected, which leaves a way to copy the link by hand.
    field->selectAll();
    EXPECT_EQ(field->selectedText(), link);
    auto *copy = part<QAbstractButton>(view, "signInCopyLink");
    EXPECT_EQ(copy->accessibleName(), QStringLiteral("Copy the sign-in link"));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&view));
    QSignalSpy copies(&view, &WelcomeSignInView::copyLinkClicked);
    copy->click();
    EXPECT_EQ(copies.size(), 1);

    // Both fields are plain strings in which empty means there is nothing to offer, so clearing
    // them takes the link away again.
    state.signInLink.clear();
    state.linkNotice.clear();
    view.setState(state);
    EXPECT_FALSE(shown(view, "signInLink"));
}

TEST(OnboardingWaitViews, TheTestimonialColumnShowsTwoAboveTheMainAndThreeBelowAndMovesOnEachCycle)
{
    const QList<OnbTestimonial> &roster = OnbTestimonialRoster::all();
    ASSERT_EQ(roster.size(), 8);
    // Turns roster indices into names, so that the expectations below read as positions in the
    // roster.
    const auto names = [&roster](std::initializer_list<int> indices) {
        QList<QString> out;
        for (const int i : indices)
            out.append(roster.at(i).name);
        return out;
    };
    WelcomeSignInView view(TestimonialPhotoCache::offline());
    view.resize(1200, 800);
    view.show();
    TestimonialColumnView *column = view.testimonialColumn();
    // Names run from top to bottom: two cards above, the main one, three below. At cycle 0 the
    // main card is entry 0, and the two before it wrap round the roster of 8 to 6 and 7.
    EXPECT_EQ(column->shownNames(), names({6, 7, 0, 1, 2, 3}));
    EXPECT_EQ(column->aboveCards().size(), 2);
    EXPECT_EQ(column->belowCards().size(), 3);
    for (MiniTestimonialCard *card : column->aboveCards() + column->belowCards())
        EXPECT_TRUE(card->faded());
    // The card lies inside a stack, so its corner is mapped into the column before the two are
    // compared.
    const QRect main(column->mainCard()->mapTo(column, QPoint()), column->mainCard()->size());
    EXPECT_TRUE(column->rect().contains(main)) << "the main card fits the 520-point column";
    EXPECT_GE(main.height(), column->mainCard()->sizeHint().height()) << "cards are not squeezed";
    EXPECT_LT(column->aboveCards().last()->mapTo(column, QPoint()).y(), main.top());
    EXPECT_GT(column->belowCards().first()->mapTo(column, QPoint()).y(), main.bottom());

    // The badge at the bottom centre: the stars in the platform's text font, then the upper-case
    // line in the monospaced face, inside a capsule.
    auto *badge = column->findChild<QWidget *>(QStringLiteral("testimonialBadge"));
    auto *stars = part(*badge, "badgeStars");
    auto *badgeText = part(*badge, "badgeText");
    const QRect badgeBox(badge->mapTo(column, QPoint()), badge->size());
    // One pixel of play, because a badge and a column whose widths differ by an odd number can't
    // share an exact centre.
    EXPECT_NEAR(badgeBox.center().x(), column->rect().center().x(), 1);
    EXPECT_EQ(badgeBox.bottom(), column->rect().bottom());
    EXPECT_EQ(stars->text(), SignInCopy::stars);
    EXPECT_EQ(stars->font().family(), AppFont::system(9).family());
    EXPECT_EQ(badgeText->text(), SignInCopy::operatorsBadge.toUpper());
    EXPECT_EQ(badgeText->font().family(), OnbFont::mono(10.5).family());
    // QRect::right() is the last pixel inside, not the edge after it, hence the extra 1. With the
    // stars ending at 49 and the text starting at 56 the gap is 56 - 49 - 1 = 6.
    EXPECT_EQ(badgeText->geometry().left() - stars->geometry().right() - 1, 6);

    // The primary button keeps its padded height with the logo before its title.
    auto *primary = view.findChild<OnbButton *>(QStringLiteral("signInPrimary"));
    ASSERT_NE(primary->leading(), nullptr);
    // The button gets its full preferred height; a layout short of room would squeeze it below
    // that.
    EXPECT_EQ(primary->height(), primary->sizeHint().height());
    EXPECT_LT(primary->leading()->geometry().right(), primary->titleLabel()->geometry().left());

    // A guarded pointer, because the card may be deleted by the change. It would then read as
    // null, which also differs from the new card.
    const QPointer<MainTestimonialCard> before = column->mainCard();
    WelcomeSignInViewState state = view.state();
    state.cycle = 1;
    view.setState(state);
    EXPECT_EQ(column->shownNames(), names({7, 0, 1, 2, 3, 4}));
    EXPECT_NE(column->mainCard(), before.data()) << "each cycle replaces the cards";
    // Cycles may be negative and still land in the roster: -3 counts back from 8 to main card 5,
    // so 3 and 4 stand above and 6, 7 and 0 below. The plain C++ remainder would be -3, no valid
    // index.
    state.cycle = -3;
    view.setState(state);
    EXPECT_EQ(column->shownNames(), names({3, 4, 5, 6, 7, 0}));
}

TEST(OnboardingWaitViews, ATestimonialChangeCrossFadesWithAnEaseOutOrLandsAtOnce)
{
    ScopedTransitions transitions(true);
    TestimonialColumnView column(TestimonialPhotoCache::offline(), OnbTestimonialRoster::all());
    column.resize(TestimonialColumnView::columnWidth, 760);
    column.show();
    // Searches direct children only, to get the fade that belongs to the stack itself and not one
    // deeper inside it.
    const auto fadeOf
        = [](QWidget *stack) { return stack->findChild<OpacityFade *>(QString(), Qt::FindDirectChildrenOnly); };

    // Becomes null when the stack is deleted, which lets the case check first that the cards stay
    // and later that they go.
    QPointer<QWidget> oldStack = column.mainCard()->parentWidget();
    column.setCycle(1);
    QWidget *newStack = column.mainCard()->parentWidget();
    ASSERT_NE(newStack, oldStack.data());
    ASSERT_FALSE(oldStack.isNull()) << "the old cards stay while they fade";
    // The old cards are still on screen during the fade, but clicks must pass through them.
    EXPECT_TRUE(oldStack->testAttribute(Qt::WA_TransparentForMouseEvents));
    OpacityFade *out = fadeOf(oldStack);
    OpacityFade *in = fadeOf(newStack);
    ASSERT_TRUE(out && in);
    for (OpacityFade *fade : {out, in}) {
        EXPECT_TRUE(fade->isRunning());
        EXPECT_EQ(fade->animation()->duration(), 450);
        EXPECT_EQ(fade->animation()->easingCurve(), Transitions::easeOut());
    }
    // Ease-out: more than half-way at half the time.
    in->animation()->setCurrentTime(225);
    // Both fades are moved by hand to the same moment, 225 of 450 ms, so the result doesn't depend
    // on the speed of the machine.
    out->animation()->setCurrentTime(225);
    EXPECT_GT(in->opacity(), 0.5);
    EXPECT_LT(out->opacity(), 0.5);

    // Replaced again mid-fade: the half-shown column fades out from where it is.
    column.setCycle(2);
    // The fade that was bringing this stack in is turned round, its target now 0. A second fade
    // beside it would set the same opacity and make the cards jump.
    EXPECT_EQ(fadeOf(newStack), in) << "one fade per column";
    EXPECT_EQ(in->target(), 0.0);
    out->animation()->setCurrentTime(450);
    // Ends both fades that lead to 0. Their stacks are then removed with a deferred delete, which
    // stays queued until it is sent explicitly, as on the next line.
    in->animation()->setCurrentTime(450);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldStack.isNull()) << "faded cards go";
    // The third stack is the only one still on its way in.
    EXPECT_EQ(fadeOf(column.mainCard()->parentWidget())->target(), 1.0);

    // Less motion asked for: the cards change at once.
    column.setAnimated(false);
    // Taken before the change: the stack on screen must already be gone when setCycle returns,
    // with no deferred delete to send, and only one main card may remain.
    QPointer<QWidget> last = column.mainCard()->parentWidget();
    column.setCycle(3);
    EXPECT_TRUE(last.isNull());
    EXPECT_EQ(column.findChildren<MainTestimonialCard *>().size(), 1);
}

namespace {

// Counts the paints a widget receives.
class PaintCounter final : public QObject
{
public:
    // Watches through an event filter, so the real widget classes are tested unchanged. Qt drops
    // the filter when the counter is destroyed, so no removal is needed.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on; true would swallow the paint and change what is
        // being measured.
        return false;
    }
};

} // namespace

TEST(OnboardingWaitViews, NoCardShowsBesideOrUnderTheBadge)
{
    // With transitions off the cards stand at rest, so nothing half-faded is in the picture.
    ScopedTransitions transitions(false);
    // Short columns crop the stack so a small card's lines reach the bottom edge.
    for (int height : {320, 400, 760}) {
        TestimonialColumnView column(TestimonialPhotoCache::offline(), OnbTestimonialRoster::all());
        column.resize(TestimonialColumnView::columnWidth, height);
        column.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
        const auto *badge = column.findChild<QWidget *>(QStringLiteral("testimonialBadge"));
        ASSERT_TRUE(badge);
        const QRect box(badge->mapTo(&column, QPoint()), badge->size());
        const QImage shot = column.grab().toImage();
        // The loops count in widget coordinates, while the grabbed image has device pixels; at a
        // ratio of 2, column 100 is read at pixel 200.
        const qreal scale = shot.devicePixelRatio();
        const QColor ground = OnbColor::bg();
        int inked = 0;
        // Goes through the rows the badge occupies, over the whole width of the column but in
        // steps of 2, which is fine enough to meet a line of text or a card's edge.
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = 0; x < column.width(); x += 2) {
                // Leaves out the badge and 2 pixels on either side, where its smoothed edge mixes
                // with the ground.
                if (box.adjusted(-2, 0, 2, 0).contains(x, y))
                    continue;
                const QColor seen = shot.pixelColor(int(x * scale), int(y * scale));
                // Adds up the differences of the three channels and allows 6 in all: 2 in each
                // still counts as ground, 3 in each is ink.
                if (std::abs(seen.red() - ground.red()) + std::abs(seen.green() - ground.green())
                        + std::abs(seen.blue() - ground.blue())
                    > 6)
                    ++inked;
            }
        }
        EXPECT_EQ(inked, 0) << "height " << height;
    }
}

TEST(OnboardingWaitViews, WhileTheCardsChangeTheColumnIsPaintedFromPicturesNotFromTheLiveCards)
{
    ScopedTransitions transitions(true);
    TestimonialColumnView column(TestimonialPhotoCache::offline(), OnbTestimonialRoster::all());
    column.resize(TestimonialColumnView::columnWidth, 760);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    auto *surface = column.findChild<QWidget *>(QStringLiteral("testimonialCrossFade"));
    ASSERT_NE(surface, nullptr);
    // Between changes the surface stays hidden and the live cards paint themselves.
    EXPECT_FALSE(surface->isVisible());
    // Finishes every fade in the column at once and then sends the deferred deletes, so that the
    // finished stacks are really gone.
    const auto fadesToEnd = [&column] {
        for (OpacityFade *fade : column.findChildren<OpacityFade *>())
            fade->animation()->setCurrentTime(450);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    QPointer<QWidget> oldStack = column.mainCard()->parentWidget();
    column.setCycle(1);
    QWidget *newStack = column.mainCard()->parentWidget();
    ASSERT_TRUE(surface->isVisible());
    EXPECT_EQ(surface->geometry(), column.rect());
    // An opaque widget promises to cover its whole area, so Qt needn't paint what lies beneath it.
    // That keeps the live cards from being painted while the pictures are shown.
    EXPECT_TRUE(surface->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(surface->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Above both stacks, beneath the edge fades and the badge.
    const QObjectList order = column.children();
    const QWidget *badge = column.findChild<QWidget *>(QStringLiteral("testimonialBadge"));
    EXPECT_GT(order.indexOf(surface), order.indexOf(newStack));
    EXPECT_GT(order.indexOf(surface), order.indexOf(oldStack.data()));
    EXPECT_LT(order.indexOf(surface), order.indexOf(badge->parentWidget()));

    // The counters start after the change has begun, so painting the cards to make the pictures
    // isn't counted. One small card stands for each stack.
    PaintCounter oldCard(oldStack->findChild<MiniTestimonialCard *>());
    PaintCounter newCard(newStack->findChild<MiniTestimonialCard *>());
    PaintCounter pictures(surface);
    for (OpacityFade *fade : column.findChildren<OpacityFade *>())
        fade->animation()->setCurrentTime(200);
    // repaint() paints before it returns, so the counts can be read straight away. At 200 of 450
    // ms both stacks are part-way, the moment when painting live cards would cost most.
    column.repaint();
    EXPECT_GT(pictures.paints, 0);
    EXPECT_EQ(oldCard.paints, 0);
    EXPECT_EQ(newCard.paints, 0);

    // Replaced again mid-change: shown until the last fade lands, then the live cards paint again.
    column.setCycle(2);
    // Three stacks are now involved, and the surface may go only when the last fade has ended.
    // Hiding it earlier would show half-faded stacks in the open.
    EXPECT_TRUE(surface->isVisible());
    fadesToEnd();
    EXPECT_FALSE(surface->isVisible());
    PaintCounter settled(column.mainCard()->parentWidget()->findChild<MiniTestimonialCard *>());
    column.repaint();
    EXPECT_GT(settled.paints, 0);

    // Less motion asked for, even in the middle of a change: the cards change at once and paint themselves.
    column.setCycle(3);
    // Makes sure a change is really under way, or switching animation off below would not be
    // tested in the middle of one.
    ASSERT_TRUE(surface->isVisible());
    column.setAnimated(false);
    column.setCycle(4);
    EXPECT_FALSE(surface->isVisible());
    // One more change without animation shows that the surface isn't brought back for it.
    column.setCycle(5);
    EXPECT_FALSE(surface->isVisible());
}

TEST(OnboardingWaitViews, TheMainCardRisesFromTheBottomEdgeAndTheOldOneSinksToIt)
{
    ScopedTransitions transitions(true);
    TestimonialColumnView column(TestimonialPhotoCache::offline(), OnbTestimonialRoster::all());
    column.resize(TestimonialColumnView::columnWidth, 760);
    column.show();
    // The slide is a direct child of the card it moves, so a card without one gives null.
    const auto slideOf
        = [](QWidget *card) { return card->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly); };
    // Positions and animation values are relative to the card's parent, so they are mapped from
    // there to give a height within the column.
    const auto topIn = [&column](QWidget *card, QPoint pos) { return card->parentWidget()->mapTo(&column, pos).y(); };

    QPointer<MainTestimonialCard> old = column.mainCard();
    // Noted before the change, since the old card starts to move with it and must leave from
    // exactly this place.
    const QPoint oldRest = old->pos();
    column.setCycle(1);
    MainTestimonialCard *card = column.mainCard();
    QPropertyAnimation *rise = slideOf(card);
    QPropertyAnimation *sink = slideOf(old);
    ASSERT_TRUE(rise && sink);
    for (QPropertyAnimation *move : {rise, sink}) {
        EXPECT_EQ(move->state(), QAbstractAnimation::Running);
        EXPECT_EQ(move->duration(), 450);
        EXPECT_EQ(move->easingCurve(), Transitions::easeOut());
    }
    // With a column 760 high the card's top starts at 760, the first row that can't be seen, so it
    // enters without appearing suddenly.
    EXPECT_EQ(topIn(card, rise->startValue().toPoint()), column.height()) << "starts at the bottom edge";
    EXPECT_EQ(sink->startValue().toPoint(), oldRest);
    EXPECT_EQ(topIn(old, sink->endValue().toPoint()), column.height()) << "the old one leaves by the bottom edge";
    for (MiniTestimonialCard *mini : column.aboveCards() + column.belowCards())
        EXPECT_EQ(slideOf(mini), nullptr) << "small cards only fade";

    // Jumps to the end of the rise.
    rise->setCurrentTime(450);
    const QPoint rest = card->pos();
    // Runs any layout pass still waiting. If the slide ended anywhere but at the layout's own
    // place for the card, this pass would move it with a visible jerk.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(card->pos(), rest) << "it ends where the layout puts it";
    EXPECT_LT(column.aboveCards().last()->mapTo(&column, QPoint()).y(), topIn(card, rest));
    EXPECT_GT(column.belowCards().first()->mapTo(&column, QPoint()).y(), topIn(card, rest) + card->height());
}

TEST(OnboardingWaitViews, WithLessMotionTheMainCardIsInPlaceAtOnce)
{
    struct Row
    {
        const char *name;
        bool columnAnimated;
        bool transitionsPlay;
    };
    // Each row turns off one of the two switches and leaves the other on, so either alone must be
    // enough to stop the movement.
    for (const Row &row : {Row{"the desktop asks for less motion", false, true}, Row{"transitions off", true, false}}) {
        SCOPED_TRACE(row.name);
        ScopedTransitions transitions(row.transitionsPlay);
        TestimonialColumnView column(TestimonialPhotoCache::offline(), OnbTestimonialRoster::all());
        // Set before the first change, because the choice is read when the cards are replaced.
        column.setAnimated(row.columnAnimated);
        column.resize(TestimonialColumnView::columnWidth, 760);
        column.show();
        column.setCycle(1);
        MainTestimonialCard *card = column.mainCard();
        // Looks for an animation at any depth: the card must not have one at all, not even one
        // that has already finished.
        EXPECT_EQ(card->findChild<QPropertyAnimation *>(), nullptr);
        const QRect placed(card->mapTo(&column, QPoint()), card->size());
        EXPECT_TRUE(column.rect().contains(placed));
        EXPECT_LT(column.aboveCards().last()->mapTo(&column, QPoint()).y(), placed.top());
    }
}

class OnboardingWaitScreens : public OnboardingStandIn
{
protected:
    // The fixture counts the sleeps of exactly this length to tell when the poll is waiting. The
    // base leaves it at zero, so it has to be set before the first advanceToRead.
    OnboardingWaitScreens() { pollInterval = ProvisioningRules::pollInterval; }
};

// The screens run their models exactly while shown.
TEST_F(OnboardingWaitScreens, ScreensWaitOnlyWhileShown)
{
    devbackend::setInstanceStatus(backend, "waitlisted");
    // The screens are locals and so are destroyed before the fixture, which then settles detached
    // tasks while its backend and clock still exist.
    WaitlistScreen waitlist(flow, instance, true);
    // Lets a read that construction might have started reach the backend; without this, a count of
    // zero would prove nothing.
    settleDetachedTasks(100);
    EXPECT_EQ(instanceReads(), 0);
    waitlist.show();
    // Showing the screen starts the read, and the answer comes back asynchronously, so the
    // capacity is waited for.
    ASSERT_TRUE(waitFor([&] { return waitlist.view().state().capacity.has_value(); }));
    EXPECT_EQ(waitlist.findChild<QLabel *>(QStringLiteral("waitlistPosition"))->text(), QStringLiteral("#3"));
    waitlist.hide();
    // Checked without waiting: hiding must stop the poll at once, not after its next read.
    EXPECT_FALSE(waitlist.model().isPolling());

    // The statuses are answered in turn: the first read finds the instance still provisioning, and
    // the one after the sleep finds it running.
    devbackend::scriptInstanceStatuses(backend, {"provisioning", "running"});
    ProvisioningScreen provisioning(flow, instance);
    provisioning.show();
    ASSERT_TRUE(waitFor([&] { return provisioning.model().isPolling(); }));
    // First waits until the poll is asleep, then moves the clock. Time moved before the sleep
    // began would not release it, and the second read would never come.
    ASSERT_TRUE(advanceToRead(4s));
    // The read reaching the backend isn't the end: the model still has to handle the answer and
    // tell the flow.
    ASSERT_TRUE(waitFor([&] { return flow.finished; }));
    EXPECT_EQ(provisioning.view().state().activeIdx, 3);
    provisioning.hide();
    // A sleep still pending would mean that a hidden screen goes on polling.
    EXPECT_EQ(clock.clock.pendingSleeps(), 0);
}

} // namespace
