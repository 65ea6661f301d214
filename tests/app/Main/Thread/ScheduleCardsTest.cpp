/*
 * Builds the schedule-related cards of a thread from gallery fixtures and checks their words,
 * their buttons and the signals they send. The first tests drive a card alone, through its
 * message, its buttons and its in-flight flag. Later ones bind proposal cards to a
 * RecordingCardActions, whose gate holds an apply open, or put the card inside a MessageRow to
 * check the wiring around it. Cards replace child widgets through deferred deletion, so a test
 * that looks children up after a change first has to flush those deletions, or it may find the old
 * ones.
 */
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/CalendarCard.h"
#include "app/Main/Thread/Cards/CalendarEventsCard.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/CronCard.h"
#include "app/Main/Thread/Cards/DelegationLinkCard.h"
#include "app/Main/Thread/Cards/PersonalTaskCard.h"
#include "app/Main/Thread/Cards/ReminderCard.h"
#include "app/Main/Thread/Cards/TaskResultCard.h"
#include "app/Main/Thread/Cards/UnreadableCardNotice.h"
#include "app/Main/Thread/MessageRow.h"
#include "core/Actions/Plugins/CalendarFormat.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Completion.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/CutTexts.h"
#include "tests/support/InkEdges.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingCardActions.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/WidgetTexts.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"
#include "ui/AgentTileBadge.h"
#include "ui/LineLimitedText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <memory>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// A card without a status label gives an empty string, so a missing label fails the comparison
// with the expected words instead of crashing the test.
QString eyebrowStatus(const QWidget &card)
{
    const QLabel *status = card.findChild<QLabel *>(QStringLiteral("cardEyebrowStatus"));
    return status ? status->text() : QString();
}

QString eyebrowLabel(const QWidget &card)
{
    const auto *label = card.findChild<QLabel *>(QStringLiteral("cardEyebrowLabel"));
    return label ? label->text() : QString();
}

// Rows a card rebuilt show, and the ones they replaced go, on the event loop's next turn.
void settleRows()
{
    QCoreApplication::processEvents();
    // Processing events by hand leaves deferred deletions waiting, so they are sent explicitly.
    // Without this, replaced rows would stay children of the card and findChildren would still
    // return them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The decision buttons shown, by object name, in order.
QStringList buttonsOf(const QWidget &card)
{
    // Has to come before the search, or buttons of a replaced row could be listed beside the new
    // ones.
    settleRows();
    QStringList names;
    for (const auto *button : card.findChildren<QAbstractButton *>()) {
        // isVisibleTo asks whether the button would show if the card did, so a button in a hidden
        // row is left out whatever the state of the window. The property keeps out buttons that
        // decide nothing, such as links. Disabled buttons are still listed.
        if (button->isVisibleTo(&card) && button->property("cardDecision").toBool())
            names << button->objectName();
    }
    return names;
}

// Finds a shown button by object name, or returns null when there is none. A disabled button is
// returned too, and click() on it does nothing, which the tests for blocked presses rely on. Look
// the button up again after the card changes, because its rows may have been replaced.
QAbstractButton *button(const QWidget &card, const char *name)
{
    settleRows();
    for (auto *candidate : card.findChildren<QAbstractButton *>(QString::fromLatin1(name))) {
        if (candidate->isVisibleTo(&card))
            return candidate;
    }
    return nullptr;
}

const CardSkin &skinOf(const QWidget &card)
{
    return *card.findChild<CardSkin *>();
}

// Makes a card that can be built from a message alone and shows it 560 wide, at the height its
// size hint asks for. The caller owns the card, which goes when the pointer does, so raw pointers
// to its children must not outlive it.
template <typename Card>
std::unique_ptr<Card> shown(const ChatMessage &message)
{
    auto card = std::make_unique<Card>(message);
    card->resize(560, card->sizeHint().height());
    card->show();
    return card;
}

} // namespace

TEST(CalendarCard, ItsTextsStartAtOneLeftEdge)
{
    auto card = shown<CalendarCard>(fixtures::calendarProposalStates().first().message);
    card->resize(620, card->sizeHint().height());
    // Lets pending layout work finish before the picture is taken, so the ink is measured where
    // the rows end up after the resize to 620.
    QCoreApplication::processEvents();
    const QImage picture = card->grab().toImage();
    // Where the text's ink starts, inside the text's own view (a row's text, not its symbol).
    const auto textInk = [&](const char *name) {
        const QWidget *widget = card->findChild<QWidget *>(QString::fromLatin1(name));
        // A missing widget gives -1, which the assertion on the title turns into an immediate stop
        // instead of a comparison against a meaningless edge.
        if (!widget)
            return -1;
        // Narrows the widget step by step: first to the row's text, then to a recipient list
        // inside that text. A widget with neither, such as a plain title, is measured as it is.
        // Without the narrowing, a row's symbol would count as its leftmost ink.
        for (const char *content : {"rowText", "recipientList"}) {
            if (const auto *row = widget->findChild<QWidget *>(QString::fromLatin1(content)))
                widget = row;
        }
        return inkLeft(picture, *card, *widget);
    };
    const int title = textInk("calendarTitle");
    ASSERT_GE(title, 0);
    // Letters' side bearings differ by a point or two.
    for (const char *name : {"calendarTime", "calendarAccount", "calendarAttendees", "calendarDescription"})
        EXPECT_NEAR(textInk(name), title, 2) << name;
}

TEST(CalendarCard, EachStatusDrawsItsWordsAndActions)
{
    // One row for each fixture state checked. Of these only pending and failed offer buttons, and
    // failed offers a retry alone. A message without a payload reads "REVIEW" but has nothing to
    // approve or reject, so its button list is empty.
    const struct
    {
        const char *state;
        const char *status;
        QStringList buttons;
        bool rejected;
    } rows[] = {
        {"pending", "REVIEW BEFORE CREATING", {"approveButton", "rejectButton"}, false},
        {"executing", "CREATING…", {}, false},
        {"applied", "CREATED", {}, false},
        {"failed", "FAILED", {"retryButton"}, false},
        {"rejected", "DISCARDED", {}, true},
        {"noPayload", "REVIEW", {}, false},
    };
    // Kept in a variable because the search below returns an iterator into it, which has to be
    // compared with the end of the same list and stay valid while the card is built.
    const QList<fixtures::NamedMessage> states = fixtures::calendarProposalStates();
    for (const auto &row : rows) {
        const auto state = std::find_if(states.cbegin(), states.cend(),
                                        [&](const auto &s) { return s.name == QLatin1String(row.state); });
        // Stops the test when a fixture has been renamed or removed, before the end iterator is
        // dereferenced.
        ASSERT_NE(state, states.cend()) << row.state;
        auto card = shown<CalendarCard>(state->message);
        // The expected words go through fromUtf8 because "CREATING…" ends in a character outside
        // Latin-1, which fromLatin1 would garble.
        EXPECT_EQ(eyebrowStatus(*card), QString::fromUtf8(row.status)) << row.state;
        EXPECT_EQ(buttonsOf(*card), row.buttons) << row.state;
        EXPECT_EQ(skinOf(*card).isRejected(), row.rejected) << row.state;
        EXPECT_TRUE(everyInteractiveWidgetIsNamed(card.get())) << row.state;
    }
}

// Before approving, every address an invitation goes to shows, each under its attendee's name as
// the mail card shows its recipients; a screen reader hears the name and the address together.
TEST(CalendarCard, ListsEveryAttendeeWithTheAddressTheInvitationGoesTo)
{
    CalendarProposalPayload payload = fixtures::calendarProposal(ProposalStatus::pending);
    // The fixture's own attendees go first, so that the counts and positions below depend only on
    // what this test adds.
    payload.attendees.clear();
    // Odd numbers get a name and even ones do not: "Person 1" for p1, but nothing for p0 and p2.
    // That makes 20 attendees with a name and 20 without.
    for (int i = 0; i < 40; ++i)
        payload.attendees.append(
            {QStringLiteral("p%1@example.com").arg(i), i % 2 ? QStringLiteral("Person %1").arg(i) : QString()});
    // The name here is the address again, apart from capitals and surrounding spaces. It must
    // count as the same text, so no second line repeats the address below it.
    payload.attendees.append({QStringLiteral("Same@Example.com"), QStringLiteral(" same@example.com ")});
    // A name of blanks only counts as no name, so the address takes its place instead of an empty
    // line.
    payload.attendees.append({QStringLiteral("blank@example.com"), QStringLiteral("  ")});
    auto card = shown<CalendarCard>(fixtures::cardMessage(QStringLiteral("c"), payload));
    const auto *row = card->findChild<QWidget *>(QStringLiteral("calendarAttendees"));
    ASSERT_TRUE(row);
    const QStringList names = lineTexts(*row, QStringLiteral("recipientChip"));
    // The 40 generated attendees and the two special ones. This stays under the 50 that show at
    // once in the test of ten thousand attendees, so all of them are laid out here.
    ASSERT_EQ(names.size(), 42);
    EXPECT_EQ(names.mid(0, 3), (QStringList{"p0@example.com", "Person 1", "p2@example.com"}));
    EXPECT_EQ(names.mid(39), (QStringList{"Person 39", "same@example.com", "blank@example.com"}));
    // An address below each name; none where the name is the address, or where there is no name.
    const QStringList addresses = lineTexts(*row, QStringLiteral("recipientAddress"));
    // Only the 20 odd-numbered attendees have a second line, so the list runs from p1 to p39 and
    // the two special attendees at the end add nothing to it.
    ASSERT_EQ(addresses.size(), 20);
    EXPECT_EQ(addresses.first(), QStringLiteral("p1@example.com"));
    EXPECT_EQ(addresses.last(), QStringLiteral("p39@example.com"));
    const QList<LineLimitedText *> shownNames = row->findChildren<LineLimitedText *>(QStringLiteral("recipientChip"));
    EXPECT_EQ(AccessibleNames::spokenName(shownNames[1]), QStringLiteral("Person 1, p1@example.com"));
    // Where the address already stands in for the name it is spoken once, not as a name followed
    // by the same address.
    EXPECT_EQ(AccessibleNames::spokenName(shownNames[0]), QStringLiteral("p0@example.com"));
    // No text in the row may fall back to the one-line form that puts the address in angle
    // brackets after the name.
    for (const QString &text : lineTexts(*row))
        EXPECT_FALSE(text.contains(u'<')) << text.toStdString();
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(card.get()));
}

// In a narrow thread a long name and an address without a break wrap inside the card, never widening
// it; a name no one has, longer than three lines, is cut and whole in its tooltip.
TEST(CalendarCard, AttendeesFitANarrowCardOrAreCutWithTheWholeInTheTooltip)
{
    CalendarProposalPayload payload = fixtures::calendarProposal(ProposalStatus::pending);
    // 200 repeats of eight characters, less the last space, make 1599 characters, far more than
    // three lines hold at this width. The trim matters because the tooltip is compared with this
    // string exactly.
    const QString endless = QStringLiteral("Endless ").repeated(200).trimmed();
    payload.attendees = {
        {QStringLiteral("alexandra.konstantinopoulou@engineering.globalcorporation.com"),
         QStringLiteral("Alexandra Konstantinopoulou, Director of Platform Engineering")},
        {QStringLiteral("bo@example.com"), QStringLiteral("Bo")},
        {QStringLiteral("e@example.com"), endless},
    };
    // Built directly, since the shown helper would give it a width of 560 and the point here is a
    // card 320 wide.
    CalendarCard card(fixtures::cardMessage(QStringLiteral("c"), payload));
    showLaidOut(card, 320);
    EXPECT_EQ(card.width(), 320);
    // The list is empty although the endless name is cut, as checked below. A cut text whose
    // tooltip holds the whole is therefore not reported here, and any entry means that words were
    // lost.
    EXPECT_EQ(cutTexts(card), QStringList());
    const auto *row = card.findChild<QWidget *>(QStringLiteral("calendarAttendees"));
    ASSERT_TRUE(row);
    const QList<LineLimitedText *> names = row->findChildren<LineLimitedText *>(QStringLiteral("recipientChip"));
    const QList<LineLimitedText *> addresses = row->findChildren<LineLimitedText *>(QStringLiteral("recipientAddress"));
    // Both counts are asserted, not just expected, because the checks below index up to the third
    // entry.
    ASSERT_EQ(names.size(), 3);
    ASSERT_EQ(addresses.size(), 3);
    // The long address has to fit by wrapping: it ends within the row's width, takes more than one
    // line at its own width and loses no characters.
    EXPECT_LE(addresses[0]->geometry().right(), row->width());
    EXPECT_GT(addresses[0]->lineCount(addresses[0]->width()), 1);
    EXPECT_FALSE(addresses[0]->isCut());
    // A name that fits has no tooltip, so a tooltip appears only where something has been cut.
    EXPECT_EQ(names[1]->toolTip(), QString());
    EXPECT_TRUE(names[2]->isCut());
    EXPECT_EQ(names[2]->toolTip(), endless);
}

// Compares a full payload with a bare one: rows with content are present, and rows whose field is
// empty are not created at all, which is why the lookups expect null and not a hidden widget.
TEST(CalendarCard, RowsFollowThePayload)
{
    auto pending = shown<CalendarCard>(fixtures::calendarProposalStates().first().message);
    const CalendarProposalPayload payload = fixtures::calendarProposal(ProposalStatus::pending);
    // The expected text comes from the same formatter with the system zone and default locale. The
    // check is that the card hands over the payload's start and end; the wording itself differs
    // from one machine to another.
    EXPECT_EQ(pending->findChild<QWidget *>(QStringLiteral("calendarTime"))->findChild<LineLimitedText *>()->text(),
              CalendarFormat::timeRange(payload.startIso, payload.endIso, QLocale(), QTimeZone::systemTimeZone()));
    EXPECT_TRUE(pending->findChild<QWidget *>(QStringLiteral("calendarAccount")));
    EXPECT_TRUE(pending->findChild<QWidget *>(QStringLiteral("calendarDescription")));

    CalendarProposalPayload bare = payload;
    bare.attendees.clear();
    bare.fromAccount = QString();
    bare.description = QString();
    // This start carries no zone or offset while the fixture's end has a "Z". The card then shows
    // both ends as written, joined by an arrow, and does not format one of them on a guess.
    bare.startIso = QStringLiteral("2025-03-04T15:00:00");
    bare.errorMessage = QStringLiteral("Calendar said no");
    auto card = shown<CalendarCard>(fixtures::cardMessage(QStringLiteral("c"), bare));
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("calendarAttendees")));
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("calendarAccount")));
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("calendarDescription")));
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("calendarTime"))->findChild<LineLimitedText *>()->text(),
              QStringLiteral("2025-03-04T15:00:00 → 2026-01-16T15:30:00Z"));
    // A pending card with an error shows it above its two buttons.
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardStatusFailed")));
    EXPECT_EQ(buttonsOf(*card), (QStringList{QStringLiteral("approveButton"), QStringLiteral("rejectButton")}));

    auto noPayload = shown<CalendarCard>(fixtures::calendarProposalStates().last().message);
    EXPECT_EQ(labelTexts(*noPayload, QStringLiteral("calendarTitle")), QStringList{QStringLiteral("Untitled event")});
}

// The link needs two things at once: an event that has been created and a URL that can be opened.
// The last row has a good URL but is still pending, so no link may show yet.
TEST(CalendarCard, JoinMeetOnlyOnceCreatedWithAUsableLink)
{
    const struct
    {
        const char *name;
        ProposalStatus status;
        std::optional<QString> url;
        bool link;
    } rows[] = {
        {"appliedWithLink", ProposalStatus::applied, QStringLiteral("https://meet.example.com/x"), true},
        {"appliedWithout", ProposalStatus::applied, std::nullopt, false},
        {"appliedUnparsable", ProposalStatus::applied, QStringLiteral("not a url"), false},
        {"pendingWithLink", ProposalStatus::pending, QStringLiteral("https://meet.example.com/x"), false},
    };
    for (const auto &row : rows) {
        CalendarProposalPayload payload = fixtures::calendarProposal(row.status);
        payload.conferencingUrl = row.url;
        auto card = shown<CalendarCard>(fixtures::cardMessage(QStringLiteral("c"), payload));
        EXPECT_EQ(card->findChild<CardExternalLink *>() != nullptr, row.link) << row.name;
        // The line saying the event was created does not depend on the link, so all three applied
        // rows must have it, including those with a missing or unusable URL.
        if (row.status == ProposalStatus::applied) {
            EXPECT_TRUE(card->findChild<CardAppliedRow *>()) << row.name;
        }
    }
}

TEST(ScheduleProposalCard, OnePressStartsOneApprovalAndARunningApplyBlocksAnother)
{
    auto card = shown<CalendarCard>(fixtures::calendarProposalStates().first().message);
    // The spy has to be connected before the first press, since it records only the signals sent
    // after it was made.
    QSignalSpy approvals(card.get(), &ScheduleProposalCard::approveRequested);
    QAbstractButton *approve = button(*card, "approveButton");
    ASSERT_TRUE(approve);
    approve->click();
    // The first click puts the card in flight and disables the button, so this second one is
    // swallowed and the count stays at one. Without that, a double click would ask for the same
    // event twice.
    approve->click();
    EXPECT_EQ(approvals.count(), 1);
    EXPECT_FALSE(approve->isEnabled());
    // One running apply blocks both decisions, so a proposal cannot be rejected while its approval
    // is still being carried out.
    EXPECT_FALSE(button(*card, "rejectButton")->isEnabled());

    // The view model publishes executing, then failed: the press stays in flight until its apply returns.
    card->setMessage(fixtures::cardMessage(card->message().id, fixtures::calendarProposal(ProposalStatus::failed)));
    // A new message, even one that reports failure, does not end the flight. Retry is therefore
    // drawn but stays off until setInFlight(false), which keeps a second apply from starting while
    // the first has yet to return.
    EXPECT_TRUE(card->isInFlight());
    EXPECT_FALSE(button(*card, "retryButton")->isEnabled());
    card->setInFlight(false);
    EXPECT_TRUE(button(*card, "retryButton")->isEnabled());

    // A row rebuilt mid-apply starts without the press, but the view model still runs the apply.
    auto rebuilt = shown<CalendarCard>(fixtures::calendarProposalStates().first().message);
    QSignalSpy again(rebuilt.get(), &ScheduleProposalCard::approveRequested);
    bool running = true;
    rebuilt->setApplyRunningQuery([&running](const QString &) { return running; });
    // The card is not in flight itself; installing the query is enough to switch the button off at
    // once.
    EXPECT_FALSE(button(*rebuilt, "approveButton")->isEnabled());
    // Calls the method directly, past the disabled button, to show that approve() checks the
    // running apply itself and does not lean on the button's state.
    rebuilt->approve();
    EXPECT_EQ(again.count(), 0);
    running = false;
    // The card cannot notice that the variable changed, so it has to be told to ask the query
    // again. Only then does the button accept a click.
    rebuilt->refreshButtons();
    button(*rebuilt, "approveButton")->click();
    EXPECT_EQ(again.count(), 1);
}

// Uses a reminder card for behaviour that belongs to the shared base class. A rejection is passed
// on with the message id and, unlike an approval, does not mark the card as in flight.
TEST(ScheduleProposalCard, DiscardAsksAtOnceWithoutTouchingTheFlight)
{
    auto card = shown<ReminderCard>(fixtures::reminderStates().first().message);
    QSignalSpy rejections(card.get(), &ScheduleProposalCard::rejectRequested);
    button(*card, "rejectButton")->click();
    ASSERT_EQ(rejections.count(), 1);
    EXPECT_EQ(rejections.first().first().toString(), card->message().id);
    EXPECT_FALSE(card->isInFlight());
}

// The label depends on the payload as well: with one it names the reminders list, and without one
// it falls back to "REMINDER · PUSH". As on the calendar card, a message without a payload offers
// no buttons.
TEST(ReminderCard, EachStatusDrawsItsWordsAndActions)
{
    const struct
    {
        const char *state;
        const char *label;
        const char *status;
        QStringList buttons;
        const char *line; // the object name of the line under the buttons' place, if any
    } rows[] = {
        {"pending", "REMINDER · REMINDERS", "REVIEW BEFORE SCHEDULING", {"approveButton", "rejectButton"}, nullptr},
        {"executing", "REMINDER · REMINDERS", "SCHEDULING…", {}, "cardStatusExecuting"},
        {"applied", "REMINDER · REMINDERS", "SCHEDULED", {}, "cardStatusApplied"},
        {"failed", "REMINDER · REMINDERS", "FAILED", {"retryButton"}, "cardStatusFailed"},
        {"rejected", "REMINDER · REMINDERS", "DISCARDED", {}, "discardedText"},
        {"noPayload", "REMINDER · PUSH", "REVIEW", {}, nullptr},
    };
    const QList<fixtures::NamedMessage> states = fixtures::reminderStates();
    for (const auto &row : rows) {
        const auto state = std::find_if(states.cbegin(), states.cend(),
                                        [&](const auto &s) { return s.name == QLatin1String(row.state); });
        auto card = shown<ReminderCard>(state->message);
        EXPECT_EQ(eyebrowLabel(*card), QString::fromUtf8(row.label)) << row.state;
        EXPECT_EQ(eyebrowStatus(*card), QString::fromUtf8(row.status)) << row.state;
        EXPECT_EQ(buttonsOf(*card), row.buttons) << row.state;
        // A null entry means that no line is looked for. It does not prove that the card shows
        // none.
        if (row.line) {
            EXPECT_TRUE(card->findChild<QWidget *>(QString::fromLatin1(row.line))) << row.state;
        }
    }
    auto pending = shown<ReminderCard>(states.first().message);
    // The expected label is computed by the rules with the same locale and zone, so this checks
    // that the card passes its payload through them, not how the label is worded.
    EXPECT_EQ(pending->findChild<QWidget *>(QStringLiteral("reminderWhen"))->findChild<LineLimitedText *>()->text(),
              ReminderCardRules::whenLabel(fixtures::reminderProposal(ProposalStatus::pending), QLocale(),
                                           QTimeZone::systemTimeZone()));
}

// The headline and the accept button both depend on whether the proposal creates a job or changes
// one: "Yes, handle it" for a new job, "Save changes" for an existing one. A proposal that a newer
// one replaced has its own headline and no buttons.
TEST(CronCard, WordingFollowsNewJobOrChange)
{
    const struct
    {
        const char *state;
        const char *headline;
        QStringList buttons;
        const char *accept;
    } rows[] = {
        {"new-pending",
         "WANT ME TO JUST HANDLE THIS FROM NOW ON?",
         {"approveButton", "rejectButton"},
         "Yes, handle it"},
        {"change-pending", "UPDATE YOUR MORNING BRIEF?", {"approveButton", "rejectButton"}, "Save changes"},
        {"new-applied", "I'LL HANDLE IT FROM NOW ON", {}, nullptr},
        {"change-failed", "COULDN'T UPDATE IT", {"retryButton"}, nullptr},
        {"replaced", "REPLACED BY A NEWER VERSION", {}, nullptr},
        {"noPayload", "WANT ME TO JUST HANDLE THIS FROM NOW ON?", {}, nullptr},
    };
    // A declined proposal's last line agrees with its headline: nothing reads "Discarded".
    const std::pair<const char *, const char *> declined[]
        = {{"replaced", "The newer version is below"}, {"new-rejected", "Nothing was scheduled"}};
    const QList<fixtures::NamedMessage> states = fixtures::cronStates();
    for (const auto &row : rows) {
        const auto state = std::find_if(states.cbegin(), states.cend(),
                                        [&](const auto &s) { return s.name == QLatin1String(row.state); });
        ASSERT_NE(state, states.cend()) << row.state;
        auto card = shown<CronCard>(state->message);
        EXPECT_EQ(eyebrowLabel(*card), QString::fromUtf8(row.headline)) << row.state;
        EXPECT_EQ(buttonsOf(*card), row.buttons) << row.state;
        // The accept text is set exactly for the rows that have an approve button. The others
        // would get null from the lookup, so the button checks are skipped for them.
        if (row.accept) {
            auto *accept = qobject_cast<CardButton *>(button(*card, "approveButton"));
            EXPECT_EQ(accept->text(), QString::fromUtf8(row.accept)) << row.state;
            EXPECT_EQ(accept->look(), CardButton::Look::accent) << row.state;
            EXPECT_EQ(qobject_cast<CardButton *>(button(*card, "rejectButton"))->look(), CardButton::Look::ghost);
        }
        EXPECT_TRUE(everyInteractiveWidgetIsNamed(card.get())) << row.state;
    }
    for (const auto &[name, line] : declined) {
        const auto state = std::find_if(states.cbegin(), states.cend(),
                                        [&](const auto &s) { return s.name == QLatin1String(name); });
        ASSERT_NE(state, states.cend()) << name;
        auto card = shown<CronCard>(state->message);
        EXPECT_EQ(labelTexts(*card, QStringLiteral("discardedText")), QStringList{QString::fromUtf8(line)}) << name;
    }
    {
        // The fixture's helper runs in New York time: named on a computer elsewhere, not on one there.
        const test::ScopedTimeZone berlin("Europe/Berlin");
        // The card is built while Berlin is the local zone. The hour stays at New York's 9:00 AM
        // and gains a note naming the zone; it is not converted to the Berlin afternoon.
        auto pending = shown<CronCard>(states.first().message);
        EXPECT_EQ(labelTexts(*pending, QStringLiteral("cronSchedule")),
                  QStringList{QStringLiteral("every weekday at 9:00 AM (New York time)")});
        // The schedule in words only, never also as the backend writes it.
        for (const QLabel *label : pending->findChildren<QLabel *>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("* *"))) << label->text().toStdString();
    }
    // Starts only after the block above has ended the Berlin setting. With the reader in the
    // helper's own zone, the same fixture drops the "(New York time)" note.
    const test::ScopedTimeZone newYork("America/New_York");
    auto pending = shown<CronCard>(states.first().message);
    EXPECT_EQ(labelTexts(*pending, QStringLiteral("cronSchedule")),
              QStringList{QStringLiteral("every weekday at 9:00 AM")});
    EXPECT_EQ(pending->findChild<AgentTileBadge *>()->tile(), AgentTile::doc);

    auto untitled = shown<CronCard>(states.last().message);
    EXPECT_EQ(labelTexts(*untitled, QStringLiteral("cronName")), QStringList{QStringLiteral("Untitled helper")});
    // value(0) yields an empty string when the list has no entry, so this holds both for a
    // schedule label that is blank and for one that was never made.
    EXPECT_TRUE(labelTexts(*untitled, QStringLiteral("cronSchedule")).value(0).isEmpty());
}

// The open row is remembered by event id: opening one closes the other, and a message set again
// keeps the choice. The clock and the locale are both fixed because the range in the eyebrow
// depends on today's date and on the first day of the week.
TEST(CalendarEventsCard, OneOpenRowThatSurvivesAChangedMessage)
{
    // "this week" holds the fixture's Thursday to Sunday only in a week that starts on Monday.
    ManualClock clock(QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));
    // The override points at the local clock, so the clock is declared first and is destroyed
    // last.
    SharedInstance<Clock>::ScopedOverride installed(&clock);
    const struct British
    {
        // The member below is initialised before this body runs, so it still holds the previous
        // default locale when the new one is set.
        British() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
        // Restoring in the destructor keeps British English out of the tests that run later,
        // however this one ends.
        ~British() { QLocale::setDefault(saved); }
        QLocale saved;
    } british;
    auto card = shown<CalendarEventsCard>(fixtures::calendarEventsStates()[2].message);
    EXPECT_EQ(eyebrowLabel(*card), QStringLiteral("CALENDAR · THIS WEEK · 4 EVENTS"));
    EXPECT_EQ(card->findChildren<EventRow *>().size(), 4);
    // Dividers stand between rows only, so four rows have three and none follows the last.
    EXPECT_EQ(card->findChildren<QWidget *>(QStringLiteral("eventDivider")).size(), 3);
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(card.get()));

    card->findChildren<EventRow *>()[1]->click();
    EXPECT_EQ(card->expandedEventId(), std::optional<QString>(QStringLiteral("e1")));
    // The rows are looked up again for this click, because opening the second one may have
    // replaced the widgets found before.
    card->findChildren<EventRow *>()[3]->click();
    EXPECT_EQ(card->expandedEventId(), std::optional<QString>(QStringLiteral("e3")));
    // The details of the row that just closed are only marked for deletion. Without this flush
    // they could still be counted, and the check for a single view below would see two.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card->findChildren<EventDetailView *>().size(), 1);
    const auto *details = card->findChild<EventDetailView *>();
    EXPECT_EQ(details->objectName(), QStringLiteral("eventDetailCompact"));
    // Details opened inside a list are the compact kind, which leaves out the button that opens
    // the calendar but keeps the one that joins the meeting. A single event gets the full kind,
    // with the calendar button.
    EXPECT_FALSE(details->findChild<QWidget *>(QStringLiteral("eventOpenCalendar")));
    EXPECT_TRUE(details->findChild<QWidget *>(QStringLiteral("eventJoinMeeting")));

    card->setMessage(fixtures::calendarEventsStates()[2].message);
    EXPECT_EQ(card->expandedEventId(), std::optional<QString>(QStringLiteral("e3")));
    card->toggle(QStringLiteral("e3"));
    EXPECT_FALSE(card->expandedEventId());
}

// The number of events picks the layout: none gives a sentence, a single one is shown in full
// without a row to press, and several become rows. Unreadable data is kept apart from an empty
// calendar.
TEST(CalendarEventsCard, NoneOneOrUnreadable)
{
    auto none = shown<CalendarEventsCard>(fixtures::calendarEventsStates()[0].message);
    EXPECT_EQ(eyebrowLabel(*none), QStringLiteral("CALENDAR · THIS WEEK · NO EVENTS"));
    EXPECT_EQ(labelTexts(*none, QStringLiteral("eventsEmpty")),
              QStringList{QStringLiteral("Nothing on the calendar.")});

    auto one = shown<CalendarEventsCard>(fixtures::calendarEventsStates()[1].message);
    EXPECT_TRUE(one->findChildren<EventRow *>().isEmpty());
    const auto *full = one->findChild<EventDetailView *>(QStringLiteral("eventDetailFull"));
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->findChild<QWidget *>(QStringLiteral("eventOpenCalendar")));
    EXPECT_EQ(full->findChild<LineLimitedText *>(QStringLiteral("eventDescription"))->maximumLines(), 6);

    auto unreadable = shown<CalendarEventsCard>(fixtures::calendarEventsStates()[3].message);
    EXPECT_EQ(eyebrowLabel(*unreadable), QStringLiteral("CALENDAR · NO EVENTS"));
    // The card could not read the events, so it must not claim that nothing is on the calendar.
    // The eyebrow drops the range as well, because that is unknown too.
    EXPECT_FALSE(unreadable->findChild<QWidget *>(QStringLiteral("eventsEmpty")));
}

// The hint only steers how many placeholder rows are drawn: no hint or a hint of 0 gives 2, a hint
// of 3 gives 3, and a hint of 9 is held to 4, so a large hint cannot stretch the card.
TEST(CalendarEventsSkeletonCard, RowsFromTheHintAndTheUntrimmedRange)
{
    const struct
    {
        std::optional<qint64> hint;
        int rows;
    } rows[] = {{std::nullopt, 2}, {3, 3}, {9, 4}, {0, 2}};
    for (const auto &row : rows) {
        CalendarEventsSkeletonCard skeleton(QStringLiteral(" "), row.hint);
        EXPECT_EQ(skeleton.rowCount(), row.rows);
        EXPECT_EQ(skeleton.findChildren<QWidget *>(QStringLiteral("skeletonRow")).size(), row.rows);
        // The range is a single space and is kept as given, so three spaces stand between the
        // dots: one from each separator and the range itself.
        EXPECT_EQ(eyebrowLabel(skeleton), QStringLiteral("CALENDAR ·   · LOADING…"));
    }
}

TEST(PersonalTaskCard, DueColourDoneStateAndToggle)
{
    // A fixed time keeps "due in 2 days" and the overdue state true on whatever day the tests run.
    ManualClock clock(QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));
    SharedInstance<Clock>::ScopedOverride installed(&clock);
    const QList<fixtures::NamedMessage> states = fixtures::personalTaskStates();
    const auto dueColour = [](const QWidget &card) {
        const auto *due = card.findChild<QLabel *>(QStringLiteral("taskDue"));
        // A card without a due label gives an empty optional, which matches no colour, so a
        // missing label shows up as a failed check and not as a crash.
        return due ? std::optional(due->palette().color(QPalette::WindowText)) : std::nullopt;
    };

    auto open = shown<PersonalTaskCard>(states[0].message);
    EXPECT_EQ(labelTexts(*open, QStringLiteral("taskDue")), QStringList{QStringLiteral("· due in 2 days")});
    EXPECT_EQ(dueColour(*open), std::optional(AppColor::muted()));
    EXPECT_EQ(open->toggleButton()->toolTip(), QStringLiteral("Mark complete"));
    // A tick alone in a box reads as done, filled or not: the button says what it does, in full, on
    // an unfilled ground.
    QAbstractButton *toggle = open->toggleButton();
    EXPECT_EQ(toggle->text(), QStringLiteral("Mark complete"));
    // The button has to be at least as wide as its text in the expected font plus 20 pixels of
    // room, or "Mark complete" would be squeezed or cut.
    EXPECT_GE(toggle->width(), QFontMetrics(AppFont::geist(12, QFont::Medium)).horizontalAdvance(toggle->text()) + 20);
    const QImage face = toggle->grab().toImage();
    // Samples the ground beside the words, four pixels in from the right edge at half height. A
    // grey value above 200 of 255 means a light, unfilled button; a filled one would come out
    // darker.
    EXPECT_GT(qGray(face.pixel(face.width() - 4, face.height() / 2)), 200);

    auto overdue = shown<PersonalTaskCard>(states[1].message);
    EXPECT_EQ(dueColour(*overdue), std::optional(AppColor::dangerFg()));
    QSignalSpy toggles(overdue.get(), &PersonalTaskCard::toggleRequested);
    overdue->toggleButton()->click();
    ASSERT_EQ(toggles.count(), 1);
    EXPECT_EQ(toggles.first().first().toString(), QStringLiteral("task-overdue"));

    // The same card turns from overdue to done, which shows that setMessage replaces everything
    // tied to the old state: the colour, the button's text and its tooltip. The due label remains,
    // but in the muted colour, because a finished task is no longer late.
    overdue->setMessage(states[2].message);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dueColour(*overdue), std::optional(AppColor::muted()));
    EXPECT_EQ(labelTexts(*overdue, QStringLiteral("taskDone")), QStringList{QStringLiteral("· done")});
    EXPECT_EQ(overdue->toggleButton()->toolTip(), QStringLiteral("Reopen"));
    EXPECT_EQ(overdue->toggleButton()->text(), QStringLiteral("Reopen"));
    EXPECT_TRUE(overdue->findChild<LineLimitedText *>(QStringLiteral("taskAsk"))->textFont().strikeOut());

    // A task without a due date has no due label at all, not an empty one.
    auto undated = shown<PersonalTaskCard>(states[3].message);
    EXPECT_FALSE(undated->findChild<QLabel *>(QStringLiteral("taskDue")));
    // This state shows no request text, yet the toggle stays with its usual words and a name for
    // screen readers.
    auto none = shown<PersonalTaskCard>(states[4].message);
    EXPECT_FALSE(none->findChild<LineLimitedText *>(QStringLiteral("taskAsk")));
    EXPECT_EQ(none->toggleButton()->toolTip(), QStringLiteral("Mark complete"));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(none.get()));
}

TEST(TaskResultCard, TitleSubtitleOrTheBody)
{
    const QList<fixtures::NamedMessage> states = fixtures::taskResultStates();
    const struct
    {
        int state;
        QStringList title;
        QStringList subtitle;
    } rows[] = {
        {0, {QStringLiteral("Quarterly report")}, {QStringLiteral("· 12 pages")}},
        {1, {QStringLiteral("Slides drafted")}, {}},
        {2, {QStringLiteral("Expense summary for January")}, {}},
    };
    for (const auto &row : rows) {
        // Built without being shown: the labels and the size hint are there from construction, so
        // no window is needed.
        TaskResultCard card(states[row.state].message);
        EXPECT_EQ(labelTexts(card, QStringLiteral("resultTitle")), row.title) << row.state;
        EXPECT_EQ(labelTexts(card, QStringLiteral("resultSubtitle")), row.subtitle) << row.state;
        // No empty stand-in area for an output the card does not have: the eyebrow and the line.
        EXPECT_LT(card.sizeHint().height(), 100) << row.state;
    }
    // A subtitle that is present but empty is not the same as none: it still gets a label holding
    // only the separator, while the rows above without a subtitle have no label.
    TaskResultPayload emptySubtitle{QStringLiteral("T"), QString(), std::nullopt};
    TaskResultCard card(fixtures::cardMessage(QStringLiteral("r"), emptySubtitle));
    EXPECT_EQ(labelTexts(card, QStringLiteral("resultSubtitle")), QStringList{QStringLiteral("· ")});
}

TEST(DelegationLinkCard, FollowsTheLinkedThreadAndSelectsIt)
{
    using Linked = DelegationLinkRules::LinkedThread;
    const ChatMessage message = fixtures::delegationLinkStates()[0].message;
    // No linked thread is passed in, which is how the card learns that the thread cannot be found.
    // The recipient is still shown, because it comes from the message's own payload.
    DelegationLinkCard unknown(message, std::nullopt);
    EXPECT_FALSE(unknown.isEnabled());
    // Nothing opens: it says the thread is missing instead of offering "View thread".
    EXPECT_EQ(eyebrowStatus(unknown), QStringLiteral("THREAD NOT FOUND"));
    EXPECT_TRUE(labelTexts(unknown, QStringLiteral("delegationViewThread")).isEmpty());
    EXPECT_FALSE(labelTexts(unknown, QStringLiteral("delegationMissing")).isEmpty());
    EXPECT_TRUE(unknown.findChild<QLabel *>(QStringLiteral("delegationRecipient")));

    // The eyebrow joins two facts about the linked thread, the kind of its latest message and its
    // status: sent and awaiting a reply here, a draft in an active thread further down.
    DelegationLinkCard card(message, Linked{ThreadStatus::awaitingReply, MessageKind::sent});
    EXPECT_TRUE(card.isEnabled());
    EXPECT_EQ(eyebrowStatus(card), QStringLiteral("SENT · AWAITING REPLY"));
    EXPECT_EQ(labelTexts(card, QStringLiteral("delegationBadge")), QStringList{QStringLiteral("AWAITING REPLY")});
    EXPECT_EQ(labelTexts(card, QStringLiteral("delegationChannel")), QStringList{QStringLiteral("Slack")});
    EXPECT_EQ(card.findChild<BarredText *>(QStringLiteral("delegationPreview"))->textView()->maximumLines(), 3);
    EXPECT_FALSE(card.accessibleName().isEmpty());
    QSignalSpy opens(&card, &DelegationLinkCard::openThreadRequested);
    // The height follows from the width because the texts wrap, so it is asked for at the same 560
    // the card is given.
    card.resize(560, card.heightForWidth(560));
    card.show();
    // The press lands on the card itself, near its top left, since the whole card acts as one
    // button. The signal must carry the id of the linked thread, not that of the message.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_EQ(opens.count(), 1);
    EXPECT_EQ(opens.first().first().toString(), QStringLiteral("thread-ana"));

    card.update(message, Linked{ThreadStatus::active, MessageKind::draft});
    // Without this the badge of the former status would still be found as a child, although the
    // active thread has none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(eyebrowStatus(card), QStringLiteral("READY FOR REVIEW"));
    EXPECT_TRUE(labelTexts(card, QStringLiteral("delegationBadge")).isEmpty());

    // The linked thread exists here but the message's own details cannot be read. That alone
    // disables the card, and it then shows the message text in place of the preview.
    DelegationLinkCard unreadable(fixtures::delegationLinkStates()[1].message,
                                  Linked{ThreadStatus::active, std::nullopt});
    EXPECT_FALSE(unreadable.isEnabled());
    EXPECT_FALSE(unreadable.findChild<QLabel *>(QStringLiteral("delegationRecipient")));
    EXPECT_EQ(unreadable.findChild<BarredText *>()->textView()->text(), QStringLiteral("Drafted a note to Ana."));
    // Unreadable details say so as every other card does, without guessing at the thread.
    EXPECT_EQ(labelTexts(unreadable, QStringLiteral("delegationUnreadable")),
              QStringList{UnreadableCardCopy::sentence});
    // The thread was found, so the card must not blame a missing thread for details it cannot
    // read. It leaves the eyebrow's status out as well.
    EXPECT_TRUE(labelTexts(unreadable, QStringLiteral("delegationMissing")).isEmpty());
    EXPECT_FALSE(unreadable.findChild<CardEyebrow *>()->statusView());
}

// The body ends in the middle of the block: neither the array nor the tag is closed. The row still
// shows a placeholder card instead of raw markup while the reply is being sent.
TEST(CalendarEventsSkeletonCard, AReplyStreamingItsCalendarBlockShowsIt)
{
    MessageRowState state;
    state.message = ChatMessage(QStringLiteral("m"), QStringLiteral("t"), MessageRole::assistant,
                                QStringLiteral("Here you go <calendar_events><range> today </range>"
                                               "[{\"id\":\"a\"},{\"id\":\"b\"},{\"id\":\"c\"}"),
                                MessageStatus::sending, QDateTime::currentDateTimeUtc());
    state.thread = paneThread(QStringLiteral("t"));
    MessageRow row(state, MessageRowServices{}, 700);
    const auto *skeleton = row.findChild<CalendarEventsSkeletonCard *>();
    ASSERT_TRUE(skeleton);
    // Three event objects have arrived complete, so the skeleton gets a hint of 3 and draws three
    // rows.
    EXPECT_EQ(skeleton->rowCount(), 3);
    // The range is written with spaces around it and appears without them. The skeleton does not
    // trim, as its own test shows, so this happens before the range reaches it.
    EXPECT_EQ(eyebrowLabel(*skeleton), QStringLiteral("CALENDAR · TODAY · LOADING…"));
}

namespace {

// Turns the event loop several times, because work resumed by one event may post another. One turn
// could stop before a finished apply has reported back to its card. Deferred deletions are not
// forced here, unlike in settleRows.
void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Follows a press through the binding: the click asks the actions for one apply, the gate keeps it
// open, and its completion clears the flight. The three proposal kinds run through the same steps,
// since the binding works on their common base.
TEST(ScheduleProposalCard, BoundCardsApplyOnceAsTheUserAndClearThePressWhenDone)
{
    const struct
    {
        const char *name;
        ChatMessage message;
        const char *apply;
    } rows[] = {
        {"calendar", fixtures::calendarProposalStates().first().message, "apply"},
        {"reminder", fixtures::reminderStates().first().message, "apply"},
        {"cron", fixtures::cronStates().first().message, "apply"},
    };
    for (const auto &row : rows) {
        RecordingCardActions actions;
        // The open gate keeps the apply from finishing, so there is a moment at which the card can
        // be seen in flight. Without it the apply could be over before the check.
        actions.gate.emplace();
        std::unique_ptr<ScheduleProposalCard> card;
        if (row.message.kind == MessageKind::calendarProposal)
            card = shown<CalendarCard>(row.message);
        else if (row.message.kind == MessageKind::reminderProposal)
            card = shown<ReminderCard>(row.message);
        else
            card = shown<CronCard>(row.message);
        bindApprovals(card.get(), &actions);
        button(*card, "approveButton")->click();
        // This click meets a disabled button, so the actions must have recorded a single apply.
        button(*card, "approveButton")->click();
        EXPECT_EQ(actions.callsNamed(QString::fromLatin1(row.apply)).size(), 1) << row.name;
        EXPECT_TRUE(card->isInFlight()) << row.name;
        actions.gate->complete(true);
        // The result reaches the card through the event loop, so the flight is over only after the
        // loop has turned.
        drain();
        EXPECT_FALSE(card->isInFlight()) << row.name;
        // The recorder has not published a new state, so the card still shows the pending
        // proposal. Its reject button works again, which proves that the flight was really
        // cleared.
        button(*card, "rejectButton")->click();
        EXPECT_EQ(actions.callsNamed(QStringLiteral("reject")).size(), 1) << row.name;
    }
}

TEST(ScheduleProposalCard, TheViewModelsRunningApplyKeepsTheButtonsOff)
{
    RecordingCardActions actions;
    const ChatMessage message = fixtures::reminderStates().first().message;
    // The id is marked as running before the binding, so the card must ask the actions about it at
    // once, although it was never pressed itself.
    actions.running.insert(message.id);
    auto card = shown<ReminderCard>(message);
    bindApprovals(card.get(), &actions);
    EXPECT_FALSE(button(*card, "approveButton")->isEnabled());
    button(*card, "approveButton")->click();
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("apply")).isEmpty());
    // Emptying the set tells the card nothing. It keeps its buttons off until the change below
    // makes it ask again.
    actions.running.clear();
    actions.put(message); // the view model announces the change
    EXPECT_TRUE(button(*card, "approveButton")->isEnabled());
}

// Pressing approve on a job that has been superseded must neither reach the actions nor leave the
// card in flight, which would keep its buttons off for an apply that never began.
TEST(ScheduleProposalCard, AReplacedScheduledJobIsNeverApplied)
{
    RecordingCardActions actions;
    auto card = shown<CronCard>(fixtures::cronStates().first().message);
    // Marked before the binding and the press, so the refusal cannot depend on a later notice of
    // the change.
    actions.superseded.insert(card->message().id);
    bindApprovals(card.get(), &actions);
    button(*card, "approveButton")->click();
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("apply")).isEmpty());
    EXPECT_FALSE(card->isInFlight());
}

TEST(ScheduleProposalCard, AnApplyOutlivingItsCardTouchesNothing)
{
    const int runningBefore = detachedTasksRunning(); // other suites' tasks may still run
    RecordingCardActions actions;
    actions.gate.emplace();
    auto card = shown<ReminderCard>(fixtures::reminderStates().first().message);
    bindApprovals(card.get(), &actions);
    button(*card, "approveButton")->click();
    // The card goes while its apply still waits at the gate. Whatever runs after the gate opens
    // must notice that, because touching the card would be a use of freed memory.
    card.reset();
    actions.gate->complete(true);
    drain();
    // Back at the count from the start, which shows that the task ran to its end and is not left
    // waiting for a card that is gone. The drain above has to come first, since the task finishes
    // through the event loop.
    EXPECT_EQ(detachedTasksRunning(), runningBefore);
}

// Checks two things for each kind of message: the row builds the real card and no placeholder, and
// a changed message goes to the existing card.
TEST(ScheduleCardDispatch, TheRowShowsTheRealCardsAndHandsThemTheirChanges)
{
    RecordingCardActions actions;
    const struct
    {
        const char *name;
        ChatMessage message;
        const char *objectName;
    } rows[] = {
        {"calendar", fixtures::calendarProposalStates().first().message, "calendarCard"},
        {"reminder", fixtures::reminderStates().first().message, "reminderCard"},
        {"cron", fixtures::cronStates().first().message, "cronCard"},
        {"events", fixtures::calendarEventsStates()[2].message, "calendarEventsCard"},
        {"task", fixtures::personalTaskStates().first().message, "personalTaskCard"},
        {"result", fixtures::taskResultStates().first().message, "taskResultCard"},
        {"delegation", fixtures::delegationLinkStates().first().message, "delegationLinkCard"},
    };
    for (const auto &row : rows) {
        MessageRowState state;
        state.message = row.message;
        state.thread = paneThread(QStringLiteral("t"));
        MessageRowServices services;
        services.cards = &actions;
        MessageRow messageRow(state, services, 700);
        auto *card = messageRow.findChild<QWidget *>(QString::fromLatin1(row.objectName));
        ASSERT_TRUE(card) << row.name;
        EXPECT_FALSE(messageRow.findChild<QWidget *>(QStringLiteral("placeholderCard"))) << row.name;
        // Noted before the edit, so a rebuild shows up as a higher count. A card that was built
        // again would lose what it holds itself, such as a press in flight or an opened event.
        const int builds = messageRow.bodyBuilds();
        state.message.body += QStringLiteral(" (edited)");
        messageRow.setState(state);
        EXPECT_EQ(messageRow.bodyBuilds(), builds) << row.name << ": the card was built again";
    }
}

TEST(ScheduleCardDispatch, TaskToggleAndDelegationClickReachTheChat)
{
    RecordingCardActions actions;
    ChatSession linked = paneThread(QStringLiteral("thread-ana"));
    linked.status = ThreadStatus::active;
    // The link card resolves its thread through this list. Without the entry it would be disabled
    // and report that the thread was not found.
    actions.threadList = {linked};
    MessageRowState state;
    state.thread = paneThread(QStringLiteral("t"));
    MessageRowServices services;
    services.cards = &actions;

    state.message = fixtures::personalTaskStates().first().message;
    MessageRow taskRow(state, services, 700);
    // Nothing is bound by hand here, so the recorded call proves that the row connected the card
    // to the actions it was given.
    taskRow.findChild<PersonalTaskCard *>()->toggleButton()->click();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("toggleTask")).size(), 1);

    state.message = fixtures::delegationLinkStates().first().message;
    MessageRow linkRow(state, services, 700);
    auto *card = linkRow.findChild<DelegationLinkCard *>();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isEnabled());
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("READY FOR REVIEW"));
    card->click();
    const QList<RecordingCardActions::Call> selects = actions.callsNamed(QStringLiteral("select"));
    ASSERT_EQ(selects.size(), 1);
    // For a selection the recorder's messageId field holds the thread id, so this is the linked
    // thread and not the message that was clicked.
    EXPECT_EQ(selects.first().messageId, QStringLiteral("thread-ana"));

    // The linked thread's last message becomes the record of a delivery: the card follows.
    ChatMessage sent(QStringLiteral("s1"), QStringLiteral("thread-ana"), MessageRole::assistant, QStringLiteral("Hi"),
                     MessageStatus::sent, QDateTime::currentDateTimeUtc());
    sent.kind = MessageKind::sent;
    // Publishing a message of the linked thread has to reach a card that sits in another thread,
    // whose own message has not changed.
    actions.put(sent);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only "SENT", without "AWAITING REPLY", because the linked thread's status is still active.
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("SENT"));
}

// Ten thousand attendees lay out a page at a time; each press of "Show 50 more" adds the next one.
TEST(CalendarCard, TenThousandAttendeesShowAPageAtATime)
{
    CalendarProposalPayload payload = fixtures::calendarProposal(ProposalStatus::pending);
    payload.attendees.clear();
    for (int i = 0; i < 10000; ++i)
        payload.attendees.append({QStringLiteral("p%1@example.com").arg(i), QStringLiteral("P %1").arg(i)});
    auto card = shown<CalendarCard>(fixtures::cardMessage(QStringLiteral("c"), payload));
    const auto *row = card->findChild<QWidget *>(QStringLiteral("calendarAttendees"));
    ASSERT_TRUE(row);
    // Only the first 50 attendees become widgets. Laying out all ten thousand at once would make
    // the card slow to build and very tall.
    EXPECT_EQ(lineTexts(*row, QStringLiteral("recipientChip")).size(), 50);
    const QStringList addresses = lineTexts(*row, QStringLiteral("recipientAddress"));
    ASSERT_EQ(addresses.size(), 50);
    // Numbering starts at 0, so the fiftieth address belongs to p49.
    EXPECT_EQ(addresses.last(), QStringLiteral("p49@example.com"));
    auto *more = row->findChild<QAbstractButton *>(QStringLiteral("moreRows"));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->text(), QStringLiteral("Show 50 more"));
    // 10000 less the 50 shown leaves 9950. The number is formatted by the default locale, so the
    // expected text is built the same way and no group separator is written in.
    EXPECT_EQ(more->accessibleDescription(), QStringLiteral("%1 not shown").arg(QLocale().toString(9950)));
    more->click();
    // The press replaces the row's button, so the old one has to be gone before it is counted
    // again. The pointer taken above may no longer be valid from here on.
    settleRows();
    const QStringList names = lineTexts(*row, QStringLiteral("recipientChip"));
    ASSERT_EQ(names.size(), 100);
    EXPECT_EQ(names.last(), QStringLiteral("P 99"));
    // Exactly one button remains for the next page: the old one was removed, and there are still
    // attendees left to show.
    EXPECT_EQ(row->findChildren<QAbstractButton *>(QStringLiteral("moreRows")).size(), 1);
}
