// Slack from a reply's tag to the recipient's answer: the application's plugins, the contact memory's
// Slack directory, the reply mirror and the desktop notifications, against the stand-in's Slack side.

#include "app/Coordinator/ChatMirrorAccess.h"
#include "app/Services/Messaging/NotificationService.h"
#include "app/Services/Messaging/SlackMirrorService.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/MemorySlackWorkspaceDirectory.h"
#include "platform/Notifications/DesktopNotifier.h"
#include "platform/Permissions/PermissionProbes.h"
#include "tests/app/Chat/ChatEndToEndFixture.h"
#include "tests/app/Services/Messaging/FakeNotificationServer.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/SlackRoutes.h"

namespace quillstead::test {
namespace {

const QString marloId = QStringLiteral("U0MARLO001");
const QString marloDm = QStringLiteral("D0MARLO001");
const QString tamsinId = QStringLiteral("U0TAMSIN1");

// A contact row as a Slack member would have it: slackMember("Tamsin", "Okafor", tamsinId) gets
// the id "slack:U0TAMSIN1" and the display name "Tamsin Okafor". Without a family name the display
// name is the given name alone, with no trailing space.
ContactMemory::StoredContact slackMember(const QString &given, const QString &family, const QString &userId)
{
    ContactMemory::StoredContact row;
    row.id = QStringLiteral("slack:") + userId;
    row.givenName = given;
    row.familyName = family;
    row.displayName = family.isEmpty() ? given : given + QLatin1Char(' ') + family;
    row.slackUserId = userId;
    row.slackTeamId = db::slackDevTeam;
    row.source = QStringLiteral("slack");
    row.createdAt = 1'700'000'000;
    row.updatedAt = 1'700'000'000;
    return row;
}

// Adds the Slack side to the chat fixture. The two lookups are separate: the scripted resolver
// answers for the name in a tag's "to" part, while the contact memory, through the directory,
// knows the members a message body may mention. Tamsin is only in the memory.
class ChatSlackEndToEnd : public ChatViewModelEndToEnd
{
protected:
    ChatSlackEndToEnd()
    {
        // Has to be set before the first call of vm(), which builds the view model from the
        // collaborators once and keeps it.
        collaborators.plugins = &ApplicationPlugins::make;
        ResolvedContact marlo = ScriptedContactResolver::contact(QStringLiteral("c-marlo"), QStringLiteral("Marlo"));
        marlo.slackUserId = marloId;
        resolver->answers.insert(QStringLiteral("Marlo"), ContactResolution::resolved(marlo));
        ContactResolverRegistry::shared().install(resolver);
        // The write may still be under way when the call returns, so the wait makes sure both
        // members can be found before a test sends its first turn.
        memory.bulkUpsertContacts({slackMember(QStringLiteral("Marlo"), QString(), marloId),
                                   slackMember(QStringLiteral("Tamsin"), QStringLiteral("Okafor"), tamsinId)});
        memory.waitUntilIdle();
    }
    // The registry is shared by the whole process, so without this the next test would still get
    // Marlo from this one's answers.
    ~ChatSlackEndToEnd() override { ContactResolverRegistry::shared().install(nullptr); }

    // The reply of one turn whose text carries `tag`.
    void reply(const QString &tag)
    {
        // The answer is scripted before the message is sent, since the turn would otherwise reach
        // a gateway with nothing prepared.
        db::scriptGatewayAnswers(
            backend,
            {db::GatewayAnswer::stream({{db::Sse::delta(QStringLiteral("Done.\n") + tag)}, {db::Sse::done()}})});
        // A failed ASSERT leaves only this helper, not the test that called it, so the tests still
        // check for the card or thread themselves.
        ASSERT_TRUE(type(QStringLiteral("tell Marlo")));
        ASSERT_TRUE(settle());
    }
    // Points into the list vm() hands out, or is null if no Slack thread for Marlo exists. Look it
    // up again after anything that can change the threads, as the tests do after sending and after
    // polling.
    const ChatSession *marloThread()
    {
        for (const ChatSession &thread : vm().threads())
            if (thread.channel == ThreadChannel::slack && thread.recipientName == QStringLiteral("Marlo"))
                return &thread;
        return nullptr;
    }

    const std::shared_ptr<ScriptedContactResolver> resolver = std::make_shared<ScriptedContactResolver>();
    // Usable here because the base fixture's members are built first, so the backend already has
    // its port.
    ScopedAppConfig providers{{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()},
                               {AppConfig::SlackApiBaseUrl, backend.baseUrl()},
                               {AppConfig::ApiBaseUrl, backend.baseUrl()},
                               {AppConfig::ChatApiBaseUrl, backend.baseUrl()}}};
    TempDir dir;
    // From here on the order of members carries meaning. Each override comes after the object it
    // points to and is therefore undone before that object is destroyed, and the database file's
    // directory outlives the memory that uses it.
    ContactMemory memory{dir.filePath(QStringLiteral("contacts.sqlite"))};
    MemorySlackWorkspaceDirectory directory{memory};
    SharedInstance<SlackWorkspaceDirectory>::ScopedOverride directoryInstalled{&directory};
    PluginDispatch dispatch{&ApplicationPlugins::make};
    SharedInstance<PluginDispatch>::ScopedOverride dispatchInstalled{&dispatch};
    // The mirror's own: the shared defaults hold the instance this test talks to.
    Defaults mirrorDefaults{dir.filePath(QStringLiteral("mirror.conf"))};
    // Declared before the mirror, whose callback appends to it, so the list exists for as long as
    // the mirror can call back.
    QStringList mirrorUploads;
    SlackMirrorService mirror{mirrorDefaults, [this](const QString &json) { mirrorUploads.append(json); }};
    SharedInstance<SlackMirrorService>::ScopedOverride mirrorInstalled{&mirror};
};

// Follows one mention through its two forms. The body arrives with "@Tamsin", the card shows the
// full name from the contact memory, and the approved post carries the member's id in Slack's
// markup.
TEST_F(ChatSlackEndToEnd, ATagBecomesACardWithAReadableMentionAndApprovalPostsMarkup)
{
    reply(QStringLiteral("<slack><to>Marlo</to><body>Can you loop in @Tamsin on the deck?</body></slack>"));
    std::optional<ChatMessage> card;
    for (const ChatMessage &m : replies())
        if (m.resolvedKind() == MessageKind::slackProposal)
            card = m;
    ASSERT_TRUE(card);
    const auto shown = ProposalPayloadKinds::decodeAs<SlackProposalPayload>(*card->payload);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->body, QStringLiteral("Can you loop in @Tamsin Okafor on the deck?"));
    EXPECT_EQ(shown->status, ProposalStatus::pending);
    EXPECT_TRUE(db::slackPosts(backend).empty()) << "nothing goes out before approval";

    EXPECT_EQ(waitForTask(vm().proposals().apply(card->id, ProposalApproval::user)), ProposalStatus::applied);
    // Counts only the calls that open a conversation with Marlo. Exactly one is expected, so an
    // approval that opened it twice would fail here even if the message went out once.
    int opened = 0;
    for (const db::RecordedSlackCall &call : db::slackCalls(backend))
        opened += call.path == "/api/conversations.open" && call.body.value("users").toString() == marloId ? 1 : 0;
    EXPECT_EQ(opened, 1);
    const std::vector<db::PostedSlackMessage> posts = db::slackPosts(backend);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].channel, marloDm);
    // With the id filled in this is "Can you loop in <@U0TAMSIN1> on the deck?"; Slack shows such
    // markup as a mention, while a plain "@Tamsin Okafor" would stay ordinary text.
    EXPECT_EQ(posts[0].text, QStringLiteral("Can you loop in <@%1> on the deck?").arg(tamsinId));
}

// Run by CTest under dbus-run-session (QUILLSTEAD_PRIVATE_BUS): the fake server takes the
// notification service's name on the private bus.
class ChatSlackEndToEndOnPrivateBus : public ChatSlackEndToEnd
{
};

// Goes the whole way round: a delegation tag opens a thread with a draft, sending the draft ties
// the thread to a Slack conversation, and a poll brings the answer back into the thread and onto
// the desktop.
TEST_F(ChatSlackEndToEndOnPrivateBus, ADraftSentToSlackBindsItsThreadAndTheRecipientsReplyComesBack)
{
    if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
        GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    // Registered before the notifier is made, and as the first local it is also destroyed last,
    // after the notifier and the service that talk to it.
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    FreedesktopNotifier notifier;
    LinuxPermissionProbes permissions;
    NotificationService notifications({&notifier, &permissions, [] { return false; }});
    SharedInstance<NotificationService>::ScopedOverride notificationsInstalled{&notifications};
    waitForTask(notifications.ensureAuthorized());

    reply(
        QStringLiteral("<delegation><channel>slack</channel><to>Marlo</to><body>Deck by Friday?</body></delegation>"));
    const ChatSession *thread = marloThread();
    ASSERT_TRUE(thread);
    // Copied because the thread pointer may not survive the changes that sending and polling make
    // to the list.
    const QString threadId = thread->id;
    std::optional<ChatMessage> draft;
    for (const ChatMessage &m : vm().messages(threadId))
        if (m.resolvedKind() == MessageKind::draft)
            draft = m;
    ASSERT_TRUE(draft);
    const auto sent = waitForTask(vm().proposals().sendDraft(draft->id, ProposalApproval::user, false));
    // Checks both that there was an outcome and that it was a success; the message prints the
    // confirmation text only if there is one.
    ASSERT_TRUE(sent && sent->success) << (sent ? sent->confirmation.toStdString() : "not sent");

    // The thread is bound to the conversation the draft went to, from the draft's message on.
    const std::vector<db::PostedSlackMessage> posts = db::slackPosts(backend);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(marloThread()->externalThreadRef, marloDm);
    // The mirror keeps its state per thread and conversation, joined as "<thread id>|D0MARLO001".
    const QString key = threadId + QLatin1Char('|') + marloDm;
    ASSERT_TRUE(mirror.state().contains(key));
    // The time stamp of the posted draft marks where the mirror starts, so what Marlo writes
    // afterwards counts as an answer.
    EXPECT_EQ(mirror.state().value(key).ourSendTs, posts[0].ts);

    // Marlo answers, the user adds a line; one pass mirrors Marlo's answer only.
    db::addSlackMessage(backend, marloDm, marloId, QStringLiteral("Friday works"));
    db::addSlackMessage(backend, marloDm, db::slackDevSelf, QStringLiteral("Great, thanks"));
    // The mirror reaches the threads and messages through this access, so it has to be attached
    // before the pass.
    mirror.attach(ChatMirrorAccess::of(vm()));
    waitForTask(mirror.pollOnce());

    QStringList mirrored;
    for (const ChatMessage &m : vm().messages(threadId))
        if (m.resolvedKind() == MessageKind::externalReply)
            mirrored.append(m.body);
    // Comparing the whole list also proves what is absent: neither the draft's own message nor the
    // user's added line came back as a reply.
    EXPECT_EQ(mirrored, QStringList{QStringLiteral("Friday works")});
    EXPECT_EQ(marloThread()->status, ThreadStatus::newReply);
    // The notice travels over the session bus, so it can arrive after pollOnce() has finished and
    // the event loop must run for it.
    ASSERT_TRUE(processEventsUntil([&] { return !server.notices.isEmpty(); }));
    ASSERT_EQ(server.notices.size(), 1);
    EXPECT_EQ(server.notices[0].summary, QStringLiteral("Marlo \u00B7 Slack"));
    EXPECT_EQ(server.notices[0].body, QStringLiteral("Friday works"));
    // The mirror belongs to the fixture and outlives this test's local notification objects, so it
    // is stopped while they still exist.
    mirror.stopPolling();
}

} // namespace
} // namespace quillstead::test
