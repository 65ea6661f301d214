#pragma once

// A draft's summary with "**" highlight markers, split into plain and highlighted spans. At most
// maxSpans spans are highlighted; a refused or unmatched span reads as plain text.

#include <QList>
#include <QString>

namespace quillstead {

struct CatchupSummarySegment
{
    QString text;
    bool highlighted = false;
    bool operator==(const CatchupSummarySegment &) const = default;
};

namespace CatchupSummary {

inline constexpr int maxSpans = 2;

// Markers never appear in the output; consecutive plain parts merge into one segment.
QList<CatchupSummarySegment> segments(const QString &text);
// The summary without its markers.
QString plainText(const QString &text);

} // namespace CatchupSummary

} // namespace quillstead
