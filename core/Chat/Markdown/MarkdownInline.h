#pragma once

#include "core/Chat/Markdown/MarkdownRange.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QUrl>

namespace quillstead {

// One inline run of markdown (a paragraph, heading, list item, quote or table cell) turned into
// text with styled ranges: emphasis, strong, code, strikethrough and links, by CommonMark's inline
// rules for those (delimiter runs, code spans, backslash escapes, inline links, autolinks). Line
// breaks and runs of spaces stay as written; markup that does not close stays as plain text.
// Fonts and colours are the views' business.
enum class InlineStyle : quint8 {
    emphasis = 1,
    strong = 2,
    code = 4,
    strikethrough = 8,
};
Q_DECLARE_FLAGS(InlineStyles, InlineStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(InlineStyles)

struct InlineRun
{
    qsizetype start = 0; // UTF-16 offsets into InlineText::text
    qsizetype length = 0;
    InlineStyles styles;
    QUrl link; // empty when the run is no link

    bool operator==(const InlineRun &) const = default;
};

struct InlineText
{
    QString text;
    // Cover the text in order without gaps; neighbours differ in style or link.
    QList<InlineRun> runs;

    bool operator==(const InlineText &) const = default;

    // Text alone, one plain run (none for an empty text).
    static InlineText plain(const QString &text);
    // Gives the characters of the range that carry no link yet the link; linked ones keep theirs.
    void linkBareRange(qsizetype start, qsizetype length, const QUrl &url);
};

namespace MarkdownInline {

// Never fails.
InlineText attributed(const QString &markdown);

// Where `attributed` finds its code spans in `markdown`: from the first backtick of the opening run
// to the last of the closing one, in order. With `openEnded` the text may still grow (a reply being
// streamed), so the first run not closed yet opens a span to the end.
QList<MarkdownRange> codeSpans(QStringView markdown, bool openEnded = false);

} // namespace MarkdownInline

} // namespace quillstead
