#pragma once

#include "tests/platform/Input/FakePortalBus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>

namespace quillstead::test {

// The remote desktop portal as KDE's answers an unsandboxed caller: no dialog, the devices asked for.
class FakeRemoteDesktopPortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint version READ version)

public:
    explicit FakeRemoteDesktopPortal(const QString &connectionName)
        : fake(connectionName)
    {
    }
    uint version() const { return 2; }

    FakePortalBus fake;
    QString refusedAt;     // the method answered `cancelled`
    uint devicesGiven = 1; // what Start gives
    QStringList calls;
    QList<uint> selectedTypes;
    QStringList keys; // "sym 97 down"
    QString session;
    // Keys answered a moment later, as xdg-desktop-portal answers from a thread of its own: a key that
    // arrives before the one before it was answered may be handed on first (counted).
    bool answersKeysLater = false;
    int overlappingKeys = 0;
    int refusedKey = -1; // the index in `keys` of a key answered with an error

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap &options, const QDBusMessage &call)
    {
        calls << "CreateSession";
        session = fake.openSession(options, call);
        return answer(options, call, {{QStringLiteral("session_handle"), session}});
    }
    QDBusObjectPath SelectDevices(const QDBusObjectPath &, const QVariantMap &options, const QDBusMessage &call)
    {
        calls << "SelectDevices";
        selectedTypes << options.value(QStringLiteral("types")).toUInt();
        return answer(options, call, {});
    }
    QDBusObjectPath Start(const QDBusObjectPath &, const QString &, const QVariantMap &options,
                          const QDBusMessage &call)
    {
        calls << "Start";
        return answer(options, call, {{QStringLiteral("devices"), devicesGiven}});
    }
    void NotifyKeyboardKeysym(const QDBusObjectPath &on, const QVariantMap &, int keysym, uint state,
                              const QDBusMessage &call)
    {
        keys << QStringLiteral("sym %1 %2 %3").arg(keysym).arg(state ? "down" : "up", on.path() == session ? "" : "?");
        answerKey(call);
    }
    void NotifyKeyboardKeycode(const QDBusObjectPath &, const QVariantMap &, int keycode, uint state,
                               const QDBusMessage &call)
    {
        keys << QStringLiteral("code %1 %2 ").arg(keycode).arg(state ? "down" : "up");
        answerKey(call);
    }

private:
    void answerKey(const QDBusMessage &call)
    {
        const bool refused = keys.size() - 1 == refusedKey;
        if (!answersKeysLater && !refused)
            return;
        call.setDelayedReply(true);
        if (unanswered++ > 0)
            ++overlappingKeys;
        QDBusConnection out = fake.bus;
        const QDBusMessage reply = refused
            ? call.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Session is not allowed to call this"))
            : call.createReply();
        QTimer::singleShot(5, this, [this, out, reply]() mutable {
            --unanswered;
            out.send(reply);
        });
    }

    int unanswered = 0;

    QDBusObjectPath answer(const QVariantMap &options, const QDBusMessage &call, const QVariantMap &results)
    {
        fake.answerLater(options, call, results, calls.constLast() == refusedAt ? 1 : 0);
        return QDBusObjectPath(FakePortalBus::requestPath(options, call));
    }
};

} // namespace quillstead::test
