/*
 * Runs whole chat turns against a scripted reply source and checks what the thread shows, what the
 * store holds and what each request carried. A test puts a script of steps on the source, sends
 * text with `type`, runs the event loop until a condition holds and then looks at the result.
 * Sending only queues a turn, so a script added or a message sent before the loop next runs is in
 * place when the turn starts. Gates inside a script stop a turn at a chosen step, which lets the
 * test inspect or change state in the middle of it; completing the gate lets the turn go on. Tests
 * that loop over cases reset the shared state they depend on, since the source and the
 * interception double outlive a single view model.
 */
#include "tests/app/Chat/ChatViewModelFixture.h"

#include "app/Chat/ChatErrorCopy.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/FakeSignInAccess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedAppConfig.h"

#include <QJsonArray>

using namespace quillstead;
using namespace quillstead::test;
using Event = ChatStreamEvent;

namespace {

std::vector<TurnStep> steps(std::initializer_list<Event> events)
{
    // No wait is put between the events, so a turn finds them all ready together and may announce
    // several deltas as one. A test that must see the state between two events has to put a gate
    // there.
    std::vector<TurnStep> out;
    for (const Event &event : events)
        out.push_back(TurnStep::of(event));
    return out;
}

std::shared_ptr<Completion<bool>> newGate()
{
    // The gate is shared between the script and the test. One created inline, as in
    // `TurnStep::waitFor(newGate())`, leaves the test no handle to complete it, which is how a
    // test keeps a turn open for good.
    return std::make_shared<Completion<bool>>();
}

// The first events, a wait for `gate`, the next events, a wait for `gate2`.
std::vector<TurnStep> twiceGated(std::initializer_list<Event> first, const std::shared_ptr<Completion<bool>> &gate,
                                 std::initializer_list<Event> next, const std::shared_ptr<Completion<bool>> &gate2)
{
    // With first {A} and next {B} the script is A, wait, B, wait. It holds no done event unless
    // the caller passes one, so completing `gate2` simply lets the stream end.
    std::vector<TurnStep> script = steps(first);
    script.push_back(TurnStep::waitFor(gate));
    for (const TurnStep &s : steps(next))
        script.push_back(s);
    script.push_back(TurnStep::waitFor(gate2));
    return script;
}

class ChatTurnTest : public ChatViewModelFixture
{
protected:
    // The assistant messages of a thread.
    QList<ChatMessage> replies(const QString &threadId = ChatSession::assistantId)
    {
        // The role is the only filter, so placeholders, notices and failed replies count too. A
        // thread's count therefore goes up as soon as a turn appends its placeholder, before any
        // text has arrived.
        return ofRole(threadId, MessageRole::assistant);
    }
    // Runs the event loop until the scripted source has been asked for `count` turns.
    bool waitForRequests(int count)
    {
        // The count covers all threads and runs since `requests` was last cleared. Comparing with
        // `>=` keeps the condition true when a further turn has already asked by the time it is
        // checked.
        return processEventsUntil([&] { return source->requests.size() >= count; });
    }
    // Lets queued work run for a moment.
    static void spin()
    {
        // The condition never holds, so the loop runs until its short limit is used up. It serves
        // checks that nothing more happens, for which there is no condition to wait on.
        processEventsUntil([] { return false; }, 50);
    }
    // Reads the store and not the view model, so it shows what was persisted. An id that is not
    // stored gives a default-constructed message, with no separate sign that the lookup missed.
    ChatMessage storedCopy(const QString &threadId, const QString &id)
    {
        for (const ChatMessage &m : store().listMessages(threadId)) {
            if (m.id == id)
                return m;
        }
        return {};
    }
};

TEST_F(ChatTurnTest, NothingToSendLeavesTheComposerAlone)
{
    // Text made only of white space counts as nothing to send. The composer must keep it exactly,
    // neither cleared nor trimmed, and the transcript path refuses a blank text in the same way.
    vm().composer().setText(QStringLiteral("  \n "));
    EXPECT_FALSE(vm().send(true).has_value());
    EXPECT_EQ(vm().composer().text(), QStringLiteral("  \n "));
    EXPECT_TRUE(vm().messages().isEmpty());
    EXPECT_FALSE(vm().sendTranscript(QStringLiteral("\t")).has_value());
}

TEST_F(ChatTurnTest, StagedFilesAloneMakeAMessageThatNamesThem)
{
    const AttachmentCache cache;
    cache.writeData(QStringLiteral("shot"), QByteArray("PNG bytes"));
    cache.writeData(QStringLiteral("notes"), QByteArray("abc"));
    // Only `notes` gets a sidecar with its type, size and name; `shot` is described by the staged
    // attachment itself.
    cache.writeMetaSidecar(QStringLiteral("notes"), {QStringLiteral("text/plain"), 3, QStringLiteral("notes.txt")});
    source->scripts.push_back({TurnStep::waitFor(newGate())});
    vm().setStagedAttachments({ChatAttachment{QStringLiteral("shot"), QStringLiteral("image/png"), 9,
                                              QStringLiteral("shot.png"), std::nullopt}});

    // The same kind of blank text sends nothing when no file is staged. Here the staged file is
    // enough to make a message, whose body is the trimmed text and therefore empty. Sending also
    // empties the staged list, so the file cannot go out again with the next message.
    const auto sent = type(QStringLiteral("  "));
    ASSERT_TRUE(sent);
    EXPECT_EQ(find(*sent)->body, QString());
    EXPECT_EQ(find(*sent)->attachmentIds, QStringList({"shot"}));
    EXPECT_TRUE(vm().stagedAttachments().isEmpty());
    ASSERT_TRUE(waitForRequests(1));
    const ScriptedTurnSource::Request request = source->requests.first();
    EXPECT_EQ(request.attachmentIds, QStringList({"shot"}));
}

TEST_F(ChatTurnTest, AnUnconfiguredClientAnswersEachTurnWithOneNoticeAndDrainsTheQueue)
{
    source->configured = false;
    const auto first = type(QStringLiteral("one"));
    const auto second = type(QStringLiteral("two")); // queued: the first turn has not started yet
    ASSERT_TRUE(first && second);
    // The first message already owns the thread although its turn has not run, so the second one
    // waits in the queue. The event loop must not run between the two sends, or the first turn
    // could be over by then.
    EXPECT_TRUE(vm().turnQueue().isQueued(*second));
    ASSERT_TRUE(settle());

    // Each turn ends by itself and leaves a notice with status `sent`, not `failed`. Two notices
    // show that finishing the first turn also started the queued one, and the empty request list
    // shows that neither reached the source.
    const QList<ChatMessage> notices = replies();
    ASSERT_EQ(notices.size(), 2) << "one per turn, no placeholder";
    for (const ChatMessage &notice : notices) {
        EXPECT_EQ(notice.status, MessageStatus::sent);
        EXPECT_EQ(notice.body, ChatErrorCopy::notSetUp(SupportLinks::supportEmail()));
    }
    EXPECT_TRUE(source->requests.isEmpty());
    EXPECT_TRUE(vm().turnQueue().owners.isEmpty());
    EXPECT_TRUE(vm().turnQueue().queued.isEmpty());
    EXPECT_EQ(storedCopy(ChatSession::assistantId, notices.first().id).status, MessageStatus::sent);
}

TEST_F(ChatTurnTest, MessagesSentDuringATurnAreAnsweredTogetherAndOtherThreadsRunAtOnce)
{
    QList<ChatSession> threads = vm().threads();
    threads.append(thread("other", 1));
    vm().setThreads(threads);

    const auto gate = newGate();
    // This gate holds the first turn open, so what is sent to the same thread meanwhile has to
    // queue.
    source->scripts.push_back({TurnStep::waitFor(gate)});
    const auto m1 = type(QStringLiteral("first"));
    ASSERT_TRUE(waitForRequests(1));
    const auto m2 = type(QStringLiteral("second"));
    const auto m3 = type(QStringLiteral("   "));
    const auto m4 = type(QStringLiteral("third"));
    // The first message owns the thread and is not in its queue. The queue keeps the order of
    // sending, which also sets the order in which the bodies are joined later.
    EXPECT_EQ(vm().turnQueue().queued.value(ChatSession::assistantId), QStringList({*m2, *m4}))
        << "a blank composer sends nothing";
    EXPECT_FALSE(m3.has_value());

    vm().selectThread(QStringLiteral("other"));
    // Scripts go to turns in the order in which the turns ask. Adding this one after the first
    // request has been seen gives it to the other thread's turn.
    source->scripts.push_back({TurnStep::waitFor(newGate())});
    type(QStringLiteral("elsewhere"));
    ASSERT_TRUE(waitForRequests(2)) << "the other thread does not wait";
    EXPECT_EQ(source->requests[1].sessionId, QStringLiteral("other"));

    source->scripts.push_back({TurnStep::waitFor(newGate())});
    // Completing the gate ends the first stream, which frees the thread and sends the batch. The
    // request index counts over both threads: 0 is the first turn, 1 the other thread and 2 the
    // batch.
    gate->complete(true);
    ASSERT_TRUE(waitForRequests(3));
    const QList<ChatMessage> history = source->requests[2].history;
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.last().id, *m4) << "the batch goes as one message carrying the last id";
    EXPECT_EQ(history.last().body, QStringLiteral("second\n\nthird"));
    // The text of `m2` already stands inside the joined message, so listing it again under its own
    // id would send it twice. `m1` was answered on its own and stays a separate entry.
    EXPECT_FALSE(idsOf(history).contains(*m2));
    EXPECT_TRUE(idsOf(history).contains(*m1));
    // The batch is owned under the id of its last message, the same id that the joined message
    // carries in the request.
    EXPECT_EQ(vm().turnQueue().owners.value(ChatSession::assistantId), *m4);
}

// However a turn leaves, the thread's queue moves on: the message queued behind it is sent next.
TEST_F(ChatTurnTest, EveryWayATurnEndsSendsTheMessageQueuedBehindIt)
{
    using Arrange = std::function<void(ScriptedActionInterception &)>;
    struct Case
    {
        // Serves as the failure label, since the cases share one loop body.
        const char *name;
        std::vector<TurnStep> script;
        // Sets up the interception double for the cases that need more than a script; an empty
        // function means the defaults will do.
        Arrange arrange;
    };
    const Event done = Event::done(QString(), 0, 0);
    // Adds a last step that is not an event, such as a thrown stream error, which `steps` cannot
    // express.
    const auto then = [](std::initializer_list<Event> events, TurnStep last) {
        std::vector<TurnStep> script = steps(events);
        script.push_back(std::move(last));
        return script;
    };
    // The cases cover a normal end, a stream that just stops, an error event, a throw from the
    // source, replies that finish but are rejected or silenced, and a throw from the turn's own
    // handling after a good done event. A path that forgot to release the thread would leave the
    // queued message waiting forever.
    const std::vector<Case> cases{
        {"a finished reply", steps({Event::delta(QStringLiteral("Hello")), done}), {}},
        {"the stream ends without done", steps({Event::delta(QStringLiteral("Hel"))}), {}},
        {"an error event", steps({Event::error(QStringLiteral("boom"))}), {}},
        {"the instance fails while waking",
         then({Event::waking()}, TurnStep::fails(ChatStreamingClient::StreamError::badResponse(503))),
         {}},
        {"a reply cut off", steps({Event::delta(QStringLiteral("Half")), Event::done(QString(), 0, 0, true)}), {}},
        {"a reply that is a raw error",
         steps({Event::delta(QStringLiteral("<final>{\"error\":\"egress token unavailable\"}")), done}),
         {}},
        {"a silenced reply", steps({Event::delta(QStringLiteral("NO_REPLY")), done}),
         [](ScriptedActionInterception &i) { i.silencedBodies = {QStringLiteral("NO_REPLY")}; }},
        {"a card that cannot be read throws out of interception", steps({Event::delta(QStringLiteral("<card>")), done}),
         [](ScriptedActionInterception &i) {
             // The stream has ended well when this throws, so the failure comes from handling the
             // reply and not from reading it. The turn has to release its thread on that path too.
             i.onIntercept = [](ChatViewModel &, ActionInterception::InterceptResult &) {
                 throw DecodingError(DecodingError::Kind::KeyNotFound, QStringLiteral("payload"),
                                     QStringLiteral("No value for key \"kind\""));
             };
         }},
    };
    for (const Case &c : cases) {
        dropViewModel();
        source->requests.clear();
        // Only the first turn gets a script. The queued message's request is still recorded, and
        // its turn also has to come to an end for `settle` to succeed.
        source->scripts = {c.script};
        // The interception double is kept from case to case, so a hook or a silenced body left
        // over from one case would still apply to the next.
        interception->onIntercept = nullptr;
        interception->silencedBodies.clear();
        if (c.arrange)
            c.arrange(*interception);

        type(QStringLiteral("first"));
        const auto queued = type(QStringLiteral("queued")); // the first turn has not started yet
        // If the first turn had already finished, the second message would start directly and the
        // case would say nothing about the queue.
        ASSERT_TRUE(queued && vm().turnQueue().isQueued(*queued)) << c.name;

        ASSERT_TRUE(waitForRequests(2)) << c.name;
        QList<ChatMessage> asked = source->requests[1].history;
        // Leaves only user messages, so that whatever reply or error text the first turn left in
        // the history does not decide which entry is last.
        asked.removeIf([](const ChatMessage &m) { return m.role != MessageRole::user; });
        ASSERT_FALSE(asked.isEmpty()) << c.name;
        EXPECT_EQ(asked.last().id, *queued) << c.name;
        ASSERT_TRUE(settle()) << c.name;
        EXPECT_TRUE(vm().turnQueue().owners.isEmpty()) << c.name;
        EXPECT_TRUE(vm().turnQueue().queued.isEmpty()) << c.name;
        // The number of replies differs by case, as a silenced one leaves none. What holds for all
        // of them is that no placeholder is left in status `sending`.
        for (const ChatMessage &reply : replies())
            EXPECT_NE(reply.status, MessageStatus::sending) << c.name << ": a reply shown as still coming";
    }
}

TEST_F(ChatTurnTest, QueuedMessagesDeletedBeforeTheDrainAreLeftOut)
{
    struct Case
    {
        const char *name;
        QList<int> deleted; // positions among the three queued messages
        QStringList expectedBatchBodies;
    };
    const std::vector<Case> cases{
        {"one of three deleted", {1}, {"q0", "q2"}},
        {"all three deleted: the thread goes idle", {0, 1, 2}, {}},
    };
    for (const Case &c : cases) {
        dropViewModel();
        source->requests.clear();
        const auto gate = newGate();
        // The gate keeps the first turn running while three messages queue up and some of them are
        // deleted.
        source->scripts = {{TurnStep::waitFor(gate)}};
        type(QStringLiteral("running"));
        ASSERT_TRUE(waitForRequests(1)) << c.name;
        QStringList queued;
        for (int i = 0; i < 3; ++i)
            queued.append(*type(QStringLiteral("q%1").arg(i)));
        QList<ChatMessage> kept = vm().messages();
        // The positions index the ids in `queued`, not the message list, so removing one message
        // does not shift the meaning of the next position.
        for (int position : c.deleted)
            kept.removeIf([&](const ChatMessage &m) { return m.id == queued[position]; });
        // The deletion replaces the message list, and the test does not touch the turn queue. The
        // drain has to cope with ids whose messages are gone by the time the running turn ends.
        vm().setMessages(kept);

        gate->complete(true);
        // With every queued message gone there is no second request to wait for, so the test waits
        // for the chat to settle instead. The thread must also lose its owner, or later messages
        // would queue behind a turn that does not exist.
        if (c.expectedBatchBodies.isEmpty()) {
            ASSERT_TRUE(settle()) << c.name;
            EXPECT_EQ(source->requests.size(), 1) << c.name;
            EXPECT_FALSE(vm().turnQueue().owners.contains(ChatSession::assistantId)) << c.name;
            continue;
        }
        ASSERT_TRUE(waitForRequests(2)) << c.name;
        // Deleting position 1 removes `q1`, and the two left are joined as "q0", a blank line,
        // "q2". The deleted message leaves no extra blank line behind.
        EXPECT_EQ(source->requests[1].history.last().body, c.expectedBatchBodies.join(QStringLiteral("\n\n")))
            << c.name;
        ASSERT_TRUE(settle()) << c.name;
    }
}

TEST_F(ChatTurnTest, AThreadKeepsAtMost400LoadedMessagesThenItsNewest200)
{
    struct Case
    {
        const char *name;
        int before;
        int expected;
    };
    // Each send adds the user message and, from the unconfigured client, a notice.
    source->configured = false;
    // 398 loaded messages plus the sent one and the notice make 400, which is within the limit.
    // 399 plus two make 401, one too many, and the thread drops to 200. Cutting well below the
    // limit means that the next few sends do not trim again.
    const std::vector<Case> cases{{"the 400th stays", 398, 400}, {"the 401st trims to the newest 200", 399, 200}};
    for (const Case &c : cases) {
        QList<ChatMessage> loaded;
        for (int i = 0; i < c.before; ++i)
            loaded.append(stored(QStringLiteral("old-%1").arg(i), ChatSession::assistantId, i));
        // This message belongs to another thread, so it neither counts towards the limit nor may
        // be trimmed with the old ones.
        loaded.append(stored("elsewhere", ChatSession::catchupId, 0));
        vm().setMessages(loaded);
        const auto sent = type(QStringLiteral("new"));
        ASSERT_TRUE(settle());
        EXPECT_EQ(vm().messages(ChatSession::assistantId).size(), c.expected) << c.name;
        // The trim keeps the newest end of the thread, so the message just sent must still be
        // there.
        EXPECT_TRUE(find(*sent)) << c.name;
        EXPECT_TRUE(find("elsewhere")) << c.name << ": other threads are untouched";
    }
}

TEST_F(ChatTurnTest, AVoiceTranscriptQueuedBehindARunningTurnHearsNothingAndGivesTheHandlerBack)
{
    // The running turn never finishes in this test, so whatever the handlers hear comes from
    // sending the transcript and not from a reply.
    source->scripts.push_back({TurnStep::waitFor(newGate())});
    QList<QList<InsertedProposal>> running;
    QList<QList<InsertedProposal>> queuedTurn;
    vm().pendingVoiceProposalHandler = [&](QList<InsertedProposal> p) { running.append(p); };
    type(QStringLiteral("running"));

    // The running turn's handler is moved to the displaced slot before the pending slot is
    // overwritten. In the other order it would be lost and could not be given back.
    vm().displacedVoiceProposalHandler = std::move(vm().pendingVoiceProposalHandler);
    vm().pendingVoiceProposalHandler = [&](QList<InsertedProposal> p) { queuedTurn.append(p); };
    const auto id = vm().sendTranscript(QStringLiteral("  and then this  "));
    ASSERT_TRUE(id);
    EXPECT_TRUE(vm().turnQueue().isQueued(*id));
    // A queued transcript gets no reply of its own right away, so its handler is called at once
    // with an empty list. The displaced handler then returns to the pending slot, where the
    // running turn will look for it, and must not have been called itself.
    ASSERT_EQ(queuedTurn.size(), 1);
    EXPECT_TRUE(queuedTurn.first().isEmpty());
    EXPECT_TRUE(running.isEmpty());
    ASSERT_TRUE(vm().pendingVoiceProposalHandler) << "the running turn's handler waits again";
    EXPECT_FALSE(vm().displacedVoiceProposalHandler);
    // The blanks around the spoken text are trimmed before the message is made.
    EXPECT_EQ(find(*id)->body, QStringLiteral("and then this"));
}

TEST_F(ChatTurnTest, AskingAboutAnExternalTaskOnlyPreparesTheComposer)
{
    QList<ChatSession> threads = vm().threads();
    threads.append(thread("t1", 1));
    vm().setThreads(threads);
    // Starts from a different thread, so that the check on the current thread shows a real switch
    // to the assistant.
    vm().selectThread(QStringLiteral("t1"));
    ExternalTask task;
    task.provider = QStringLiteral("linear");
    task.taskId = QStringLiteral("L-1");
    task.key = QStringLiteral("L-1");
    task.title = QStringLiteral("Fix the build");
    task.priority = 1;
    // Fills the composer and stops there: the user still decides whether to send. Priority 1 is
    // written out as "Urgent", and the provider sets both the issue's label and the search tool
    // named in the hint.
    vm().askOndiAbout(task);
    EXPECT_EQ(vm().currentThreadId(), ChatSession::assistantId);
    EXPECT_EQ(vm().composer().text(),
              QStringLiteral("About my Linear issue L-1 \u2014 \"Fix the build\"\n"
                             "Priority: Urgent\n"
                             "(Look it up with linear_search if you need the details.)\n"));
    EXPECT_TRUE(vm().messages().isEmpty());
}

TEST_F(ChatTurnTest, DeltasShowTheCurrentRunAndTheLiveStatus)
{
    const auto gate = newGate();
    // The 0x1e character starts a new run. The first run is "Looking at the calendar"; the second
    // is "Done: nothing " followed by "today.", and it alone is shown, without its `<final>`
    // marker.
    std::vector<TurnStep> script
        = steps({Event::delta(QStringLiteral("Looking at the calendar\n")),
                 Event::delta(QStringLiteral("\x1e<final>Done: nothing ")), Event::delta(QStringLiteral("today."))});
    script.push_back(TurnStep::waitFor(gate));
    script.push_back(TurnStep::of(Event::done(QString(), 1, 2)));
    source->scripts.push_back(script);
    type(QStringLiteral("what's on?"));
    ASSERT_TRUE(processEventsUntil([&] { return replies().size() == 1 && replies().first().body.endsWith("today."); }));
    const ChatMessage placeholder = replies().first();
    EXPECT_EQ(placeholder.body, QStringLiteral("Done: nothing today.")) << "only the newest run shows";
    EXPECT_EQ(placeholder.status, MessageStatus::sending);
    EXPECT_FALSE(vm().liveStatus().contains(placeholder.id)) << "a final marker leaves no status line";
    // The work steps exist only while the turn runs: the entry is there at the gate and must be
    // gone once the reply has settled.
    EXPECT_TRUE(vm().workSteps().contains(placeholder.id));

    gate->complete(true);
    ASSERT_TRUE(settle());
    // Fetched again after settling, because `placeholder` is a copy taken at the gate and does not
    // change with the thread.
    const ChatMessage reply = replies().first();
    EXPECT_EQ(reply.status, MessageStatus::sent);
    EXPECT_FALSE(vm().workSteps().contains(placeholder.id));
    EXPECT_EQ(storedCopy(ChatSession::assistantId, reply.id).status, MessageStatus::sent);
    // Interception runs exactly once, on the finished reply, and is told which thread the turn
    // came from.
    ASSERT_EQ(interception->calls.size(), 1);
    EXPECT_EQ(interception->calls.first().originatingThreadId, ChatSession::assistantId);
    EXPECT_EQ(interception->calls.first().phase, ActionInterception::Phase::finishedReply);
}

// What the thread shows of a reply is handed to the store as it shows, before the turn waits for more:
// a run killed mid-reply finds it at its next start, where it is settled as an interrupted reply.
TEST_F(ChatTurnTest, TheTextOfAReplyIsStoredAsItShowsSoAKilledRunFindsIt)
{
    const auto gate = newGate();
    const auto gate2 = newGate();
    source->scripts.push_back(twiceGated({Event::delta(QStringLiteral("The first half, "))}, gate,
                                         {Event::delta(QStringLiteral("then the rest."))}, gate2));
    type(QStringLiteral("tell me"));
    ASSERT_TRUE(processEventsUntil([&] { return replies().size() == 1 && !replies().first().body.isEmpty(); }));
    const QString id = replies().first().id;

    const ChatStore afterAKill; // reads the disk as the next run does
    // Each call lists the messages again, so the same lambda shows how the stored copy grows from
    // one gate to the next.
    const auto onDisk = [&] {
        for (const ChatMessage &m : afterAKill.listMessages(ChatSession::assistantId)) {
            if (m.id == id)
                return std::optional(m);
        }
        return std::optional<ChatMessage>();
    };
    ASSERT_TRUE(onDisk());
    // The streamed text ends in a blank, which the stored body drops. It is trimmed only for
    // showing: the next delta gives "The first half, then the rest." with the blank intact, so
    // trimming must not touch the text being gathered.
    EXPECT_EQ(onDisk()->body, QStringLiteral("The first half,"));
    EXPECT_EQ(onDisk()->status, MessageStatus::sending);

    gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return replies().first().body.endsWith(QStringLiteral("rest.")); }));
    EXPECT_EQ(onDisk()->body, QStringLiteral("The first half, then the rest."));
    gate2->complete(true);
    ASSERT_TRUE(settle());
}

TEST_F(ChatTurnTest, ACopyOfTheLiveStatusKeepsWhatItSawWhileLaterDeltasArrive)
{
    // A pause after each delta: each is announced on its own.
    std::vector<std::shared_ptr<Completion<bool>>> gates;
    std::vector<TurnStep> script;
    for (const char *piece : {"Look", "ing", " here\n"}) {
        gates.push_back(newGate());
        script.push_back(TurnStep::of(Event::delta(QString::fromUtf8(piece))));
        script.push_back(TurnStep::waitFor(gates.back()));
    }
    source->scripts.push_back(script);
    // Each signal stores a copy of the whole map. If a copy shared its text with the live map, the
    // earlier entries would change along with it and all three would read "Looking here".
    QList<LiveStatusMap> seen;
    QObject::connect(&vm(), &ChatViewModel::liveStatusChanged, &vm(), [&] { seen.append(vm().liveStatus()); });
    type(QStringLiteral("where?"));
    // Gate `i` follows delta `i`, so `i + 1` announcements must have arrived before it is opened.
    // Opening it earlier could let two deltas be announced as one.
    for (size_t i = 0; i < gates.size(); ++i) {
        ASSERT_TRUE(processEventsUntil([&] { return seen.size() == qsizetype(i) + 1; })) << i;
        gates[i]->complete(true);
    }
    const QString id = replies().first().id;
    QStringList shown;
    for (const LiveStatusMap &copy : seen)
        shown.append(copy.value(id));
    // The last piece ends in a line break, which the status leaves out.
    EXPECT_EQ(shown, QStringList({"Look", "Looking", "Looking here"}));
    ASSERT_TRUE(settle());
}

TEST_F(ChatTurnTest, DeltasReadyTogetherAreAnnouncedOnceBeforeTheTurnWaitsOrMovesOn)
{
    const auto gate = newGate();
    const auto gate2 = newGate();
    // The first two deltas are ready together and then the turn must wait. In the second half a
    // delta is followed directly by a waking event, so the pending text has to be announced before
    // that event is handled, without a gate to force it.
    source->scripts.push_back(twiceGated({Event::delta(QStringLiteral("Look")), Event::delta(QStringLiteral("ing"))},
                                         gate, {Event::delta(QStringLiteral(" here")), Event::waking()}, gate2));
    // The bodies and the live statuses observers were told of, leaving out the sent message and the
    // empty placeholder.
    QStringList announced;
    QStringList statuses;
    QObject::connect(&vm(), &ChatViewModel::threadMessagesChanged, &vm(), [&] {
        const QList<ChatMessage> shown = replies();
        if (!shown.isEmpty() && !shown.first().body.isEmpty())
            announced.append(shown.first().body);
    });
    QObject::connect(&vm(), &ChatViewModel::liveStatusChanged, &vm(), [&] {
        if (!replies().isEmpty())
            statuses.append(vm().liveStatus().value(replies().first().id));
    });
    type(QStringLiteral("where?"));

    ASSERT_TRUE(processEventsUntil([&] { return !announced.isEmpty(); }));
    // The wait above returns at the first announcement. Running the loop a little longer gives a
    // second one time to show up, and only then does the comparison prove that there was just one.
    spin();
    EXPECT_EQ(announced, QStringList({"Looking"})) << "announced before the turn waits, once";
    EXPECT_EQ(statuses, QStringList({"Looking"})) << "the status too: every announcement redraws the thread";

    announced.clear();
    statuses.clear();
    gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return !announced.isEmpty(); }));
    spin();
    EXPECT_EQ(announced, QStringList({"Looking here"})) << "the delta is announced before the waking event is handled";
    // The body is announced once here but the status twice: first for the delta, then for the
    // waking event, which replaces the status and leaves the body as it is.
    EXPECT_EQ(statuses, QStringList({"Looking here", "Waking Ondi…"}));
    EXPECT_EQ(vm().liveStatus().value(replies().first().id), QStringLiteral("Waking Ondi…"));
    gate2->complete(true);
    ASSERT_TRUE(settle());
}

TEST_F(ChatTurnTest, AStreamedReplyWakesItsOwnThreadAndTellsTheWholeChatOnlyWhenItSettles)
{
    vm().setMessages({stored("other", QStringLiteral("elsewhere"), 0)});
    const auto gate = newGate();
    source->scripts.push_back(
        twiceGated({Event::delta(QStringLiteral("Look"))}, gate, {Event::delta(QStringLiteral("ing"))}, newGate()));
    QStringList told;
    int wholeChat = 0;
    QObject::connect(&vm(), &ChatViewModel::threadMessagesChanged, &vm(),
                     [&](const QString &threadId) { told.append(threadId); });
    QObject::connect(&vm(), &ChatViewModel::messagesChanged, &vm(), [&] { ++wholeChat; });
    type(QStringLiteral("where?"));
    ASSERT_TRUE(processEventsUntil([&] { return !replies().isEmpty() && replies().first().body == "Look"; }));
    spin();
    // The baseline is taken after the loop has run a moment longer, so that signals from sending
    // the message and adding the placeholder are counted before it and not blamed on the next
    // delta.
    const int afterTheStart = wholeChat;
    told.clear();

    gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return replies().first().body == "Looking"; }));
    spin();
    // One delta gives exactly one signal, which names the thread it belongs to. The whole-chat
    // signal must stay at its baseline, or each piece of text would wake every listener.
    EXPECT_EQ(told, QStringList({ChatSession::assistantId})) << "the streamed text is its thread's alone";
    EXPECT_EQ(wholeChat, afterTheStart) << "nothing else listens to a growing body";
}

TEST_F(ChatTurnTest, AHistoryFileStillDownloadingDoesNotHoldTheTurn)
{
    // The request names the thread's files by id and sends none of their bytes: a download that never
    // answers must not keep the reply from starting.
    LoopbackServer files;
    ScriptedResponse stalled = ScriptedResponse::json(200, "{}");
    // The delay is far longer than the limit given to `settle` below, so a turn that waited for
    // the download could not finish in time.
    stalled.delay = std::chrono::minutes(10);
    files.enqueue("POST", "/chat/files/f1/download-url", stalled);
    ScopedAppConfig config{{{AppConfig::ChatApiBaseUrl, files.url().toString()}}};
    FakeSignInAccess signIn;
    ChatMessage earlier = stored("earlier", ChatSession::assistantId, 0);
    // Puts the file into the thread's history, which gives the view model something to download
    // while the new message is being answered.
    earlier.attachmentIds = {QStringLiteral("f1")};
    vm().setMessages({earlier});
    source->scripts.push_back(steps({Event::delta(QStringLiteral("Hello")), Event::done(QString(), 0, 0)}));

    type(QStringLiteral("and now?"));
    // Waiting for the download request first matters: without it the test would also pass if no
    // download had ever begun.
    ASSERT_TRUE(processEventsUntil([&] { return files.count("POST", "/chat/files/f1/download-url") > 0; }, 10'000))
        << "the file is still fetched, for the thread to show";
    ASSERT_TRUE(settle(10'000));
    EXPECT_EQ(source->requests.size(), 1);
    ASSERT_FALSE(replies().isEmpty());
    EXPECT_EQ(replies().last().body, QStringLiteral("Hello"));
}

TEST_F(ChatTurnTest, WakingShowsWhileTheInstanceStartsAndTellsTheCoordinator)
{
    // Records every call in order, so a missing or repeated change shows up as well as a wrong
    // value.
    QList<bool> wake;
    vm().onWakeStatusChange = [&](bool waking) { wake.append(waking); };
    const auto gate = newGate();
    const auto gate2 = newGate();
    source->scripts.push_back(
        twiceGated({Event::waking()}, gate, {Event::delta(QStringLiteral("Hello")), Event::waking()}, gate2));
    type(QStringLiteral("hi"));

    ASSERT_TRUE(processEventsUntil([&] { return gate->isCompleted() || !wake.isEmpty(); }));
    ASSERT_EQ(replies().size(), 1);
    // While there is no text, the waking notice stands in as the body, in italics; the live status
    // holds the same words without the markup.
    EXPECT_EQ(replies().first().body, QStringLiteral("_Waking Ondi…_"));
    EXPECT_EQ(vm().liveStatus().value(replies().first().id), QStringLiteral("Waking Ondi…"));

    gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return wake.size() == 3; }));
    // The first waking event reports true, the delta that follows reports false because the
    // instance is answering, and the second waking event reports true again.
    EXPECT_EQ(wake, QList<bool>({true, false, true}));
    // "Hello" replaces the waking notice. The later waking event finds real text in the body, so
    // it changes only the live status.
    EXPECT_EQ(replies().first().body, QStringLiteral("Hello")) << "waking after text leaves the text";
    EXPECT_EQ(vm().liveStatus().value(replies().first().id), QStringLiteral("Waking Ondi…"));
    gate2->complete(true);
    ASSERT_TRUE(settle());
}

TEST_F(ChatTurnTest, AThrowAfterWakingShowsTheErrorCopyNotTheWakingText)
{
    // The body holds the waking notice when the stream throws. That notice is not streamed text,
    // so it must give way to the error copy and not be kept like a partial answer.
    std::vector<TurnStep> script = steps({Event::waking()});
    script.push_back(TurnStep::fails(ChatStreamingClient::StreamError::badResponse(503)));
    source->scripts.push_back(script);
    type(QStringLiteral("hi"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(replies().size(), 1);
    const ChatMessage failed = replies().first();
    EXPECT_EQ(failed.status, MessageStatus::failed);
    EXPECT_EQ(failed.body, QStringLiteral("Ondi is restarting. Give it a moment and try again."));
    EXPECT_FALSE(vm().liveStatus().contains(failed.id));
    EXPECT_EQ(storedCopy(ChatSession::assistantId, failed.id).status, MessageStatus::failed);
    // A failed turn must not reach interception, so nothing in it is acted on.
    EXPECT_TRUE(interception->calls.isEmpty());
}

TEST_F(ChatTurnTest, AThrowAfterTextKeepsTheText)
{
    std::vector<TurnStep> script = steps({Event::delta(QStringLiteral("Partial answer"))});
    script.push_back(TurnStep::fails(ChatStreamingClient::StreamError::badResponse(500)));
    source->scripts.push_back(script);
    type(QStringLiteral("hi"));
    ASSERT_TRUE(settle());
    // A throw after real text leaves the body exactly as streamed, with nothing added. An error
    // event differs: it adds a blank line and the error copy.
    EXPECT_EQ(replies().first().body, QStringLiteral("Partial answer"));
    EXPECT_EQ(replies().first().status, MessageStatus::failed);
}

TEST_F(ChatTurnTest, ToolEventsBecomeRecordsInFirstSeenOrder)
{
    const QJsonObject firstUse{{"tool_use_id", "t1"}, {"name", "search"}, {"input", "the query"}, {"ts_ms", 1700}};
    const QJsonObject orphanResult{{"tool_use_id", "t9"}, {"content", QJsonObject{{"ok", true}}}, {"is_error", true}};
    const QJsonObject secondUse{{"tool_use_id", "t1"}, {"name", "search again"}, {"input", QJsonObject{{"q", 1}}}};
    const QJsonObject firstResult{{"tool_use_id", "t1"}, {"content", 42}};
    // The order is a use of `t1`, a result for `t9` that no use announced, a second use of `t1`
    // and then its result. Records are matched by `tool_use_id`, so four events make two records,
    // and `t1` stays first because its id was seen first.
    source->scripts.push_back(steps({Event::toolUse(firstUse), Event::toolResult(orphanResult),
                                     Event::toolUse(secondUse), Event::toolResult(firstResult),
                                     Event::delta(QStringLiteral("<final>ok")), Event::done(QString(), 0, 0)}));
    type(QStringLiteral("hi"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(interception->calls.size(), 1);
    const QList<ActionInterception::ToolCallRecord> calls = interception->calls.first().toolCalls;
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].toolUseId, QStringLiteral("t1"));
    EXPECT_EQ(calls[0].name, QStringLiteral("search again")) << "a second use replaces the record";
    EXPECT_EQ(calls[0].inputJson, QByteArray(R"({"q":1})"));
    // The first use carried a time and the second did not. An empty value shows that the record is
    // replaced whole and not merged field by field.
    EXPECT_FALSE(calls[0].tsMs.has_value());
    // Content need not be an object: a bare number is kept as its JSON text, just as an object is
    // kept in compact form.
    EXPECT_EQ(calls[0].resultJson, QByteArray("42"));
    EXPECT_EQ(calls[1].toolUseId, QStringLiteral("t9"));
    EXPECT_EQ(calls[1].name, QString()) << "a result never seen used gets an empty name";
    EXPECT_TRUE(calls[1].isError);
    EXPECT_EQ(calls[1].resultJson, QByteArray(R"({"ok":true})"));
}

TEST_F(ChatTurnTest, AnErrorEventEndsTheTurnWithTheStreamedTextAndTheCopy)
{
    struct Case
    {
        const char *name;
        QList<Event> before;
        QString expectedPrefix;
    };
    const std::vector<Case> cases{
        {"after text: the text, a blank line, the copy", {Event::delta(QStringLiteral("So far "))}, "So far\n\n"},
        {"without text: the copy alone", {}, ""},
    };
    for (const Case &c : cases) {
        dropViewModel();
        interception->calls.clear();
        std::vector<TurnStep> script;
        for (const Event &e : c.before)
            script.push_back(TurnStep::of(e));
        script.push_back(TurnStep::of(Event::error(QStringLiteral("LLM request timed out."))));
        // A delta after the error checks that the turn stops at the error event and does not read
        // on.
        script.push_back(TurnStep::of(Event::delta(QStringLiteral("never shown"))));
        source->scripts = {script};
        // Empties the thread, so that the count of one reply below belongs to this case alone.
        vm().setMessages({});
        type(QStringLiteral("hi"));
        ASSERT_TRUE(settle()) << c.name;
        ASSERT_EQ(replies().size(), 1) << c.name;
        const ChatMessage failed = replies().first();
        EXPECT_EQ(failed.status, MessageStatus::failed) << c.name;
        // The trailing blank of "So far " is trimmed before the blank line and the copy are added.
        // With no text the prefix is empty and the body does not begin with blank lines. The
        // event's own message is not shown.
        EXPECT_EQ(failed.body, c.expectedPrefix + ChatErrorCopy::snag()) << c.name;
        EXPECT_FALSE(failed.body.contains(QStringLiteral("never shown"))) << c.name;
        EXPECT_TRUE(interception->calls.isEmpty()) << c.name;
        EXPECT_EQ(storedCopy(ChatSession::assistantId, failed.id).status, MessageStatus::failed) << c.name;
    }
}

TEST_F(ChatTurnTest, AFinishedReplyKeepsEachAttachmentOnceAndDropsImagesShownInComponents)
{
    // The two results name f1, f2, f1 and f3. Keeping each id once gives f1, f2, f3; the gallery
    // in the body already shows f2, so f1 and f3 remain, in the order first seen.
    const QJsonObject result{{"tool_use_id", "t1"},
                             {"content", QJsonObject{{"file_ids", QJsonArray{"f1", "f2", "f1"}}}}};
    const QJsonObject more{{"tool_use_id", "t2"}, {"content", QJsonObject{{"file_ids", QJsonArray{"f3"}}}}};
    const QString body = QStringLiteral(
        "<final>Here they are <components>[{\"type\":\"gallery\",\"imageFileIds\":[\"f2\"]}]</components>");
    source->scripts.push_back(
        steps({Event::toolResult(result), Event::toolResult(more), Event::delta(body), Event::done(QString(), 0, 0)}));
    // Interception hands back a skill name and drive files besides the text, and both must end up
    // on the finished reply.
    interception->onIntercept = [](ChatViewModel &, ActionInterception::InterceptResult &r) {
        r.usedSkill = QStringLiteral("gallery-skill");
        r.driveFiles = {DriveFileRef{QStringLiteral("d1"), QStringLiteral("Doc"), QStringLiteral("text/plain")}};
    };
    type(QStringLiteral("show me"));
    ASSERT_TRUE(settle());
    const ChatMessage reply = replies().first();
    EXPECT_EQ(reply.attachmentIds, QStringList({"f1", "f3"}));
    EXPECT_EQ(reply.usedSkill, QStringLiteral("gallery-skill"));
    ASSERT_TRUE(reply.driveFiles.has_value());
    EXPECT_EQ(reply.driveFiles->size(), 1);
    EXPECT_EQ(storedCopy(ChatSession::assistantId, reply.id).attachmentIds, QStringList({"f1", "f3"}));
}

TEST_F(ChatTurnTest, FailedActionsShowTheLineTheyLeftNeverTheirCode)
{
    source->scripts.push_back(steps({Event::delta(QStringLiteral("<final>Done.")), Event::done(QString(), 0, 0)}));
    const QString line = QStringLiteral("_✗ Calendar event failed: missing title, start, or end_");
    interception->onIntercept = [line](ChatViewModel &, ActionInterception::InterceptResult &r) {
        // The line stood in an earlier run, which the visible body leaves out.
        r.rewrittenBody = line + QChar(0x1E) + QStringLiteral("Done.");
        // Three actions fail, but only the first left a line for the reader. The other two carry
        // nothing but codes, `orphan_opening` and `missing_ask`, which must not appear in the
        // body.
        r.actions = {{QStringLiteral("calendar"), false, {{QStringLiteral("error"), line}}, line},
                     {QStringLiteral("slack_truncated"),
                      false,
                      {{QStringLiteral("error"), QStringLiteral("orphan_opening")}},
                      {}},
                     {QStringLiteral("task"), false, {{QStringLiteral("error"), QStringLiteral("missing_ask")}}, {}}};
    };
    type(QStringLiteral("book it"));
    ASSERT_TRUE(settle());
    // Only the newest run, "Done.", is visible, so the failure line would vanish with the earlier
    // run. It is added again after a blank line.
    EXPECT_EQ(replies().first().body, QStringLiteral("Done.\n\n") + line);
}

TEST_F(ChatTurnTest, ASilencedReplyLeavesNothing)
{
    interception->silencedBodies = {QStringLiteral("NO_REPLY")};
    QList<QList<InsertedProposal>> heard;
    vm().pendingVoiceProposalHandler = [&](QList<InsertedProposal> p) { heard.append(p); };
    source->scripts.push_back(steps({Event::delta(QStringLiteral("NO_REPLY")), Event::done(QString(), 0, 0)}));
    const auto sent = type(QStringLiteral("anything?"));
    ASSERT_TRUE(settle());
    // The placeholder goes from the thread and from the store as well; otherwise an empty reply
    // would come back when the messages are next loaded. The user's message stays.
    EXPECT_TRUE(replies().isEmpty());
    EXPECT_EQ(idsOf(store().listMessages(ChatSession::assistantId)), QStringList({*sent}));
    // The voice handler is still called, once and with an empty list, so whoever waits on it
    // learns that the turn is over.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().isEmpty());
}

TEST_F(ChatTurnTest, TheVoiceHandlerGetsTheProposalsOnceWithoutSupersededCronCards)
{
    // Returns the message together with its payload, so that the card in the thread and the
    // proposal handed on describe the same state.
    const auto cronCard = [&](const QString &id, ProposalStatus status, std::optional<QString> supersededBy) {
        const CronProposalPayload payload(QStringLiteral("Brief"), QStringLiteral("0 8 * * *"), QStringLiteral("p"),
                                          QStringLiteral("UTC"), status, std::nullopt, std::nullopt, std::nullopt,
                                          false, supersededBy);
        ChatMessage card
            = ChatMessage::assistant(ChatSession::assistantId, QString(), MessageKind::cronProposal,
                                     JsonEncoder::plain().encode(payload), MessageStatus::sent, std::nullopt);
        // A fixed id replaces the generated one, because the proposals below refer to their cards
        // by name.
        card.id = id;
        return std::make_pair(card, payload);
    };
    interception->onIntercept = [&](ChatViewModel &chat, ActionInterception::InterceptResult &r) {
        const auto replaced
            = cronCard(QStringLiteral("old-card"), ProposalStatus::rejected, QStringLiteral("new-card"));
        const auto current = cronCard(QStringLiteral("new-card"), ProposalStatus::pending, std::nullopt);
        // The cards are in the thread before the result names them, so both `old-card` and
        // `new-card` can be found there. No message has the id `missing`.
        chat.setMessages(chat.messages() + QList<ChatMessage>{replaced.first, current.first});
        r.proposals = {
            InsertedProposal(InsertedCard<CronProposalPayload>{ChatSession::assistantId, "old-card", replaced.second}),
            InsertedProposal(InsertedCard<CronProposalPayload>{ChatSession::assistantId, "new-card", current.second}),
            InsertedProposal(InsertedCard<CronProposalPayload>{ChatSession::assistantId, "missing", current.second})};
    };
    QList<QList<InsertedProposal>> heard;
    vm().pendingVoiceProposalHandler = [&](QList<InsertedProposal> p) { heard.append(p); };
    source->scripts.push_back(steps({Event::delta(QStringLiteral("<final>Scheduled.")), Event::done(QString(), 0, 0)}));
    type(QStringLiteral("every morning"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(heard.size(), 1) << "once: the empty call at the end finds no handler";
    QStringList ids;
    for (const InsertedProposal &p : heard.first())
        ids.append(p.messageId());
    // `old-card` is dropped because `new-card` took its place. `missing` is passed on, so a
    // proposal whose card is not in the thread does not count as superseded.
    EXPECT_EQ(ids, QStringList({"new-card", "missing"}));
}

TEST_F(ChatTurnTest, AReplyThatIsARawErrorFailsWithItsCopyAndIsNotUploadedOrHandedOn)
{
    QList<QList<InsertedProposal>> heard;
    vm().pendingVoiceProposalHandler = [&](QList<InsertedProposal> p) { heard.append(p); };
    // A proposal is returned on purpose: the handler must hear an empty list even though there was
    // something to hand on.
    interception->onIntercept = [](ChatViewModel &, ActionInterception::InterceptResult &r) {
        r.proposals = {InsertedProposal(InsertedDraft{ChatSession::assistantId, QStringLiteral("d"), DraftPayload()})};
    };
    // The stream itself ends normally. It is the finished text, an error object behind the final
    // marker, that turns the reply into a failure.
    source->scripts.push_back(steps({Event::delta(QStringLiteral("<final>{\"error\":\"egress token unavailable\"}")),
                                     Event::done(QString(), 0, 0)}));
    type(QStringLiteral("hi"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(replies().size(), 1);
    EXPECT_EQ(replies().first().status, MessageStatus::failed);
    EXPECT_EQ(replies().first().body,
              ChatErrorCopy::userFacing(ChatErrorCopy::egressTokenUnavailable, SupportLinks::supportEmail()));
    EXPECT_EQ(storedCopy(ChatSession::assistantId, replies().first().id).status, MessageStatus::failed);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().isEmpty()) << "no proposal reaches the voice turn";
}

TEST_F(ChatTurnTest, AssistantAndProjectTurnsCarryTheProjectLine)
{
    QList<ChatSession> threads = vm().threads();
    ChatSession project = ChatSession::project(QStringLiteral("Website"));
    threads.append(project);
    threads.append(thread("slack-thread", 1));
    vm().setThreads(threads);
    struct Case
    {
        const char *name;
        QString threadId;
        bool expectLine;
    };
    // The assistant thread is expected to carry the line for the same project as the project's own
    // thread, while an ordinary thread gets no extra system message at all.
    const std::vector<Case> cases{{"the assistant thread", ChatSession::assistantId, true},
                                  {"a project", project.id, true},
                                  {"another thread", QStringLiteral("slack-thread"), false}};
    for (const Case &c : cases) {
        // Cleared for each case, so that the wait for one request and the use of `first()` refer
        // to the turn just sent.
        source->requests.clear();
        vm().selectThread(c.threadId);
        type(QStringLiteral("hello"));
        ASSERT_TRUE(waitForRequests(1)) << c.name;
        ASSERT_TRUE(settle()) << c.name;
        const QStringList extra = source->requests.first().extraSystemMessages;
        EXPECT_EQ(extra.size(), c.expectLine ? 1 : 0) << c.name;
        if (c.expectLine) {
            EXPECT_TRUE(extra.first().contains(project.id)) << c.name;
        }
    }
}

TEST_F(ChatTurnTest, ADoneAfterThePlaceholderWasDeletedRunsNoInterception)
{
    const auto gate = newGate();
    std::vector<TurnStep> script = steps({Event::delta(QStringLiteral("text"))});
    script.push_back(TurnStep::waitFor(gate));
    script.push_back(TurnStep::of(Event::done(QString(), 0, 0)));
    source->scripts.push_back(script);
    type(QStringLiteral("hi"));
    ASSERT_TRUE(processEventsUntil([&] { return replies().size() == 1 && !replies().first().body.isEmpty(); }));
    // The placeholder is removed while the gate holds the turn, so the done event arrives for a
    // reply that is no longer in the thread.
    QList<ChatMessage> kept = vm().messages();
    kept.removeIf([](const ChatMessage &m) { return m.role == MessageRole::assistant; });
    vm().setMessages(kept);
    gate->complete(true);
    ASSERT_TRUE(settle());
    // With its placeholder gone the reply is neither acted on nor put back into the thread.
    EXPECT_TRUE(interception->calls.isEmpty());
    EXPECT_TRUE(replies().isEmpty());
}

TEST_F(ChatTurnTest, ACutOffReplyIsShownAsCutOffNotAsFinished)
{
    QList<QList<InsertedProposal>> heard;
    vm().pendingVoiceProposalHandler = [&](QList<InsertedProposal> p) { heard.append(p); };
    // The last argument of the done event marks the reply as cut off. The event ends the stream
    // normally, so without that mark half an answer would pass for a whole one.
    source->scripts.push_back(steps({Event::delta(QStringLiteral("<final>The first half ")),
                                     Event::done(QStringLiteral("The first half"), 0, 0, true)}));
    type(QStringLiteral("hi"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(replies().size(), 1);
    const ChatMessage cut = replies().first();
    EXPECT_EQ(cut.status, MessageStatus::failed);
    // The marker and the trailing blank are removed, then a blank line and the error copy follow,
    // the same form that an error event after text takes.
    EXPECT_EQ(cut.body, QStringLiteral("The first half\n\n") + ChatErrorCopy::snag());
    EXPECT_TRUE(interception->calls.isEmpty()) << "a cut-off reply is not acted on";
    EXPECT_EQ(storedCopy(ChatSession::assistantId, cut.id).status, MessageStatus::failed);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().isEmpty());
}

TEST_F(ChatTurnTest, AReplyCutForLengthKeepsItsBeginningAndSaysSo)
{
    Event done = Event::done(QStringLiteral("<final>The beginning of a long answer"), 0, 0);
    // Cut for length is a different mark from the cut-off argument used in the test before. The
    // reply counts as finished: it has status `sent`, passes through interception and gets a note
    // in place of the error copy.
    done.tooLong = true;
    source->scripts.push_back(steps({Event::delta(QStringLiteral("<final>The beginning of a long answer")), done}));
    type(QStringLiteral("hi"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(replies().size(), 1);
    const ChatMessage cut = replies().first();
    EXPECT_EQ(cut.status, MessageStatus::sent);
    EXPECT_EQ(cut.body,
              QStringLiteral("The beginning of a long answer\n\n_… This reply ran too long and was cut off here — ask "
                             "Ondi to continue._"));
    EXPECT_EQ(interception->calls.size(), 1) << "what was kept is a reply like any other";
    // The note is part of the stored body, so the reply still says that it was cut when it is
    // loaded again.
    EXPECT_EQ(storedCopy(ChatSession::assistantId, cut.id).body, cut.body);
}

TEST_F(ChatTurnTest, TheReplyReplacesItsPlaceholderWhereverInterceptionLeftIt)
{
    struct Case
    {
        const char *name;
        // Runs while interception waits at its gate, when the reply is finished but not yet
        // written into the thread.
        std::function<void(ChatViewModel &)> duringInterception;
        bool replyExpected;
    };
    const std::vector<Case> cases{
        {"a card inserted ahead of the placeholder",
         [](ChatViewModel &chat) {
             ChatMessage card
                 = ChatMessage::assistant(ChatSession::assistantId, QStringLiteral("card"), MessageKind::draft,
                                          std::nullopt, MessageStatus::sent, std::nullopt);
             card.id = QStringLiteral("card");
             QList<ChatMessage> list = chat.messages();
             list.prepend(card);
             chat.setMessages(list);
         },
         true},
        {"the placeholder deleted",
         [](ChatViewModel &chat) {
             QList<ChatMessage> list = chat.messages();
             list.removeIf([](const ChatMessage &m) { return m.role == MessageRole::assistant; });
             chat.setMessages(list);
         },
         false},
    };
    for (const Case &c : cases) {
        dropViewModel();
        interception->calls.clear();
        // Interception records its call and then waits here, which gives the test a fixed moment
        // at which to change the message list.
        interception->gate = newGate();
        source->scripts = {steps({Event::delta(QStringLiteral("<final>The answer")), Event::done(QString(), 0, 0)})};
        vm().setMessages({});
        const auto sent = type(QStringLiteral("question"));
        ASSERT_TRUE(processEventsUntil([&] { return interception->calls.size() == 1; })) << c.name;
        c.duringInterception(vm());
        interception->gate->complete(true);
        ASSERT_TRUE(settle()) << c.name;

        // Before the change the list is question, placeholder; with the card in front it is card,
        // question, placeholder. A reply written to the remembered position 1 would overwrite the
        // question, so the placeholder has to be found again by its id. If it was deleted, the
        // reply is dropped.
        const ChatMessage *user = find(*sent);
        ASSERT_TRUE(user) << c.name;
        EXPECT_EQ(user->body, QStringLiteral("question")) << c.name << ": no other message is written over";
        QStringList answers;
        for (const ChatMessage &m : vm().messages()) {
            if (m.body == QStringLiteral("The answer"))
                answers.append(m.id);
        }
        EXPECT_EQ(answers.size(), c.replyExpected ? 1 : 0) << c.name;
        if (find("card")) {
            EXPECT_EQ(find("card")->body, QStringLiteral("card")) << c.name;
        }
    }
    // The interception double belongs to the fixture, so its gate is taken away once the last case
    // is done with it.
    interception->gate.reset();
}

TEST_F(ChatTurnTest, ATurnStreamingAcrossAnAccountChangeWritesNothingIntoTheNewAccount)
{
    AccountScope::bind(QStringLiteral("first"));
    const auto gate = newGate();
    std::vector<TurnStep> script = steps({Event::delta(QStringLiteral("Hello "))});
    script.push_back(TurnStep::waitFor(gate));
    // After the gate the script still sends text and an error. Either one would write to the
    // thread if the turn took no notice of the account change.
    for (const TurnStep &s : steps({Event::delta(QStringLiteral("world")), Event::error(QStringLiteral("boom"))}))
        script.push_back(s);
    source->scripts.push_back(script);
    type(QStringLiteral("hi"));
    ASSERT_TRUE(processEventsUntil([&] { return replies().size() == 1 && !replies().first().body.isEmpty(); }));

    AccountScope::bind(QStringLiteral("second"));
    // The view model must have emptied its list before the gate opens. Otherwise the rest of the
    // stream could be handled while the first account's messages are still loaded.
    ASSERT_TRUE(processEventsUntil([&] { return vm().messages().isEmpty(); }));
    gate->complete(true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(vm().messages().isEmpty());
    EXPECT_TRUE(store().listMessages(ChatSession::assistantId).isEmpty());
    // The binding is shared state outside the fixture's objects, so it is cleared to keep later
    // tests from running under the second account.
    AccountScope::clear();
}

// MARK: - cancelling

TEST_F(ChatTurnTest, CancellingAQueuedMessageLeavesTheRunningTurnAlone)
{
    const auto gate = newGate();
    source->scripts.push_back({TurnStep::waitFor(gate)});
    const auto running = type(QStringLiteral("running"));
    const auto queued = type(QStringLiteral("queued"));
    ASSERT_TRUE(waitForRequests(1));

    EXPECT_TRUE(vm().cancelTurn(queued));
    EXPECT_FALSE(vm().turnQueue().isQueued(*queued));
    ASSERT_TRUE(find(*queued)->cancelledAt.has_value());
    // A queued message is marked by its stamp alone. The status stays `pending`, since the message
    // was never sent.
    EXPECT_EQ(find(*queued)->status, MessageStatus::pending);
    EXPECT_FALSE(source->requests.first().token.isCancelled());
    EXPECT_EQ(vm().inFlightTurnCount(), 1);
    // A missing, empty or unknown id cancels nothing and returns false. It must not fall back to
    // the turn that happens to be running.
    EXPECT_FALSE(vm().cancelTurn(std::nullopt));
    EXPECT_FALSE(vm().cancelTurn(QStringLiteral("")));
    EXPECT_FALSE(vm().cancelTurn(QStringLiteral("unknown")));
    gate->complete(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(source->requests.size(), 1) << "the cancelled message is never sent";
    Q_UNUSED(running);
}

TEST_F(ChatTurnTest, CancellingAnyMessageOfARunningBatchCancelsTheBatchAndStartsTheNext)
{
    const auto first = newGate();
    source->scripts.push_back({TurnStep::waitFor(first)});
    std::vector<TurnStep> batchScript = steps({Event::delta(QStringLiteral("Working on "))});
    // Keeps the batch streaming after its first piece of text, so the cancel meets a placeholder
    // that already has a body.
    batchScript.push_back(TurnStep::waitFor(newGate()));
    source->scripts.push_back(batchScript);
    source->scripts.push_back({TurnStep::waitFor(newGate())});

    type(QStringLiteral("first"));
    ASSERT_TRUE(waitForRequests(1));
    // A braced list is evaluated from left to right, so a, b and c are queued in that order and
    // the batch is owned under the id of c.
    const QStringList batch{*type(QStringLiteral("a")), *type(QStringLiteral("b")), *type(QStringLiteral("c"))};
    first->complete(true);
    ASSERT_TRUE(waitForRequests(2));
    // Two replies are expected because the first turn left one of its own. Waiting for the text as
    // well makes sure that there is something for the cancel to preserve.
    ASSERT_TRUE(processEventsUntil(
        [&] { return replies().size() == 2 && replies().last().body == QStringLiteral("Working on"); }));
    const QString placeholder = replies().last().id;
    const auto next = type(QStringLiteral("next"));
    QList<QList<InsertedProposal>> heard;
    vm().pendingVoiceProposalHandler = [&](QList<InsertedProposal> p) { heard.append(p); };

    // The first id is used on purpose: it does not own the batch, so the cancel has to find the
    // running turn from any of its members.
    ASSERT_TRUE(vm().cancelTurn(batch.first()));
    EXPECT_FALSE(vm().pendingVoiceProposalHandler) << "cleared without being called";
    EXPECT_TRUE(source->requests[1].token.isCancelled());
    for (const QString &id : batch)
        EXPECT_TRUE(find(id)->cancelledAt.has_value()) << id.toStdString();
    // A copy, so the values seen right after the cancel can still be compared once the cancelled
    // stream has run to its end.
    const ChatMessage settled = *find(placeholder);
    ASSERT_TRUE(settled.cancelledAt.has_value());
    EXPECT_EQ(settled.status, MessageStatus::sent);
    EXPECT_EQ(settled.body, QStringLiteral("Working on")) << "the text streamed so far stays";
    ASSERT_TRUE(waitForRequests(3)) << "the next batch starts at once";
    EXPECT_EQ(source->requests[2].history.last().id, *next);

    const QDateTime stamp = *settled.cancelledAt;
    // Moves the clock on, so that a second stamp would differ from the first. Without this step an
    // overwritten stamp could look the same.
    clock.clock.advance(std::chrono::seconds(5));
    spin(); // the cancelled stream ends and settles its placeholder
    EXPECT_EQ(find(placeholder)->cancelledAt, stamp) << "the stream's own settling keeps the first stamp";
    EXPECT_FALSE(vm().cancelTurn(batch.last())) << "the second cancel finds nothing";
    EXPECT_TRUE(heard.isEmpty());

    // The cancelled ids are also recorded in the defaults, one for each message of the batch and
    // one for its placeholder, all with the same stamp. The record is loaded afresh, so the check
    // covers what was saved and not what is in memory.
    const CancelledTurnIds record = CancelledTurnIds::loadFromDefaults(Defaults::shared());
    for (const QString &id : batch + QStringList{placeholder})
        EXPECT_EQ(record.cancelledAt(id), stamp) << id.toStdString();
    EXPECT_EQ(storedCopy(ChatSession::assistantId, placeholder).cancelledAt, stamp);
}

TEST_F(ChatTurnTest, ATurnCancelledBeforeItStartsAppendsNoPlaceholder)
{
    const auto id = type(QStringLiteral("never mind"));
    // The event loop has not run since the message was sent, so the turn owns the thread but has
    // not begun. The `spin` that follows gives its queued start the chance to run, and it must
    // then add no placeholder and send no request.
    ASSERT_TRUE(vm().cancelTurn(id));
    spin();
    EXPECT_TRUE(replies().isEmpty());
    EXPECT_TRUE(source->requests.isEmpty());
    EXPECT_TRUE(find(*id)->cancelledAt.has_value());
    EXPECT_TRUE(vm().turnQueue().owners.isEmpty());
}

} // namespace
