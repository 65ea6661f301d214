/*
 * Cuts, compares and measures strings by UTF-16 index while keeping surrogate pairs or whole
 * graphemes together where a cut could split them. The functions share no state; offsets counted
 * in code points have to pass through utf16FromCodePoints before the slice and range functions can
 * use them.
 */
#include "core/Services/Dictation/TextInsertionRules.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace quillstead::TextInsertionRules {

QStringList typingChunks(const QString &text)
{
    QStringList chunks;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = std::min(at + chunkUTF16, text.size());
        // With a pair at indices 19 and 20 the piece ends at 19 and the next one starts with the
        // whole pair. A piece gives up one unit at most, so the loop still advances.
        if (end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
            --end;
        chunks.append(text.mid(at, end - at));
        at = end;
    }
    return chunks;
}

Slices surroundingContextSlices(const QString &value, qsizetype caretUTF16, qsizetype selectionUTF16Length)
{
    const qsizetype length = value.size();
    const qsizetype caret = std::clamp<qsizetype>(caretUTF16, 0, length);
    // A negative selection length counts as no selection, and one running past the text stops at
    // its end.
    const qsizetype selectionEnd = std::min(caret + std::max<qsizetype>(0, selectionUTF16Length), length);

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, value);
    qsizetype start = std::max<qsizetype>(0, caret - contextBeforeUTF16);
    // A cut inside a grapheme moves start forward, and end below moves backward, so slices shrink
    // and never exceed their limits.
    if (start > 0 && start < length) {
        finder.setPosition(start);
        if (!finder.isAtBoundary())
            start = finder.toNextBoundary();
    }
    qsizetype end = std::min(selectionEnd + contextAfterUTF16, length);
    if (end > 0 && end < length) {
        finder.setPosition(end);
        if (!finder.isAtBoundary())
            end = finder.toPreviousBoundary();
    }

    Slices slices;
    // Moving to a boundary can carry start past the caret, or end before the selection's end, when
    // a grapheme spans that point; the slice then stays empty.
    if (start >= 0 && start < caret)
        slices.before = value.mid(start, caret - start);
    if (end > selectionEnd)
        slices.after = value.mid(selectionEnd, end - selectionEnd);
    return slices;
}

std::optional<Range> lastInsertionRangeUTF16(const QString &value, qsizetype caretUTF16,
                                             qsizetype selectionUTF16Length, const QString &previous)
{
    const qsizetype k = previous.size();
    // These bounds keep the slice below inside the text. With "hello world", caret 11 and previous
    // "world", the result is location 6, length 5.
    if (selectionUTF16Length != 0 || k == 0 || caretUTF16 < k || caretUTF16 > value.size())
        return std::nullopt;
    if (QStringView(value).mid(caretUTF16 - k, k) != previous)
        return std::nullopt;
    return Range{caretUTF16 - k, k};
}

qsizetype utf16FromCodePoints(const QString &text, qsizetype codePointOffset)
{
    qsizetype units = 0;
    for (qsizetype points = 0; points < codePointOffset && units < text.size(); ++points) {
        // A lone surrogate counts as one point. For "a", a pair and "b", code-point offset 2 gives
        // 3 units.
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units;
}

qsizetype codePointsFromUtf16(const QString &text, qsizetype utf16Offset)
{
    const qsizetype limit = std::clamp<qsizetype>(utf16Offset, 0, text.size());
    qsizetype points = 0;
    // An offset between the halves of a pair counts the whole pair: "a" plus a pair at offset 2
    // gives 2 points.
    for (qsizetype units = 0; units < limit; ++points) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return points;
}

} // namespace quillstead::TextInsertionRules
