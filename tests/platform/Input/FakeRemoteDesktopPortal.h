#pragma once

#include "tests/platform/Input/FakePortalBus.h"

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
    void NotifyKeyboardKeysym(const QDBusObjectPath &on, const QVariantMap &, int keysym, uint state)
    {
        keys << QStringLiteral("sym %1 %2 %3").arg(keysym).arg(state ? "down" : "up", on.path() == session ? "" : "?");
    }
    void NotifyKeyboardKeycode(const QDBusObjectPath &, const QVariantMap &, int keycode, uint state)
    {
        keys << QStringLiteral("code %1 %2 ").arg(keycode).arg(state ? "down" : "up");
    }

private:
    QDBusObjectPath answer(const QVariantMap &options, const QDBusMessage &call, const QVariantMap &results)
    {
        fake.answerLater(options, call, results, calls.constLast() == refusedAt ? 1 : 0);
        return QDBusObjectPath(FakePortalBus::requestPath(options, call));
    }
};

} // namespace quillstead::test
