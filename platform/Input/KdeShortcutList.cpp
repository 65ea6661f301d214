/*
 * Brings KDE's stored shortcuts for one component in line with the ids in use, by D-Bus calls that
 * do not block. It first asks for the ids KDE knows; when the answer arrives, it unregisters the
 * stale ones and then registers the first current id again to set the shown names.
 */
#include "platform/Input/KdeShortcutList.h"

#include "core/Services/Diagnostics/Logger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quillstead::KdeShortcutList {

namespace {

const QString accelPath = QStringLiteral("/kglobalaccel");
const QString accelInterface = QStringLiteral("org.kde.KGlobalAccel");

} // namespace

void tidy(QDBusConnection bus, const QString &component, const QStringList &current, const QString &name,
          const QString &description)
{
    // With no current ids every stored one would count as stale, and the rename below would have
    // no first id to use.
    if (current.isEmpty())
        return;
    QDBusMessage list = QDBusMessage::createMethodCall(service, QStringLiteral("/component/") + component,
                                                       QStringLiteral("org.kde.kglobalaccel.Component"),
                                                       QStringLiteral("shortcutNames"));
    list << QStringLiteral("default");
    // Never starts it: kglobalaccel runs inside KDE's compositor, or not at all.
    list.setAutoStartService(false);
    // The watcher has no parent, so it lives until the handler below deletes it. The handler
    // captures copies because tidy() has returned by the time it runs.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(list));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [bus, component, current, name, description](QDBusPendingCallWatcher *answered) {
                         answered->deleteLater();
                         const QDBusPendingReply<QStringList> names = *answered;
                         if (names.isError())
                             return; // not KDE, or no such component yet
                         for (const QString &id : names.value()) {
                             // With "talk" and "old" stored and only "talk" current, "old" alone
                             // is unregistered.
                             if (current.contains(id))
                                 continue;
                             qCInfo(Log::hotkey, "kde shortcuts: %s:%s is no key of ours any more; removed",
                                    qUtf8Printable(component), qUtf8Printable(id));
                             QDBusMessage drop = QDBusMessage::createMethodCall(service, accelPath, accelInterface,
                                                                                QStringLiteral("unregister"));
                             drop << component << id;
                             drop.setAutoStartService(false);
                             bus.asyncCall(drop);
                         }
                         // Registering a known id again only renames: the key the desktop keeps for it stays.
                         QDBusMessage rename = QDBusMessage::createMethodCall(service, accelPath, accelInterface,
                                                                              QStringLiteral("doRegister"));
                         // The order matters: component id, shortcut id, then the readable name of
                         // each. Only the first current id gets the description; the others keep
                         // their texts.
                         rename << QStringList{component, current.first(), name, description};
                         rename.setAutoStartService(false);
                         bus.asyncCall(rename);
                     });
}

} // namespace quillstead::KdeShortcutList
