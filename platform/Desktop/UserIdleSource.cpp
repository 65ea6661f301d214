#include "platform/Desktop/UserIdleSource.h"

#include "core/Services/Async/Clock.h"

#include <QCoreApplication>
#include <QEvent>

namespace quillstead {

std::unique_ptr<UserIdleSource> UserIdleSource::create()
{
    auto x11 = std::make_unique<X11ScreenSaverIdleSource>();
    if (x11->isOpen() && x11->secondsSinceUserInput())
        return x11;
    return std::make_unique<ApplicationInputIdleSource>();
}

ApplicationInputIdleSource::ApplicationInputIdleSource(QObject *parent)
    : QObject(parent)
    , m_lastInputMs(Clock::shared().monotonicMs())
{
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

std::optional<double> ApplicationInputIdleSource::secondsSinceUserInput()
{
    return static_cast<double>(Clock::shared().monotonicMs() - m_lastInputMs) / 1000.0;
}

void ApplicationInputIdleSource::noteInput()
{
    m_lastInputMs = Clock::shared().monotonicMs();
}

bool ApplicationInputIdleSource::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        noteInput();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillstead
