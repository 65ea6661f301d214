/*
 * Works out how an address signs in. HomeRealmClient::lookup() normalises and checks the address,
 * builds the URL and tries the cache before it asks the backend; the reply then goes through
 * RealmResponse::fromJson() and HomeRealm::decide(), and the result is cached. A step that yields
 * nothing usable ends in the standard realm, and the one exception lookup() raises itself is the
 * cancellation.
 */
#include "core/Services/Account/HomeRealm.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Http/QueryItems.h"

#include <QJsonDocument>

namespace quillstead {

namespace {
QString normalisedEmail(const QString &email)
{
    return email.trimmed().toLower();
}
} // namespace

RealmResponse RealmResponse::fromJson(const QJsonObject &object)
{
    RealmResponse response;
    const QJsonValue sso = object.value(QStringLiteral("sso"));
    response.sso = sso.isBool() && sso.toBool();
    const QJsonValue name = object.value(QStringLiteral("idp_name"));
    // A name of another type stays unset, which decide() treats as standard even when "sso" is
    // true.
    if (name.isString())
        response.idpName = name.toString();
    return response;
}

bool HomeRealm::isPlausibleEmail(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
    // Covers -1 (no "@") and 0 (nothing before it).
    if (at <= 0)
        return false;
    const QString domain = trimmed.mid(at + 1);
    if (!domain.contains(QLatin1Char('.')) || domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')))
        return false;
    return !trimmed.contains(QLatin1Char(' '));
}

bool HomeRealm::isValidIdpName(const QString &name)
{
    // Counts whole characters, so an "e" with a combining accent uses one of the 64 places, not
    // two.
    const Graphemes characters(name);
    if (name.isEmpty() || characters.count() > 64)
        return false;
    // A character is judged by its first code point, so a letter followed by combining marks is a letter.
    for (qsizetype i = 0; i < characters.count(); ++i) {
        // UCS-4 keeps a letter outside the basic plane in one piece; its separate surrogate halves
        // would not pass as letters.
        const char32_t c = characters.mid(i, 1).toUcs4().value(0);
        if (c == U'-' || c == U'_' || c == U'.')
            continue;
        if (!QChar::isLetterOrNumber(c))
            return false;
    }
    return true;
}

std::optional<QUrl> HomeRealm::realmURL(const QString &base, const QString &email)
{
    const std::optional<QUrl> url = BackendCall::endpoint(base, QStringLiteral("/auth/realm"));
    if (!url)
        return std::nullopt;
    return QueryItems::withQuery(*url, {{QStringLiteral("email"), normalisedEmail(email)}});
}

SignInRealm HomeRealm::decide(const std::optional<RealmResponse> &response)
{
    if (!response || !response->sso || !response->idpName)
        return SignInRealm::standard();
    // Trimming has to precede the check, which refuses spaces: " acme " becomes "acme", while
    // "acme corp" falls back to standard.
    const QString name = response->idpName->trimmed();
    if (!isValidIdpName(name))
        return SignInRealm::standard();
    return SignInRealm::sso(name);
}

HomeRealmClient::HomeRealmClient(QString baseURL, std::function<QDateTime()> now)
    : m_baseURL(std::move(baseURL))
    , m_now(now ? std::move(now) : [] { return Clock::shared().now(); })
{
}

HomeRealmClient::~HomeRealmClient()
{
    m_lifetime.cancel();
}

HomeRealmClient &HomeRealmClient::shared()
{
    return SharedInstance<HomeRealmClient>::get();
}

HomeRealmClient *HomeRealmClient::makeDefault()
{
    return new HomeRealmClient(AppConfig::shared().raw(AppConfig::BillingApiBaseUrl).value_or(QString()));
}

QCoro::Task<SignInRealm> HomeRealmClient::lookup(QString email)
{
    const QString address = normalisedEmail(email);
    if (!HomeRealm::isPlausibleEmail(address))
        co_return SignInRealm::standard();
    const auto url = HomeRealm::realmURL(m_baseURL, address);
    if (!url)
        co_return SignInRealm::standard();
    {
        // The block releases the lock before the co_await below: a std::mutex must be unlocked by
        // the thread that locked it, and holding it while suspended would stall other look-ups.
        std::lock_guard lock(m_lock);
        // Age is compared in milliseconds, so an entry serves up to 299,999 ms and has expired at
        // 300,000.
        const auto it = m_cache.constFind(address);
        // An expired entry is ignored, not removed.
        if (it != m_cache.constEnd() && it->storedAt.msecsTo(m_now()) < cacheTTLSeconds * 1000)
            co_return it->realm;
    }

    const HttpRequest request{.url = *url}; // a named request: GCC 12 mishandles temporaries in co_await
    const HttpResponse response = co_await HttpClient::send(request, m_lifetime.token());
    // Must stay ahead of any use of members: after the destructor's cancel, m_lock and m_cache may
    // no longer exist. The address and response are the coroutine's own and remain valid.
    if (response.cancelled)
        throw OperationCancelled(); // the client is gone
    if (response.status != 200)
        co_return SignInRealm::standard(); // transient: nothing is cached
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    // A 200 reply whose body is no JSON object becomes none, hence standard, and unlike another
    // status that answer is cached.
    const auto realmResponse
        = document.isObject() ? std::optional(RealmResponse::fromJson(document.object())) : std::nullopt;
    const SignInRealm realm = HomeRealm::decide(realmResponse);
    std::lock_guard lock(m_lock);
    m_cache.insert(address, {realm, m_now()});
    co_return realm;
}

} // namespace quillstead
