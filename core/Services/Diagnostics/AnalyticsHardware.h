#pragma once

#include "core/Services/Diagnostics/Analytics.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace quillstead {

// The machine's model, processor brand and build architecture, sent with every analytics event.
namespace AnalyticsHardware {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString unknown;
// Names the reader is asked for.
extern const QString modelName;
extern const QString cpuBrandName;

using Reader = std::function<std::optional<QString>(const QString &name)>;

// Exactly "hardware_model", "cpu_brand" and "cpu_arch".
AnalyticsStringMap properties(const Reader &read, const QString &arch);
AnalyticsStringMap properties();

// The system's value for a name: "hw.model" from /sys/class/dmi/id/product_name, the processor brand
// from the "model name" of /proc/cpuinfo. Nothing when unreadable, shorter than 2 or over 1024 bytes.
std::optional<QString> systemString(const QString &name);
// The first "model name" value of a /proc/cpuinfo text.
std::optional<QString> cpuModelName(const QByteArray &cpuinfo);
// Words split at white space and NUL, joined by single blanks, cut to 64 characters; "unknown" when empty.
QString sanitize(const std::optional<QString> &value);
// The processor architecture the application was built for ("x86_64").
QString currentArch();

} // namespace AnalyticsHardware
} // namespace quillstead
