#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillstead {

// Pure rules over the user's dictation vocabulary (names and jargon the transcriber is primed
// with). Lengths count user-perceived characters (grapheme clusters) after cleaning. Two terms are
// the same when they are canonically equivalent: a composed and a decomposed "é" are one term.
namespace DictationVocabulary {

inline constexpr int termLimit = 40;
inline constexpr int countLimit = 100;
// The sum over all kept terms of (length + 2) may not pass this.
inline constexpr int budgetLimit = 1500;

// Every character holding a control code (a scalar below U+0020, or U+007F) becomes one blank,
// a CR LF pair included; then the term is trimmed. Inner blanks stay.
QString normalizeTerm(const QString &term);

// Cleans the terms in order, skipping empty ones, repeats (case-sensitive) and terms over
// termLimit; stops at countLimit terms or at the first term that would pass the budget.
QStringList normalize(const QStringList &terms);

// Number of user-perceived characters.
int length(const QString &text);

// Why a term the user typed was refused.
enum class AddRejection { empty, duplicate, tooLong, listFull, overallLimit };
// The text shown under the field.
QString message(AddRejection rejection);

struct AddOutcome
{
    std::optional<QString> accepted; // the cleaned term to append
    std::optional<AddRejection> rejected;
    bool operator==(const AddOutcome &) const = default;
};

// Checks in order: empty, too long, already in `list` (not cleaned again), list full, budget.
AddOutcome validateAdd(const QString &text, const QStringList &list);

// "Glossary: A, B, C." — the decoding prompt of a run of terms.
QString promptText(const QStringList &terms);

// The prompt of the longest run of terms at the end of the normalised list whose encoding has at
// least one token and at most maxTokens: the most recently added terms are kept, the oldest dropped.
// None for no terms, a limit of 0 or less, or when not even the last term fits. `encode` takes the
// prompt text and gives a container of tokens (a std::vector or a QList).
template <typename Encode, typename Tokens = std::invoke_result_t<Encode &, const QString &>>
std::optional<std::pair<QString, Tokens>> fittedPrompt(const QStringList &terms, int maxTokens, Encode encode)
{
    const QStringList kept = normalize(terms);
    const qsizetype n = kept.size();
    if (n == 0 || maxTokens <= 0)
        return std::nullopt;
    const auto attempt = [&](qsizetype k) -> std::optional<std::pair<QString, Tokens>> {
        QString text = promptText(kept.mid(n - k));
        Tokens tokens = encode(text);
        if (tokens.empty() || std::size_t(tokens.size()) > std::size_t(maxTokens))
            return std::nullopt;
        return std::pair{std::move(text), std::move(tokens)};
    };
    if (auto all = attempt(n))
        return all;
    // Fitting is monotonic in k for any sane encoder, so bisect the largest k below n.
    std::optional<std::pair<QString, Tokens>> best;
    qsizetype low = 1, high = n - 1;
    while (low <= high) {
        const qsizetype mid = (low + high) / 2;
        if (auto fitted = attempt(mid)) {
            best = std::move(fitted);
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return best;
}

} // namespace DictationVocabulary
} // namespace quillstead
