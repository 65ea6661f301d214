/*
 * Checks how the view model rewrites the payload of a message for task data, catch-up drafts and
 * approval items, and tests a few pure helpers beside it. The tests of messages put a card into
 * the view model with `load`, which does not save it, so a copy found in the store later comes
 * from the change under test. They then compare the shown message, the stored one and the uploads
 * seen by the backend. Most cases are rows of a table, and the helpers run without the harness.
 */
#include "app/Chat/ChatProposals.h"
#include "core/Actions/Send/SendClient.h"
#include "core/Chat/Model/ThreadMirrors.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/ChatRoutes.h"

#include <QVariantMap>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillstead;
using namespace quillstead::test;

namespace {

const QString thread = QStringLiteral("t1");
// Contains the id held in `thread`; the two have to be changed together, or the upload checks
// would watch the wrong path.
const QString messagesPath = QStringLiteral("/chat/sessions/t1/messages");

template <typename Payload>
QByteArray encoded(const Payload &payload)
{
    return JsonEncoder::plain().encode(payload);
}

// The message must have a payload, since the optional is read without a check.
template <typename Payload>
Payload decoded(const ChatMessage &message)
{
    return JsonDecoder::plain().decode<Payload>(*message.payload);
}

// The time is fixed, so two cards made with the same arguments compare equal. A `kind` of nullopt
// makes a message that names no kind.
ChatMessage card(const QString &id, std::optional<MessageKind> kind, std::optional<QByteArray> payload,
                 const QString &body = QStringLiteral("card"))
{
    return ChatMessage(id, thread, MessageRole::assistant, body, MessageStatus::sent, fixtureTime(0), {}, std::nullopt,
                       std::nullopt, kind, std::move(payload));
}

class ChatViewModelPayloads : public ::testing::Test
{
protected:
    // `vm()` dereferences what this creates, so it has to happen before a test body or `load` uses
    // it.
    ChatViewModelPayloads() { harness.make(); }

    ChatViewModel &vm() { return *harness.vm; }
    // Fills the view model only. Tests rely on the store still being empty after this.
    void load(const QList<ChatMessage> &messages) { vm().setMessages(messages); }
    ChatMessage shown(const QString &id) const
    {
        for (const ChatMessage &message : harness.vm->messages()) {
            if (message.id == id)
                return message;
        }
        // Reports the missing message and returns an empty one, so the test goes on and the later
        // comparisons are reported too.
        ADD_FAILURE() << "no message " << id.toStdString();
        return {};
    }
    // Unlike `shown`, a missing message is a valid result here: several tests expect that nothing
    // was saved.
    std::optional<ChatMessage> stored(const QString &id) const
    {
        for (const ChatMessage &message : harness.store.listMessages(thread)) {
            if (message.id == id)
                return message;
        }
        return std::nullopt;
    }
    // The stand-in has seen every upload the view model started before this call.
    int uploadsSettled()
    {
        // A full round trip to the backend, begun after the uploads, gives these time to arrive.
        waitForTask(harness.secondDevice.pullSessions());
        // The condition is never true, so this runs the event loop for the whole 20 ms. Proving
        // that no upload came needs such a wait, since there is no event to wait for.
        processEventsUntil([] { return false; }, 20);
        return harness.requestsTo("POST", messagesPath.toStdString());
    }

    ChatViewModelHarness harness;
};

// MARK: - task metadata

enum class TaskChange { complete, reopen };

// One press on a task and its result. If `rewritten` is false the message must stay as it was, and
// `expected` is not looked at.
struct TaskMetaCase
{
    const char *name;
    std::optional<MessageKind> kind;
    std::optional<QByteArray> payload;
    TaskChange change;
    bool rewritten;                   // saved and uploaded
    std::optional<TaskMeta> expected; // the task data afterwards, when rewritten
};

const TaskMeta openTask{QStringLiteral("Send the deck"), fixtureTime(60), std::nullopt};
// The same task as `openTask` apart from its completion time, so reopening this one must give
// exactly `openTask`.
const TaskMeta doneTask{QStringLiteral("Send the deck"), fixtureTime(60), fixtureTime(30)};

DraftPayload draftWith(std::optional<TaskMeta> meta)
{
    DraftPayload draft;
    draft.channel = ThreadChannel::slack;
    draft.recipient = QStringLiteral("Marlo");
    draft.body = QStringLiteral("Can you send the deck?");
    draft.taskMeta = std::move(meta);
    return draft;
}

class TaskMetadata : public ChatViewModelPayloads, public ::testing::WithParamInterface<TaskMetaCase>
{
};

TEST_P(TaskMetadata, ChangesOnlyTheTaskDataOfTheKindsThatCarryIt)
{
    const TaskMetaCase &row = GetParam();
    // The clock is set by hand and does not move during the test, so the completion time can be
    // compared exactly.
    const QDateTime now = harness.clock.clock.now();
    const ChatMessage before = card(QStringLiteral("m1"), row.kind, row.payload);
    load({before});

    if (row.change == TaskChange::complete)
        vm().proposals().markTaskComplete(QStringLiteral("m1"));
    else
        vm().proposals().reopenTask(QStringLiteral("m1"));

    const ChatMessage after = shown(QStringLiteral("m1"));
    if (!row.rewritten) {
        EXPECT_EQ(after, before);
        EXPECT_FALSE(stored(QStringLiteral("m1")));
        // Comes last because it has to wait; the shown and the stored message can be checked at
        // once.
        EXPECT_EQ(uploadsSettled(), 0);
        return;
    }
    std::optional<TaskMeta> meta;
    // Reading the kind without a check is fine for the rows that get here, since each rewritten
    // row has one. The default branch stands for Slack, the only other kind among them, so a
    // rewritten row of a new kind needs its own case.
    switch (*row.kind) {
    case MessageKind::draft:
        meta = decoded<DraftPayload>(after).taskMeta;
        break;
    case MessageKind::emailProposal:
        meta = decoded<EmailProposalPayload>(after).taskMeta;
        break;
    default:
        meta = decoded<SlackProposalPayload>(after).taskMeta;
        break;
    }
    // A copy, because the row is constant. An open task has nullopt as its completion time, which
    // does not equal an empty QDateTime, so only the marker is replaced by the clock's time.
    std::optional<TaskMeta> expected = row.expected;
    if (expected && expected->completedAt == QDateTime())
        expected->completedAt = now;
    EXPECT_EQ(meta, expected);
    // With the old payload put back, equality proves that the body, the status, the time and all
    // else that is compared stayed the same.
    ChatMessage sameOtherwise = after;
    sameOtherwise.payload = before.payload;
    EXPECT_EQ(sameOtherwise, before) << "only the payload changes";
    EXPECT_EQ(stored(QStringLiteral("m1")), after);
    // The upload runs in the background, so the test waits for it instead of counting right away.
    EXPECT_TRUE(harness.waitForRequest("POST", messagesPath.toStdString()));
}

// A completedAt of QDateTime() in `expected` stands for the clock's now.
const TaskMeta completedNow{openTask.ask, openTask.dueAt, QDateTime()};

SlackProposalPayload slackWith(std::optional<TaskMeta> meta)
{
    SlackProposalPayload slack(QStringLiteral("U1"), QStringLiteral("Marlo"), QStringLiteral("Deck?"), std::nullopt,
                               std::nullopt, std::nullopt, ProposalStatus::pending);
    slack.taskMeta = std::move(meta);
    return slack;
}

EmailProposalPayload emailWith(std::optional<TaskMeta> meta)
{
    EmailProposalPayload email;
    email.to = {QStringLiteral("marlo@example.com"), QStringLiteral("Marlo")};
    email.subject = QStringLiteral("Deck");
    email.body = QStringLiteral("Could you send it?");
    email.taskMeta = std::move(meta);
    return email;
}

// The kind decides, not the content: the calendar row carries a draft's payload with task data and
// is still left alone. A draft without a task has nothing to complete, yet it is saved and
// uploaded. Completing a finished task again moves its time to now. `name` becomes part of the
// test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, TaskMetadata,
    ::testing::Values(TaskMetaCase{"DraftCompleted", MessageKind::draft, encoded(draftWith(openTask)),
                                   TaskChange::complete, true, completedNow},
                      TaskMetaCase{"CompletingAgainTakesTheNewTime", MessageKind::draft, encoded(draftWith(doneTask)),
                                   TaskChange::complete, true, completedNow},
                      TaskMetaCase{"DraftReopenedKeepsAskAndDue", MessageKind::draft, encoded(draftWith(doneTask)),
                                   TaskChange::reopen, true, openTask},
                      TaskMetaCase{"SlackProposal", MessageKind::slackProposal, encoded(slackWith(openTask)),
                                   TaskChange::complete, true, completedNow},
                      TaskMetaCase{"EmailProposal", MessageKind::emailProposal, encoded(emailWith(doneTask)),
                                   TaskChange::reopen, true, openTask},
                      TaskMetaCase{"DraftWithoutTaskIsStillRewritten", MessageKind::draft,
                                   encoded(draftWith(std::nullopt)), TaskChange::complete, true, std::nullopt},
                      TaskMetaCase{"CalendarProposalUntouched", MessageKind::calendarProposal,
                                   encoded(draftWith(openTask)), TaskChange::complete, false, std::nullopt},
                      TaskMetaCase{"PlainTextUntouched", std::nullopt, QByteArray(R"({"taskMeta":{"ask":"x"}})"),
                                   TaskChange::complete, false, std::nullopt},
                      TaskMetaCase{"NoPayload", MessageKind::draft, std::nullopt, TaskChange::complete, false,
                                   std::nullopt},
                      TaskMetaCase{"UndecodablePayload", MessageKind::draft, QByteArray("{not json"),
                                   TaskChange::complete, false, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Goes through three entry points with an id that is not loaded. Message "m1" is a draft with an
// open task, so a change applied to the wrong message would be seen.
TEST_F(ChatViewModelPayloads, AnUnknownMessageChangesNothing)
{
    load({card(QStringLiteral("m1"), MessageKind::draft, encoded(draftWith(openTask)))});
    const QList<ChatMessage> before = vm().messages();
    vm().proposals().markTaskComplete(QStringLiteral("other"));
    vm().proposals().setApprovalDecision(QStringLiteral("other"), QStringLiteral("i1"),
                                         ApprovalRequestPayload::Decision::approved, std::nullopt);
    vm().updateCatchupDraft(QStringLiteral("other"), [](CatchupDraftPayload &p) { p.setDraft(QStringLiteral("x")); });
    EXPECT_EQ(vm().messages(), before);
    EXPECT_TRUE(harness.store.listMessages(thread).isEmpty());
}

// MARK: - catch-up drafts

CatchupDraftPayload catchupDraft(bool local, const QString &userState)
{
    CatchupDraftPayload draft;
    draft.channel = QStringLiteral("imessage");
    draft.sender = QStringLiteral("Marlo");
    // Dismissals are recorded under this handle, and the test below looks it up there.
    draft.handle = QStringLiteral("+15550100");
    draft.inbound = QStringLiteral("Dinner Friday?");
    // The cards below use the same text as their body, so it is visible whether the body followed
    // a change of the draft.
    draft.setDraft(QStringLiteral("Sounds good"));
    draft.local = local;
    draft.userState = userState;
    return draft;
}

// `expectedBody` and `expectedDraft` are separate because they part ways when the draft is
// emptied. `uploaded` and `dismissed` depend on `local` and `userState`, not on the edit.
struct CatchupCase
{
    const char *name;
    bool local;
    const char *userState;
    std::function<void(CatchupDraftPayload &)> change;
    QString expectedBody;
    QString expectedDraft;
    std::optional<QStringList> expectedParts;
    bool uploaded;
    bool dismissed;
};

class CatchupDraftUpdates : public ChatViewModelPayloads, public ::testing::WithParamInterface<CatchupCase>
{
};

TEST_P(CatchupDraftUpdates, RewriteThePayloadAndTheBodyAndSyncOnlyWhatIsNotLocal)
{
    const CatchupCase &row = GetParam();
    load({card(QStringLiteral("d1"), MessageKind::catchupDraft,
               encoded(catchupDraft(row.local, QString::fromLatin1(row.userState))), QStringLiteral("Sounds good"))});

    vm().updateCatchupDraft(QStringLiteral("d1"), row.change);

    const ChatMessage after = shown(QStringLiteral("d1"));
    const CatchupDraftPayload payload = decoded<CatchupDraftPayload>(after);
    EXPECT_EQ(after.body, row.expectedBody);
    EXPECT_EQ(payload.draft(), row.expectedDraft);
    EXPECT_EQ(payload.draftParts, row.expectedParts);
    // Holds for local drafts too: they are saved on this device and just not uploaded.
    EXPECT_EQ(stored(QStringLiteral("d1")), after);
    if (row.uploaded) {
        EXPECT_TRUE(harness.waitForRequest("POST", messagesPath.toStdString()));
    } else {
        // For a local draft the test has to wait and then find no request at all.
        EXPECT_EQ(uploadsSettled(), 0);
    }
    // True only for a draft that is both local and skipped; the rows cover all four combinations.
    EXPECT_EQ(vm().loadIMessageDismissed().contains(QStringLiteral("+15550100")), row.dismissed);
}

// Returns a function that owns its copy of the text, since it is kept in a row and called later.
const auto editText = [](QString text) { return [text](CatchupDraftPayload &p) { p.setDraft(text); }; };
// Goes through `setCatchupDraftParts`, which has to keep the parts and the joined draft in step.
const auto editParts = [](QStringList parts) {
    return [parts](CatchupDraftPayload &p) { ChatViewModel::setCatchupDraftParts(p, parts); };
};
const QStringList threeParts{QStringLiteral("Sure"), QStringLiteral("Friday works"), QStringLiteral("7?")};

// Three parts are kept as a list and joined with line breaks, so the body becomes "Sure\nFriday
// works\n7?". A single part is just a plain draft, and the list is left unset. Emptying the draft
// saves an empty text in the payload while the body keeps "Sounds good".
INSTANTIATE_TEST_SUITE_P(
    Rows, CatchupDraftUpdates,
    ::testing::Values(CatchupCase{"ServerDraftIsUploaded", false, "pending", editText(QStringLiteral("Yes!")), "Yes!",
                                  "Yes!", std::nullopt, true, false},
                      CatchupCase{"LocalSkippedDraftIsRecordedAsDismissed", true, "skipped",
                                  editText(QStringLiteral("Yes!")), "Yes!", "Yes!", std::nullopt, false, true},
                      CatchupCase{"LocalPendingDraftStaysHere", true, "pending", editText(QStringLiteral("Yes!")),
                                  "Yes!", "Yes!", std::nullopt, false, false},
                      CatchupCase{"ServerSkippedDraftIsNotRecorded", false, "skipped", editText(QStringLiteral("Yes!")),
                                  "Yes!", "Yes!", std::nullopt, true, false},
                      CatchupCase{"EmptiedDraftKeepsTheBody", false, "pending", editText(QString()), "Sounds good", "",
                                  std::nullopt, true, false},
                      CatchupCase{"OnePartClearsTheParts", false, "pending", editParts({QStringLiteral("Only")}),
                                  "Only", "Only", std::nullopt, true, false},
                      CatchupCase{"ThreePartsAreKeptAndJoined", false, "pending", editParts(threeParts),
                                  "Sure\nFriday works\n7?", "Sure\nFriday works\n7?", threeParts, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatViewModelPayloads, ACatchupUpdateOfAPayloadOfAnotherKindChangesNothing)
{
    // The JSON is well formed but belongs to another kind, so this differs from the rows with
    // broken JSON.
    const ChatMessage approval
        = card(QStringLiteral("a1"), MessageKind::approvalRequest, QByteArray(R"({"title":"x","items":[]})"));
    load({approval});
    vm().updateCatchupDraft(QStringLiteral("a1"), editText(QStringLiteral("Yes!")));
    EXPECT_EQ(shown(QStringLiteral("a1")), approval);
    EXPECT_FALSE(stored(QStringLiteral("a1")));
}

TEST_F(ChatViewModelPayloads, DismissedHandlesKeepTheLatestTimeInWholeSeconds)
{
    // The 890 milliseconds are there to be lost: the saved text and the value read back both end
    // at the full second.
    harness.clock.clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));
    // An empty handle must not even create the setting.
    vm().recordIMessageDismissed(QString());
    EXPECT_FALSE(harness.env.defaults.store().contains(QStringLiteral("quillstead.imessage.catchup_dismissed")));

    vm().recordIMessageDismissed(QStringLiteral("a@example.com"));
    // The second recording of the same handle replaces the first. The map keeps one entry, with
    // 06:06:07 instead of 05:06:07.
    harness.clock.clock.advance(std::chrono::hours(1));
    vm().recordIMessageDismissed(QStringLiteral("a@example.com"));

    const QVariantMap stored
        = harness.env.defaults.store().value(QStringLiteral("quillstead.imessage.catchup_dismissed")).toMap();
    EXPECT_EQ(stored, (QVariantMap{{QStringLiteral("a@example.com"), QStringLiteral("2026-03-04T06:06:07Z")}}));
    // Reads the saved text back, which proves that writing and reading agree on the format and on
    // UTC.
    EXPECT_EQ(vm().loadIMessageDismissed(),
              (QHash<QString, QDateTime>{
                  {QStringLiteral("a@example.com"), QDateTime(QDate(2026, 3, 4), QTime(6, 6, 7), Qt::UTC)}}));
}

// `stored` is a QVariant so that a row can hold values of the wrong shape.
struct StoredDismissalsCase
{
    const char *name;
    QVariant stored;
    QHash<QString, QDateTime> loaded;
};

class StoredDismissals : public ChatViewModelPayloads, public ::testing::WithParamInterface<StoredDismissalsCase>
{
};

TEST_P(StoredDismissals, ReadOnlyTheEntriesThatAreDates)
{
    const StoredDismissalsCase &row = GetParam();
    // Written directly to the settings, since `recordIMessageDismissed` would not produce such
    // values.
    harness.env.defaults.store().set(QStringLiteral("quillstead.imessage.catchup_dismissed"), row.stored);
    EXPECT_EQ(vm().loadIMessageDismissed(), row.loaded);
}

// Text that is not a date in the expected form drops only its own entry; even a blank in place of
// the "T" is enough for that. A value that is not text, like 42, makes the whole map read as
// empty, and the good entry "a" is lost with it.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoredDismissals,
    ::testing::Values(StoredDismissalsCase{"NotIsoLeftOut",
                                           QVariantMap{{QStringLiteral("a"), QStringLiteral("2026-01-02T03:04:05Z")},
                                                       {QStringLiteral("b"), QStringLiteral("yesterday")},
                                                       {QStringLiteral("c"), QStringLiteral("2026-01-02 03:04:05")}},
                                           {{QStringLiteral("a"),
                                             QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)}}},
                      StoredDismissalsCase{"NotADictionaryReadsEmpty", QVariant(QStringLiteral("a")), {}},
                      StoredDismissalsCase{"AValueThatIsNotTextReadsEmpty",
                                           QVariantMap{{QStringLiteral("a"), QStringLiteral("2026-01-02T03:04:05Z")},
                                                       {QStringLiteral("b"), 42}},
                                           {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The old value is no map, so there is nothing to merge with. The recording starts a new map
// holding just "h".
TEST_F(ChatViewModelPayloads, ARecordingReplacesAStoredValueOfTheWrongShape)
{
    harness.env.defaults.store().set(QStringLiteral("quillstead.imessage.catchup_dismissed"), QStringLiteral("junk"));
    vm().recordIMessageDismissed(QStringLiteral("h"));
    EXPECT_EQ(vm().loadIMessageDismissed().keys(), QList<QString>{QStringLiteral("h")});
}

// MARK: - pure helpers

struct LinearCopyCase
{
    const char *name;
    // An exception pointer can carry an error of any type and can also be null, and the rows use
    // both.
    std::exception_ptr error;
    QString text;
};

class LinearSendFailureCopy : public ::testing::TestWithParam<LinearCopyCase>
{
};

TEST_P(LinearSendFailureCopy, NamesWhatWentWrong)
{
    EXPECT_EQ(ChatViewModel::linearSendFailureCopy(GetParam().error), GetParam().text);
}

using SendError = SendClient::SendError;
// The answer for whatever has no text of its own; four rows below expect it.
const QString tryAgain = QStringLiteral("Couldn't post to Linear — try again.");

// Among the HTTP errors shown, 404 means that the connection is missing and gets its own advice,
// while 500 falls back to the general text. An error that is no `SendError` and a null pointer
// must also end there. Rethrowing a null pointer is undefined, so the null case needs care in the
// helper.
INSTANTIATE_TEST_SUITE_P(
    Rows, LinearSendFailureCopy,
    ::testing::Values(
        LinearCopyCase{"NotSignedIn", std::make_exception_ptr(SendError(SendError::Kind::notSignedIn)),
                       QStringLiteral("You're signed out — sign in again to send.")},
        LinearCopyCase{"RecipientNotAllowed", std::make_exception_ptr(SendError(SendError::Kind::recipientNotAllowed)),
                       QStringLiteral("Linear refused this reply target.")},
        LinearCopyCase{"DraftTooLarge", std::make_exception_ptr(SendError(SendError::Kind::draftTooLarge)),
                       QStringLiteral("That reply is too long for Linear.")},
        LinearCopyCase{"Http404", std::make_exception_ptr(SendError::http(404)),
                       QStringLiteral("Linear isn't connected — reconnect it on the Integrations page.")},
        LinearCopyCase{"Http500", std::make_exception_ptr(SendError::http(500)), tryAgain},
        LinearCopyCase{"PolicyBlocked", std::make_exception_ptr(SendError(SendError::Kind::policyBlocked)), tryAgain},
        LinearCopyCase{"OtherError", std::make_exception_ptr(std::runtime_error("boom")), tryAgain},
        LinearCopyCase{"NoError", std::exception_ptr(), tryAgain}),
    [](const auto &info) { return std::string(info.param.name); });

// `mirrors` is nullopt, not an empty list, when there is nothing to mirror.
struct MirrorCase
{
    const char *name;
    std::optional<QString> originating;
    std::optional<QStringList> mirrors;
};

class MirrorList : public ::testing::TestWithParam<MirrorCase>
{
};

TEST_P(MirrorList, ShowsADraftInTheThreadThatAskedForIt)
{
    // The draft's own thread is always "marlo" here, so a row varies only the thread that asked
    // for it.
    EXPECT_EQ(ThreadMirrors::mirrorList(GetParam().originating, QStringLiteral("marlo")), GetParam().mirrors);
}

// A mirror is needed only if the asking thread is known and is not the draft's own. Otherwise the
// draft would be listed a second time in the thread it already lives in.
INSTANTIATE_TEST_SUITE_P(
    Rows, MirrorList,
    ::testing::Values(MirrorCase{"Absent", std::nullopt, std::nullopt}, MirrorCase{"Empty", QString(), std::nullopt},
                      MirrorCase{"SameThread", QStringLiteral("marlo"), std::nullopt},
                      MirrorCase{"OtherThread", QStringLiteral("assistant"), QStringList{QStringLiteral("assistant")}}),
    [](const auto &info) { return std::string(info.param.name); });

struct CalendarBodyCase
{
    const char *name;
    QStringList titles;
    QString body;
};

class CalendarEventsBody : public ::testing::TestWithParam<CalendarBodyCase>
{
};

TEST_P(CalendarEventsBody, CountsTheEvents)
{
    CalendarEventsViewPayload payload;
    // Only the title is filled in, as the expected bodies are made from nothing but the titles and
    // their number.
    for (const QString &title : GetParam().titles) {
        CalendarEventsViewPayload::CalendarEvent event;
        event.summary = title;
        payload.events.append(event);
    }
    EXPECT_EQ(ChatProposals::calendarEventsBody(payload), GetParam().body);
}

// A single event is shown by its title. From two events on the titles give way to the count, and
// an empty list has a text of its own.
INSTANTIATE_TEST_SUITE_P(
    Rows, CalendarEventsBody,
    ::testing::Values(CalendarBodyCase{"None", {}, QStringLiteral("No events")},
                      CalendarBodyCase{"One", {QStringLiteral("Standup")}, QStringLiteral("Standup")},
                      CalendarBodyCase{"Two", {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("2 events")},
                      CalendarBodyCase{"Twelve", QStringList(12, QStringLiteral("x")), QStringLiteral("12 events")}),
    [](const auto &info) { return std::string(info.param.name); });

// `expected` equals `text` in the rows where nothing is cut.
struct CompactCase
{
    const char *name;
    QString text;
    QString expected;
};

class CompactResponseBody : public ::testing::TestWithParam<CompactCase>
{
};

TEST_P(CompactResponseBody, KeepsTheHeadAndTheTailOfALongBody)
{
    EXPECT_EQ(ChatProposals::compactResponseBody(GetParam().text), GetParam().expected);
}

// n characters, each the digit of its position modulo 10 after `mark`.
QString digits(int n, QChar mark = QLatin1Char('a'))
{
    QString text;
    // The changing digits make a cut at the wrong place visible, which a run of equal characters
    // would hide. For example `digits(12)` gives "a12345678901".
    for (int i = 0; i < n; ++i)
        text.append(i == 0 ? mark : QChar(u'0' + i % 10));
    return text;
}

// Three emoji of two code units each and two joiners of one unit make 3 * 2 + 2 = 8.
const QString family = QStringLiteral(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character, 8 code units
// One character over the limit of 2000, the shortest text that is cut.
const QString longText = digits(2001);
const QString emojiText = QString(family).repeated(2001);

// At 2000 characters the text stays whole. At 2001 the first 1500 and the last 500 stay and 1 is
// omitted, so with the marker the result is even longer than the input. The emoji rows repeat both
// cases with 8 code units per character: 2000 of them are 16000 units and still stay whole, and a
// cut must not split a family into its parts.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompactResponseBody,
    ::testing::Values(
        CompactCase{"Empty", QString(), QString()}, CompactCase{"Exactly2000", digits(2000), digits(2000)},
        CompactCase{"2001", longText,
                    longText.left(1500) + QStringLiteral("\n… [1 chars omitted] …\n") + longText.right(500)},
        CompactCase{"CountsCharactersNotCodeUnits", QString(family).repeated(2000), QString(family).repeated(2000)},
        CompactCase{"CutsBetweenCharacters", emojiText,
                    QString(family).repeated(1500) + QStringLiteral("\n… [1 chars omitted] …\n")
                        + QString(family).repeated(500)}),
    [](const auto &info) { return std::string(info.param.name); });

// MARK: - approval items

using Decision = ApprovalRequestPayload::Decision;

// Makes one item per decision, with ids counted from 1, so `decisions[0]` belongs to "i1". All
// items have the same two fields, which lets a test rebuild the request to see what an item looked
// like before.
ApprovalRequestPayload approvalRequest(QList<Decision> decisions)
{
    ApprovalRequestPayload payload;
    payload.title = QStringLiteral("Send these?");
    for (qsizetype i = 0; i < decisions.size(); ++i) {
        ApprovalRequestPayload::Item item;
        item.id = QStringLiteral("i%1").arg(i + 1);
        item.title = QStringLiteral("Item %1").arg(i + 1);
        item.fields = {{QStringLiteral("To"), QStringLiteral("marlo@example.com"), false, true},
                       {QStringLiteral("Note"), QStringLiteral("fixed"), true, false}};
        item.decision = decisions[i];
        payload.items.append(item);
    }
    return payload;
}

enum class Press { approveOne, skipOne, approveAll };

// `itemEdits` has two ways to say that nothing is edited, nullopt and an empty map, and there are
// rows for both.
struct ApprovalCase
{
    const char *name;
    QList<Decision> before;
    Press press;
    std::optional<QHash<QString, QString>> itemEdits; // for i1; approve-all gets {i1: edits}
    QList<Decision> after;
    QHash<QString, QString> i1Values; // label -> value of item i1 afterwards
};

class ApprovalDecisions : public ChatViewModelPayloads, public ::testing::WithParamInterface<ApprovalCase>
{
};

TEST_P(ApprovalDecisions, ChangeTheItemsAndKeepTheRestOfTheMessage)
{
    const ApprovalCase &row = GetParam();
    const ChatMessage before
        = card(QStringLiteral("a1"), MessageKind::approvalRequest, encoded(approvalRequest(row.before)));
    load({before});

    switch (row.press) {
    case Press::approveOne:
        vm().proposals().setApprovalDecision(QStringLiteral("a1"), QStringLiteral("i1"), Decision::approved,
                                             row.itemEdits);
        break;
    case Press::skipOne:
        vm().proposals().setApprovalDecision(QStringLiteral("a1"), QStringLiteral("i1"), Decision::skipped,
                                             row.itemEdits);
        break;
    case Press::approveAll:
        // This call takes the edits grouped by item id, unlike the single press, which names its
        // item separately. The row's edits are therefore wrapped under "i1".
        vm().proposals().approveAllApprovalItems(
            QStringLiteral("a1"),
            row.itemEdits ? ChatProposals::ApprovalEdits{{QStringLiteral("i1"), *row.itemEdits}}
                          : ChatProposals::ApprovalEdits{});
        break;
    }

    const ChatMessage after = shown(QStringLiteral("a1"));
    const ApprovalRequestPayload payload = decoded<ApprovalRequestPayload>(after);
    QList<Decision> decisions;
    for (const auto &item : payload.items)
        decisions.append(item.decision);
    EXPECT_EQ(decisions, row.after);
    QHash<QString, QString> values;
    // Each row has at least one item, so `first()` is valid here.
    for (const auto &field : payload.items.first().fields)
        values.insert(field.label, field.value);
    EXPECT_EQ(values, row.i1Values);
    // Starts at the second item, since edits are aimed at the first one only. The approve-all row
    // with edits depends on this to show that they do not spill over.
    for (qsizetype i = 1; i < payload.items.size(); ++i)
        EXPECT_EQ(payload.items[i].fields, approvalRequest(row.before).items[i].fields) << "other items keep fields";
    // The request itself stays pending even in rows where every item ends up decided; a decision
    // on an item does not settle the whole request.
    EXPECT_EQ(payload.status, ProposalStatus::pending);

    // As with the task data, putting the old payload back shows that nothing else in the message
    // has changed.
    ChatMessage sameOtherwise = after;
    sameOtherwise.payload = before.payload;
    EXPECT_EQ(sameOtherwise, before);
    // Expected in every row, including the one whose edit matches no field, because the decision
    // has changed there too.
    EXPECT_EQ(stored(QStringLiteral("a1")), after);
    EXPECT_TRUE(harness.waitForRequest("POST", messagesPath.toStdString()));
}

const QHash<QString, QString> untouched{{QStringLiteral("To"), QStringLiteral("marlo@example.com")},
                                        {QStringLiteral("Note"), QStringLiteral("fixed")}};
// Names one field only. The rows that use it expect "Note" to keep its value, so edits are merged
// by label and do not replace the whole set of fields.
const QHash<QString, QString> newTo{{QStringLiteral("To"), QStringLiteral("sam@example.com")}};

// A press on approve is a toggle: approving an approved item takes it back to pending. Skipping an
// approved item moves it straight to skipped. Approve-all is no toggle, so it changes pending
// items and leaves approved and skipped ones as they are. An edit is applied on a skip as well as
// on an approval, and an unknown label adds no field.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApprovalDecisions,
    ::testing::Values(
        ApprovalCase{"ApproveOnce",
                     {Decision::pending, Decision::pending},
                     Press::approveOne,
                     std::nullopt,
                     {Decision::approved, Decision::pending},
                     untouched},
        ApprovalCase{"ApproveTwiceUndoes",
                     {Decision::approved, Decision::pending},
                     Press::approveOne,
                     std::nullopt,
                     {Decision::pending, Decision::pending},
                     untouched},
        ApprovalCase{
            "SkipAnApproved", {Decision::approved}, Press::skipOne, std::nullopt, {Decision::skipped}, untouched},
        ApprovalCase{"EmptyEditsOnlyToggle",
                     {Decision::pending},
                     Press::approveOne,
                     QHash<QString, QString>{},
                     {Decision::approved},
                     untouched},
        ApprovalCase{"EditsApplyToTheItem",
                     {Decision::pending, Decision::pending},
                     Press::approveOne,
                     newTo,
                     {Decision::approved, Decision::pending},
                     {{QStringLiteral("To"), QStringLiteral("sam@example.com")},
                      {QStringLiteral("Note"), QStringLiteral("fixed")}}},
        ApprovalCase{"ANonEditableFieldIsStillReplaced",
                     {Decision::pending},
                     Press::skipOne,
                     QHash<QString, QString>{{QStringLiteral("Note"), QStringLiteral("changed")}},
                     {Decision::skipped},
                     {{QStringLiteral("To"), QStringLiteral("marlo@example.com")},
                      {QStringLiteral("Note"), QStringLiteral("changed")}}},
        ApprovalCase{"AnUnknownLabelChangesNothing",
                     {Decision::pending},
                     Press::approveOne,
                     QHash<QString, QString>{{QStringLiteral("Subject"), QStringLiteral("x")}},
                     {Decision::approved},
                     untouched},
        ApprovalCase{"ApproveAllLeavesSkippedAlone",
                     {Decision::pending, Decision::skipped, Decision::approved},
                     Press::approveAll,
                     std::nullopt,
                     {Decision::approved, Decision::skipped, Decision::approved},
                     untouched},
        ApprovalCase{"ApproveAllWithEdits",
                     {Decision::pending, Decision::pending},
                     Press::approveAll,
                     newTo,
                     {Decision::approved, Decision::approved},
                     {{QStringLiteral("To"), QStringLiteral("sam@example.com")},
                      {QStringLiteral("Note"), QStringLiteral("fixed")}}}),
    [](const auto &info) { return std::string(info.param.name); });

// An unknown item is treated differently from an unknown message. No item changes here, neither
// its decision nor its fields, but the message is still written to the store.
TEST_F(ChatViewModelPayloads, AnUnknownItemStillSavesTheEditsMergedForIt)
{
    load({card(QStringLiteral("a1"), MessageKind::approvalRequest, encoded(approvalRequest({Decision::pending})))});
    vm().proposals().setApprovalDecision(QStringLiteral("a1"), QStringLiteral("gone"), Decision::approved,
                                         QHash<QString, QString>{{QStringLiteral("To"), QStringLiteral("x")}});
    const ApprovalRequestPayload payload = decoded<ApprovalRequestPayload>(shown(QStringLiteral("a1")));
    EXPECT_EQ(payload.items.first().decision, Decision::pending);
    EXPECT_EQ(payload.items.first().fields.first().value, QStringLiteral("marlo@example.com"));
    EXPECT_TRUE(stored(QStringLiteral("a1")));
}

TEST_F(ChatViewModelPayloads, AnApprovalPressOnAMessageThatIsNoApprovalRequestChangesNothing)
{
    // The first message has neither kind nor payload. The second has the right kind, but its
    // payload is an array where an object is needed. Each gets one of the two calls, and neither
    // may be changed or saved.
    const QList<ChatMessage> before{card(QStringLiteral("t"), std::nullopt, std::nullopt),
                                    card(QStringLiteral("d"), MessageKind::approvalRequest, QByteArray("[1]"))};
    load(before);
    vm().proposals().setApprovalDecision(QStringLiteral("t"), QStringLiteral("i1"), Decision::approved, std::nullopt);
    vm().proposals().approveAllApprovalItems(QStringLiteral("d"), {});
    EXPECT_EQ(vm().messages(), before);
    EXPECT_TRUE(harness.store.listMessages(thread).isEmpty());
}

TEST_F(ChatViewModelPayloads, TwoQuickPressesApplyInOrder)
{
    load({card(QStringLiteral("a1"), MessageKind::approvalRequest,
               encoded(approvalRequest({Decision::pending, Decision::pending})))});
    vm().proposals().setApprovalDecision(QStringLiteral("a1"), QStringLiteral("i1"), Decision::approved, std::nullopt);
    // Follows with no event loop in between, so it has to build on the result of the first press.
    // Working from the payload as loaded would lose the approval of "i1".
    vm().proposals().setApprovalDecision(QStringLiteral("a1"), QStringLiteral("i2"), Decision::skipped, std::nullopt);
    // Read from the store without waiting, so both changes must be saved by the time the calls
    // return.
    const ApprovalRequestPayload payload = decoded<ApprovalRequestPayload>(*stored(QStringLiteral("a1")));
    EXPECT_EQ(payload.items[0].decision, Decision::approved);
    EXPECT_EQ(payload.items[1].decision, Decision::skipped);
}

} // namespace
