#pragma once

#include <QString>
#include <QStringList>

namespace quillstead {

// Pure rules over the user's dictation vocabulary (names and jargon the transcriber is primed
// with). Lengths count user-perceived characters (grapheme clusters) after cleaning.
namespace DictationVocabulary {

inline constexpr int termLimit = 40;
inline constexpr int countLimit = 100;
// The sum over all kept terms of (length + 2) may not pass this.
inline constexpr int budgetLimit = 1500;

// Every character holding a control code (a scalar below U+0020, or U+007F) becomes one blank,
// a CR LF pair included; then the term is trimmed. Inner blanks stay.
QString normalizeTerm(const QString &term);

// Cleans the terms in order, skipping empty ones, exact (case-sensitive) repeats and terms over
// termLimit; stops at countLimit terms or at the first term that would pass the budget.
QStringList normalize(const QStringList &terms);

// Number of user-perceived characters.
int length(const QString &text);

} // namespace DictationVocabulary
} // namespace quillstead
