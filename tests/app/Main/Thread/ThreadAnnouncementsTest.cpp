/*
 * Feeds message lists to a chat view model and checks which sentences a screen reader would be
 * given for them. A test sets a whole list on the harness's view model, ThreadAnnouncements works
 * out what is new in it, and the Announcer gathers the resulting sentences and emits them as one
 * announced signal. A spy records those signals, so its count grows through a test and the
 * expected numbers are running totals. The last test leaves the thread out and drives an Announcer
 * directly, including while its window is hidden.
 */
#include "app/Main/Thread/ThreadAnnouncements.h"

#include "core/Chat/Model/ChatSession.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"
#include "ui/Announcer.h"

#include <QAccessible>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Starts each test with a shown window and a thread that already holds two assistant messages, so
// whatever the spy counts comes from changes the test itself makes.
class ThreadAnnouncementsTest : public ::testing::Test
{
protected:
    // The order matters: make() comes before the first use of harness.vm, and the two old messages
    // are set before ThreadAnnouncements exists, so it meets them as history rather than as a
    // change.
    ThreadAnnouncementsTest()
    {
        harness.make();
        window.show();
        harness.vm->setMessages({fixtureMessage(QStringLiteral("old1"), ChatSession::assistantId, 1),
                                 fixtureMessage(QStringLiteral("old2"), ChatSession::assistantId, 2,
                                                MessageRole::assistant, QStringLiteral("Earlier reply"))});
        announcements = std::make_unique<ThreadAnnouncements>(*harness.vm, announcer);
    }

    // A message of the open thread made now, as a turn makes it.
    ChatMessage fresh(const QString &id, MessageRole role, const QString &body, MessageStatus status,
                      std::optional<MessageKind> kind = std::nullopt) const
    {
        // The creation time is the harness clock's present, unlike the fixture messages, which are
        // placed by a minute number. A message meant to count as news should be made here.
        ChatMessage message(id, ChatSession::assistantId, role, body, status, harness.clock.clock.now());
        message.kind = kind;
        return message;
    }
    void append(const ChatMessage &message)
    {
        // The view model takes whole lists, so a change is made on a copy and the full list is set
        // again.
        QList<ChatMessage> all = harness.vm->messages();
        all.append(message);
        setMessages(all);
    }
    // The messages set, and what they had to say said.
    void setMessages(const QList<ChatMessage> &all)
    {
        harness.vm->setMessages(all);
        // A list that gives nothing to say passes as well, because the wait asks just that no
        // gathering is under way. After it returns, the spy's count can be read.
        EXPECT_TRUE(processEventsUntil([&] { return !announcer.isGathering(); }));
    }
    void replace(const QString &id, const ChatMessage &message)
    {
        // The search uses the old id while the new message may carry another one, which is how a
        // test changes a message's id in place. If no id matches, the same list is set again.
        QList<ChatMessage> all = harness.vm->messages();
        for (ChatMessage &m : all)
            if (m.id == id)
                m = message;
        setMessages(all);
    }

    // Declaration order is also lifetime order: the announcer needs the window, the spy needs the
    // announcer, and announcements, declared last, is destroyed first, while the view model and
    // announcer it refers to still exist.
    ChatViewModelHarness harness;
    QWidget window;
    Announcer announcer{&window};
    QSignalSpy said{&announcer, &Announcer::announced};
    std::unique_ptr<ThreadAnnouncements> announcements;
};

TEST_F(ThreadAnnouncementsTest, AFinishedReplyAndACardAreReadOnceAndNothingElseIs)
{
    append(fresh(QStringLiteral("u1"), MessageRole::user, QStringLiteral("Hello Ondi"), MessageStatus::sent));
    append(fresh(QStringLiteral("r1"), MessageRole::assistant, QStringLiteral("Hel"), MessageStatus::sending));
    // The body grows from "Hel" to "Hello there" but the status stays sending, so this stands for
    // one more streamed piece and must not be spoken.
    replace(QStringLiteral("r1"),
            fresh(QStringLiteral("r1"), MessageRole::assistant, QStringLiteral("Hello there"), MessageStatus::sending));
    EXPECT_EQ(said.count(), 0) << "the person's own message and a reply still streaming say nothing";

    // The step from sending to sent is what makes the reply speakable. The Markdown asterisks are
    // gone from the expected sentence.
    replace(
        QStringLiteral("r1"),
        fresh(QStringLiteral("r1"), MessageRole::assistant, QStringLiteral("Hello **there**."), MessageStatus::sent));
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(announcer.lastAnnouncement(), QStringLiteral("Ondi: Hello there."));
    EXPECT_EQ(announcer.accessibleName(), announcer.lastAnnouncement());
    EXPECT_TRUE(announcer.isVisible()) << "a notification shows as it is read";

    // The same reply under the id the server gave it is not read again.
    replace(QStringLiteral("r1"),
            fresh(QStringLiteral("srv-r1"), MessageRole::assistant, QStringLiteral("Hello **there**."),
                  MessageStatus::sent));
    // The list now holds an id that was not there before, srv-r1 in place of r1, and the count
    // must still be 1. Telling new messages by id alone would read the reply twice.
    EXPECT_EQ(said.count(), 1);

    // The card has no body, so its sentence falls back to the name of its kind, "Calendar event".
    append(fresh(QStringLiteral("c1"), MessageRole::assistant, {}, MessageStatus::sent, MessageKind::calendarProposal));
    ASSERT_EQ(said.count(), 2);
    EXPECT_EQ(announcer.lastAnnouncement(), QStringLiteral("Ondi added a card: Calendar event"));

    // "Load earlier" puts old messages in front: they are history, not news.
    QList<ChatMessage> all = harness.vm->messages();
    // This message has an unknown id and a finished assistant body, yet it lies before the others
    // and is dated minute 0, so the count stays at 2.
    all.prepend(fixtureMessage(QStringLiteral("older"), ChatSession::assistantId, 0, MessageRole::assistant,
                               QStringLiteral("Long ago")));
    setMessages(all);
    EXPECT_EQ(said.count(), 2);
}

TEST_F(ThreadAnnouncementsTest, AReplyThatBecomesACardIsReadAgainAsTheCard)
{
    // The reply is spoken first, then the same id gains a kind and loses its body. The count going
    // from 1 to 2 shows that having read an id once does not silence it when it turns into a card,
    // even one still pending.
    append(fresh(QStringLiteral("r3"), MessageRole::assistant, QStringLiteral("Here it is."), MessageStatus::sent));
    ASSERT_EQ(said.count(), 1);
    replace(
        QStringLiteral("r3"),
        fresh(QStringLiteral("r3"), MessageRole::assistant, {}, MessageStatus::pending, MessageKind::calendarProposal));
    ASSERT_EQ(said.count(), 2);
    EXPECT_EQ(announcer.lastAnnouncement(), QStringLiteral("Ondi added a card: Calendar event"))
        << "without a summary, the kind's name";
}

TEST_F(ThreadAnnouncementsTest, HistoryThatArrivesAfterTheThreadOpenedIsNotRead)
{
    // Emptying the list first leaves no earlier message to compare with, so the three stored
    // replies then arrive together as unknown ids. They are finished assistant replies, and still
    // none may be read.
    harness.vm->setMessages({});
    QList<ChatMessage> stored;
    for (int minute = 1; minute <= 3; ++minute)
        stored.append(fixtureMessage(QStringLiteral("h%1").arg(minute), ChatSession::assistantId, minute,
                                     MessageRole::assistant, QStringLiteral("Stored reply %1").arg(minute)));
    setMessages(stored);
    EXPECT_EQ(said.count(), 0);
}

TEST_F(ThreadAnnouncementsTest, AReplyAndTheCardThatFollowsItAreOneSentence)
{
    // The reply settles, and its card comes in the next change.
    QList<ChatMessage> all = harness.vm->messages();
    all.append(
        fresh(QStringLiteral("r2"), MessageRole::assistant, QStringLiteral("Here is the draft."), MessageStatus::sent));
    // Set on the view model directly, not through the fixture's setMessages, which would wait for
    // the gathering to end. The reply would then be announced alone and the count below would be
    // 2.
    harness.vm->setMessages(all);
    all.append(fresh(QStringLiteral("c2"), MessageRole::assistant, QStringLiteral("Email to Sam: Lunch"),
                     MessageStatus::pending, MessageKind::emailProposal));
    setMessages(all);
    ASSERT_EQ(said.count(), 1) << "a second notification would cut the first short";
    EXPECT_EQ(announcer.lastAnnouncement(),
              QStringLiteral("Ondi: Here is the draft. Ondi added a card: Email to Sam: Lunch"));
}

// A reply is read as its bubble shows it, not as the clipboard's text with its list dashes, table bars,
// backticks and link addresses.
TEST_F(ThreadAnnouncementsTest, AReplyIsReadAsItsBubbleShowsIt)
{
    // One body covers each kind of block: the heading gains a full stop, the list is introduced by
    // its number of items, the code loses its backticks, and the link keeps just its text. A table
    // row is read with its column names, so Read and done under Step and Status become "Step Read,
    // Status done."
    append(fresh(
        QStringLiteral("r5"), MessageRole::assistant,
        QStringLiteral("## Plan\n\n- Check `notes.md`\n- Reply\n\n| Step | Status |\n|:--|:-:|\n| Read | done |\n\n"
                       "More in [the plan](https://a.test/plan)."),
        MessageStatus::sent));
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(announcer.lastAnnouncement(),
              QStringLiteral("Ondi: Plan.\nList with 2 items. Check notes.md. Reply.\nTable with 1 row. Step Read, "
                             "Status done.\nMore in the plan."));
}

// A card arrives with when it is and what it waits for, so that the person knows what they would approve.
TEST_F(ThreadAnnouncementsTest, ACardIsReadWithWhenItIsAndWhatItWaitsFor)
{
    // The fixture supplies the event's times and guests. Id, session, body, status and time are
    // then replaced so that the card counts as a new, pending message of the open thread.
    ChatMessage card = fixtures::calendarProposalStates().first().message;
    card.id = QStringLiteral("c5");
    card.sessionId = ChatSession::assistantId;
    card.body = QStringLiteral("Calendar event: Design review with Ana");
    card.status = MessageStatus::pending;
    card.createdAt = harness.clock.clock.now();
    append(card);
    ASSERT_EQ(said.count(), 1);
    const QString arrival = announcer.lastAnnouncement();
    EXPECT_TRUE(arrival.startsWith(QStringLiteral("Ondi added a card: Calendar event: Design review with Ana. ")))
        << arrival.toStdString();
    // Only the word joining start and end is looked for, which leaves the wording of the date and
    // time free.
    EXPECT_TRUE(arrival.contains(QStringLiteral(" to "))) << "the time: " << arrival.toStdString();
    EXPECT_TRUE(
        arrival.endsWith(QStringLiteral("With Ana Ruiz, ana@example.com, ben@example.com. Review before creating.")))
        << arrival.toStdString();
}

TEST(Announcer, ReadsAsANotificationSaysCloseSentencesAsOneAndNothingWhileItsWindowIsHidden)
{
    QWidget window;
    Announcer announcer(&window);
    QSignalSpy said(&announcer, &Announcer::announced);
    // Waits for the announcer's gathering to end and returns whether it did in time.
    const auto settled = [&] { return processEventsUntil([&] { return !announcer.isGathering(); }); };
    announcer.announce(QStringLiteral("Hello"));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(announcer.isVisible());
    announcer.announce(QStringLiteral("   "));
    // Checked without running events first: the blank text must not even start a gathering.
    EXPECT_FALSE(announcer.isGathering()) << "a blank sentence is not a notification";
    // The one signal is for "Hello": a hidden window keeps the announcer from showing, but
    // announced is still emitted.
    EXPECT_EQ(said.count(), 1);

    window.show();
    // No events run between the two calls, so both sentences fall into one gathering and add a
    // single signal, taking the count from 1 to 2.
    announcer.announce(QStringLiteral("Ondi: Here it is."));
    announcer.announce(QStringLiteral("Ondi added a card: Reminder: Call Sam"));
    ASSERT_TRUE(settled());
    ASSERT_EQ(said.count(), 2);
    EXPECT_EQ(said.last().first().toString(),
              QStringLiteral("Ondi: Here it is. Ondi added a card: Reminder: Call Sam"));
    EXPECT_TRUE(announcer.isVisible());
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&announcer);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->role(), QAccessible::Notification);
    EXPECT_EQ(node->text(QAccessible::Name), announcer.lastAnnouncement());
    // The notification must not become a stop for the keyboard focus.
    EXPECT_FALSE(node->state().focusable);
}

} // namespace
