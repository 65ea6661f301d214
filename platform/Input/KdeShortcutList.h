#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

// KDE's own list of an application's global shortcuts (kglobalaccel), where the portal's sessions land:
// one component per session token, keeping every shortcut id it was ever given. The portal can neither
// remove an id nor name the component, so both are asked of kglobalaccel itself, where it runs.
namespace quillstead::KdeShortcutList {

inline const QString service = QStringLiteral("org.kde.kglobalaccel");

// Drops the component's ids that are not `current` and names the component `name`. Returns at once;
// nothing waits on the answers, and a desktop without kglobalaccel changes nothing.
void tidy(QDBusConnection bus, const QString &component, const QStringList &current, const QString &name,
          const QString &description);

} // namespace quillstead::KdeShortcutList
