#pragma once

#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <mutex>
#include <optional>

namespace quillstead {

// How an e-mail address signs in: through its organisation's identity provider, or the usual way.
struct SignInRealm
{
    enum class Kind { standard, sso };
    Kind kind = Kind::standard;
    QString idpName; // sso only

    static SignInRealm standard() { return {}; }
    static SignInRealm sso(QString idpName) { return {Kind::sso, std::move(idpName)}; }
    bool operator==(const SignInRealm &) const = default;
};

// The realm lookup's reply: "sso" (a boolean; false when absent or of another type) and "idp_name".
struct RealmResponse
{
    bool sso = false;
    std::optional<QString> idpName;

    static RealmResponse fromJson(const QJsonObject &object);
};

// The pure rules of home realm discovery.
namespace HomeRealm {

// Something before the first "@", a "." inside the part after it (not at either end), no space.
bool isPlausibleEmail(const QString &text);
// 1 to 64 characters, each a letter, a number, "-", "_" or "."; not trimmed here.
bool isValidIdpName(const QString &name);
// base (trimmed) + "/auth/realm" with the query "email" (trimmed, lower-cased); none for a blank or
// unconfigured ("REPLACE_") base or text that forms no http(s) URL with a host.
std::optional<QUrl> realmURL(const QString &base, const QString &email);
// sso with the trimmed provider name when the reply says so and the name is valid; else standard.
SignInRealm decide(const std::optional<RealmResponse> &response);

} // namespace HomeRealm

// Asks the account backend whether an e-mail address signs in through an organisation's identity
// provider. Never fails: every problem means the usual sign-in. Answers of status 200 are cached
// for five minutes per normalised address.
class HomeRealmClient
{
public:
    static constexpr qint64 cacheTTLSeconds = 300;

    // now: the clock; by default the shared Clock.
    explicit HomeRealmClient(QString baseURL, std::function<QDateTime()> now = {});
    // Aborts open look-ups; their callers see OperationCancelled.
    ~HomeRealmClient();

    // BILLING_API_BASE_URL as configured (unchanged), the shared clock.
    static HomeRealmClient &shared();
    static HomeRealmClient *makeDefault();

    QCoro::Task<SignInRealm> lookup(QString email);

private:
    struct CacheEntry
    {
        SignInRealm realm;
        QDateTime storedAt;
    };

    const QString m_baseURL;
    const std::function<QDateTime()> m_now;
    std::mutex m_lock; // guards m_cache; never held across the network wait
    QHash<QString, CacheEntry> m_cache;
    CancellationSource m_lifetime;
};

} // namespace quillstead
