#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <optional>

namespace quillstead {

// A stretch of markdown source text, in UTF-16 code units.
struct MarkdownRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool operator==(const MarkdownRange &) const = default;
};

// The one of `ranges` (sorted and disjoint) that `position` lies in, start inclusive, end exclusive.
inline std::optional<MarkdownRange> rangeAt(const QList<MarkdownRange> &ranges, qsizetype position)
{
    const auto after = std::upper_bound(ranges.cbegin(), ranges.cend(), position,
                                        [](qsizetype at, const MarkdownRange &range) { return at < range.location; });
    if (after == ranges.cbegin() || position >= std::prev(after)->end())
        return std::nullopt;
    return *std::prev(after);
}

} // namespace quillstead
