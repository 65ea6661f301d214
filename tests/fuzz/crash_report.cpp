// Crash report files harvested from the logs folder: read as the harvest reads them, summarised and
// cut into client log events that stay within their bounds whatever the file holds.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Diagnostics/ClientLogEvents.h"
#include "core/Services/Diagnostics/CrashReportFile.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QString> text = CrashReportFile::text(fuzz::bytes(data, size).toByteArray());
    if (!text)
        return 0;
    constexpr int maxEvent = 500;
    const QString name = QStringLiteral("Quillstead-2025-01-31-140509.ips");
    const QStringList chunks
        = ClientLogReport::chunks(name, CrashReportFile::eventText(*text), maxEvent, ClientLogReport::maxChunks);
    if (chunks.isEmpty() || chunks.size() > ClientLogReport::maxChunks)
        fuzz::fail("a report makes no events or too many");
    for (const QString &chunk : chunks)
        if (Graphemes::count(chunk) > maxEvent)
            fuzz::fail("an event longer than its limit", chunk);
    return 0;
}
