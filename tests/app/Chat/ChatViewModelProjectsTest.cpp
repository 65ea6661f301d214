/*
 * Exercises how the chat view model lists and creates projects, and how it suggests moving a
 * conversation turn into one. Suggestions arrive by two paths, an answer from the routing endpoint
 * after a typed send and a hand-off presented directly; both end in one suggestion slot that a
 * test then confirms or dismisses. A shared fixture drives the view model against a scripted
 * backend, scripted turns and a clock the tests advance by hand. Routing runs in the background,
 * so a test has to settle it before it reads the suggestion or counts calls.
 */
#include "app/Chat/ComposerState.h"
#include "tests/app/Chat/ChatViewModelFixture.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/ChatRoutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Source = ProjectSuggestion::Source;

namespace {

// Both timestamps are pinned to a fixture time, so the thread compares the same on each run.
ChatSession assistantThread()
{
    ChatSession s = ChatSession::assistant();
    s.createdAt = s.updatedAt = fixtureTime(0);
    return s;
}

// Creation time is the same for each project, which leaves `updated` and `closed` as the inputs
// that can change its place in a list.
ChatSession project(const QString &id, const QString &title, const QDateTime &updated, bool closed = false)
{
    ChatSession s;
    s.id = id;
    s.title = title;
    s.createdAt = fixtureTime(0);
    s.updatedAt = updated;
    s.channel = ThreadChannel::project;
    s.status = closed ? ThreadStatus::closed : ThreadStatus::active;
    return s;
}

// Built from a project and then moved to another channel, so it shares a project's shape but must
// be treated as a non-project thread. The id doubles as title and recipient.
ChatSession delegation(const QString &id)
{
    ChatSession s = project(id, id, fixtureTime(1));
    s.channel = ThreadChannel::slack;
    s.recipientName = id;
    return s;
}

class ChatViewModelProjects : public ::testing::Test
{
protected:
    // The view model is built before a test body runs, because `vm()` dereferences it without a
    // check.
    ChatViewModelProjects() { harness.make(); }

    ChatViewModel &vm() { return *harness.vm; }
    // Counts the requests the backend has recorded, so the figure is cumulative within a test and
    // a call that fails before it is sent is not included.
    int routeCalls() const { return harness.requestsTo("POST", "/v1/route-project"); }
    // The router's answer to the next typed send. The send also uploads its message and its thread
    // under the same scripted paths, in no fixed order, so each of its three calls gets a body that
    // reads as an empty session list as well as this answer.
    void scriptRouter(const QString &projectId, double confidence, const QString &reason = QString())
    {
        QJsonObject answer{{QStringLiteral("suggested_project_id"), projectId},
                           {QStringLiteral("confidence"), confidence},
                           {QStringLiteral("sessions"), QJsonArray()}};
        // The key is left out altogether when there is no reason, rather than sent as an empty
        // string.
        if (!reason.isEmpty())
            answer.insert(QStringLiteral("reason"), reason);
        const std::string body = QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
        // One copy for each of the three calls: whichever order they arrive in, the routing call
        // finds the same answer.
        devbackend::scriptChatApiAnswers(harness.backend, {{200, body}, {200, body}, {200, body}});
    }
    // Types and sends as the user does; the router is asked in the background.
    std::optional<QString> sendTyped(const QString &text)
    {
        // The value handed back is the id of the new message; the streaming test uses it to
        // recognise its own turns later.
        vm().composer().setText(text);
        return vm().send(true);
    }
    // Every routing call started so far has been answered and handled.
    void settleRouting(int expectedCalls)
    {
        // The comparison is `>=`, so a surplus call does not fail here and exact counts are
        // checked by the caller. With an expected count of 0 it holds at once, and the two waits
        // below are what give an unwanted call time to show up.
        EXPECT_TRUE(processEventsUntil([&] { return routeCalls() >= expectedCalls; }));
        waitForTask(harness.secondDevice.pullSessions());
        // A predicate that never holds keeps the event loop running for the whole limit, which
        // lets the view model handle an answer that has already arrived.
        processEventsUntil([] { return false; }, 20);
    }

    bool waitForTurns(int count)
    {
        // Turns are counted from the start of the test, finished and cancelled ones included, so
        // waiting for 2 means the second turn has started, not that two are running.
        return processEventsUntil([&] { return harness.turns->requests.size() >= count; });
    }
    QList<ChatMessage> replies(const QString &threadId)
    {
        // Keeps the thread's message order, so `last()` on the result is the newest reply.
        QList<ChatMessage> out;
        for (const ChatMessage &m : vm().messages(threadId)) {
            if (m.role == MessageRole::assistant)
                out.append(m);
        }
        return out;
    }

    ChatViewModelHarness harness;
};

// MARK: - the list and creation

TEST_F(ChatViewModelProjects, OpenProjectsComeFirstThenClosedOnesEachByRecency)
{
    // Taken from the harness clock so that "closed-today" is the most recently updated project of
    // all. It still has to come fourth, which shows that open or closed is compared before
    // recency.
    const QDateTime today = harness.clock.clock.now();
    vm().setThreads({assistantThread(), project(QStringLiteral("closed-today"), QStringLiteral("A"), today, true),
                     delegation(QStringLiteral("marlo")),
                     project(QStringLiteral("open-last-year"), QStringLiteral("B"), today.addYears(-1)),
                     project(QStringLiteral("open-tie-1"), QStringLiteral("C"), fixtureTime(5)),
                     project(QStringLiteral("open-tie-2"), QStringLiteral("D"), fixtureTime(5)),
                     project(QStringLiteral("closed-old"), QStringLiteral("E"), fixtureTime(1), true)});
    // The two tied projects keep the order they were given in, and the assistant and delegation
    // threads are left out.
    EXPECT_EQ(idsOf(vm().projectThreads()),
              (QStringList{"open-tie-1", "open-tie-2", "open-last-year", "closed-today", "closed-old"}));
}

TEST_F(ChatViewModelProjects, CreatingAProjectTrimsItsNameAndSelectsIt)
{
    // A snapshot taken first shows that a name made only of whitespace is refused without touching
    // the thread list.
    const QList<ChatSession> before = vm().threads();
    EXPECT_FALSE(vm().createProject(QStringLiteral("  \n ")));
    EXPECT_EQ(vm().threads(), before);

    const std::optional<ChatSession> created = vm().createProject(QStringLiteral("  Q3 launch \n"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->title, QStringLiteral("Q3 launch"));
    EXPECT_EQ(created->channel, ThreadChannel::project);
    EXPECT_EQ(created->status, ThreadStatus::active);
    // The new project goes to the front of the list and becomes the current thread. It is also
    // expected in the local store straight away, while the upload happens in the background and
    // has to be waited for.
    EXPECT_EQ(vm().threads().first(), *created);
    EXPECT_EQ(vm().currentThreadId(), created->id);
    EXPECT_TRUE(harness.store.listSessions().contains(*created));
    EXPECT_TRUE(harness.waitForRequest("POST", "/chat/sessions"));
}

// MARK: - classifier routing

struct ClassifyCase
{
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores and needs each name to be unique within the suite.
    const char *name;
    QString threadId;
    QString text;
    // Closes both projects at once, which leaves the router nothing open to choose from.
    bool allClosed;
    int secondsSinceLastCall; // < 0: no earlier call
    bool suggestionShowing;
    // Whether the row's own message leads to a routing call; the earlier call, if there is one, is
    // counted separately.
    bool asked;
};

// Joins the shared fixture to GoogleTest's parameter access, so one body can use both the helpers
// and `GetParam()`.
class ClassifierRouting : public ChatViewModelProjects, public ::testing::WithParamInterface<ClassifyCase>
{
};

// Each row that expects no call breaks one condition and keeps the others satisfied, so a failure
// points at the rule concerned.
TEST_P(ClassifierRouting, AsksOnlyForLongTypedTurnsInRoutableThreads)
{
    const ClassifyCase &row = GetParam();
    vm().setThreads({assistantThread(),
                     project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3), row.allClosed),
                     project(QStringLiteral("p2"), QStringLiteral("Budget"), fixtureTime(2), row.allClosed),
                     delegation(QStringLiteral("marlo"))});
    vm().selectThread(row.threadId);
    // A running total, because the backend's count also includes the earlier call. A row with an
    // earlier call ends at 1 if the second message is held back and at 2 if it is routed.
    int expected = 0;
    if (row.secondsSinceLastCall >= 0) {
        // The earlier answer names no project and has zero confidence, so it leaves no suggestion
        // showing. A showing suggestion would block the next call by itself and hide the effect of
        // the time limit.
        scriptRouter(QString(), 0);
        sendTyped(QStringLiteral("an earlier message of enough length"));
        // The first call has to be finished before the clock moves, so that the 19 or 20 seconds
        // are measured from it.
        settleRouting(++expected);
        harness.clock.clock.advance(std::chrono::seconds(row.secondsSinceLastCall));
    }
    // Placed directly rather than through the router, since a routing call here would also start
    // the waiting period and the row could then pass for the wrong reason.
    if (row.suggestionShowing)
        vm().setProjectSuggestion(ProjectSuggestion{QStringLiteral("p2"), QStringLiteral("Budget"), QString(),
                                                    row.threadId, QStringLiteral("x"), QString(), Source::classifier});

    sendTyped(row.text);
    if (row.asked)
        ++expected;
    settleRouting(expected);
    // An exact comparison, which catches the surplus call that settling lets through.
    EXPECT_EQ(routeCalls(), expected);
}

// The raw strings are 22 and 23 characters long, both above the limit of 20. Only a count made
// after trimming tells them apart, as 19 and 20.
const QString nineteen = QStringLiteral("  the website drafts!\n"); // 19 characters once trimmed
const QString twenty = QStringLiteral("  the website drafts!!\n");

// The limits come in pairs on either side of the boundary: 19 and 20 characters, then 19 and 20
// seconds. Both limits are inclusive, so exactly 20 is enough in each case.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClassifierRouting,
    ::testing::Values(ClassifyCase{"TwentyCharactersInTheAssistantThread", "assistant", twenty, false, -1, false, true},
                      ClassifyCase{"InsideAProject", "p1", twenty, false, -1, false, true},
                      ClassifyCase{"NineteenCharacters", "assistant", nineteen, false, -1, false, false},
                      ClassifyCase{"DelegationThread", "marlo", twenty, false, -1, false, false},
                      ClassifyCase{"SuggestionShowing", "assistant", twenty, false, -1, true, false},
                      ClassifyCase{"NineteenSecondsAfterTheLastCall", "assistant", twenty, false, 19, false, false},
                      ClassifyCase{"TwentySecondsAfterTheLastCall", "assistant", twenty, false, 20, false, true},
                      ClassifyCase{"EveryProjectClosed", "assistant", twenty, true, -1, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatViewModelProjects, TheRouterIsToldTheOpenProjectsAndTheThread)
{
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3)),
                     project(QStringLiteral("p2"), QStringLiteral("Old"), fixtureTime(4), true)});
    // No answer is scripted, so the backend's own routing replies; it picks the project because
    // the message contains its title.
    sendTyped(QStringLiteral("please update the Website copy"));
    settleRouting(1);
    std::string body;
    // Message and thread uploads are recorded too, so the routing request is picked out by path.
    for (const auto &seen : harness.backend.requests()) {
        if (seen.path == "/v1/route-project")
            body = seen.body;
    }
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
    EXPECT_EQ(sent.value(QStringLiteral("transcript")).toString(), QStringLiteral("please update the Website copy"));
    EXPECT_EQ(sent.value(QStringLiteral("current_thread_id")).toString(), QStringLiteral("assistant"));
    const QJsonArray projects = sent.value(QStringLiteral("projects")).toArray();
    // The closed project must not be offered to the router. The size is asserted first because
    // `first()` on an empty array is not valid.
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects.first().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("p1"));

    ASSERT_TRUE(vm().projectSuggestion());
    // The suggestion has to carry the id of the message that set it off, since confirming uses
    // that id to find the turn to move.
    const ChatMessage sentMessage = vm().messages(QStringLiteral("assistant")).first();
    EXPECT_EQ(
        *vm().projectSuggestion(),
        (ProjectSuggestion{QStringLiteral("p1"), QStringLiteral("Website"),
                           QStringLiteral("the message names the project"), QStringLiteral("assistant"),
                           QStringLiteral("please update the Website copy"), sentMessage.id, Source::classifier}));

    // Runs the whole path on: the view switches to the project, the turn leaves the assistant
    // thread and its text is sent again in the project.
    vm().confirmProjectSuggestion();
    EXPECT_EQ(vm().currentThreadId(), QStringLiteral("p1"));
    EXPECT_TRUE(vm().messages(QStringLiteral("assistant")).isEmpty()) << "the turn left the thread";
    ASSERT_FALSE(vm().messages(QStringLiteral("p1")).isEmpty());
    EXPECT_EQ(vm().messages(QStringLiteral("p1")).first().body, QStringLiteral("please update the Website copy"));
}

struct SurfaceCase
{
    const char *name;
    // The id the router answers with; it need not belong to a known thread.
    QString suggested;
    double confidence;
    bool shown;
};

class ClassifierAnswers : public ChatViewModelProjects, public ::testing::WithParamInterface<SurfaceCase>
{
};

// Here the call is made in each row, and what varies is whether its answer is put on screen.
TEST_P(ClassifierAnswers, AreShownOnlyWhenConfidentAndKnown)
{
    const SurfaceCase &row = GetParam();
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3)),
                     project(QStringLiteral("closed"), QStringLiteral("Archive"), fixtureTime(2), true)});
    scriptRouter(row.suggested, row.confidence, QStringLiteral("why"));
    sendTyped(QStringLiteral("a message long enough to route"));
    settleRouting(1);
    // A hidden suggestion has no fields to compare, so these rows stop here instead of reaching
    // the dereferences below.
    if (!row.shown) {
        EXPECT_FALSE(vm().projectSuggestion());
        return;
    }
    ASSERT_TRUE(vm().projectSuggestion());
    EXPECT_EQ(vm().projectSuggestion()->projectId, row.suggested);
    EXPECT_EQ(vm().projectSuggestion()->reason, QStringLiteral("why"));
}

// Confidence has an inclusive floor: 0.69 is dropped and 0.7 is shown. A closed project passes
// when the router names it, although a hand-off to one is refused. The id "deleted" matches none
// of the threads set up, so it is dropped despite its confidence of 0.9.
INSTANTIATE_TEST_SUITE_P(Rows, ClassifierAnswers,
                         ::testing::Values(SurfaceCase{"Confidence069", "p1", 0.69, false},
                                           SurfaceCase{"Confidence07", "p1", 0.7, true},
                                           SurfaceCase{"AClosedProjectMayBeSuggested", "closed", 0.9, true},
                                           SurfaceCase{"AProjectThatIsGone", "deleted", 0.9, false},
                                           SurfaceCase{"NoProject", "", 0.9, false},
                                           SurfaceCase{"TheCurrentThread", "assistant", 0.9, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The message names an open project and would normally bring up a suggestion, so the change of
// thread is what suppresses it. The switch comes before the test runs the event loop to settle the
// call.
TEST_F(ChatViewModelProjects, AnAnswerAfterTheUserSwitchedThreadsIsDropped)
{
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3)),
                     delegation(QStringLiteral("marlo"))});
    sendTyped(QStringLiteral("please update the Website copy"));
    vm().selectThread(QStringLiteral("marlo"));
    settleRouting(1);
    EXPECT_FALSE(vm().projectSuggestion());
}

TEST_F(ChatViewModelProjects, AFailedRoutingCallStillCountsAsACall)
{
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3))});
    harness.tokens.provider.idToken = std::nullopt; // the router call fails before it is sent
    sendTyped(QStringLiteral("please update the Website copy"));
    // The call never reaches the backend, so there is no count to wait for and the loop is simply
    // run for a while.
    processEventsUntil([] { return false; }, 20);
    EXPECT_FALSE(vm().projectSuggestion());

    harness.tokens.provider.idToken = QStringLiteral("id-1");
    // One second short of the limit, measured from the failed call. The token is valid again, so
    // only the waiting period can hold this message back.
    harness.clock.clock.advance(std::chrono::seconds(19));
    sendTyped(QStringLiteral("please update the Website copy again"));
    settleRouting(0);
    EXPECT_EQ(routeCalls(), 0) << "within 20 s of the failed call";

    // Brings the total to 20 seconds since the failed call. The message held back one second
    // earlier must not have restarted the period, or this one would be held back as well.
    harness.clock.clock.advance(std::chrono::seconds(1));
    sendTyped(QStringLiteral("please update the Website copy once more"));
    // The expected total is 1, not 2, because the failed call was never recorded by the backend.
    settleRouting(1);
    EXPECT_TRUE(vm().projectSuggestion());
}

// MARK: - hand-off and dismissal

TEST_F(ChatViewModelProjects, AHandOffNamesTheLastUserMessageOfTheThread)
{
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3))});
    // The trigger has to be "u2". "u1" is an older user message, "a2" is later but is a reply, and
    // "x" is later still but belongs to another thread.
    vm().setMessages({fixtureMessage(QStringLiteral("u1"), QStringLiteral("assistant"), 1, MessageRole::user,
                                     QStringLiteral("first")),
                      fixtureMessage(QStringLiteral("u2"), QStringLiteral("assistant"), 2, MessageRole::user,
                                     QStringLiteral("put this in the website project")),
                      fixtureMessage(QStringLiteral("a2"), QStringLiteral("assistant"), 3, MessageRole::assistant),
                      fixtureMessage(QStringLiteral("x"), QStringLiteral("p1"), 4, MessageRole::user)});

    vm().presentProjectSuggestion(QStringLiteral("p1"), QStringLiteral("assistant"));

    // Text and id both come from "u2", while the reason is a fixed sentence, as a hand-off brings
    // none of its own.
    EXPECT_EQ(vm().projectSuggestion(),
              (ProjectSuggestion{QStringLiteral("p1"), QStringLiteral("Website"),
                                 QStringLiteral("You asked to continue this there."), QStringLiteral("assistant"),
                                 QStringLiteral("put this in the website project"), QStringLiteral("u2"),
                                 Source::agentHandoff}));
}

struct HandOffCase
{
    const char *name;
    QString projectId;
    // Has to equal the thread on screen. The test selects no thread, so the assistant thread is
    // the current one.
    QString fromThreadId;
    bool shown;
};

class HandOffs : public ChatViewModelProjects, public ::testing::WithParamInterface<HandOffCase>
{
};

// Unlike the router's answers, a hand-off is checked as soon as it is presented, so nothing has to
// be settled.
TEST_P(HandOffs, NeedAnOpenProjectAndTheThreadOnScreen)
{
    const HandOffCase &row = GetParam();
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3)),
                     project(QStringLiteral("closed"), QStringLiteral("Archive"), fixtureTime(2), true)});
    vm().presentProjectSuggestion(row.projectId, row.fromThreadId);
    EXPECT_EQ(vm().projectSuggestion().has_value(), row.shown);
    if (row.shown) {
        // A missing trigger does not block the hand-off; it leaves both trigger fields empty, and
        // confirming then only switches threads.
        EXPECT_EQ(vm().projectSuggestion()->triggerText, QString()) << "the thread has no user message";
        EXPECT_EQ(vm().projectSuggestion()->triggerMessageId, QString());
    }
}

// Each refused row changes one input of the accepted one: a closed project, an unknown project, or
// a source thread that is not on screen.
INSTANTIATE_TEST_SUITE_P(Rows, HandOffs,
                         ::testing::Values(HandOffCase{"OpenProject", "p1", "assistant", true},
                                           HandOffCase{"ClosedProject", "closed", "assistant", false},
                                           HandOffCase{"UnknownProject", "nope", "assistant", false},
                                           HandOffCase{"AfterTheUserLeftTheThread", "p1", "elsewhere", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatViewModelProjects, AProjectIsNotSuggestedFromInsideItself)
{
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3))});
    // With "p1" open and on screen, the other hand-off conditions hold, so only the match between
    // project and source thread can refuse it.
    vm().selectThread(QStringLiteral("p1"));
    vm().presentProjectSuggestion(QStringLiteral("p1"), QStringLiteral("p1"));
    EXPECT_FALSE(vm().projectSuggestion());
}

// The quiet period belongs to the pair of thread and project, and lasts 600 seconds from the
// dismissal: 599 is still quiet and one more second ends it.
TEST_F(ChatViewModelProjects, ADismissedPairStaysQuietForTenMinutesFromBothSources)
{
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3)),
                     project(QStringLiteral("p2"), QStringLiteral("Budget"), fixtureTime(2))});
    vm().presentProjectSuggestion(QStringLiteral("p1"), QStringLiteral("assistant"));
    ASSERT_TRUE(vm().projectSuggestion());
    vm().dismissProjectSuggestion();
    EXPECT_FALSE(vm().projectSuggestion());

    harness.clock.clock.advance(std::chrono::seconds(599));
    vm().presentProjectSuggestion(QStringLiteral("p1"), QStringLiteral("assistant"));
    EXPECT_FALSE(vm().projectSuggestion()) << "hand-off";
    // A confidence of 0.95 would normally be shown, so the dismissal is what hides this answer.
    scriptRouter(QStringLiteral("p1"), 0.95);
    sendTyped(QStringLiteral("please update the Website copy"));
    // The router is still asked during the quiet period; only the display of its answer is held
    // back.
    settleRouting(1);
    EXPECT_FALSE(vm().projectSuggestion()) << "classifier";

    // Shares the thread but not the project, so the dismissal does not cover it. It stays on
    // screen for the replacement check at the end.
    vm().presentProjectSuggestion(QStringLiteral("p2"), QStringLiteral("assistant"));
    ASSERT_TRUE(vm().projectSuggestion()) << "another project for the same thread";
    EXPECT_EQ(vm().projectSuggestion()->projectId, QStringLiteral("p2"));

    harness.clock.clock.advance(std::chrono::seconds(1));
    // The quiet period is over and "p2" is still showing. A hand-off takes its place, whereas a
    // showing suggestion stops the router from even being asked.
    vm().presentProjectSuggestion(QStringLiteral("p1"), QStringLiteral("assistant"));
    EXPECT_EQ(vm().projectSuggestion()->projectId, QStringLiteral("p1")) << "a hand-off replaces a showing one";
}

// MARK: - confirming

TEST_F(ChatViewModelProjects, ConfirmingAHandOffWithoutAUserMessageOnlySwitches)
{
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3))});
    const ChatMessage reply
        = fixtureMessage(QStringLiteral("a1"), QStringLiteral("assistant"), 1, MessageRole::assistant);
    vm().setMessages({reply});
    vm().presentProjectSuggestion(QStringLiteral("p1"), QStringLiteral("assistant"));
    vm().confirmProjectSuggestion();

    EXPECT_FALSE(vm().projectSuggestion());
    EXPECT_EQ(vm().currentThreadId(), QStringLiteral("p1"));
    // The reply still belongs to the assistant thread although "p1" is now current. Equality with
    // a single message shows that nothing was moved and nothing was sent.
    EXPECT_EQ(vm().messages(), QList<ChatMessage>{reply});
}

struct MoveCase
{
    const char *name;
    QList<ChatMessage> messages;
    // Ids that must leave the assistant thread; the assistant messages not listed here must stay,
    // in their order.
    QStringList moved;
};

class MovingATurn : public ChatViewModelProjects, public ::testing::WithParamInterface<MoveCase>
{
};

// Checks the removal in three places, which are the view model's messages, the local store and the
// backend, and then the new send in the project.
TEST_P(MovingATurn, TakesTheTriggerAndItsReplyOutAndSendsTheTextInTheProject)
{
    const MoveCase &row = GetParam();
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3))});
    for (const ChatMessage &m : row.messages) {
        // Each message is put in the local store and uploaded beforehand, so that removal has a
        // real copy to act on in both.
        harness.store.saveMessage(m);
        waitForTask(harness.secondDevice.uploadMessage(m));
    }
    vm().setMessages(row.messages);
    // The text differs from the fixture message's body and has spaces around it. The project must
    // receive "move me", which shows that the suggestion's text is sent, trimmed.
    vm().setProjectSuggestion(ProjectSuggestion{QStringLiteral("p1"), QStringLiteral("Website"), QString(),
                                                QStringLiteral("assistant"), QStringLiteral("  move me\n"),
                                                QStringLiteral("u1"), Source::classifier});
    // Forgets the uploads above, so the later checks see only requests that follow the
    // confirmation.
    harness.backend.clearRequests();

    vm().confirmProjectSuggestion();

    EXPECT_FALSE(vm().projectSuggestion());
    EXPECT_EQ(vm().currentThreadId(), QStringLiteral("p1"));
    // Worked out from the row instead of written by hand: messages of other threads are skipped
    // and the moved ids removed. The first row leaves "u0" and "a2", the second "u2" and "a2".
    QStringList left;
    for (const ChatMessage &m : row.messages) {
        if (m.sessionId == QLatin1String("assistant") && !row.moved.contains(m.id))
            left.append(m.id);
    }
    EXPECT_EQ(idsOf(vm().messages(QStringLiteral("assistant"))), left);
    EXPECT_EQ(idsOf(harness.store.listMessages(QStringLiteral("assistant"))), left);
    for (const QString &id : row.moved)
        EXPECT_TRUE(harness.waitForRequest("DELETE", "/chat/sessions/assistant/messages/" + id.toStdString()))
            << id.toStdString();

    QStringList sentInProject;
    // Only user messages are compared, since the project may also hold replies, such as "other" in
    // the first row.
    for (const ChatMessage &m : vm().messages(QStringLiteral("p1"))) {
        if (m.role == MessageRole::user)
            sentInProject.append(m.body);
    }
    EXPECT_EQ(sentInProject, QStringList{QStringLiteral("move me")});
    EXPECT_EQ(vm().composer().text(), QString());
    EXPECT_EQ(routeCalls(), 0) << "a moved turn is not routed again";
}

TEST_F(ChatViewModelProjects, ConfirmingWhileTheTurnStreamsCancelsItAndSendsItsTextInTheProject)
{
    vm().setThreads({assistantThread(), project(QStringLiteral("p1"), QStringLiteral("Website"), fixtureTime(3))});
    // Holds the first turn open so that "a" and "b" are sent while it runs and are taken up
    // together as the second turn.
    const auto first = std::make_shared<Completion<bool>>();
    harness.turns->scripts.push_back({TurnStep::waitFor(first)});
    // The second turn emits some text and then waits on a completion that nothing fulfils, so it
    // is still streaming when the suggestion is confirmed.
    harness.turns->scripts.push_back({TurnStep::of(ChatStreamEvent::delta(QStringLiteral("Working on "))),
                                      TurnStep::waitFor(std::make_shared<Completion<bool>>())});

    // The texts in this test are all shorter than 20 characters, which keeps the router out of it.
    sendTyped(QStringLiteral("first"));
    ASSERT_TRUE(waitForTurns(1));
    const QString other = *sendTyped(QStringLiteral("a"));
    const QString trigger = *sendTyped(QStringLiteral("b"));
    first->complete(true);
    ASSERT_TRUE(waitForTurns(2));
    // Waits until the second reply holds partial text, so the confirmation meets a turn in
    // mid-stream. The expected body lacks the trailing space of the streamed piece.
    ASSERT_TRUE(processEventsUntil([&] {
        return replies(QStringLiteral("assistant")).size() == 2
            && replies(QStringLiteral("assistant")).last().body == QStringLiteral("Working on");
    }));
    const QString placeholder = replies(QStringLiteral("assistant")).last().id;
    // Queued behind the running batch, and must survive the confirmation and start as a turn of
    // its own.
    const QString next = *sendTyped(QStringLiteral("next"));
    vm().setProjectSuggestion(ProjectSuggestion{QStringLiteral("p1"), QStringLiteral("Website"), QString(),
                                                QStringLiteral("assistant"), QStringLiteral("b"), trigger,
                                                Source::classifier});

    vm().confirmProjectSuggestion();

    // Requests are indexed from zero, so this is the batch of "a" and "b". They share one turn,
    // and moving "b" therefore cancels the turn for both.
    EXPECT_TRUE(harness.turns->requests[1].token.isCancelled());
    const QStringList left = idsOf(vm().messages(QStringLiteral("assistant")));
    EXPECT_FALSE(left.contains(trigger));
    EXPECT_FALSE(left.contains(placeholder));
    for (const ChatMessage &m : vm().messages(QStringLiteral("assistant"))) {
        // "a" is not moved with "b"; it stays in its thread, marked as cancelled.
        if (m.id == other) {
            EXPECT_TRUE(m.cancelledAt.has_value()) << "the rest of the batch is cancelled";
        }
    }
    // The four turns are "first", the batch of "a" and "b", "next" in the assistant thread, and
    // "b" again in the project. The checks below rely on the last two starting in that order.
    ASSERT_TRUE(waitForTurns(4)) << "the thread's next batch and the moved turn both start";
    EXPECT_EQ(harness.turns->requests[2].history.last().id, next);
    EXPECT_EQ(harness.turns->requests[3].sessionId, QStringLiteral("p1"));
    EXPECT_EQ(harness.turns->requests[3].history.last().body, QStringLiteral("b"));
    EXPECT_EQ(vm().currentThreadId(), QStringLiteral("p1"));
    EXPECT_TRUE(harness.waitForRequest("DELETE", "/chat/sessions/assistant/messages/" + trigger.toStdString()));
    // The half-written reply is deleted from the backend as well as the message that triggered it.
    EXPECT_TRUE(harness.waitForRequest("DELETE", "/chat/sessions/assistant/messages/" + placeholder.toStdString()));
}

// A turn is its user message plus at most the next message of the same thread, if that is a reply.
// In the first row "other" lies between "u1" and "a1" but belongs to "p1", so it is passed over,
// and the second reply "a2" stays. In the second row "u2" follows "u1" directly, so "a2" is not
// taken.
INSTANTIATE_TEST_SUITE_P(
    Rows, MovingATurn,
    ::testing::Values(
        MoveCase{"WithTheReplyThatFollows",
                 {fixtureMessage(QStringLiteral("u0"), QStringLiteral("assistant"), 0, MessageRole::user),
                  fixtureMessage(QStringLiteral("u1"), QStringLiteral("assistant"), 1, MessageRole::user),
                  fixtureMessage(QStringLiteral("other"), QStringLiteral("p1"), 2, MessageRole::assistant),
                  fixtureMessage(QStringLiteral("a1"), QStringLiteral("assistant"), 3, MessageRole::assistant),
                  fixtureMessage(QStringLiteral("a2"), QStringLiteral("assistant"), 4, MessageRole::assistant)},
                 {"u1", "a1"}},
        MoveCase{"AFollowingUserMessageStays",
                 {fixtureMessage(QStringLiteral("u1"), QStringLiteral("assistant"), 1, MessageRole::user),
                  fixtureMessage(QStringLiteral("u2"), QStringLiteral("assistant"), 2, MessageRole::user),
                  fixtureMessage(QStringLiteral("a2"), QStringLiteral("assistant"), 3, MessageRole::assistant)},
                 {"u1"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
