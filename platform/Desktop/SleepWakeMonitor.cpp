#include "platform/Desktop/SleepWakeMonitor.h"

#include <QDBusConnection>

namespace quillstead {

LogindSleepWakeMonitor::LogindSleepWakeMonitor(QObject *parent)
    : SleepWakeMonitor(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    m_connected = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                              SLOT(onPrepareForSleep(bool)));
}

void LogindSleepWakeMonitor::onPrepareForSleep(bool start)
{
    // true announces the sleep, false the resume.
    if (!start)
        Q_EMIT didWake();
}

} // namespace quillstead
