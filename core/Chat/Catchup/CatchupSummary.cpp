#include "core/Chat/Catchup/CatchupSummary.h"

#include "core/Services/Coding/HorizontalSpace.h"

namespace quillstead::CatchupSummary {

QList<CatchupSummarySegment> segments(const QString &text)
{
    const QStringList parts = text.split(QStringLiteral("**"));
    const qsizetype n = parts.size();
    QList<CatchupSummarySegment> out;
    int highlights = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &part = parts[i];
        // With an even count the last part follows an unmatched marker.
        const bool candidate = (i % 2 == 1) && !(n % 2 == 0 && i == n - 1);
        if (candidate && highlights < maxSpans) {
            const QStringView trimmed = trimHorizontal(part);
            if (!trimmed.isEmpty()) {
                out.append({trimmed.toString(), true});
                ++highlights;
                continue;
            }
        }
        if (part.isEmpty())
            continue;
        if (!out.isEmpty() && !out.last().highlighted)
            out.last().text += part;
        else
            out.append({part, false});
    }
    return out;
}

QString plainText(const QString &text)
{
    QString out;
    for (const CatchupSummarySegment &segment : segments(text))
        out += segment.text;
    return out;
}

} // namespace quillstead::CatchupSummary
