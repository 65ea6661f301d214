// Approving proposal cards: the generic apply routine's guards and transitions, and the steps of the
// kinds whose own plugin carries them out.

#include "tests/app/Chat/ChatViewModelFixture.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ProposalNeighbours.h"
#include "app/Main/Thread/Cards/ChatCardActions.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/HeldUploadsPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedProposalPlugin.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Counts the refreshes asked for and finishes at once, so a test can tell whether applying a card
// led to one.
class CountingRemindersRefresh final : public RemindersRefresh
{
public:
    QCoro::Task<void> refresh() override
    {
        ++refreshes;
        co_return;
    }
    int refreshes = 0;
};

// Replaces the calendar plugin with a scripted one. The script is shared with the plugin: a test
// sets its answer, gate or failure beforehand and afterwards reads in applied which payloads the
// step received. Members are initialised before the constructor body, so the script exists when it
// is handed over.
class ChatViewModelApply : public ChatViewModelFixture
{
protected:
    ChatViewModelApply() { plugins = withScriptedProposal(QStringLiteral("calendar"), calendar); }

    // Puts a calendar card into thread t1 with the given status and returns the card's id, the
    // second half of what insertCard gives back. Any starting state can be set up this way without
    // going through an approval.
    QString insertCalendar(ProposalStatus status = ProposalStatus::pending)
    {
        CalendarProposalPayload payload;
        payload.title = QStringLiteral("Lunch");
        payload.status = status;
        return vm().proposals().insertCard(QStringLiteral("t1"), payload).second;
    }

    // The card as the view model holds it now. Empty when the message is gone, has no payload or
    // its payload does not decode. Compare with storedStatus, which reads the store: the two
    // differ while a step runs.
    std::optional<CalendarProposalPayload> shown(const QString &id)
    {
        const ChatMessage *m = find(id);
        return m && m->payload ? ProposalPayloadKinds::decodeAs<CalendarProposalPayload>(*m->payload) : std::nullopt;
    }
    std::optional<ProposalStatus> storedStatus(const QString &id)
    {
        for (const ChatMessage &m : store().listMessages(QStringLiteral("t1"))) {
            if (m.id == id)
                return ProposalPayloadKinds::proposalStatus(m);
        }
        return std::nullopt;
    }

    // Approves and waits until the step is over. A test that looks at the card during the step
    // calls apply itself and keeps the task.
    ProposalStatus approve(const QString &id, ProposalApproval approval = ProposalApproval::user)
    {
        return waitForTask(vm().proposals().apply(id, approval));
    }

    ScopedRecordingAnalytics analytics;
    std::shared_ptr<ProposalScript<CalendarProposalPayload>> calendar
        = std::make_shared<ProposalScript<CalendarProposalPayload>>();
};

} // namespace

TEST_F(ChatViewModelApply, OnlyACardThatIsNeitherExecutingNorAppliedRunsItsStep)
{
    struct Row
    {
        ProposalStatus from;
        bool runs;
    };
    // A failed or rejected card can be approved again. An executing or applied one is left alone,
    // and apply answers with the status the card already has.
    const std::vector<Row> rows{
        {ProposalStatus::pending, true},    {ProposalStatus::failed, true},   {ProposalStatus::rejected, true},
        {ProposalStatus::executing, false}, {ProposalStatus::applied, false},
    };
    for (const Row &row : rows) {
        const std::string name = rawValue(row.from).toStdString();
        // The script and the analytics sink live through all rows, so the script's record is
        // cleared and the events are counted from where the previous row left them.
        calendar->applied.clear();
        const QString id = insertCalendar(row.from);
        const int eventsBefore = analytics.sink->named(QStringLiteral("proposal_approved")).size();
        const ProposalStatus result = approve(id);
        EXPECT_EQ(calendar->applied.size(), row.runs ? 1 : 0) << name;
        EXPECT_EQ(result, row.runs ? ProposalStatus::applied : row.from) << name;
        EXPECT_EQ(shown(id)->status, result) << name;
        EXPECT_EQ(storedStatus(id), result) << name;
        EXPECT_EQ(analytics.sink->named(QStringLiteral("proposal_approved")).size(), eventsBefore + (row.runs ? 1 : 0))
            << name;
    }
}

TEST_F(ChatViewModelApply, ASecondApproveWhileTheFirstRunsDoesNothingEvenAfterASyncReplacedTheCard)
{
    // An open gate holds the step after it has recorded its payload, which keeps the card
    // executing until complete is called.
    calendar->gate = Completion<bool>();
    const QString id = insertCalendar();
    // Taken while the card is still pending, to be put back later in the way a pull would replace
    // the list.
    const QList<ChatMessage> beforeApprove = vm().messages();
    auto first = vm().proposals().apply(id, ProposalApproval::user);
    ASSERT_TRUE(processEventsUntil([&] { return calendar->applied.size() == 1; }));

    // Executing is shown, never stored; the step received the executing payload.
    EXPECT_EQ(shown(id)->status, ProposalStatus::executing);
    EXPECT_EQ(storedStatus(id), ProposalStatus::pending);
    EXPECT_EQ(calendar->applied.first().status, ProposalStatus::executing);
    EXPECT_EQ(waitForTask(vm().proposals().apply(id, ProposalApproval::automatic)), ProposalStatus::executing);

    // A pull puts the stored, pending copy back while the step still runs: still refused.
    vm().setMessages(beforeApprove);
    // The shown card says pending again, so its status alone cannot be the reason for the refusal.
    // The running approval has to be remembered apart from the message, or the event would be
    // created twice.
    EXPECT_EQ(waitForTask(vm().proposals().apply(id, ProposalApproval::user)), ProposalStatus::executing);
    EXPECT_EQ(calendar->applied.size(), 1);

    calendar->gate->complete(true);
    // The result of the first approval still reaches the card that replaced the original one, and
    // it is stored and reported once.
    EXPECT_EQ(waitForTask(std::move(first)), ProposalStatus::applied);
    EXPECT_EQ(storedStatus(id), ProposalStatus::applied);
    EXPECT_EQ(calendar->applied.size(), 1);
    EXPECT_EQ(analytics.sink->named(QStringLiteral("proposal_approved")).size(), 1);
}

TEST_F(ChatViewModelApply, AStepThatFailsThrowsOrEndsUnfinishedIsStoredFailed)
{
    struct Row
    {
        const char *name;
        std::function<void(ProposalScript<CalendarProposalPayload> &)> script;
        QString error;
    };
    // Only a step that reports failed supplies its own text. One that throws, or that ends in
    // pending or executing, is no proper ending and gets the general message, so no card stays
    // executing for good.
    const std::vector<Row> rows{
        {"failed with its reason",
         [](auto &s) {
             s.answer = {ProposalStatus::failed, QStringLiteral("Couldn't create event: 500"), std::nullopt};
         },
         QStringLiteral("Couldn't create event: 500")},
        {"threw", [](auto &s) { s.throws = true; }, QStringLiteral("Something went wrong. Try again.")},
        {"ended pending",
         [](auto &s) {
             s.answer = {ProposalStatus::pending, std::nullopt, std::nullopt};
         },
         QStringLiteral("Something went wrong. Try again.")},
        {"ended executing",
         [](auto &s) {
             s.answer = {ProposalStatus::executing, std::nullopt, std::nullopt};
         },
         QStringLiteral("Something went wrong. Try again.")},
    };
    // Assigns through the pointer, so the plugin's script starts afresh in each row and nothing,
    // such as throws, carries over from the row before.
    for (const Row &row : rows) {
        *calendar = ProposalScript<CalendarProposalPayload>();
        row.script(*calendar);
        const QString id = insertCalendar();
        EXPECT_EQ(approve(id), ProposalStatus::failed) << row.name;
        EXPECT_EQ(shown(id)->status, ProposalStatus::failed) << row.name;
        EXPECT_EQ(shown(id)->errorMessage, row.error) << row.name;
        EXPECT_EQ(storedStatus(id), ProposalStatus::failed) << row.name;
    }
    // None of these failures counts as an approval. A write blocked by policy is also stored as
    // failed but is reported, as the next test shows.
    EXPECT_TRUE(analytics.sink->named(QStringLiteral("proposal_approved")).isEmpty());
}

TEST_F(ChatViewModelApply, TheOrganisationsAnswersDecideTheCardAndTheNotice)
{
    LoopbackServer peer;
    QStringList notices;
    // Collects the texts that are shown apart from the card. The handler refers to a local list,
    // which is emptied for each row.
    vm().proposals().onPolicyNotice = [&](QString text) { notices.append(text); };

    struct Row
    {
        const char *name;
        int status;
        QByteArray body;
        ProposalStatus result;
        std::optional<QString> error;
        QStringList notices;
        bool reported;
    };
    // Status and body decide together. Two rows answer 403, but only the one whose error is
    // "policy_blocked" gives the policy text, a notice and an event; the other is a plain "HTTP
    // 403". The 202 counts as applied, with a notice that an admin still has to approve.
    const std::vector<Row> rows{
        {"blocked",
         403,
         R"({"error":"policy_blocked","reason":"No"})",
         ProposalStatus::failed,
         OrgPolicyCopy::blockedCard,
         {OrgPolicyCopy::blockedCard},
         true},
        {"held for an admin",
         202,
         R"({"status":"pending_admin_approval","approval_id":"a1"})",
         ProposalStatus::applied,
         std::nullopt,
         {OrgPolicyCopy::pendingAdminApproval},
         true},
        {"a plain refusal",
         403,
         R"({"error":"forbidden"})",
         ProposalStatus::failed,
         QStringLiteral("HTTP 403"),
         {},
         false},
    };
    for (const Row &row : rows) {
        notices.clear();
        const std::string path = std::string("/write/") + row.name;
        peer.enqueue("POST", path, ScriptedResponse::json(row.status, row.body.toStdString()));
        // Makes the scripted step send a real write to this row's own path, so that the
        // organisation's answer comes back over HTTP.
        calendar->writeTo = peer.url(QString::fromStdString(path));
        const int before = analytics.sink->named(QStringLiteral("proposal_approved")).size();
        const QString id = insertCalendar();
        EXPECT_EQ(approve(id), row.result) << row.name;
        EXPECT_EQ(shown(id)->errorMessage, row.error) << row.name;
        EXPECT_EQ(notices, row.notices) << row.name;
        const auto events = analytics.sink->named(QStringLiteral("proposal_approved"));
        ASSERT_EQ(events.size(), before + (row.reported ? 1 : 0)) << row.name;
        if (row.reported) {
            // The property separates the two reported outcomes: true for the blocked write, false
            // for the one held for an admin.
            EXPECT_EQ(events.last().properties.value("policy_blocked").toBool(), row.status == 403) << row.name;
        }
    }
}

TEST_F(ChatViewModelApply, ACardAppliedAtOnceReachesTheServerAppliedWhateverOrderItsUploadsLandIn)
{
    // The server lands every upload only once all that are open have arrived, the newest copy first:
    // two uploads of the card under way at once would leave it pending there, so that another
    // computer would offer to carry it out again.
    HeldUploadsPeer peer(QStringLiteral("t1"));
    // From here on the chat API address points at the peer and a token is available, so inserting
    // and approving the card cause real uploads.
    const ScopedAppConfig config{{{AppConfig::ChatApiBaseUrl, peer.baseUrl()}}};
    const ScopedTokenProvider tokens;
    // The payload travels as a string that holds JSON, so it is parsed a second time to reach the
    // status.
    const auto statusOf = [](const QJsonObject &upload) {
        const QByteArray payload = upload.value(QLatin1String("payload_json")).toString().toUtf8();
        return QJsonDocument::fromJson(payload).object().value(QLatin1String("status")).toString();
    };
    // True for the applied copy, which therefore lands ahead of a pending one. With both open at
    // once, the pending copy would land last and be the one kept.
    const auto newestFirst = [&](const QJsonObject &upload) { return statusOf(upload) == QLatin1String("applied"); };

    const QString id = insertCalendar();
    EXPECT_EQ(approve(id), ProposalStatus::applied);
    // Landing is tried again on each pass, because an upload that waits for an earlier one only
    // arrives after that one has landed. The loop ends once the applied copy is kept and no upload
    // is open.
    processEventsUntil([&] {
        peer.landWhenAllArrived(newestFirst);
        return peer.kept(id) && statusOf(*peer.kept(id)) == QLatin1String("applied") && peer.openUploads() == 0;
    });
    // The loop's own result is not checked, so a card that never arrived is caught here, before
    // kept is dereferenced.
    ASSERT_TRUE(peer.kept(id));
    EXPECT_EQ(statusOf(*peer.kept(id)), QStringLiteral("applied"));
}

TEST_F(ChatViewModelApply, AnApprovalTellsOnlyItsCardsThread)
{
    const QString id = insertCalendar();
    // Inserted before the signal is connected, so what this insertion itself announces about t2 is
    // not counted against the approval.
    vm().proposals().insertPersonalTask(QStringLiteral("t2"), QStringLiteral("Water the plants"), std::nullopt);
    QStringList told;
    QObject::connect(&vm(), &ChatViewModel::threadMessagesChanged, &vm(),
                     [&told](const QString &threadId) { told.append(threadId); });

    EXPECT_EQ(approve(id), ProposalStatus::applied);
    EXPECT_TRUE(told.contains(QStringLiteral("t1")));
    EXPECT_FALSE(told.contains(QStringLiteral("t2"))) << told.join(u',').toStdString();
}

// The cards' one door picks the plugin by the card's stored kind: the Drive and Linear cards once
// shared a route that chose by which door the card called.
TEST_F(ChatViewModelApply, ACardApprovedThroughTheCardsDoorRunsThePluginOfItsOwnKind)
{
    // The kinds whose own plugin applies them.
    const auto eachKind = [](const auto &run) {
        // type_identity hands over the payload type without a value. The same list first sets up
        // the scripts and then runs the approvals, so a kind added here is covered by both.
        run(std::type_identity<CalendarProposalPayload>());
        run(std::type_identity<CronProposalPayload>());
        run(std::type_identity<ReminderProposalPayload>());
        run(std::type_identity<EmailProposalPayload>());
        run(std::type_identity<SlackProposalPayload>());
        run(std::type_identity<DriveProposalPayload>());
        run(std::type_identity<GmailModifyProposalPayload>());
        run(std::type_identity<LinearIssueProposalPayload>());
    };
    QStringList asked;
    ActionPluginFactory::Make scripted = ActionPluginFactory::make;
    QHash<QString, std::function<qsizetype()>> appliedCount;
    // Each call wraps the factory built so far and passes it on as the one to ask for other tags.
    // After eight calls the chain knows all eight kinds. The count is kept behind a function
    // because the scripts have different types.
    const auto script = [&]<typename P>(std::type_identity<P>) {
        const auto own = std::make_shared<ProposalScript<P>>();
        scripted = withScriptedProposal(CardKind<P>::tag(), own, scripted);
        appliedCount.insert(CardKind<P>::tag(), [own] { return own->applied.size(); });
    };
    eachKind(script);
    // Notes each tag that is asked for before handing it on. It refers to locals of this test, so
    // no card may be approved after they are gone.
    plugins = [&asked, &scripted](const QString &tag) {
        asked.append(tag);
        return scripted(tag);
    };
    ChatCardActions cards(vm());

    const auto applyOne = [&]<typename P>(std::type_identity<P>) {
        asked.clear();
        const QString id = vm().proposals().insertCard(QStringLiteral("t1"), P()).second;
        EXPECT_EQ(waitForTask(cards.apply(id, {})), ProposalStatus::applied) << CardKind<P>::tag().toStdString();
        // Comparing the whole list shows two things: the tag is the card's own, and the factory
        // was asked exactly once for this approval.
        EXPECT_EQ(asked, QStringList{CardKind<P>::tag()});
        EXPECT_EQ(appliedCount.value(CardKind<P>::tag())(), 1) << CardKind<P>::tag().toStdString();
    };
    eachKind(applyOne);
}

TEST_F(ChatViewModelApply, EveryEntryReportsWhoApproved)
{
    const auto drive = std::make_shared<ProposalScript<DriveProposalPayload>>();
    const auto linear = std::make_shared<ProposalScript<LinearIssueProposalPayload>>();
    // Each call adds one kind and takes the factory for the remaining ones as its last argument,
    // so the three kinds are nested into one factory.
    plugins = withScriptedProposal(QStringLiteral("drive"), drive,
                                   withScriptedProposal(QStringLiteral("linear_issue"), linear,
                                                        withScriptedProposal(QStringLiteral("calendar"), calendar)));
    DriveProposalPayload drivePayload;
    LinearIssueProposalPayload linearPayload;
    const QString calendarId = insertCalendar();
    const QString driveId = vm().proposals().insertCard(QStringLiteral("t1"), drivePayload).second;
    const QString linearId = vm().proposals().insertCard(QStringLiteral("t1"), linearPayload).second;

    // Calendar and drive are approved automatically and linear by the user, so the events must
    // read "auto", "auto", "user" in that order. A value fixed per kind or per entry would not
    // pass.
    EXPECT_EQ(waitForTask(vm().proposals().apply(calendarId, ProposalApproval::automatic)), ProposalStatus::applied);
    EXPECT_EQ(waitForTask(vm().proposals().apply(driveId, ProposalApproval::automatic)), ProposalStatus::applied);
    EXPECT_EQ(waitForTask(vm().proposals().apply(linearId, ProposalApproval::user)), ProposalStatus::applied);
    QStringList approvals;
    for (const auto &event : analytics.sink->named(QStringLiteral("proposal_approved")))
        approvals.append(event.properties.value("approval").toString());
    EXPECT_EQ(approvals, (QStringList{"auto", "auto", "user"}));
}

TEST_F(ChatViewModelApply, TheResultFieldsThePluginWroteAreStored)
{
    const auto cron = std::make_shared<ProposalScript<CronProposalPayload>>();
    plugins = withScriptedProposal(QStringLiteral("cron"), cron);
    CronProposalPayload payload;
    payload.name = QStringLiteral("Brief");
    payload.errorMessage = QStringLiteral("an earlier failure");
    // The copy still carries the earlier error. Since the card must end without one, apply has to
    // clear it even when the plugin returns it.
    CronProposalPayload written = payload;
    written.jobId = QStringLiteral("job-9");
    // The third part of the answer is the payload the plugin has filled in. It replaces the card's
    // own, which is how the job id gets onto the card.
    cron->answer = {ProposalStatus::applied, std::nullopt, ChatPayload(written)};
    const QString id = vm().proposals().insertCard(QStringLiteral("t1"), payload).second;

    EXPECT_EQ(waitForTask(vm().proposals().apply(id, ProposalApproval::user)), ProposalStatus::applied);
    const auto stored = ProposalPayloadKinds::decodeAs<CronProposalPayload>(*find(id)->payload);
    EXPECT_EQ(stored->jobId, QStringLiteral("job-9"));
    EXPECT_FALSE(stored->errorMessage) << "an applied card keeps no error";
}

TEST_F(ChatViewModelApply, AMessageDeletedWhileItsStepRunsIsNotBroughtBack)
{
    calendar->gate = Completion<bool>();
    const QString id = insertCalendar();
    auto running = vm().proposals().apply(id, ProposalApproval::user);
    ASSERT_TRUE(processEventsUntil([&] { return calendar->applied.size() == 1; }));
    // Takes the card out of the view model while the step is held at the gate. The store is not
    // touched, so the stored copy remains.
    vm().setMessages({});
    calendar->gate->complete(true);
    // The caller still learns that the step succeeded, but the finished card is neither put back
    // into the list nor written: the stored copy keeps its pending status.
    EXPECT_EQ(waitForTask(std::move(running)), ProposalStatus::applied);
    EXPECT_FALSE(find(id));
    EXPECT_EQ(storedStatus(id), ProposalStatus::pending);
}

TEST_F(ChatViewModelApply, AnUnknownOrUndecodableCardFailsAndChangesNothing)
{
    EXPECT_EQ(approve(QStringLiteral("no-such-card")), ProposalStatus::failed);
    // The kind is known but the payload cannot be read, so no status or error can be written into
    // it. The bytes must stay as they are instead of being replaced by an empty payload.
    ChatMessage broken = ChatMessage::assistant(QStringLiteral("t1"), QStringLiteral("Calendar event: x"),
                                                MessageKind::calendarProposal, QByteArray("not json"),
                                                MessageStatus::pending, std::nullopt);
    vm().setMessages({broken});
    EXPECT_EQ(approve(broken.id), ProposalStatus::failed);
    EXPECT_EQ(find(broken.id)->payload, QByteArray("not json"));
    EXPECT_TRUE(calendar->applied.isEmpty());
    EXPECT_TRUE(analytics.sink->named(QStringLiteral("proposal_approved")).isEmpty());
}

TEST_F(ChatViewModelApply, AnEmailIsHeldBackUntilTheCardConfirmsIt)
{
    const auto gmail = std::make_shared<ProposalScript<EmailProposalPayload>>();
    plugins = withScriptedProposal(QStringLiteral("gmail"), gmail);
    const QString recipient
        = QStringLiteral("Recipient couldn't be verified — open the email card to check the address and confirm.");
    const QString placeholder = QStringLiteral(
        "This email still has a placeholder like [link] — open the email card to edit it before sending.");
    struct Row
    {
        const char *name;
        bool unverified;
        bool placeholderLeft;
        bool overridden;
        std::optional<QString> error; // none: sent
    };
    // When both marks are set, the recipient's text is shown, so that check comes first.
    // Confirming on the card lifts both checks with one flag: the row with both marks and the
    // override is sent.
    const std::vector<Row> rows{
        {"unverified recipient", true, false, false, recipient},
        {"both: the recipient text wins", true, true, false, recipient},
        {"a placeholder left", false, true, false, placeholder},
        {"confirmed on the card", true, true, true, std::nullopt},
        {"nothing to check", false, false, false, std::nullopt},
    };
    for (const Row &row : rows) {
        gmail->applied.clear();
        EmailProposalPayload email;
        email.to = {QStringLiteral("ann@example.com"), QStringLiteral("Ann")};
        email.recipientUnverified = row.unverified;
        email.placeholderUnfilled = row.placeholderLeft;
        const QString id = vm().proposals().insertCard(QStringLiteral("t1"), email).second;
        const ProposalStatus result
            = waitForTask(vm().proposals().apply(id, ProposalApproval::user, {.overrideUnverified = row.overridden}));
        const auto card = ProposalPayloadKinds::decodeAs<EmailProposalPayload>(*find(id)->payload);
        EXPECT_EQ(result, row.error ? ProposalStatus::failed : ProposalStatus::applied) << row.name;
        EXPECT_EQ(card->errorMessage, row.error) << row.name;
        // A held-back email must not reach the plugin at all. Checking the status alone would not
        // show whether the step had run and failed.
        EXPECT_EQ(gmail->applied.size(), row.error ? 0 : 1) << row.name;
    }
}

TEST_F(ChatViewModelApply, OnlyAnAppliedReminderRefreshesTheRemindersScreen)
{
    CountingRemindersRefresh reminders;
    // Declared after the counter, so the override is taken back before the counter it points to is
    // destroyed.
    SharedInstance<RemindersRefresh>::ScopedOverride registered(&reminders);
    const auto script = std::make_shared<ProposalScript<ReminderProposalPayload>>();
    plugins = withScriptedProposal(QStringLiteral("reminder"), script);
    ReminderProposalPayload payload;
    payload.message = QStringLiteral("Call mum");

    const QString applied = vm().proposals().insertCard(QStringLiteral("t1"), payload).second;
    EXPECT_EQ(waitForTask(vm().proposals().apply(applied, ProposalApproval::user)), ProposalStatus::applied);
    // The refresh need not have happened by the time apply returns, so the event loop runs until
    // it is counted.
    EXPECT_TRUE(processEventsUntil([&] { return reminders.refreshes == 1; }));

    script->answer = {ProposalStatus::failed, QStringLiteral("That time is already in the past."), std::nullopt};
    const QString failed = vm().proposals().insertCard(QStringLiteral("t1"), payload).second;
    EXPECT_EQ(waitForTask(vm().proposals().apply(failed, ProposalApproval::user)), ProposalStatus::failed);
    // The condition is never true, so this just lets the event loop run until the limit of 50 is
    // used up. Without it, a refresh that comes late would be missed by the next line.
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(reminders.refreshes, 1);
}

TEST_F(ChatViewModelApply, AKindWithoutAPluginFailsWithoutRunningAnything)
{
    // A factory may return null for a tag. Apply then has to fail the card and not use the
    // pointer.
    plugins = [](const QString &) { return std::unique_ptr<ActionPlugin>(); };
    SlackProposalPayload slack;
    slack.target = QStringLiteral("U1");
    slack.displayName = QStringLiteral("Bo");
    const QString id = vm().proposals().insertCard(QStringLiteral("t1"), slack).second;
    EXPECT_EQ(waitForTask(vm().proposals().apply(id, ProposalApproval::user)), ProposalStatus::failed);
    // Only the presence of an error text is checked, not its wording, so that the card does not
    // fail without saying anything.
    EXPECT_TRUE(ProposalPayloadKinds::decodeAs<SlackProposalPayload>(*find(id)->payload)->errorMessage.has_value());
}
