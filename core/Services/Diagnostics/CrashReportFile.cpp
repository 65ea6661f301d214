#include "core/Services/Diagnostics/CrashReportFile.h"

#include "core/Services/CrashReportSummary.h"

#include <QStringDecoder>

namespace quillstead {

std::optional<QString> CrashReportFile::text(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString CrashReportFile::eventText(const QString &ipsContents)
{
    return CrashReportSummary::summarize(ipsContents, maxFrames).value_or(ipsContents.left(rawCharacters));
}

} // namespace quillstead
