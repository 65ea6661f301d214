#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace quillstead {

// Every match of `pattern` in `text`, in text order, that starts outside the code and quotes of
// its markdown (MarkdownBlockParser::codeAndQuoteRanges, with `growing` as there). A match that
// starts in one and reaches past it hides no match that starts after it. The text holds no lone
// surrogate (the pattern would match nothing); none for an invalid pattern.
QList<QRegularExpressionMatch> matchesOutsideCodeAndQuotes(const QRegularExpression &pattern, const QString &text,
                                                           bool growing = false);

} // namespace quillstead
