#pragma once

#include <QString>
#include <optional>

namespace quillstead {

// Turns one crash report in the ".ips" form (a JSON header line, then a JSON body) into a short
// plain-text summary: who crashed and when, the exception, the termination reason, the faulting
// thread's first frames and the images they belong to. Pure; bounded output whatever the input.
namespace CrashReportSummary {

// Nothing when the text is not a usable report (no header line, a part that is not a JSON object,
// no thread list, an out-of-range faulting thread, or a faulting thread without frames).
std::optional<QString> summarize(const QString &ipsContents, int maxFrames);

} // namespace CrashReportSummary

} // namespace quillstead
