#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>

namespace quillstead {

class Defaults;

// The patterns a stored mail style must pass, so that nothing but a plain font family, size
// or colour can reach the style of an outgoing message. Each pattern is anchored and
// case-insensitive, and is compiled once on first use.
namespace EmailFormattingPolicy {

const QRegularExpression &familyRe();
const QRegularExpression &sizeRe();
const QRegularExpression &colorRe();

// One received value made safe to keep: the cleaned text, or nothing when it fails its pattern.
// A family has its double quotes turned into single quotes and keeps its case; a size and a
// colour are lower-cased. All three are trimmed first.
std::optional<QString> cleanFontFamily(const QString &value);
std::optional<QString> cleanFontSize(const QString &value);
std::optional<QString> cleanColor(const QString &value);

// The CSS declarations of the values that pass ("font-family:…;font-size:…;color:…", in that
// order, joined with ";" and nothing else); empty when none does.
QString composeStyleCss(const std::optional<QString> &fontFamily, const std::optional<QString> &fontSize,
                        const std::optional<QString> &color);
// The declarations of the stored style ("quillstead.email.formatting"); a stored dictionary with any
// value that is not text counts as no style at all.
QString currentStyleCss(const Defaults &defaults);
QString currentStyleCss();

} // namespace EmailFormattingPolicy
} // namespace quillstead
