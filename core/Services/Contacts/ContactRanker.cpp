/*
 * Ranks the candidates found for a recipient query and decides between one contact, a short list
 * to choose from, and not found. collapseAccountDuplicates() reduces rows that share a channel
 * address to one; decide() does not call it, so duplicates left in its input compete as separate
 * contacts. decide() gives each candidate a score() and a hint(), sorts by score and applies its
 * thresholds. The current time and the recently texted ids come in as arguments, and nothing is
 * kept between calls.
 */
#include "core/Services/Contacts/ContactRanker.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace quillstead::ContactRanker {

namespace {

const QString imessageChannel = QStringLiteral("imessage");

// Ids and iMessage addresses compare exactly, the Gmail address lower-cased; it serves every
// channel other than iMessage and Slack. No value means the contact has no address there and is
// never merged.
std::optional<QString> duplicateKey(const ContactMemory::StoredContact &contact, const QString &channel)
{
    if (channel == imessageChannel)
        return contact.imessageAddress;
    if (channel == QLatin1String("slack"))
        return contact.slackUserId;
    if (contact.gmailAddress)
        return contact.gmailAddress->toLower();
    return std::nullopt;
}

// A family name earns only the substring boost: for "Ana Roy" with given name "Ana", the query
// "ana" gives 0.5 and "roy" 0.25.
double exactMatchBoost(const ContactMemory::StoredContact &contact, const QString &query)
{
    const QString q = query.toLower();
    const QString display = contact.displayName.toLower();
    if (q == contact.givenName.value_or(QString()).toLower() || q == display)
        return 0.5;
    return display.contains(q) ? 0.25 : 0;
}

// Stays neutral unless both categories are known. A clash of work and personal costs twice as much
// as any other mismatch.
double categoryBonus(const std::optional<QString> &contactCategory, std::optional<MessageCategory> messageCategory)
{
    if (!messageCategory || *messageCategory == MessageCategory::unknown)
        return 0;
    const auto stored = MessageCategories::fromRawIfKnown(contactCategory);
    if (!stored || *stored == MessageCategory::unknown)
        return 0;
    if (*stored == *messageCategory)
        return 0.5;
    const bool workAgainstPersonal = (*messageCategory == MessageCategory::work && *stored == MessageCategory::personal)
        || (*messageCategory == MessageCategory::personal && *stored == MessageCategory::work);
    return workAgainstPersonal ? -0.3 : -0.15;
}

bool isRecent(const ContactMemory::StoredContact &contact, const QString &channel, const QSet<QString> &recentIds)
{
    return channel == imessageChannel && recentIds.contains(contact.id);
}

// "apple" → "Apple", "google workspace" → "Google Workspace".
QString titleCased(const QString &text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        // Only white space starts a new word, so "google-workspace" becomes "Google-workspace".
        wordStart = c.isSpace();
    }
    return result;
}

} // namespace

QList<ContactMemory::Candidate> collapseAccountDuplicates(const QList<ContactMemory::Candidate> &candidates,
                                                          const QString &channel)
{
    QList<ContactMemory::Candidate> result;
    result.reserve(candidates.size());
    QHash<QString, qsizetype> positionOfKey;
    for (const auto &candidate : candidates) {
        const auto key = duplicateKey(candidate.contact, channel);
        if (!key) {
            result.append(candidate);
            continue;
        }
        const auto seen = positionOfKey.constFind(*key);
        if (seen == positionOfKey.constEnd()) {
            positionOfKey.insert(*key, result.size());
            result.append(candidate);
        } else if (result[*seen].contact.accountKey && !candidate.contact.accountKey) {
            // The row without an account key takes over the slot, counts and hints included, so
            // the order of first appearance is kept. In every other case the earlier row stays.
            result[*seen] = candidate;
        }
    }
    return result;
}

double score(const ContactMemory::Candidate &candidate, const QString &query, const QString &channel,
             const QSet<QString> &imessageRecentIds, std::optional<MessageCategory> messageCategory,
             const QDateTime &now)
{
    double recencyOfUse = 0;
    if (candidate.lastUsedAt > 0) {
        // A last use later than now counts as age zero, which holds this term to 0.4 at most;
        // after 30 days it has decayed to about 0.15.
        const double age = std::max<double>(0, double(now.toSecsSinceEpoch() - candidate.lastUsedAt));
        recencyOfUse = 0.4 * std::exp(-age / 86400.0 / 30.0);
    }
    const double confirmations = 0.25 * std::log(double(candidate.confirmCount) + 1);
    // No rejections give 0.25, five or more 0.025, so this term never turns negative. A substring
    // match without history therefore scores 0.25 + 0.25 = 0.5, just enough for the short list in
    // decide().
    const double rejections = 0.25 * (1 - std::min(0.9, double(candidate.rejectCount) / 5));
    const double recentlyTexted = isRecent(candidate.contact, channel, imessageRecentIds) ? 0.3 : 0;
    return exactMatchBoost(candidate.contact, query) + recencyOfUse + confirmations + rejections + recentlyTexted
        + categoryBonus(candidate.contact.category, messageCategory);
}

QString hint(const ContactMemory::Candidate &candidate, const QString &channel, const QSet<QString> &imessageRecentIds,
             const QDateTime &now)
{
    const auto &contact = candidate.contact;
    if (isRecent(contact, channel, imessageRecentIds))
        return QStringLiteral("Texted recently");
    if (candidate.lastUsedAt > 0) {
        const qint64 seconds = now.toSecsSinceEpoch() - candidate.lastUsedAt;
        // Whole 24-hour spans, not calendar days: 23 hours ago is still today, 47 hours ago is
        // yesterday.
        const qint64 days = seconds / 86400;
        if (seconds < -86399 || days <= 0)
            return QStringLiteral("Used today");
        if (days == 1)
            return QStringLiteral("Used yesterday");
        if (days <= 30)
            return QStringLiteral("Used %1d ago").arg(days);
        // Months are 30 days rounded down: 59 days read as 1mo, 60 as 2mo.
        return QStringLiteral("Used %1mo ago").arg(days / 30);
    }
    if (channel == imessageChannel && contact.imessageAddress)
        return *contact.imessageAddress;
    if ((channel == QLatin1String("gmail") || channel == QLatin1String("calendar")) && contact.gmailAddress)
        return *contact.gmailAddress;
    if (channel == QLatin1String("slack") && contact.slackUserId)
        return QStringLiteral("Slack: ") + *contact.slackUserId;
    return titleCased(contact.source);
}

ResolvedContact resolvedContact(const ContactMemory::StoredContact &contact, double confidence, const QString &hint)
{
    // The values are matched by position, and the neighbouring addresses share one type, so
    // swapping two of them would still compile.
    return ResolvedContact{contact.id,          contact.displayName, contact.imessageAddress, contact.slackUserId,
                           contact.slackTeamId, contact.slackHandle, contact.gmailAddress,    contact.category,
                           contact.role,        confidence,          hint};
}

ContactResolution decide(const QList<ContactMemory::Candidate> &candidates, const QString &query,
                         const QString &channel, const QSet<QString> &imessageRecentIds,
                         std::optional<MessageCategory> messageCategory, const QDateTime &now)
{
    if (candidates.isEmpty())
        return ContactResolution::notFound();
    QList<Scored> ranked;
    ranked.reserve(candidates.size());
    for (const auto &candidate : candidates)
        ranked.append({candidate, score(candidate, query, channel, imessageRecentIds, messageCategory, now),
                       hint(candidate, channel, imessageRecentIds, now)});
    // Stable, so candidates with equal scores keep the order they came in.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });

    const auto resolved = [](const Scored &scored) {
        // Confidence is half the score: 1.3 becomes 0.65, and anything from 2.0 up becomes 1.
        return resolvedContact(scored.candidate.contact, std::clamp(scored.score * 0.5, 0.0, 1.0), scored.hint);
    };
    const double top = ranked.first().score;
    // A high score alone is not enough; it also needs a clear lead. 1.5 against 1.0 resolves, 1.5
    // against 1.2 goes to the short list. The size test must come first, as a lone candidate has
    // no second entry to read.
    if (top > 1.2 && (ranked.size() == 1 || top - ranked[1].score > 0.4))
        return ContactResolution::resolved(resolved(ranked.first()));

    QList<ResolvedContact> shortList;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, ranked.size()); ++i)
        if (ranked[i].score >= 0.5)
            shortList.append(resolved(ranked[i]));
    if (shortList.isEmpty())
        return ContactResolution::notFound();
    // One survivor resolves even below 1.2: scores of 0.75 and 0.35 yield the first contact, with
    // confidence 0.375 telling the caller how weak the match is.
    if (shortList.size() == 1)
        return ContactResolution::resolved(shortList.first());
    return ContactResolution::needsDisambiguation(shortList);
}

} // namespace quillstead::ContactRanker
