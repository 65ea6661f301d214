#pragma once

#include <QString>

namespace quillstead::MarkdownFlattening {

// What a reader sees of a markdown text, without its markup: emphasis marks and heading marks gone,
// a link as its label and address; code spans and fenced blocks stay as written, blank runs shrink to
// one blank line.
QString flatten(const QString &text);

} // namespace quillstead::MarkdownFlattening
