#include "platform/Input/GlobalKeySource.h"

#include "platform/Input/X11GlobalKeySource.h"

#include <QGuiApplication>
#include <QMetaObject>

namespace quillstead {

std::unique_ptr<GlobalKeySource> GlobalKeySource::create()
{
    // Only an application drawn by X11 takes X11's keys: under Wayland (even through XWayland) and
    // offscreen there are no global keys.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::make_unique<NullGlobalKeySource>();
    auto x11 = std::make_unique<X11GlobalKeySource>();
    if (x11->isOpen())
        return x11;
    return std::make_unique<NullGlobalKeySource>();
}

void NullGlobalKeySource::sampleKey(quint16, std::function<void(std::optional<bool>)> answer)
{
    QMetaObject::invokeMethod(
        this, [answer = std::move(answer)] { answer(std::nullopt); }, Qt::QueuedConnection);
}

} // namespace quillstead
