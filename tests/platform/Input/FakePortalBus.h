/*
 * Plays the bus side of a desktop portal for the fakes built on it. A fake hands its object to
 * serve(), makes sessions through openSession() and returns requestPath() from its methods, while
 * answerLater() sends the matching Response on a later turn of the event loop. Paths are built
 * from the caller's unique name and its tokens, so the caller can work them out beforehand.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace quillstead::test {

// A session object of a stand-in portal: counts its closing.
class FakePortalSession final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")

public:
    int closes = 0;

public Q_SLOTS:
    void Close() { ++closes; }
};

// What every stand-in desktop portal shares: a connection of its own (as a portal's would be), the
// portal's name and object, and answers given later through request objects. Needs a private bus.
class FakePortalBus
{
public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

    explicit FakePortalBus(const QString &connectionName)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
    }
    ~FakePortalBus()
    {
        leave();
        QDBusConnection::disconnectFromBus(bus.name());
    }

    // The object goes up before the name, so a client that sees the name appear can call at once.
    // False when either step fails, for example when the name is already owned.
    bool serve(QObject *portal)
    {
        return bus.registerObject(path, portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
            && bus.registerService(service);
    }
    // serve() may follow again. The sessions come off the bus but stay in the hash, so their close
    // counts can still be read.
    void leave()
    {
        bus.unregisterService(service);
        bus.unregisterObject(path);
        for (const QString &session : sessions.keys())
            bus.unregisterObject(session);
    }

    // The unique name without its colon and with dots as underscores: `:1.42` gives `1_42`.
    static QString senderPart(const QDBusMessage &call) { return call.service().mid(1).replace(u'.', u'_'); }
    static QString requestPath(const QVariantMap &options, const QDBusMessage &call)
    {
        return path + QStringLiteral("/request/") + senderPart(call) + u'/'
            + options.value(QStringLiteral("handle_token")).toString();
    }
    // Makes the session object a CreateSession names and returns its path.
    QString openSession(const QVariantMap &options, const QDBusMessage &call)
    {
        const QString session = path + QStringLiteral("/session/") + senderPart(call) + u'/'
            + options.value(QStringLiteral("session_handle_token")).toString();
        // A token used again by the same caller gives the same path, so the object is kept and its
        // closes add up.
        if (!sessions.contains(session)) {
            owned.push_back(std::make_unique<FakePortalSession>());
            sessions.insert(session, owned.back().get());
            bus.registerObject(session, owned.back().get(), QDBusConnection::ExportAllSlots);
        }
        return session;
    }
    void answerLater(const QVariantMap &options, const QDBusMessage &call, QVariantMap results, uint response)
    {
        const QString request = requestPath(options, call);
        QDBusConnection out = bus;
        // Even a zero delay waits for the event loop, so the method's reply with the request path
        // goes out before this signal.
        QTimer::singleShot(0, [out, request, results, response]() mutable {
            QDBusMessage signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            signal << response << results;
            out.send(signal);
        });
    }
    // Sends the signal only; `closes` counts the client's own Close calls.
    void closeFromTheDesktop(const QString &session)
    {
        bus.send(QDBusMessage::createSignal(session, QStringLiteral("org.freedesktop.portal.Session"),
                                            QStringLiteral("Closed")));
    }

    QDBusConnection bus;
    QHash<QString, FakePortalSession *> sessions;

private:
    // Owns what `sessions` points to; the addresses stay fixed while the vector grows.
    std::vector<std::unique_ptr<FakePortalSession>> owned;
};

} // namespace quillstead::test
