#include "core/Services/Dictation/DictationCorrection.h"

#include "core/Services/Coding/Utf16.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace quillstead {

DictationAppKind DictationAppKinds::parse(const std::optional<QString> &text)
{
    if (!text)
        return DictationAppKind::unknown;
    return fromRawValue<DictationAppKind>(QStringView(*text)).value_or(DictationAppKind::unknown);
}

namespace DictationCorrectionDetector {

namespace {

bool isHighSurrogate(QChar unit)
{
    return unit.unicode() >= 0xD800 && unit.unicode() <= 0xDBFF;
}

bool isLowSurrogate(QChar unit)
{
    return unit.unicode() >= 0xDC00 && unit.unicode() <= 0xDFFF;
}

QList<QStringView> words(QStringView text)
{
    QList<QStringView> out;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (space && start >= 0) {
            out.append(text.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return out;
}

QString repaired(QStringView units)
{
    return Utf16::replacingLoneSurrogates(units.toString());
}

} // namespace

qsizetype wordDistance(const QString &a, const QString &b)
{
    const QList<QStringView> left = words(a);
    const QList<QStringView> right = words(b);
    QList<qsizetype> previous(right.size() + 1);
    QList<qsizetype> current(right.size() + 1);
    for (qsizetype j = 0; j <= right.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= left.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= right.size(); ++j) {
            const qsizetype substitution = previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[right.size()];
}

std::optional<DictationCorrection> detect(const QString &before, qsizetype insertStart, qsizetype insertLen,
                                          const QString &after)
{
    if (after == before)
        return std::nullopt;
    const qsizetype n = before.size();
    const qsizetype m = after.size();
    const qsizetype start = insertStart;
    const qsizetype end = insertStart + insertLen;
    if (insertStart < 0 || insertLen < 0 || n < end)
        return std::nullopt;

    const qsizetype shorter = std::min(n, m);
    qsizetype p = 0;
    while (p < shorter && before[p] == after[p])
        ++p;
    qsizetype q = 0;
    while (q < shorter - p && before[n - 1 - q] == after[m - 1 - q])
        ++q;
    if (p > 0 && isHighSurrogate(before[p - 1]))
        --p;
    if (q > 0 && isLowSurrogate(before[n - q]))
        --q;

    const qsizetype changedEnd = n - q;
    if (end < p || changedEnd < start)
        return std::nullopt;
    const qsizetype r0 = std::min(p, start);
    const qsizetype r1 = std::max(end, changedEnd);
    const qsizetype r2 = m - (n - r1);
    if (r2 < r0)
        return std::nullopt;

    const QStringView originalUnits = QStringView(before).mid(r0, r1 - r0);
    const QStringView correctedUnits = QStringView(after).mid(r0, r2 - r0);
    if (originalUnits.size() > maxTextUTF16 || correctedUnits.size() > maxTextUTF16)
        return std::nullopt;
    if (double(originalUnits.size()) > double(insertLen) * 1.5 + 20.0)
        return std::nullopt;

    DictationCorrection correction;
    correction.original = repaired(originalUnits);
    correction.corrected = repaired(correctedUnits);
    if (correction.corrected.trimmed().isEmpty())
        return std::nullopt;

    const qsizetype distance = wordDistance(correction.original, correction.corrected);
    const qsizetype longest = std::max(words(correction.original).size(), words(correction.corrected).size());
    const double ratio = double(distance) / double(longest == 0 ? 1 : longest);
    if (ratio == 0.0 || ratio > 0.8)
        return std::nullopt;
    correction.editSize = ratio < 0.15 ? DictationEditSize::small
                          : ratio < 0.4 ? DictationEditSize::medium
                                        : DictationEditSize::large;
    return correction;
}

std::optional<DictationCorrection> resolve(const QString &before, qsizetype insertStart, qsizetype insertLen,
                                           const std::optional<QString> &final,
                                           const std::optional<DictationCorrection> &lastGood)
{
    if (!final)
        return lastGood;
    if (auto found = detect(before, insertStart, insertLen, *final))
        return found;
    if (!lastGood)
        return std::nullopt;
    if (*final == before)
        return std::nullopt;
    if (final->trimmed().isEmpty())
        return lastGood;
    if (insertLen <= 0 || insertStart < 0 || before.size() < insertStart + insertLen)
        return std::nullopt;
    // Still holding the words as typed (an undo) or as corrected: nothing worth reporting.
    const QStringView span = QStringView(before).mid(insertStart, insertLen);
    if (!span.isEmpty() && final->contains(span))
        return std::nullopt;
    if (lastGood->corrected.isEmpty())
        return lastGood;
    if (final->contains(lastGood->corrected))
        return std::nullopt;
    // Neither is left (the message was sent and the field refilled): what was seen stands.
    return lastGood;
}

std::optional<qsizetype> locateInsertStart(const QString &fieldValue, const QString &inserted,
                                           std::optional<qsizetype> caretUTF16)
{
    const qsizetype k = inserted.size();
    if (k < 1 || fieldValue.size() < k)
        return std::nullopt;
    if (caretUTF16) {
        const qsizetype c = *caretUTF16;
        if (c >= k && fieldValue.size() >= c && QStringView(fieldValue).mid(c - k, k) == inserted)
            return c - k;
    }
    const qsizetype at = fieldValue.lastIndexOf(inserted);
    if (at < 0)
        return std::nullopt;
    return at;
}

} // namespace DictationCorrectionDetector

namespace DictationCorrectionWire {

QJsonObject requestBody(const QString &rawTranscript, const DictationCorrection &correction,
                        DictationAppKind appKind, const std::optional<QString> &recipientHint)
{
    QJsonObject body{{QStringLiteral("raw_transcript"), rawTranscript},
                     {QStringLiteral("inserted"), correction.original},
                     {QStringLiteral("corrected"), correction.corrected},
                     {QStringLiteral("app_kind"), rawValue(appKind)}};
    if (recipientHint && !recipientHint->isEmpty())
        body.insert(QStringLiteral("recipient_hint"), *recipientHint);
    return body;
}

QVariantMap analyticsProperties(DictationAppKind appKind, DictationEditSize editSize, bool wasRevise)
{
    return {{QStringLiteral("app_kind"), rawValue(appKind)},
            {QStringLiteral("edit_size"), rawValue(editSize)},
            {QStringLiteral("was_revise"), wasRevise}};
}

} // namespace DictationCorrectionWire

} // namespace quillstead
