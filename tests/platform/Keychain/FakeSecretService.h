/*
 * Plays the keyring daemon for tests: clients on the same session bus call it over D-Bus, and
 * handleMessage() passes their calls to small handlers that reply on the service's own connection.
 * The handlers share one map of items by path, which createItem() fills, matching() searches and
 * secretsByAccount() shows to the test directly, without the bus. The mode decides which calls
 * succeed and is read afresh on every call. A test constructs the service, must see serve() return
 * true before a client calls, and keeps an event loop turning, since a prompt's outcome is sent
 * from a timer.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QTimer>

namespace quillstead::test {

// A secret as the Secret Service sends it: (session, parameters, value, content type).
struct FakeSecretValue
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The four fields go out as one D-Bus structure and their order is its wire format, so this and
// the reader below must change together. Both operators live in the namespace of the type, where
// argument-dependent lookup finds them when the type is registered.
inline QDBusArgument &operator<<(QDBusArgument &out, const FakeSecretValue &secret)
{
    out.beginStructure();
    out << secret.session << secret.parameters << secret.value << secret.contentType;
    out.endStructure();
    return out;
}

// The argument is const although reading moves its position on: QtDBus declares its own readers
// this way, and registration expects the same signature.
inline const QDBusArgument &operator>>(const QDBusArgument &in, FakeSecretValue &secret)
{
    in.beginStructure();
    in >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    in.endStructure();
    return in;
}

} // namespace quillstead::test

// The macro specialises a Qt template at global scope, which is why the namespace is closed before
// it and opened again after.
Q_DECLARE_METATYPE(quillstead::test::FakeSecretValue)

namespace quillstead::test {

// A Secret Service on a private bus, on a connection of its own (as a keyring daemon's would be), that
// keeps items in memory and can fail the ways a desktop keyring does. Answers the calls libsecret
// makes: sessions in plain text, the default alias, search, unlock through a prompt, secrets, items.
class FakeSecretService final : public QDBusVirtualObject
{
public:
    enum class Mode {
        healthy,
        locked,            // its login collection is locked and the unlock prompt is dismissed
        noLoginCollection, // the default alias names a login collection that was never made
        refusing,          // every Secret Service call fails
        silent,            // no call is ever answered (until releaseHeld())
    };

    static inline const QString name = QStringLiteral("org.freedesktop.secrets");
    static inline const QString root = QStringLiteral("/org/freedesktop/secrets");
    static inline const QString login = QStringLiteral("/org/freedesktop/secrets/collection/login");

    // Qt keeps connections by name, so services alive at the same time need different names.
    FakeSecretService(const QString &connectionName, Mode mode)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , mode(mode)
    {
        // getSecrets() names this type in a map's signature, which QtDBus can work out only for a
        // registered type.
        qDBusRegisterMetaType<FakeSecretValue>();
    }
    ~FakeSecretService() override
    {
        // Held calls are answered while the connection still stands, so their callers need not
        // wait for a timeout.
        releaseHeld();
        bus.unregisterService(name);
        bus.unregisterObject(root, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(bus.name());
    }

    bool serve()
    {
        // The object goes up before the name is claimed, so a client that sees the name finds
        // something to call. SubPath routes the root and the paths beneath it to handleMessage(),
        // which is how items, prompts and sessions get by without objects of their own. False
        // means that one of the two steps failed, such as the name being taken on this bus
        // already.
        return bus.registerVirtualObject(root, this, QDBusConnection::SubPath) && bus.registerService(name);
    }
    // What the silent service held is answered with errors, and it answers (failing) from now on.
    void releaseHeld()
    {
        // Switching the mode first means that a call arriving later is no longer held. It happens
        // whatever the mode was, so calling this on a healthy service makes that one refuse too.
        mode = Mode::refusing;
        // Taking the list out leaves held empty, so a second release, such as the destructor's,
        // answers nobody twice.
        for (const QDBusMessage &call : std::exchange(held, {}))
            bus.send(
                call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("gone")));
    }
    int heldCalls() const { return int(held.size()); }
    // The bytes of the items kept, by their "user" attribute (the account); QtKeychain keeps binary data
    // in base64.
    QHash<QString, QByteArray> secretsByAccount() const
    {
        QHash<QString, QByteArray> secrets;
        // Items are visited in path order and insert() overwrites, so of two items with the same
        // user the one with the later path is reported.
        for (const Item &item : items) {
            const bool base64 = item.attributes.value(QStringLiteral("type")) == QLatin1String("base64");
            secrets.insert(item.attributes.value(QStringLiteral("user")),
                           base64 ? QByteArray::fromBase64(item.secret) : item.secret);
        }
        return secrets;
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &call, const QDBusConnection &) override
    {

        // Returning true without a reply tells QtDBus that the call is taken care of, so it sends
        // no error itself and the caller goes on waiting. This check stands before the others so
        // that property reads are held too.
        if (mode == Mode::silent) {
            held.append(call);
            return true;
        }
        const QString member = call.member();
        const QString path = call.path();
        // Property reads and prompts are handled above the refusing check, so they are still
        // answered in that mode.
        if (call.interface() == QLatin1String("org.freedesktop.DBus.Properties"))
            return properties(call, member, path);
        if (call.interface() == QLatin1String("org.freedesktop.Secret.Prompt") && member == QLatin1String("Prompt")) {
            bus.send(call.createReply());
            // The prompt comes back having done nothing: the collection stays locked, none is made. (A
            // dismissed prompt leaves libsecret waiting for good, which the keychain's own time limit ends.)
            const QVariant result = creationPrompts.contains(path)
                ? QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))
                : QVariant::fromValue(QList<QDBusObjectPath>{});
            QDBusConnection out = bus;
            // The signal waits for the next turn of the event loop, so the reply to Prompt goes
            // out first. The lambda holds its own copy of the connection handle and does not
            // capture this, so it can still run after the service is destroyed.
            QTimer::singleShot(0, [out, path, result]() mutable {
                QDBusMessage completed = QDBusMessage::createSignal(
                    path, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Completed"));
                // The first value says that the prompt was not dismissed. The second is a variant
                // whose type must fit the request: an object path for a new collection, a list of
                // object paths for an unlock.
                completed << false << QVariant::fromValue(QDBusVariant(result));
                out.send(completed);
            });
            return true;
        }
        if (mode == Mode::refusing) {
            bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                           QStringLiteral("the keyring refused")));
            return true;
        }
        if (member == QLatin1String("OpenSession"))
            return openSession(call);
        if (member == QLatin1String("ReadAlias")) {
            // Any other alias gets "/", the protocol's way of saying that there is no such object.
            // The default alias gets the login path even in noLoginCollection mode; it is reading
            // or writing at that path which then fails.
            const bool isDefault = call.arguments().value(0).toString() == QLatin1String("default");
            bus.send(call.createReply(QVariant::fromValue(QDBusObjectPath(isDefault ? login : QStringLiteral("/")))));
            return true;
        }
        if (member == QLatin1String("SearchItems"))
            return searchItems(call);
        if (member == QLatin1String("Unlock"))
            return unlock(call);
        if (member == QLatin1String("GetSecrets"))
            return getSecrets(call);
        if (member == QLatin1String("CreateItem"))
            return createItem(call, path);
        if (member == QLatin1String("CreateCollection")) {
            // Making a keyring asks for its password, and nobody can answer that prompt here.
            const QString made = prompt();
            // Remembering the path lets the Prompt branch tell a creation from an unlock. The
            // local made hides the item counter of the same name here.
            creationPrompts.insert(made);
            bus.send(call.createReply({QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))),
                                       QVariant::fromValue(QDBusObjectPath(made))}));
            return true;
        }
        if (member == QLatin1String("Delete")) {
            // Deleting a path that holds nothing is answered like a real deletion. The "/" in the
            // reply means that no prompt is needed.
            items.remove(path);
            bus.send(call.createReply(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))));
            return true;
        }
        bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        return true;
    }

    QDBusConnection bus;
    // Public, so a test can change it while clients are connected; the next call goes by the new
    // value.
    Mode mode;

private:
    struct Item
    {
        QMap<QString, QString> attributes;
        QByteArray secret;
        QString contentType;
    };

    bool hasLogin() const { return mode != Mode::noLoginCollection; }
    // The collection answers under its own path and under the default alias, since a client may
    // use either.
    bool isLoginPath(const QString &path) const
    {
        return path == login || path == root + QStringLiteral("/aliases/default");
    }
    void noSuchObject(const QDBusMessage &call, const QString &path)
    {
        bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                       QStringLiteral("Object does not exist at path “%1”").arg(path)));
    }
    // Each prompt gets a fresh path, counting from 1, so the first is
    // /org/freedesktop/secrets/prompt/p1.
    QString prompt() { return root + QStringLiteral("/prompt/p") + QString::number(++prompts); }

    // Gathers the properties the path has, then answers GetAll with the whole map and treats any
    // other member as Get, whose second argument is the property's name. A path that is neither
    // the root nor the login collection has none, so GetAll there returns an empty map and Get an
    // error.
    bool properties(const QDBusMessage &call, const QString &member, const QString &path)
    {
        const QString interface = call.arguments().value(0).toString();
        const bool collection = isLoginPath(path);
        if (collection && !hasLogin()) {
            noSuchObject(call, login);
            return true;
        }
        QVariantMap values;
        if (path == root && interface == QLatin1String("org.freedesktop.Secret.Service"))
            values.insert(QStringLiteral("Collections"),
                          QVariant::fromValue(hasLogin() ? QList<QDBusObjectPath>{QDBusObjectPath(login)}
                                                         : QList<QDBusObjectPath>{}));
        if (collection) {
            values.insert(QStringLiteral("Locked"), mode == Mode::locked);
            values.insert(QStringLiteral("Label"), QStringLiteral("Login"));
            QList<QDBusObjectPath> paths;
            for (const QString &item : items.keys())
                paths << QDBusObjectPath(item);
            values.insert(QStringLiteral("Items"), QVariant::fromValue(paths));
        }
        if (member == QLatin1String("GetAll")) {
            bus.send(call.createReply(values));
            return true;
        }
        const QString property = call.arguments().value(1).toString();
        if (!values.contains(property)) {
            bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), property));
            return true;
        }
        bus.send(call.createReply(QVariant::fromValue(QDBusVariant(values.value(property)))));
        return true;
    }

    bool openSession(const QDBusMessage &call)
    {
        if (call.arguments().value(0).toString() != QLatin1String("plain")) {
            bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                           QStringLiteral("plain only")));
            return true;
        }
        bus.send(call.createReply({QVariant::fromValue(QDBusVariant(QString())),
                                   QVariant::fromValue(QDBusObjectPath(root + QStringLiteral("/session/s1")))}));
        return true;
    }

    // A map inside a D-Bus message arrives still packed in a QDBusArgument and has to be streamed
    // out into a typed container.
    static QMap<QString, QString> attributesOf(const QVariant &value)
    {
        QMap<QString, QString> attributes;
        value.value<QDBusArgument>() >> attributes;
        return attributes;
    }
    // An item matches when it carries at least the wanted attributes: wanting {user: a} finds an
    // item with {user: a, type: base64}. With nothing wanted, every item matches. A missing
    // attribute reads as an empty string, so it equals a wanted empty value.
    QList<QDBusObjectPath> matching(const QMap<QString, QString> &wanted) const
    {
        QList<QDBusObjectPath> found;
        for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
            bool all = true;
            for (auto want = wanted.constBegin(); want != wanted.constEnd(); ++want)
                all = all && it->attributes.value(want.key()) == want.value();
            if (all)
                found << QDBusObjectPath(it.key());
        }
        return found;
    }

    bool searchItems(const QDBusMessage &call)
    {
        const QList<QDBusObjectPath> found = matching(attributesOf(call.arguments().value(0)));
        const bool locked = mode == Mode::locked;
        // The reply has two lists, unlocked matches and then locked ones. One of them is always
        // empty, because the mode locks all items or none.
        bus.send(call.createReply({QVariant::fromValue(locked ? QList<QDBusObjectPath>{} : found),
                                   QVariant::fromValue(locked ? found : QList<QDBusObjectPath>{})}));
        return true;
    }

    bool unlock(const QDBusMessage &call)
    {
        // An empty list with a prompt's path sends the client to run that prompt, which then
        // reports that nothing was unlocked.
        if (mode == Mode::locked) {
            bus.send(call.createReply(
                {QVariant::fromValue(QList<QDBusObjectPath>{}), QVariant::fromValue(QDBusObjectPath(prompt()))}));
            return true;
        }
        QList<QDBusObjectPath> objects;
        call.arguments().value(0).value<QDBusArgument>() >> objects;
        // The paths asked for come back as unlocked without a check that they exist.
        bus.send(call.createReply(
            {QVariant::fromValue(objects), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))}));
        return true;
    }

    bool getSecrets(const QDBusMessage &call)
    {
        QList<QDBusObjectPath> wanted;
        call.arguments().value(0).value<QDBusArgument>() >> wanted;
        const QDBusObjectPath session = call.arguments().value(1).value<QDBusObjectPath>();
        QDBusArgument secrets;
        // Naming the key and value types up front gives the map its D-Bus signature even when no
        // entry follows.
        secrets.beginMap(QMetaType::fromType<QDBusObjectPath>(), QMetaType::fromType<FakeSecretValue>());
        for (const QDBusObjectPath &path : wanted) {
            // An unknown path is left out of the reply and does not fail the whole call.
            if (!items.contains(path.path()))
                continue;
            // value() returns a copy, which the const reference keeps alive to the end of the loop
            // body.
            const Item &item = items.value(path.path());
            secrets.beginMapEntry();
            secrets << path << FakeSecretValue{session, QByteArray(), item.secret, item.contentType};
            secrets.endMapEntry();
        }
        secrets.endMap();
        bus.send(call.createReply(QVariant::fromValue(secrets)));
        return true;
    }

    bool createItem(const QDBusMessage &call, const QString &path)
    {
        if (!isLoginPath(path) || !hasLogin()) {
            noSuchObject(call, login);
            return true;
        }
        if (mode == Mode::locked) {
            bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.IsLocked"),
                                           QStringLiteral("Cannot create an item in a locked collection")));
            return true;
        }
        QVariantMap properties;
        call.arguments().value(0).value<QDBusArgument>() >> properties;
        Item item;
        item.attributes = attributesOf(properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")));
        FakeSecretValue secret;
        call.arguments().value(1).value<QDBusArgument>() >> secret;
        item.secret = secret.value;
        item.contentType = secret.contentType;

        QString itemPath;
        const QList<QDBusObjectPath> same = matching(item.attributes);
        // When the caller asks to replace, a matching item is overwritten at its path; otherwise a
        // new path is made, even for equal attributes. first() is the lowest path as text, so with
        // matches at /i2 and /i10 it is /i10 that is replaced.
        if (!same.isEmpty() && call.arguments().value(2).toBool())
            itemPath = same.first().path();
        else
            itemPath = login + QStringLiteral("/i") + QString::number(++made);
        items.insert(itemPath, item);
        bus.send(call.createReply({QVariant::fromValue(QDBusObjectPath(itemPath)),
                                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))}));
        return true;
    }

    QMap<QString, Item> items; // by path
    QList<QDBusMessage> held;
    QSet<QString> creationPrompts;
    int prompts = 0;
    // Only counts up, so a deleted item's path is not given out again: once /i1 is deleted, the
    // next new item is /i2.
    int made = 0;
};

} // namespace quillstead::test
