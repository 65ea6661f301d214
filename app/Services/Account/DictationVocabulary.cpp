/*
 * Cleans, checks and joins the user's list of dictation terms. normalize() trims a whole list down
 * to what fits, while validateAdd() tests one new term and gives the reason for a refusal, which
 * message() turns into text. Both measure length in grapheme clusters and compare terms in Unicode
 * NFC form, so their limits must stay in step.
 */
#include "app/Services/Account/DictationVocabulary.h"

#include "core/Services/Coding/Graphemes.h"

namespace quillstead::DictationVocabulary {

namespace {

bool holdsControlCode(const QString &cluster)
{
    for (const char32_t scalar : cluster.toUcs4()) {
        // A tab (0x09) counts as a control code; an ordinary space (0x20) doesn't.
        if (scalar < 0x20 || scalar == 0x7F)
            return true;
    }
    return false;
}

QString canonical(const QString &term)
{
    // An "é" stored as one code point and one stored as "e" plus a combining accent become the
    // same key.
    return term.normalized(QString::NormalizationForm_C);
}

bool containsEquivalent(const QStringList &list, const QString &term)
{
    const QString wanted = canonical(term);
    for (const QString &item : list) {
        if (canonical(item) == wanted)
            return true;
    }
    return false;
}

int cost(const QString &term)
{
    // The extra 2 matches the ", " that promptText() puts between terms, so "Qt" costs 4. The last
    // term is charged for it as well.
    return length(term) + 2;
}

} // namespace

int length(const QString &text)
{
    return int(Graphemes::count(text));
}

QString normalizeTerm(const QString &term)
{
    const Graphemes clusters(term);
    QString cleaned;
    cleaned.reserve(term.size());
    for (qsizetype i = 0; i < clusters.count(); ++i) {
        const QString cluster = clusters.mid(i, 1);
        // A cluster holding a control code becomes one space as a whole, so "a\tb" turns into "a
        // b" and the words stay apart.
        cleaned += holdsControlCode(cluster) ? QStringLiteral(" ") : cluster;
    }
    return cleaned.trimmed();
}

QStringList normalize(const QStringList &terms)
{
    QStringList kept;
    QStringList keptCanonical;
    int budget = 0;
    for (const QString &raw : terms) {
        const QString term = normalizeTerm(raw);
        const QString key = canonical(term);
        if (term.isEmpty() || keptCanonical.contains(key))
            continue;
        const int size = length(term);
        // An overlong term is skipped and later ones are still considered, whereas reaching the
        // count or budget limit below ends the loop, even if a shorter term further on would fit.
        if (size > termLimit)
            continue;
        if (kept.size() >= countLimit || budget + size + 2 > budgetLimit)
            break;
        // The first spelling is kept as cleaned; the NFC form serves only to find duplicates.
        kept.append(term);
        keptCanonical.append(key);
        budget += size + 2;
    }
    return kept;
}

QString message(AddRejection rejection)
{
    switch (rejection) {
    case AddRejection::empty:
        return QStringLiteral("Type a term first.");
    case AddRejection::duplicate:
        return QStringLiteral("That term is already in the list.");
    case AddRejection::tooLong:
        return QStringLiteral("Keep terms under %1 characters.").arg(termLimit);
    case AddRejection::listFull:
        return QStringLiteral("That's the limit — %1 terms. Remove one to add another.").arg(countLimit);
    case AddRejection::overallLimit:
        return QStringLiteral("The list is at its overall size limit. Remove a term to add another.");
    }
    return {};
}

AddOutcome validateAdd(const QString &text, const QStringList &list)
{
    const QString term = normalizeTerm(text);
    if (term.isEmpty())
        return {std::nullopt, AddRejection::empty};
    if (length(term) > termLimit)
        return {std::nullopt, AddRejection::tooLong};
    // Duplicates are tested before the limits, so repeating a term in a full list is reported as a
    // duplicate.
    if (containsEquivalent(list, term))
        return {std::nullopt, AddRejection::duplicate};
    if (list.size() >= countLimit)
        return {std::nullopt, AddRejection::listFull};
    int used = 0;
    for (const QString &item : list)
        used += cost(item);
    if (used + cost(term) > budgetLimit)
        return {std::nullopt, AddRejection::overallLimit};
    return {term, std::nullopt};
}

QString promptText(const QStringList &terms)
{
    // "Qt" and "CMake" give "Glossary: Qt, CMake."
    return QStringLiteral("Glossary: ") + terms.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace quillstead::DictationVocabulary
