// The skills and integrations views: the provider badge, the provider groups and their policy rows,
// the Apple group, the integrations sheet, the new-skill form and the starter library in their states.
#include "tools/gallery/GalleryRegistry.h"

#include "app/Main/Design/IntegrationBrandBadge.h"
#include "app/Main/Integrations/AppleIMessageGroup.h"
#include "app/Main/Integrations/IntegrationGroups.h"
#include "app/Main/Integrations/IntegrationsSheet.h"
#include "app/Main/Integrations/PolicyProviderRow.h"
#include "app/Main/Skills/LibraryView.h"
#include "app/Main/Skills/NewSkillForm.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Messages/MessagesAutomation.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimeZone>

namespace quillstead::gallery {

namespace {

// A store that answers nothing, with the error a gallery state asks for.
class StillStore final : public SkillsStore
{
public:
    // The error is fixed at construction, so a form can show a store failure without any save
    // having been tried.
    explicit StillStore(std::optional<QString> error)
        : m_error(std::move(error))
    {
    }
    // Both writes finish at once and report false, so pressing save in the gallery changes
    // nothing.
    QCoro::Task<bool> create(Skill) override { co_return false; }
    QCoro::Task<bool> update(QString, QVariantMap) override { co_return false; }
    std::optional<QString> lastError() const override { return m_error; }
    void touch(const QString &) override { }

private:
    std::optional<QString> m_error;
};

// Builds the form over a StillStore. Without a skill it is the form for creating one, with a skill
// the form for editing it; the optional error is what the store reports as its last.
NewSkillForm *form(std::optional<Skill> editing, std::optional<QString> storeError)
{
    NewSkillFormModel::Dependencies dependencies;
    // Owned by the form through a child object, so the gallery keeps nothing alive.
    auto *store = new StillStore(std::move(storeError));
    dependencies.store = store;
    // Answers any id with a weekday schedule at nine in the morning, so an edited skill finds a
    // job whatever id its tag carries. The system's own time zone is used, so the hour needs no
    // conversion on the machine that shows it.
    dependencies.loadedJob = [](const QString &id) {
        CronJob job;
        job.id = id;
        job.cronExpr = QStringLiteral("0 9 * * 1-5");
        job.timezone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        return std::optional(job);
    };
    auto *view = new NewSkillForm(std::move(dependencies), std::move(editing));
    // The signal comes from the QObject destructor, after the form's own members are destroyed, so
    // nothing in them can still be using the store when it is deleted. The raw pointer is captured
    // by value because this function has long returned by then.
    QObject::connect(view, &QObject::destroyed, [store] { delete store; });
    return view;
}

using IntegrationsStatusParsing::AccountStatus;
using State = IntegrationRowState;

// The status stays "active" even when reauth is set, so an account with expired access differs
// from a healthy one in that flag alone.
AccountStatus account(const QString &key, const QString &label, bool primary, bool reauth = false)
{
    AccountStatus a;
    a.accountKey = key;
    a.label = label;
    a.primary = primary;
    a.reauthRequired = reauth;
    a.status = QStringLiteral("active");
    return a;
}

// The connecting flag is separate from the state, which lets a caller combine them freely, for
// instance an error from the last attempt with a new attempt under way. framed() takes the raw
// widget and gives back the owning pointer.
std::unique_ptr<QWidget> builtIn(IntegrationsClient::Provider provider, const State &state, bool connecting)
{
    auto *group = new IntegrationGroup(provider, AppColor::warnFg());
    group->setState(state, connecting);
    return framed(group);
}

// Fills the catalogue entry by position, so a change to the order of its fields has to be followed
// here. The two booleans that are not parameters stay false for every entry made this way.
IntegrationsCatalog::Entry entry(const char *id, const char *name, const char *colour, bool multi)
{
    // Each provider with its own description, as the catalogue gives it.
    const QString description = qstrcmp(id, "attio") == 0 ? QStringLiteral("People, companies and deals in your CRM")
                                                          : QStringLiteral("Pages, notes and the team's docs");
    return {QLatin1String(id), QLatin1String(name), description, multi, false, QLatin1String(colour), false};
}

// The counterpart of builtIn() for providers that are described by a catalogue entry instead of
// the Provider enum.
std::unique_ptr<QWidget> catalogue(const IntegrationsCatalog::Entry &from, const State &state, bool connecting)
{
    auto *group = new GenericIntegrationGroup(from);
    group->setState(state, connecting);
    return framed(group);
}

// Takes the policy by value for the coroutine frame, and has no await in it, so the answer is
// there as soon as the task runs.
QCoro::Task<EffectivePolicy> answered(EffectivePolicy policy)
{
    co_return policy;
}

// A group under a managed policy that blocks or reads only its provider; the store lives with it.
std::unique_ptr<QWidget> underPolicy(const char *providerState, bool connected)
{
    // Starts from the unmanaged policy and changes two things: the managed flag and the state of
    // one provider. The key must be the same "linear" that the row is given below, or the entry
    // would not concern it.
    EffectivePolicy policy = EffectivePolicy::unmanaged();
    policy.managed = true;
    policy.policy.integrationProviders.insert(QStringLiteral("linear"), QLatin1String(providerState));
    auto *group = new IntegrationGroup(IntegrationsClient::Provider::linear, AppColor::warnFg());
    // A connected group gets one primary account and no key as the second argument; otherwise it
    // is plainly disconnected.
    group->setState(
        connected ? State::loaded({account(QStringLiteral("linear-1"), QStringLiteral("Dev Team"), true)}, std::nullopt)
                  : State::disconnected(),
        false);
    // The loader holds its own copy of the policy, since the store lives on after this function
    // returns.
    auto *store = new EffectivePolicyStore([policy] { return answered(policy); });
    auto *row = new PolicyProviderRow(group, QStringLiteral("linear"), *store);
    // The row needs the store in its constructor, so the store can only become its child
    // afterwards. From then on it is deleted together with the row.
    store->setParent(row);
    // The row is told about the connection separately from the group, and both must come from the
    // same flag for the picture to be consistent.
    row->setConnected(connected);
    detach(store->refresh(), "gallery.policy");
    return framed(row);
}

// Grants as a test would script them: automation and contacts as asked, the Messages file present.
struct GalleryAutomation final : MessagesAutomation
{
    // Only the silent probe depends on this flag. The permission script reports no error, and
    // launching does nothing, so a state never brings up the Messages application.
    bool grants = false;
    bool probeSilently() override { return grants; }
    std::optional<ScriptError> runPermissionScript() override { return std::nullopt; }
    bool isMessagesRunning() override { return false; }
    void launchHidden() override { }
};

// The status is the same in both Apple states, so "not-granted" and "connected" differ only in
// what the automation probe says. A sync request completes without doing anything.
struct GalleryContacts final : ContactsAccess
{
    int authorizationStatus() override { return 3; }
    QCoro::Task<void> requestAccessAndSync() override { co_return; }
};

std::unique_ptr<QWidget> apple(bool granted)
{
    auto *database = new QTemporaryFile;
    // A QTemporaryFile has no name until it is opened, so this has to come before fileName() is
    // passed on below.
    database->open();
    auto automation = std::make_shared<GalleryAutomation>();
    automation->grants = granted;
    auto *permissions = new IMessagePermissions(
        IMessagePermissions::Parts{automation, SystemSettingsOpener::create(), database->fileName()},
        Defaults::shared());
    auto *contacts = new GalleryContacts;
    // Installed before the group is constructed, so the group already meets these contacts if it
    // asks for the shared instance while being built.
    auto *installed = new SharedInstance<ContactsAccess>::ScopedOverride(contacts);
    auto *group = new AppleIMessageGroup(*permissions);
    permissions->setParent(group);
    database->setParent(group);
    // The override is removed first, so the shared instance never points at deleted contacts.
    // Neither object can be a child of the group, as the file and the permissions are, so they are
    // tied to its destruction by hand.
    QObject::connect(group, &QObject::destroyed, [contacts, installed] {
        delete installed;
        delete contacts;
    });
    return framed(group);
}

// Shows the sheet under an unmanaged policy. With a provider it opens on a request for that one,
// and without it there is no request at all.
std::unique_ptr<QWidget> sheet(std::optional<QString> provider)
{
    auto *policy
        = new EffectivePolicyStore([]() -> QCoro::Task<EffectivePolicy> { co_return EffectivePolicy::unmanaged(); });
    auto *permissions = new IMessagePermissions(
        IMessagePermissions::Parts{MessagesAutomation::create(), SystemSettingsOpener::create(), QString()},
        Defaults::shared());
    std::optional<IntegrationsSheetRequest> request;
    if (provider)
        request = IntegrationsSheetRequest{QUuid::createUuid(), provider, false};
    auto *view = new IntegrationsSheet(request, {}, *policy, *permissions);
    // The sheet holds references to both objects, so they become its children once it exists and
    // last as long as it does.
    policy->setParent(view);
    permissions->setParent(view);
    return std::unique_ptr<QWidget>(view);
}

// Builds the library with default services and applies filter and query through the view's
// setters, so both can be combined. The minimum height gives the list room in the gallery.
std::unique_ptr<QWidget> library(const QString &query, std::optional<QString> filter)
{
    auto *view = new LibraryView(LibraryServices{});
    view->setFilter(filter);
    view->setQuery(query);
    view->setMinimumHeight(720);
    return std::unique_ptr<QWidget>(view);
}

} // namespace

// As elsewhere in the gallery, each lambda builds new widgets when called. Several states reuse
// the same provider with a single argument changed, so that two pictures side by side show the
// effect of that argument.
void registerSkillsViews(GalleryRegistry &registry)
{
    using Provider = IntegrationsClient::Provider;
    // Neither account is primary; the second argument names google-2 instead. The lambdas below
    // capture this value by copy, because they can be called after this function has returned.
    const State twoGoogle
        = State::loaded({account(QStringLiteral("google-1"), QStringLiteral("me@work.example"), false),
                         account(QStringLiteral("google-2"), QStringLiteral("me@home.example"), false)},
                        QStringLiteral("google-2"));
    registry.add(QStringLiteral("integration-group"), QStringLiteral("unknown"), 520,
                 [] { return builtIn(Provider::slack, State::unknown(), false); });
    registry.add(QStringLiteral("integration-group"), QStringLiteral("disconnected"), 520,
                 [] { return builtIn(Provider::slack, State::disconnected(), false); });
    registry.add(QStringLiteral("integration-group"), QStringLiteral("connecting"), 520,
                 [] { return builtIn(Provider::microsoft, State::disconnected(), true); });
    // An error together with connecting set to true: the message of the earlier attempt is given
    // while another one is in progress.
    registry.add(QStringLiteral("integration-group"), QStringLiteral("error-while-connecting"), 520, [] {
        return builtIn(Provider::microsoft,
                       State::error(QStringLiteral("Connection timed out — did you finish in the browser?")), true);
    });
    registry.add(QStringLiteral("integration-group"), QStringLiteral("two-accounts"), 520,
                 [twoGoogle] { return builtIn(Provider::google, twoGoogle, false); });
    registry.add(QStringLiteral("integration-group"), QStringLiteral("adding-an-account"), 520,
                 [twoGoogle] { return builtIn(Provider::google, twoGoogle, true); });
    // Only the second account asks for a new sign-in; the first stays usable, so the group has to
    // show both conditions at once.
    registry.add(QStringLiteral("integration-group"), QStringLiteral("access-expired"), 520, [] {
        return builtIn(Provider::slack,
                       State::loaded({account(QStringLiteral("slack-1"), QStringLiteral("Dev Team"), true),
                                      account(QStringLiteral("slack-2"), QStringLiteral("Partners"), false, true)},
                                     std::nullopt),
                       false);
    });
    registry.add(QStringLiteral("catalogue-group"), QStringLiteral("disconnected"), 520,
                 [] { return catalogue(entry("notion", "Notion", "#000000", false), State::disconnected(), false); });
    registry.add(QStringLiteral("catalogue-group"), QStringLiteral("connecting"), 520,
                 [] { return catalogue(entry("notion", "Notion", "#000000", false), State::disconnected(), true); });
    registry.add(QStringLiteral("catalogue-group"), QStringLiteral("refused"), 520, [] {
        return catalogue(entry("notion", "Notion", "#000000", false),
                         State::error(QStringLiteral("Couldn't disconnect.")), false);
    });
    // Here the primary account and the key in the second argument agree on attio-1, unlike the
    // Google pair, where no account is primary.
    registry.add(QStringLiteral("catalogue-group"), QStringLiteral("two-accounts"), 520, [] {
        return catalogue(entry("attio", "Attio", "#1F2937", true),
                         State::loaded({account(QStringLiteral("attio-1"), QStringLiteral("Sales"), true),
                                        account(QStringLiteral("attio-2"), QStringLiteral("Partnerships"), false)},
                                       QStringLiteral("attio-1")),
                         false);
    });
    // The three policy states cover blocked without a connection, blocked with one, and read-only
    // with one. The first two differ only in the connected flag, which is what separates
    // "turned-off" from "suspended".
    registry.add(QStringLiteral("policy-row"), QStringLiteral("turned-off"), 520,
                 [] { return underPolicy("blocked", false); });
    registry.add(QStringLiteral("policy-row"), QStringLiteral("suspended"), 520,
                 [] { return underPolicy("blocked", true); });
    registry.add(QStringLiteral("policy-row"), QStringLiteral("read-only"), 520,
                 [] { return underPolicy("read_only", true); });
    registry.add(QStringLiteral("apple-group"), QStringLiteral("not-granted"), 520, [] { return apple(false); });
    registry.add(QStringLiteral("apple-group"), QStringLiteral("connected"), 520, [] { return apple(true); });
    registry.add(QStringLiteral("integrations-sheet"), QStringLiteral("plain"), IntegrationsSheet::sheetWidth,
                 [] { return sheet(std::nullopt); });
    registry.add(QStringLiteral("integrations-sheet"), QStringLiteral("focused"), IntegrationsSheet::sheetWidth,
                 [] { return sheet(QStringLiteral("linear")); });
    registry.add(QStringLiteral("library"), QStringLiteral("all"), 960, [] { return library({}, std::nullopt); });
    registry.add(QStringLiteral("library"), QStringLiteral("recommended-chip"), 960,
                 [] { return library({}, QStringLiteral("recommended")); });
    // The query is nonsense so that no skill matches and the view shows its empty result.
    registry.add(QStringLiteral("library"), QStringLiteral("no-match"), 960,
                 [] { return library(QStringLiteral("zzqx no such skill"), std::nullopt); });

    registry.add(QStringLiteral("integration-badge"), QStringLiteral("providers"), 520, [] {
        // Every tile over the name it stands for: the built-in symbols, the brand marks, then a
        // catalogue provider's monogram on its colour and an unknown provider's letter on the grey.
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setSpacing(12);
        // The only tile with an entry of its own. The others pass none, so their captions come
        // from defaultDisplayName() and their badges have just the id to go by.
        const IntegrationsCatalog::Entry notion{
            QStringLiteral("notion"), QStringLiteral("Notion"), {}, false, false, QStringLiteral("#000000"), false};
        const std::pair<QString, std::optional<IntegrationsCatalog::Entry>> tiles[]
            = {{QStringLiteral("slack"), std::nullopt},     {QStringLiteral("google"), std::nullopt},
               {QStringLiteral("microsoft"), std::nullopt}, {QStringLiteral("linear"), std::nullopt},
               {QStringLiteral("attio"), std::nullopt},     {QStringLiteral("notion"), notion},
               {QStringLiteral("zendesk"), std::nullopt}};
        // Inside this loop "entry" is the tile's optional catalogue entry and hides the function
        // of that name.
        for (const auto &[id, entry] : tiles) {
            auto *column = new QVBoxLayout;
            column->setSpacing(6);
            column->addWidget(new IntegrationBrandBadge(id, entry, 36), 0, Qt::AlignHCenter);
            column->addWidget(textLabel(entry ? entry->displayName : IntegrationsCatalog::defaultDisplayName(id),
                                        AppFont::geist(11), AppColor::muted(), QStringLiteral("caption")),
                              0, Qt::AlignHCenter);
            layout->addLayout(column);
        }
        // Takes up the spare width at the end, so the tiles stay together on the left instead of
        // spreading over the row.
        layout->addStretch();
        return framed(row);
    });
    registry.add(QStringLiteral("new-skill-form"), QStringLiteral("create-empty"), 560,
                 [] { return framed(form(std::nullopt, std::nullopt)); });
    registry.add(QStringLiteral("new-skill-form"), QStringLiteral("create-scheduled"), 560, [] {
        NewSkillForm *view = form(std::nullopt, std::nullopt);
        // The switch is looked up by object name and used without a null check, so the name here
        // must match the one in the form.
        view->findChild<QCheckBox *>(QStringLiteral("scheduleSwitch"))->setChecked(true);
        // The chip is found by its visible text; if that wording changes, the loop ends without a
        // click and the form keeps its initial schedule. click() emits the same signals as a
        // user's press.
        for (QPushButton *chip : view->findChildren<QPushButton *>()) {
            if (chip->text() == QStringLiteral("Every hour"))
                chip->click();
        }
        return framed(view);
    });
    registry.add(QStringLiteral("new-skill-form"), QStringLiteral("edit-with-store-error"), 560, [] {
        // A fixed moment in UTC, used for both time fields, so the skill's data is the same on
        // every run.
        const QDateTime at(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
        const Skill skill{QStringLiteral("s1"),
                          QStringLiteral("weekly-digest"),
                          QStringLiteral("Use on Mondays"),
                          QStringLiteral("Summarize the week's threads in five bullets."),
                          {QStringLiteral("digest"), QStringLiteral("cron_job:j1")},
                          3,
                          std::nullopt,
                          at,
                          at,
                          std::nullopt};
        // The message is produced by the client's own error type for a 500 reply, so the form
        // shows the wording a real failure would give, not text written for the gallery.
        return framed(
            form(skill, SkillsClient::ClientError::badResponse(500, QStringLiteral("oops")).errorDescription()));
    });
}

} // namespace quillstead::gallery
