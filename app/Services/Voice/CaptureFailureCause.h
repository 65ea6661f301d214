#pragma once

#include <QString>

#include <optional>

namespace quillstead {

// Why a capture yielded nothing; the HUD and the logs carry the raw value.
enum class CaptureFailureCause { noInputFormat, startFailed, objcException, noBuffers, transcribeFailed };

namespace CaptureFailureCauses {
QString rawValue(CaptureFailureCause cause);
std::optional<CaptureFailureCause> fromRawValue(const QString &raw);
} // namespace CaptureFailureCauses

} // namespace quillstead
