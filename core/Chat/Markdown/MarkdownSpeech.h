#pragma once

#include "core/Chat/Markdown/MarkdownBlockParser.h"

#include <QString>

namespace quillstead::MarkdownSpeech {

// What a screen reader says of a message body: the words its blocks show, as prose. Inline runs read as
// drawn (no emphasis marks or backticks, a link by its words), each block a sentence on a line of its
// own; a list says how many items it has and reads them one by one (numbered ones with their numbers), a
// table its rows with each cell after its column's header, a code block its lines after "Code", a quote
// after "Quote"; a rule says nothing. Only periods and commas are added, which a screen reader leaves
// unsaid at its usual punctuation level (it would say a colon or a bar).
QString spoken(const QList<MarkdownBlock> &blocks);
QString spoken(const QString &markdown);

// A text as a sentence of what is said: it ends in its own mark, or in a period so that the voice pauses.
QString sentence(const QString &text);

} // namespace quillstead::MarkdownSpeech
