#include "platform/Desktop/SystemSettingsOpener.h"

#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

std::unique_ptr<SystemSettingsOpener> SystemSettingsOpener::create()
{
    return std::make_unique<LoggingSystemSettingsOpener>();
}

void LoggingSystemSettingsOpener::open(const QString &address)
{
    qCInfo(Log::app, "SystemSettingsOpener: no system settings pane exists here for %s — nothing opened",
           qPrintable(address));
}

} // namespace quillstead
