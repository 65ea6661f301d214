/*
 * Runs the pattern over the whole text and drops matches that start inside a code or quote range,
 * restarting the search at the end of a range when a dropped match runs past it.
 */
#include "core/Chat/Markdown/MatchesOutsideCodeAndQuotes.h"

#include "core/Chat/Markdown/MarkdownBlockParser.h"

#include <optional>

namespace quillstead {

QList<QRegularExpressionMatch> matchesOutsideCodeAndQuotes(const QRegularExpression &pattern, const QString &text,
                                                           bool growing)
{
    QList<QRegularExpressionMatch> matches;
    if (!pattern.isValid())
        return matches;
    std::optional<QList<MarkdownRange>> ranges; // found at the first match, as most texts have none
    for (qsizetype from = 0; from <= text.size();) {
        std::optional<qsizetype> resume;
        // Searching from an offset keeps the earlier text visible to lookbehinds. With a range 2
        // to 8 and a match 4 to 12, the search restarts at 8 and can still find a match at 9. The
        // restart point lies after the dropped match's start, so the loop always advances.
        for (auto it = pattern.globalMatch(text, from); it.hasNext() && !resume;) {
            QRegularExpressionMatch match = it.next();
            if (!ranges)
                ranges = MarkdownBlockParser::codeAndQuoteRanges(text, growing);
            const std::optional<MarkdownRange> around = rangeAt(*ranges, match.capturedStart(0));
            if (!around)
                matches.append(std::move(match));
            else if (match.capturedEnd(0) > around->end())
                resume = around->end();
        }
        if (!resume)
            break;
        from = *resume;
    }
    return matches;
}

} // namespace quillstead
