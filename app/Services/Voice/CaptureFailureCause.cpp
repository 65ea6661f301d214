#include "app/Services/Voice/CaptureFailureCause.h"

#include <array>
#include <utility>

namespace quillstead::CaptureFailureCauses {

namespace {
const std::array<std::pair<CaptureFailureCause, const char *>, 5> names{{
    {CaptureFailureCause::noInputFormat, "no_input_format"},
    {CaptureFailureCause::startFailed, "start_failed"},
    {CaptureFailureCause::objcException, "objc_exception"},
    {CaptureFailureCause::noBuffers, "no_buffers"},
    {CaptureFailureCause::transcribeFailed, "transcribe_failed"},
}};
}

QString rawValue(CaptureFailureCause cause)
{
    for (const auto &[value, name] : names) {
        if (value == cause)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<CaptureFailureCause> fromRawValue(const QString &raw)
{
    for (const auto &[value, name] : names) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace quillstead::CaptureFailureCauses
