#include "platform/Input/GlobalKeySource.h"

#include "platform/Input/X11GlobalKeySource.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <utility>

namespace quillstead {

std::unique_ptr<GlobalKeySource> GlobalKeySource::create()
{
    // Only an application drawn by X11 takes X11's keys: under Wayland (even through XWayland) and
    // offscreen there are no global keys.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::make_unique<NullGlobalKeySource>();
    // Qt's own connection answered, so this one will; should it not, the source answers as the null
    // one does. Opening it here would cost the first frame a connection and a thread.
    return std::make_unique<X11GlobalKeySource>();
}

quint32 GlobalKeySource::familyOf(quint16 keyCode)
{
    switch (keyCode) {
    case 54:
    case 55:
        return command;
    case 56:
    case 60:
        return shift;
    case 57:
        return capsLock;
    case 58:
    case 61:
        return option;
    case 59:
    case 62:
        return control;
    case 63:
        return function;
    default:
        return 0;
    }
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
