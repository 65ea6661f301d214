#pragma once

#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Keychain/InMemoryKeychain.h"
#include "core/Services/Keychain/KeychainBackend.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace quillstead::test {

// An unsigned JWT with the given payload (the sign-in code never checks signatures).
inline QString makeJwt(const QJsonObject &payload)
{
    const auto piece = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(piece(R"({"alg":"none","typ":"JWT"})") + '.'
                               + piece(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + '.' + piece("sig"));
}

// Remembers the identity calls that reach the analytics sink: "identify:<id>" and "reset".
class IdentityRecordingSink final : public AnalyticsSink
{
public:
    void capture(const QString &, const AnalyticsProperties &) override { }
    void identify(const QString &distinctId, const AnalyticsProperties &properties) override
    {
        std::lock_guard guard(m_mutex);
        m_calls << QStringLiteral("identify:") + distinctId;
        lastProperties = properties;
    }
    void reset() override
    {
        std::lock_guard guard(m_mutex);
        m_calls << QStringLiteral("reset");
    }
    std::optional<QString> currentSessionId() const override { return QStringLiteral("s"); }
    void startSession() override { }
    void touchSession() override { }

    QStringList calls() const
    {
        std::lock_guard guard(m_mutex);
        return m_calls;
    }
    AnalyticsProperties lastProperties;

private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// Everything the sign-in code touches, made private to one test: a manual clock, user defaults and
// Application Support in a temporary folder, an in-memory keychain behind a fresh token store for
// `clientId`, and an analytics facade with a recording sink.
class SignInEnvironment
{
public:
    explicit SignInEnvironment(const QString &clientId = QStringLiteral("client-1"))
        : store(std::make_unique<KeychainStore>(clientId, paths.dir.filePath(QStringLiteral("tokens.json"))))
        , analytics([this] { return clock.clock.now(); })
        , sink(std::make_shared<IdentityRecordingSink>())
    {
        KeychainBackend::setItems(&keychain);
        installedStore.emplace(store.get());
        analytics.install(sink, {}, {});
    }
    ~SignInEnvironment()
    {
        installedStore.reset();
        KeychainBackend::setItems(nullptr);
    }

    // A fresh store over the same keychain, as after a relaunch.
    void relaunchStore()
    {
        installedStore.reset();
        store = std::make_unique<KeychainStore>(store->clientId(), store->legacyFilePath());
        installedStore.emplace(store.get());
    }
    double nowSeconds() const { return static_cast<double>(clock.clock.now().toMSecsSinceEpoch()) / 1000.0; }

    ScopedManualClock clock;
    ScopedTempDefaults defaults;
    ScopedAppPaths paths;
    InMemoryKeychainItems keychain;
    std::unique_ptr<KeychainStore> store;
    Analytics analytics;
    std::shared_ptr<IdentityRecordingSink> sink;
    SharedInstance<Analytics>::ScopedOverride installedAnalytics{&analytics};
    std::optional<SharedInstance<KeychainStore>::ScopedOverride> installedStore;
};

} // namespace quillstead::test
