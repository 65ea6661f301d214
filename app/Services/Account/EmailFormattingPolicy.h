#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>

namespace quillstead {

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

} // namespace EmailFormattingPolicy
} // namespace quillstead
