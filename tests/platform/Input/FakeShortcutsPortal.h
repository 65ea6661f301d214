/*
 * Answers the calls of the global shortcuts portal from what a test put in `triggers` and
 * `createAnswer`, and records what the caller asked for. CreateSession stores the request and
 * opens its session; ListShortcuts looks the session's entries up and joins them with the
 * triggers. The send methods emit the portal's signals on the same connection. `createAnswer` must
 * be set before the caller binds, while `triggers` is read afresh at each listing.
 */
#pragma once

#include "platform/Input/PortalShortcutEntry.h"
#include "tests/platform/Input/FakePortalBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QStringList>

namespace quillstead::test {

// A portal with no global shortcuts, as GNOME 43's: other interfaces answer, this one does not.
class FakeSettingsOnlyPortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public Q_SLOTS:
    uint ReadAll() { return 0; }
};

// The global shortcuts portal as KDE's answers it: the shortcuts of CreateSession are bound at once,
// the triggers come back from ListShortcuts.
class FakeShortcutsPortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    explicit FakeShortcutsPortal(const QString &connectionName)
        : fake(connectionName)
    {
        // Qt's D-Bus layer must know both the entry and its list before either can be put in a
        // message or read from one.
        qDBusRegisterMetaType<portal::ShortcutEntry>();
        qDBusRegisterMetaType<QList<portal::ShortcutEntry>>();
    }

    // Either object goes up at the same path under the same name, so the caller finds a portal in
    // both cases and misses just the interface. Set `offersShortcuts` before this.
    bool serve() { return offersShortcuts ? fake.serve(this) : fake.serve(&settingsOnly); }
    void leave() { fake.leave(); }
    uint version() const { return 1; }

    // Neither the order of signals nor `id` is checked, so a test can send a second press or a
    // release with no press before it. The timestamp is 0 and the options are empty.
    void send(const QString &member, const QString &session, const QString &id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            FakePortalBus::path, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), member);
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        fake.bus.send(signal);
    }
    // The user reassigned keys in the desktop's settings: ShortcutsChanged with `triggers` now.
    void sendShortcutsChanged(const QString &session)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(FakePortalBus::path, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                         QStringLiteral("ShortcutsChanged"));
        // The entries are joined with `triggers` here, so a test changes the map first and then
        // sends.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(listed(session));
        fake.bus.send(signal);
    }
    void closeFromTheDesktop(const QString &session) { fake.closeFromTheDesktop(session); }
    QString lastSession() const { return createdSessions.isEmpty() ? QString() : createdSessions.constLast(); }
    // The path of the session made with this handle token, or empty.
    QString sessionOf(const QString &token) const
    {
        for (const QString &session : createdSessions) {
            // The slash keeps a token from matching the tail of a longer one: `stop` does not
            // match a path ending in `/nonstop`.
            if (session.endsWith(u'/' + token))
                return session;
        }
        return {};
    }
    // The shortcuts of each session made with this handle token, in order.
    QList<QList<portal::ShortcutEntry>> madeWith(const QString &token) const
    {
        QList<QList<portal::ShortcutEntry>> made;
        // Both lists grow by one with each CreateSession, refused ones included, so one index
        // serves both.
        for (qsizetype i = 0; i < createOptions.size(); ++i) {
            if (createOptions[i].value(QStringLiteral("session_handle_token")).toString() == token)
                made.append(createdShortcuts[i]);
        }
        return made;
    }
    // Takes a path that openSession() made. Sessions made in turn with one token share a path and
    // so share this count.
    int closesOf(const QString &session) const { return fake.sessions.value(session)->closes; }

    FakePortalBus fake;
    bool offersShortcuts = true;
    FakeSettingsOnlyPortal settingsOnly;
    // The response code of CreateSession: 0 makes a session, any other value goes out with empty
    // results.
    uint createAnswer = 0;
    // An id missing here is still listed, with an empty description; that is how a test plays a
    // key without a trigger.
    QHash<QString, QString> triggers; // id -> trigger_description
    QList<QVariantMap> createOptions;
    QList<QList<portal::ShortcutEntry>> createdShortcuts;
    QStringList createdSessions;
    QHash<QString, QList<portal::ShortcutEntry>> sessionShortcuts; // the last made at each path

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap &options, const QDBusMessage &call)
    {
        createOptions.append(options);
        // The list arrives over the bus as a still packed QDBusArgument inside the variant, so it
        // takes qdbus_cast to unpack it.
        createdShortcuts.append(qdbus_cast<QList<portal::ShortcutEntry>>(options.value(QStringLiteral("shortcuts"))));
        QVariantMap results;
        // The request is already recorded at this point. `createdSessions` grows on success alone,
        // so its indexes need not match those of `createOptions`.
        if (createAnswer == 0) {
            createdSessions.append(fake.openSession(options, call));
            sessionShortcuts.insert(createdSessions.constLast(), createdShortcuts.constLast());
            results.insert(QStringLiteral("session_handle"), createdSessions.constLast());
        }
        fake.answerLater(options, call, results, createAnswer);
        return QDBusObjectPath(FakePortalBus::requestPath(options, call));
    }

    QDBusObjectPath ListShortcuts(const QDBusObjectPath &session, const QVariantMap &options, const QDBusMessage &call)
    {
        // The list is made when the call arrives, not when the answer goes out.
        fake.answerLater(options, call, {{QStringLiteral("shortcuts"), QVariant::fromValue(listed(session.path()))}},
                         0);
        return QDBusObjectPath(FakePortalBus::requestPath(options, call));
    }

private:
    QList<portal::ShortcutEntry> listed(const QString &session) const
    {
        QList<portal::ShortcutEntry> entries;
        // The properties sent at creation are left out of the answer, which has the id and the
        // trigger alone. An unknown session gives an empty list.
        for (const auto &entry : sessionShortcuts.value(session))
            entries.append({entry.id, {{QStringLiteral("trigger_description"), triggers.value(entry.id)}}});
        return entries;
    }
};

} // namespace quillstead::test
