#include "core/Services/Diagnostics/CrashReportFile.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Diagnostics/CrashReportSummary.h"

namespace quillstead {

std::optional<QString> CrashReportFile::text(const QByteArray &bytes)
{
    // Strict: a report cut inside a character is unreadable, never silently shortened.
    return decodeUtf8Strict(bytes);
}

QString CrashReportFile::eventText(const QString &ipsContents)
{
    return CrashReportSummary::summarize(ipsContents, maxFrames).value_or(Graphemes::left(ipsContents, rawCharacters));
}

} // namespace quillstead
