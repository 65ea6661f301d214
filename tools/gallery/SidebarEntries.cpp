/*
 * Registers the gallery's states of the sidebar, its footer and the digest row, each drawn by the
 * real view over canned data. A fixture describes a state; the host widget turns it into a stored
 * token, chat threads, a digest and badge counts, builds an AuthCore and a coordinator over them,
 * and then receives the view as its content. Order carries the design: overrides of shared objects
 * go in before the objects that may look them up, data goes in before the view is built, and the
 * view is destroyed before whatever it reads. Registration only hands over lambdas; a host is
 * created when one is called.
 */
#include "app/Chat/AttachmentCache.h"
#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/MainWindow.h"
#include "app/Main/Sidebar/MemoryDigestRow.h"
#include "app/Main/Sidebar/NavCounts.h"
#include "app/Main/Sidebar/SidebarFooter.h"
#include "app/Main/Sidebar/SidebarView.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Setup/SetupTasksModel.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "core/Services/Keychain/InMemoryKeychain.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "core/Services/Memory/LearnedMemoryDigest.h"
#include "platform/Desktop/UserIdleSource.h"
#include "platform/Permissions/PermissionProbes.h"
#include "tools/gallery/GalleryRegistry.h"

#include "app/Main/MainWindow.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

// The badge numbers a state shows.
class FixedCounts final : public NavCounts
{
public:
    // Zero by default, so a fixture that sets no counts gives an account with nothing waiting.
    // SidebarHost writes these fields directly, before the view gets its pointer to the object.
    int drafts = 0, pressing = 0, overdue = 0, reminders = 0, helpers = 0;
    int pendingDrafts() const override { return drafts; }
    int pressingTasks() const override { return pressing; }
    int overdueTasks() const override { return overdue; }
    // Open and pressing tasks share one number: a fixture with five tasks reports five for both,
    // and the two cannot be made to differ from here.
    int openTasks() const override { return pressing; }
    int pressingReminders() const override { return reminders; }
    // Derived rather than set, so the attention flag cannot disagree with the number: 2 reminders
    // give true, 0 gives false.
    bool remindersNeedAttention() const override { return reminders > 0; }
    int activeHelpers() const override { return helpers; }
};

// What one state of the sidebar shows.
struct SidebarFixture
{
    // When a name or e-mail is absent, its claim is left out of the token altogether, which is not
    // the same as a claim holding empty text.
    std::optional<QString> firstName;
    std::optional<QString> email;
    CoordinatorPhase phase = CoordinatorPhase::idle();
    QStringList projects;          // newest first
    bool assistantReplied = false; // the assistant thread holds a reply
    bool userAsked = false;        // ... and a message from the user
    // None means the digest is never refreshed by the host. A summary of zeros is a different
    // state: the refresh runs and is answered with zeros.
    std::optional<LearnedMemorySummary> digest;
    int drafts = 0, tasks = 0, overdue = 0, reminders = 0, helpers = 0;
};

// The summary is taken by value so that it lives in the coroutine's own frame. A reference could
// dangle once the caller's copy is gone.
QCoro::Task<LearnedMemorySummary> answerSummary(LearnedMemorySummary summary)
{
    co_return summary;
}

// Builds a token in the three-part JWT shape, header.claims.signature, so that a name and e-mail
// can reach the views by way of the token store. The third part is just encoded filler text, not a
// computed signature.
QString unsignedToken(const QJsonObject &claims)
{
    // JWT parts use the URL alphabet of Base64 without the trailing "=" padding. The 14 bytes of
    // the header, for example, become 19 characters instead of 20.
    const auto piece = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(piece(R"({"alg":"none"})") + '.'
                               + piece(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.' + piece("sig"));
}

// The app paths point into a folder of the host's for as long as it lives.
struct ScopedRoot
{
    // The root is process-wide state. The destructor passes an empty value and does not bring back
    // an earlier root, so these scopes are not made to be nested.
    explicit ScopedRoot(const QString &root) { AppPaths::setRootForTesting(root); }
    ~ScopedRoot() { AppPaths::setRootForTesting({}); }
};

// Routes the keychain backend to the given items for the lifetime of this object. The items are
// not owned and must outlive it, which is why SidebarHost declares them first.
struct ScopedKeychain
{
    explicit ScopedKeychain(KeychainItems *items) { KeychainBackend::setItems(items); }
    ~ScopedKeychain() { KeychainBackend::setItems(nullptr); }
};

// A coordinator that was never started, over a signed-in account whose every store lives in a
// temporary folder and memory: the sidebar reads it as it would the application's, and the user's
// own files, keychain and backend are never reached.
class SidebarHost final : public QWidget
{
public:
    // Members are initialised in the order of their declaration below, not in the order of this
    // list. The digest's loader keeps its own copy of the summary, so the fixture may go away
    // after construction; value_or gives the loader something to return even when the fixture has
    // no digest.
    explicit SidebarHost(const SidebarFixture &fixture)
        : m_root(m_dir.path())
        , m_defaults(m_dir.filePath(QStringLiteral("defaults.ini")))
        , m_keychainItems(&m_keychain)
        , m_tokens(QStringLiteral("gallery"), m_dir.filePath(QStringLiteral("tokens.json")))
        , m_digest([summary = fixture.digest.value_or(LearnedMemorySummary())] { return answerSummary(summary); },
                   Clock::shared())
        , m_setup(&m_defaults, nullptr)
    {
        // The expiry is in seconds since the epoch and lies decades ahead, so the token does not
        // lapse while the gallery runs. It exceeds a 32-bit int, and the LL suffix makes it a
        // 64-bit JSON value.
        QJsonObject claims{{QStringLiteral("sub"), QStringLiteral("gallery-user")},
                           {QStringLiteral("exp"), 4102444800LL}};
        if (fixture.firstName)
            claims.insert(QStringLiteral("given_name"), *fixture.firstName);
        if (fixture.email)
            claims.insert(QStringLiteral("email"), *fixture.email);
        // Saved before AuthCore is constructed, so the token is already in the store from the
        // moment AuthCore exists.
        m_tokens.save(unsignedToken(claims), QStringLiteral("id_token"));
        AuthConfiguration configuration;
        configuration.clientId = QStringLiteral("gallery");
        m_auth = std::make_unique<AuthCore>(configuration);

        // The pointers handed over here refer to members of this host, so the coordinator must be
        // gone before they are; the destructor sees to that. The application counts as active at
        // all times, which keeps a state independent of the gallery window's focus.
        AppCoordinator::Dependencies with;
        with.defaults = &m_defaults;
        with.connections = &m_connections;
        with.settings = &m_settings;
        with.probes = &m_probes;
        with.idle = std::make_shared<NullUserIdleSource>();
        with.isApplicationActive = [] { return true; };
        with.chat.store = &m_chatStore;
        with.chat.defaults = &m_defaults;
        with.chat.attachmentCache = AttachmentCache(m_dir.filePath(QStringLiteral("cache")));
        m_coordinator = std::make_unique<AppCoordinator>(*m_auth, std::move(with));
        // Nothing starts this coordinator, so the phase is written straight in from the fixture.
        m_coordinator->setPhase(fixture.phase);
        fill(m_coordinator->chat(), fixture);
        if (fixture.digest)
            detach(m_digest.refresh(true), "gallery digest"); // answers at once: the fetch never suspends

        // The fixture's plain task number goes into the pressing count, which also serves as the
        // open count.
        m_counts.drafts = fixture.drafts;
        m_counts.pressing = fixture.tasks;
        m_counts.overdue = fixture.overdue;
        m_counts.reminders = fixture.reminders;
        m_counts.helpers = fixture.helpers;

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    ~SidebarHost() override
    {
        // The views read the coordinator and the stores below while they go.
        delete m_content;
        // The coordinator was built on a reference to the AuthCore, so it goes first. Resetting
        // both here, while the stores are still alive, also leaves the remaining members to unwind
        // in reverse order of declaration.
        m_coordinator.reset();
        m_auth.reset();
        // The scope is static and would outlast this host, so it is cleared once the coordinator
        // and the AuthCore are gone.
        AccountScope::clear();
    }

    AppCoordinator &coordinator() { return *m_coordinator; }
    SetupTasksModel &setup() { return m_setup; }
    LearnedMemoryDigest &digest() { return m_digest; }
    NavCounts &counts() { return m_counts; }

    // Call once, with a widget whose parent is this host. The layout comes from the constructor,
    // and the pointer is kept so that the destructor can delete the view ahead of the members it
    // reads.
    void setContent(QWidget *content)
    {
        m_content = content;
        layout()->addWidget(content);
    }

private:
    // Turns the fixture into chat data: the assistant's thread always comes first, followed by one
    // thread per project with a single reply in it. With an otherwise empty fixture the chat gets
    // that one thread and no messages.
    static void fill(ChatViewModel &chat, const SidebarFixture &fixture)
    {
        const QDateTime now = Clock::shared().now();
        QList<ChatSession> threads{ChatSession::assistant()};
        QList<ChatMessage> messages;
        int age = 0;
        for (const QString &title : fixture.projects) {
            ChatSession project = ChatSession::project(title);
            // Each project is seven hours older than the one before, which keeps the list newest
            // first: three projects are dated 7, 14 and 21 hours before now.
            age += 7;
            project.createdAt = project.updatedAt = now.addSecs(-3600LL * age);
            ChatMessage reply;
            reply.id = project.id + QStringLiteral("-reply");
            reply.sessionId = project.id;
            reply.role = MessageRole::assistant;
            reply.body = QStringLiteral("Here is where things stand on %1, with the next steps.").arg(title);
            reply.createdAt = project.updatedAt;
            messages << reply;
            threads << project;
        }
        const auto add = [&](MessageRole role, const QString &body) {
            ChatMessage message;
            // The running size of the list makes the id unique among these messages. After three
            // project replies the user's question becomes assistant-3 and the answer assistant-4.
            message.id = QStringLiteral("assistant-%1").arg(messages.size());
            message.sessionId = ChatSession::assistantId;
            message.role = role;
            message.body = body;
            message.createdAt = now;
            messages << message;
        };
        // Both messages carry the same time, so only their place in the list puts the question
        // ahead of the answer.
        if (fixture.userAsked)
            add(MessageRole::user, QStringLiteral("What's on today?"));
        if (fixture.assistantReplied)
            add(MessageRole::assistant, QStringLiteral("Two meetings and a draft waiting for you."));
        chat.setThreads(threads);
        chat.setMessages(messages);
    }

    // The order of these members matters. Each override follows the object it points to and is
    // therefore removed before that object dies, and the folder comes first so that it is deleted
    // last, after the stores with files in it.
    QTemporaryDir m_dir;
    ScopedRoot m_root;
    Defaults m_defaults;
    SharedInstance<Defaults>::ScopedOverride m_installedDefaults{&m_defaults};
    InMemoryKeychainItems m_keychain;
    ScopedKeychain m_keychainItems;
    KeychainStore m_tokens;
    SharedInstance<KeychainStore>::ScopedOverride m_installedTokens{&m_tokens};
    LearnedMemoryDigest m_digest;
    SharedInstance<LearnedMemoryDigest>::ScopedOverride m_installedDigest{&m_digest};
    SetupTasksModel m_setup;
    ConnectionStore m_connections{&m_defaults};
    UserSettingsStore m_settings{m_defaults};
    InMemoryPermissionProbes m_probes;
    ChatStore m_chatStore;
    FixedCounts m_counts;
    std::unique_ptr<AuthCore> m_auth;
    std::unique_ptr<AppCoordinator> m_coordinator;
    QWidget *m_content = nullptr; // parent: this
};

constexpr int sidebarHeight = 760;

// The host is returned as a plain widget and owns everything the view needs, so the caller has
// just one object to keep and destroy.
std::unique_ptr<QWidget> sidebar(const SidebarFixture &fixture, int height = sidebarHeight)
{
    auto host = std::make_unique<SidebarHost>(fixture);
    SidebarView::Dependencies deps;
    deps.counts = &host->counts();
    deps.setup = &host->setup();
    host->setContent(new SidebarView(host->coordinator(), deps, host.get()));
    host->setFixedHeight(height);
    return host;
}

// The footer on the sidebar's ground, at the column's width less the seam.
// `reached`: whether the backend answered the last request; none: nothing asked yet.
std::unique_ptr<QWidget> footer(const SidebarFixture &fixture, std::optional<bool> reached = std::nullopt)
{
    auto host = std::make_unique<SidebarHost>(fixture);
    setGround(host.get(), AppColor::sideBg());
    // A child of the host, not of the footer that refers to it. The host's destructor deletes its
    // content first, so the footer is gone before this object is.
    auto *backend = new BackendReachability(host.get());
    if (reached)
        backend->noteAnswered(*reached);
    host->setContent(new SidebarFooter(host->coordinator(), host->setup(), *backend, host.get()));
    return host;
}

// The digest row in its place: the footer, which holds it above the account row. A hidden notice
// leaves the footer alone, as in the sidebar, rather than an empty bar.
std::unique_ptr<QWidget> digestRow(std::optional<LearnedMemorySummary> summary)
{
    // An empty summary leaves the fixture without a digest, so no refresh runs; summaryOf(0, 5)
    // does refresh and shows what the row makes of nothing new.
    SidebarFixture fixture;
    fixture.firstName = QStringLiteral("Ada");
    fixture.digest = summary;
    return footer(fixture);
}

LearnedMemorySummary summaryOf(qint64 newSinceSeen, qint64 namesSpelled)
{
    LearnedMemorySummary summary;
    summary.newSinceSeen = newSinceSeen;
    summary.namesSpelled = namesSpelled;
    return summary;
}

SidebarFixture signedIn()
{
    SidebarFixture fixture;
    fixture.firstName = QStringLiteral("Ada");
    fixture.email = QStringLiteral("ada@example.com");
    return fixture;
}

} // namespace

// The lambdas capture nothing and build a fresh fixture and host on each call, so one state cannot
// leak into another. The width is given to the registry, while the height of a sidebar is fixed by
// sidebar().
void registerSidebarViews(GalleryRegistry &registry)
{
    const int column = SidebarView::columnWidth;

    // A new account: no thread beyond the assistant's, no counts, no digest, no rail.
    registry.add(QStringLiteral("sidebar"), QStringLiteral("empty"), column, [] { return sidebar(signedIn()); });
    // Still connecting: the status word says so.
    registry.add(QStringLiteral("sidebar"), QStringLiteral("loading"), column, [] {
        SidebarFixture fixture = signedIn();
        fixture.phase = CoordinatorPhase::launching();
        return sidebar(fixture);
    });
    registry.add(QStringLiteral("sidebar"), QStringLiteral("loaded"), column, [] {
        SidebarFixture fixture = signedIn();
        fixture.projects
            = {QStringLiteral("Website redesign"), QStringLiteral("Q3 launch"), QStringLiteral("House hunt")};
        fixture.assistantReplied = fixture.userAsked = true;
        fixture.digest = summaryOf(4, 2);
        fixture.drafts = 3;
        fixture.tasks = 5;
        fixture.overdue = 1;
        fixture.reminders = 2;
        fixture.helpers = 1;
        return sidebar(fixture);
    });
    registry.add(QStringLiteral("sidebar"), QStringLiteral("long-texts"), column, [] {
        SidebarFixture fixture;
        fixture.firstName = QStringLiteral("Maximiliana-Josefina Wolkenstein-Trostburg");
        fixture.phase = CoordinatorPhase::approving(QStringLiteral("m-1"));
        for (int i = 1; i <= 12; ++i)
            fixture.projects << QStringLiteral("Project %1 with a title long enough to need more than one line").arg(i);
        // Only the assistant has spoken here: userAsked stays false, and so its thread holds a
        // reply without a question. The twelve projects reach back 84 hours.
        fixture.assistantReplied = true;
        fixture.digest = summaryOf(123456, 9876);
        fixture.drafts = 1234;
        fixture.tasks = 999;
        fixture.reminders = 10000;
        fixture.helpers = 42;
        return sidebar(fixture);
    });
    // The shortest main window: the projects give way, the header, navigation and footer keep their room.
    registry.add(QStringLiteral("sidebar"), QStringLiteral("narrow"), column, [] {
        SidebarFixture fixture = signedIn();
        fixture.projects = {QStringLiteral("Website redesign"), QStringLiteral("Q3 launch"),
                            QStringLiteral("House hunt"), QStringLiteral("Garden")};
        fixture.digest = summaryOf(1, 0);
        return sidebar(fixture, MainWindow::MinimumHeight);
    });

    // One pixel less than the column, for the seam that the footer does not cover.
    const int footerWidth = column - 1;
    registry.add(QStringLiteral("sidebar-footer"), QStringLiteral("empty"), footerWidth, [] {
        SidebarFixture fixture; // no name, no e-mail: "You" and "·"
        return footer(fixture);
    });
    registry.add(QStringLiteral("sidebar-footer"), QStringLiteral("loading"), footerWidth, [] {
        SidebarFixture fixture = signedIn();
        fixture.phase = CoordinatorPhase::launching();
        return footer(fixture);
    });
    registry.add(QStringLiteral("sidebar-footer"), QStringLiteral("loaded"), footerWidth, [] {
        SidebarFixture fixture = signedIn();
        fixture.digest = summaryOf(4, 2);
        return footer(fixture);
    });
    registry.add(QStringLiteral("sidebar-footer"), QStringLiteral("offline"), footerWidth, [] {
        SidebarFixture fixture = signedIn();
        fixture.digest = summaryOf(4, 2);
        // The only state that reports an answer to the reachability object; false records a failed
        // request, whereas the others leave it with nothing asked yet.
        return footer(fixture, false);
    });
    registry.add(QStringLiteral("sidebar-footer"), QStringLiteral("long-texts"), footerWidth, [] {
        SidebarFixture fixture;
        // With no first name, the long address is the only text the token offers for the account.
        fixture.email = QStringLiteral("a.very.long.address.for.someone@subdomain.example-company.com");
        fixture.phase = CoordinatorPhase::approving(QStringLiteral("m-1"));
        fixture.digest = summaryOf(123456, 9876);
        return footer(fixture);
    });
    registry.add(QStringLiteral("sidebar-footer"), QStringLiteral("narrow"), 200, [] {
        SidebarFixture fixture = signedIn();
        fixture.phase = CoordinatorPhase::dictating();
        fixture.digest = summaryOf(12, 3);
        return footer(fixture);
    });

    registry.add(QStringLiteral("memory-digest-row"), QStringLiteral("empty"), footerWidth,
                 [] { return digestRow(std::nullopt); });
    registry.add(QStringLiteral("memory-digest-row"), QStringLiteral("nothing-new"), footerWidth,
                 [] { return digestRow(summaryOf(0, 5)); });
    registry.add(QStringLiteral("memory-digest-row"), QStringLiteral("one-fact"), footerWidth,
                 [] { return digestRow(summaryOf(1, 0)); });
    registry.add(QStringLiteral("memory-digest-row"), QStringLiteral("loaded"), footerWidth,
                 [] { return digestRow(summaryOf(7, 3)); });
    registry.add(QStringLiteral("memory-digest-row"), QStringLiteral("long-texts"), footerWidth,
                 [] { return digestRow(summaryOf(1234567, 98765)); });
    registry.add(QStringLiteral("memory-digest-row"), QStringLiteral("narrow"), 160,
                 [] { return digestRow(summaryOf(7, 3)); });
}

} // namespace quillstead::gallery
