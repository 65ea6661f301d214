/*
 * Toggles personal task cards by id through the proposals object and compares the view model's
 * copy with the store's after each call. One test switches a readable task on and off again; the
 * other passes ids that must change nothing.
 */
#include "tests/app/Chat/ProposalFlowsFixture.h"

using namespace quillstead;
using namespace quillstead::test;

namespace {

class PersonalTasks : public ProposalFlowsTest
{
};

TEST_F(PersonalTasks, ToggleTicksOffThenReopensKeepingTheAskAndDueDate)
{
    PersonalTaskPayload task;
    task.ask = QStringLiteral("Renew passport");
    task.dueAt = fixtureTime(600);
    ChatMessage message = card(QStringLiteral("p1"), MessageKind::personalTask, task);
    message.status = MessageStatus::sent;
    load({message});

    vm().proposals().togglePersonalTaskComplete(QStringLiteral("p1"));
    PersonalTaskPayload done = task;
    // The expected time is read from the harness clock, so the toggle has to stamp completion from
    // that same clock for the payloads to be equal.
    done.completedAt = harness.clock.clock.now();
    EXPECT_EQ(shownPayload<PersonalTaskPayload>(QStringLiteral("p1")), done);
    EXPECT_EQ(storedPayload<PersonalTaskPayload>(QStringLiteral("p1")), done);
    EXPECT_EQ(shown(QStringLiteral("p1"))->status, MessageStatus::sent);

    vm().proposals().togglePersonalTaskComplete(QStringLiteral("p1"));
    EXPECT_EQ(shownPayload<PersonalTaskPayload>(QStringLiteral("p1")), task);
    EXPECT_EQ(storedPayload<PersonalTaskPayload>(QStringLiteral("p1")), task);

    settle();
    // Two uploads are awaited, one for each toggle.
    EXPECT_TRUE(harness.waitForRequest("POST", "/chat/sessions/t1/messages", 2));
}

TEST_F(PersonalTasks, OtherMessagesAreLeftAlone)
{
    DraftPayload draft;
    draft.recipient = QStringLiteral("Mia");
    draft.taskMeta = TaskMeta{QStringLiteral("Send it"), std::nullopt, std::nullopt};
    ChatMessage unreadable = card(QStringLiteral("bad"), MessageKind::personalTask, draft);
    // The kind still says personal task, but these bytes are not JSON, so the kind alone is not
    // enough to toggle a message.
    unreadable.payload = QByteArray("{oops");
    const QList<ChatMessage> messages{card(QStringLiteral("d1"), MessageKind::draft, draft), unreadable};
    load(messages);
    for (const QString &id : {QStringLiteral("d1"), QStringLiteral("bad"), QStringLiteral("missing")})
        vm().proposals().togglePersonalTaskComplete(id);
    EXPECT_EQ(vm().messages(), messages);
    EXPECT_FALSE(stored(QStringLiteral("d1")));
}

} // namespace
