#pragma once

#include "app/Chat/ChatStore.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Account/SeedDefaultsClient.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "platform/Desktop/UserIdleSource.h"
#include "platform/Permissions/PermissionProbes.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedActionInterception.h"
#include "tests/support/ScriptedTurnSource.h"
#include "tests/support/SignInFixtures.h"
#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace quillstead::test {

inline const QString devUser = QStringLiteral("dev-user-1");

// The whole session against the in-process stand-in, with a manual clock: every backend the
// coordinator and the chat reach is the stand-in; only the voice side and the chat's streamed turns
// are fakes.
class CoordinatorStandIn : public ::testing::Test
{
protected:
    CoordinatorStandIn()
    {
        backend.start();
        const QString base = backend.baseUrl();
        config.emplace(QHash<QString, QString>{{AppConfig::CognitoDomain, base},
                                               {AppConfig::CognitoClientId, QStringLiteral("quillstead-dev")},
                                               {AppConfig::ContactsApiBaseUrl, base},
                                               {AppConfig::ChatApiBaseUrl, base},
                                               {AppConfig::ApiBaseUrl, base},
                                               {AppConfig::BillingApiBaseUrl, base},
                                               {AppConfig::IntegrationsApiBaseUrl, base},
                                               {AppConfig::WebBaseUrl, base}});
        probes.microphone = PermissionProbes::MicrophoneAuthorization::authorized;
        probes.accessibilityEnabled = true;
        AuthConfiguration configuration;
        configuration.cognitoDomain = base;
        configuration.clientId = QStringLiteral("quillstead-dev");
        configuration.webBaseURL = base;
        auth = std::make_unique<AuthCore>(configuration);
        auth->setOpenExternalURL([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    ~CoordinatorStandIn() override
    {
        // Background work the routing started (policy, account status) ends while the stand-in still
        // answers, rather than being cut off at exit with its frames left behind.
        settleDetachedTasks();
        coordinator.reset();
        auth.reset();
        AccountScope::clear();
        connections.setScopeClientId(previousScope);
        qobject_cast<QNetworkAccessManager *>(HttpClient::networkManager())->clearConnectionCache();
    }

    AppCoordinator &make()
    {
        AppCoordinator::Dependencies with;
        with.services = services;
        with.defaults = &env.defaults.store();
        with.settings = &settings;
        with.probes = &probes;
        with.idle = std::make_shared<NullUserIdleSource>();
        with.isApplicationActive = [] { return true; };
        with.chat.store = &store;
        with.chat.defaults = &env.defaults.store();
        with.chat.streaming = std::make_shared<ScriptedTurnSource>();
        with.chat.interception = std::make_shared<ScriptedActionInterception>();
        coordinator = std::make_unique<AppCoordinator>(*auth, std::move(with));
        return *coordinator;
    }

    // The browser follows the stand-in's sign-in page; its redirect comes back as the desktop delivers it.
    void signIn()
    {
        auto signingIn = auth->signIn();
        followSignInPage();
        ASSERT_FALSE(waitForFailure(std::move(signingIn)));
    }
    // The development opener: follows the last page the sign-in service opened, as the browser would,
    // and hands the redirect back.
    void followSignInPage()
    {
        ASSERT_TRUE(processEventsUntil([&] { return !opened.isEmpty(); }));
        httplib::Client browser("127.0.0.1", backend.port());
        const QUrl page = opened.takeLast();
        const auto answer = browser.Get(page.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 302);
        auth->handleCallback(QUrl(QString::fromStdString(answer->get_header_value("Location"))));
    }
    // The about-you profiles the stand-in was sent, in order.
    std::vector<QJsonObject> profileBodies()
    {
        std::vector<QJsonObject> profiles;
        for (const QJsonObject &body : devbackend::userSettingsPostBodies(backend)) {
            if (body.contains(QStringLiteral("onboarding_profile")))
                profiles.push_back(body);
        }
        return profiles;
    }
    // What about-you sends for a first name and a role alone.
    static QJsonObject profile(const QString &firstName, const QString &role)
    {
        return {{QStringLiteral("onboarding_profile"),
                 QJsonObject{{QStringLiteral("first_name"), firstName}, {QStringLiteral("role"), role}}},
                {QStringLiteral("heard_about"), QJsonValue::Null},
                {QStringLiteral("heard_about_other"), QJsonValue::Null}};
    }

    int requestsTo(const std::string &method, const std::string &path) const
    {
        int count = 0;
        for (const auto &seen : backend.requests())
            count += seen.method == method && seen.path == path ? 1 : 0;
        return count;
    }
    bool waitFor(const std::function<bool()> &done) { return processEventsUntil(done, 10000); }

    SignInEnvironment env{QStringLiteral("quillstead-dev")};
    devbackend::DevBackend backend;
    std::optional<ScopedAppConfig> config;
    // The instance client records what it read in the shared store, as in the application.
    ConnectionStore &connections = ConnectionStore::shared();
    const QString previousScope = connections.scopeClientId();
    UserSettingsStore settings{env.defaults.store()};
    // The screens read the shared store: this one, over this test's defaults.
    SharedInstance<UserSettingsStore>::ScopedOverride settingsInstalled{&settings};
    InMemoryPermissionProbes probes;
    ChatStore store;
    // Services the coordinator is given; empty members take the null ones.
    CoordinatorServices services;
    // Each test is a launch of its own: the default data is seeded once per account and launch.
    SeedDefaultsClient seeding;
    SharedInstance<SeedDefaultsClient>::ScopedOverride seedingInstalled{&seeding};
    // The organisation policy as the application fetches it, from the stand-in.
    EffectivePolicyStore policy;
    SharedInstance<EffectivePolicyStore>::ScopedOverride policyInstalled{&policy};
    std::unique_ptr<AuthCore> auth;
    std::unique_ptr<AppCoordinator> coordinator;
    QList<QUrl> opened;
};

} // namespace quillstead::test
