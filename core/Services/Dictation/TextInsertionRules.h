#pragma once

// The string rules of typing into another application: how a text is cut into key events, which
// slices around the caret travel with a clean-up request, where the last insertion sits before a
// revision, and the conversion between the accessibility bus's code-point offsets and the UTF-16
// units every rule here counts in. Pure; any thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead::TextInsertionRules {

inline constexpr qsizetype chunkUTF16 = 20;
inline constexpr qsizetype contextBeforeUTF16 = 300;
inline constexpr qsizetype contextAfterUTF16 = 120;

// Pieces of at most `chunkUTF16` units; a piece never ends between the two halves of a pair.
QStringList typingChunks(const QString &text);

struct Slices
{
    QString before;
    QString after;
};

// Up to 300 units before the caret and 120 after the selection, never cutting a character.
Slices surroundingContextSlices(const QString &value, qsizetype caretUTF16, qsizetype selectionUTF16Length);

struct Range
{
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const Range &, const Range &) = default;
};

// Where `previous` sits when it ends exactly at a caret with no selection; nothing otherwise.
std::optional<Range> lastInsertionRangeUTF16(const QString &value, qsizetype caretUTF16,
                                             qsizetype selectionUTF16Length, const QString &previous);

// AT-SPI counts offsets in code points; both clamp to the text's ends.
qsizetype utf16FromCodePoints(const QString &text, qsizetype codePointOffset);
qsizetype codePointsFromUtf16(const QString &text, qsizetype utf16Offset);

} // namespace quillstead::TextInsertionRules
