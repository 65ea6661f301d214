/*
 * Keeps the instance's host, last seen status and confirmation time in the user defaults, one set
 * per sign-in client. Getters and setters alike build their key through scoped() and then go to
 * defaults(), so the object itself holds none of the cached values. Text values are written or
 * removed through setOrRemove, while the confirmation time has its own numeric form and range
 * check.
 */
#include "core/Services/Instance/ConnectionStore.h"

#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {
namespace ConnectionScope {

// Part of the stored data: changing one of these texts leaves values saved under the old key
// unread.
const QString connectionHostKey = QStringLiteral("quillstead.connection_host");
const QString instanceStatusKey = QStringLiteral("quillstead.instance_status");
const QString statusConfirmedAtKey = QStringLiteral("quillstead.instance_status_confirmed_at");

} // namespace ConnectionScope
} // namespace quillstead

namespace quillstead {

QString ConnectionScope::key(const QString &base, const QString &clientId)
{
    // With client "abc", the host key becomes "quillstead.connection_host.abc".
    return clientId.isEmpty() ? base : base + u'.' + clientId;
}

ConnectionStore::ConnectionStore(Defaults *defaults)
    : m_defaults(defaults)
{
}

ConnectionStore &ConnectionStore::shared()
{
    return SharedInstance<ConnectionStore>::get();
}

Defaults &ConnectionStore::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

std::optional<QString> ConnectionStore::connectionHost() const
{
    return defaults().string(scoped(ConnectionScope::connectionHostKey));
}

// Only nullopt removes the key; an empty string is a value and is stored.
void ConnectionStore::setOrRemove(const QString &base, const std::optional<QString> &value)
{
    const QString key = scoped(base);
    if (value)
        defaults().set(key, *value);
    else
        defaults().remove(key);
}

void ConnectionStore::setConnectionHost(const std::optional<QString> &host)
{
    setOrRemove(ConnectionScope::connectionHostKey, host);
}

std::optional<QString> ConnectionStore::lastKnownInstanceStatus() const
{
    return defaults().string(scoped(ConnectionScope::instanceStatusKey));
}

void ConnectionStore::setLastKnownInstanceStatus(const std::optional<QString> &status)
{
    setOrRemove(ConnectionScope::instanceStatusKey, status);
}

std::optional<QDateTime> ConnectionStore::lastStatusConfirmedAt() const
{
    const std::optional<double> seconds = defaults().real(scoped(ConnectionScope::statusConfirmedAtKey));
    // A hand-edited or corrupt value beyond year 9999 reads as never confirmed.
    constexpr double lastRepresentableSecond = 253402300799.0;
    // The negated comparison also rejects NaN, which compares false with everything. The check has
    // to come before the cast below, because converting an out-of-range double to qint64 is
    // undefined.
    if (!seconds || !(*seconds > 0) || *seconds > lastRepresentableSecond)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*seconds * 1000.0), Qt::UTC);
}

void ConnectionStore::setLastStatusConfirmedAt(const std::optional<QDateTime> &when)
{
    const QString key = scoped(ConnectionScope::statusConfirmedAtKey);
    // 1500 ms is stored as 1.5. A time at or before the start of 1970 is written as given but
    // reads back as none.
    if (when)
        defaults().set(key, static_cast<double>(when->toMSecsSinceEpoch()) / 1000.0);
    else
        defaults().set(key, 0);
}

void ConnectionStore::clear()
{
    for (const QString &base : {ConnectionScope::connectionHostKey, ConnectionScope::instanceStatusKey,
                                ConnectionScope::statusConfirmedAtKey})
        defaults().remove(scoped(base));
}

} // namespace quillstead
