#include "platform/Input/GlobalKeySource.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/PortalGlobalKeySource.h"
#include "platform/Input/X11GlobalKeySource.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <utility>

namespace quillstead {

GlobalKeySource::Kind GlobalKeySource::kindFor(const QString &platformName, bool waylandDisplaySet)
{
    // An X11 client under a Wayland compositor (XWayland) grabs keys only while an X window has the
    // focus, which is no global key: the portal serves it as it serves a Wayland client.
    if (platformName.startsWith(QLatin1String("wayland")) || waylandDisplaySet)
        return Kind::portal;
    return platformName == QLatin1String("xcb") ? Kind::x11 : Kind::none;
}

std::unique_ptr<GlobalKeySource> GlobalKeySource::create()
{
    const QString platform = QGuiApplication::platformName();
    switch (kindFor(platform, !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))) {
    case Kind::portal:
        qCInfo(Log::hotkey, "global keys: the desktop portal's shortcuts (Qt platform %s)", qPrintable(platform));
        return std::make_unique<PortalGlobalKeySource>();
    case Kind::x11:
        qCInfo(Log::hotkey, "global keys: X11");
        // Qt's own connection answered, so this one will; should it not, the source answers as the null
        // one does. Opening it here would cost the first frame a connection and a thread.
        return std::make_unique<X11GlobalKeySource>();
    case Kind::none:
        break;
    }
    qCInfo(Log::hotkey, "global keys: none on the Qt platform %s", qPrintable(platform));
    return std::make_unique<NullGlobalKeySource>();
}

quint64 GlobalKeySource::noteRegistered(quint32 owner, quint32 id)
{
    return m_registrations[{owner, id}] = ++m_lastRegistration;
}

void GlobalKeySource::noteUnregistered(quint32 owner, quint32 id)
{
    m_registrations.erase({owner, id});
}

bool GlobalKeySource::isNewest(quint32 owner, quint32 id, quint64 registration) const
{
    const auto found = m_registrations.find({owner, id});
    return found != m_registrations.end() && found->second == registration;
}

void GlobalKeySource::answerGrab(quint32 owner, quint32 id, quint64 registration, int status)
{
    QMetaObject::invokeMethod(
        this,
        [this, owner, id, registration, status] {
            if (isNewest(owner, id, registration))
                Q_EMIT grabAnswered(owner, id, status);
        },
        Qt::QueuedConnection);
}

void GlobalKeySource::setAvailability(Availability availability)
{
    if (std::exchange(m_availability, availability) != availability)
        Q_EMIT availabilityChanged(availability);
}

void GlobalKeySource::answerUnsampled(std::function<void(std::optional<bool>)> answer)
{
    QMetaObject::invokeMethod(
        this, [answer = std::move(answer)] { answer(std::nullopt); }, Qt::QueuedConnection);
}

} // namespace quillstead
