#include "app/Services/Account/AuthService.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Keychain/InMemoryKeychain.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace quillstead;

// A token store over an in-memory keychain in a temporary folder, installed for the scope.
struct BenchKeychain
{
    BenchKeychain()
        : store(QStringLiteral("bench-client"), folder.filePath(QStringLiteral("tokens.json")))
    {
        KeychainBackend::setItems(&items);
    }
    ~BenchKeychain() { KeychainBackend::setItems(nullptr); }

    QTemporaryDir folder;
    InMemoryKeychainItems items;
    KeychainStore store;
    SharedInstance<KeychainStore>::ScopedOverride installed{&store};
};

// Every backend request of every client reads a token from the store.
void BM_KeychainStoreCachedRead(benchmark::State &state)
{
    BenchKeychain keychain;
    keychain.store.save(QStringLiteral("access"), QStringLiteral("access_token"));
    for (auto _ : state)
        benchmark::DoNotOptimize(keychain.store.read(QStringLiteral("access_token")));
}
BENCHMARK(BM_KeychainStoreCachedRead);

// Views read the e-mail while they draw; the budget is 1 ms.
void BM_AuthServiceCurrentEmail(benchmark::State &state)
{
    BenchKeychain keychain;
    AuthService service(AuthConfiguration{});
    const QByteArray payload = QJsonDocument(QJsonObject{{QStringLiteral("sub"), QStringLiteral("u")},
                                                         {QStringLiteral("email"), QStringLiteral("ann@example.com")}})
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    keychain.store.save(QStringLiteral("e30.") + QString::fromLatin1(payload) + QStringLiteral(".sig"),
                        QStringLiteral("id_token"));
    for (auto _ : state)
        benchmark::DoNotOptimize(service.currentEmail());
}
BENCHMARK(BM_AuthServiceCurrentEmail);

} // namespace
