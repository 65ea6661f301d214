/*
 * Questions the Secret Service directly over D-Bus with blocking calls. defaultCollectionStatus()
 * resolves the default collection and then reads its lock state, turning an error reply at either
 * step into a status through statusOfError(). lockedItemExists() searches for one account's item
 * and looks only at the locked matches. Neither keeps state between calls.
 */
#include "platform/Keychain/SecretServiceProbe.h"

#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Keychain/KeychainBackend.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace quillstead::SecretServiceProbe {

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");

// Sorts error replies by D-Bus error name, since the same few names can come from either call of
// the status probe.
qint32 statusOfError(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return KeychainStatus::notAnswering;
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return UnavailableKeychainItems::status;
    // What a collection that does not exist answers: no object at its path, or none that has the interface.
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
        || name == QLatin1String("org.freedesktop.Secret.Error.NoSuchObject"))
        return KeychainStatus::noKeyring;
    if (name == QLatin1String("org.freedesktop.Secret.Error.IsLocked"))
        return KeychainStatus::locked;
    // No known cause: the caller has to fall back on whatever else it knows about the failure.
    return -1;
}

} // namespace

// The limit applies to each of the two calls, so with 2000 ms the whole probe can take about 4
// seconds.
qint32 defaultCollectionStatus(const QDBusConnection &bus, std::chrono::milliseconds timeout)
{
    const int ms = static_cast<int>(timeout.count());
    QDBusMessage readAlias
        = QDBusMessage::createMethodCall(secretsName, QStringLiteral("/org/freedesktop/secrets"),
                                         QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    const QDBusMessage alias = bus.call(readAlias, QDBus::Block, ms);
    if (alias.type() == QDBusMessage::ErrorMessage) {
        qCWarning(Log::keychain, "probe: ReadAlias failed: %s", qUtf8Printable(alias.errorName()));
        return statusOfError(alias);
    }
    // A reply without the expected argument yields an empty path and so ends as noKeyring too. "/"
    // is how the Secret Service says that no collection has this alias.
    const QString path = alias.arguments().value(0).value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return KeychainStatus::noKeyring;

    // The lock state is a property of the collection object, so it is asked at the path just
    // resolved, not at the service's own path.
    QDBusMessage get = QDBusMessage::createMethodCall(
        secretsName, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage locked = bus.call(get, QDBus::Block, ms);
    if (locked.type() == QDBusMessage::ErrorMessage) {
        qCWarning(Log::keychain, "probe: Locked of %s failed: %s", qUtf8Printable(path),
                  qUtf8Printable(locked.errorName()));
        return statusOfError(locked);
    }
    // Properties.Get wraps its answer in a D-Bus variant, which has to be unwrapped before the
    // boolean can be read.
    return locked.arguments().value(0).value<QDBusVariant>().variant().toBool() ? KeychainStatus::locked : 0;
}

bool lockedItemExists(const QDBusConnection &bus, const QString &service, const QString &account,
                      std::chrono::milliseconds timeout)
{
    QDBusMessage search = QDBusMessage::createMethodCall(secretsName, QStringLiteral("/org/freedesktop/secrets"),
                                                         QStringLiteral("org.freedesktop.Secret.Service"),
                                                         QStringLiteral("SearchItems"));
    // QtKeychain's attributes: the account as "user", the service as "server".
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QMap<QString, QString> attributes{{QStringLiteral("user"), account}, {QStringLiteral("server"), service}};
    // Sending the map as a D-Bus dictionary of strings depends on the metatype registration above.
    search << QVariant::fromValue(attributes);
    const QDBusMessage found = bus.call(search, QDBus::Block, static_cast<int>(timeout.count()));
    if (found.type() == QDBusMessage::ErrorMessage)
        return true; // nothing can be told apart: better unreadable than a sign-in taken for absent
    QList<QDBusObjectPath> locked;
    // SearchItems answers with two lists, unlocked items first and locked ones second, hence index
    // 1. One unlocked and no locked match gives false.
    found.arguments().value(1).value<QDBusArgument>() >> locked;
    return !locked.isEmpty();
}

} // namespace quillstead::SecretServiceProbe
