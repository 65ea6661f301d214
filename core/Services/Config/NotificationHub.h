#pragma once

#include "core/Services/Config/SharedInstance.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace quillstead {

// The process's notices from one part of the application to whoever listens: a name and a map of
// details, on the main thread. Senders and listeners never know each other.
class NotificationHub : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The process's hub unless a test installed another (SharedInstance<NotificationHub>).
    static NotificationHub &shared() { return SharedInstance<NotificationHub>::get(); }

    void post(const QString &name, const QVariantMap &userInfo = {}) { Q_EMIT posted(name, userInfo); }

Q_SIGNALS:
    void posted(const QString &name, const QVariantMap &userInfo);
};

} // namespace quillstead
