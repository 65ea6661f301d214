/*
 * Turns a typed name into one contact, a short list or nobody, and stores what the user later
 * confirms or rejects. A lookup runs in stages: contact memory gives exact candidates or else
 * fuzzy ones, the ranker merges account copies, and then either the ranker or edit distance picks
 * the answer. Fuzzy candidates never reach the ranker's decision. Confirmations, rejections and
 * preferences go to the memory first and then to the backend in a detached task, so callers don't
 * wait for the network.
 */
#include "core/Services/Contacts/ContactResolverImpl.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Contacts/ContactRanker.h"
#include "core/Services/Contacts/ContactRoutingMirror.h"
#include "core/Services/Contacts/DisambiguationCenter.h"
#include "core/Services/Contacts/IMessageRecency.h"
#include "core/Services/Contacts/MessageContextClassifier.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <numeric>

namespace quillstead {

namespace {

const QString imessageChannel = QStringLiteral("imessage");

} // namespace

ContactResolverImpl::ContactResolverImpl(ContactMemory &memory, IMessageRecency &recency,
                                         DisambiguationCenter &disambiguation, std::function<void()> startImport)
    : m_memory(memory)
    , m_recency(recency)
    , m_disambiguation(disambiguation)
    , m_startImport(std::move(startImport))
{
}

void ContactResolverImpl::prewarm()
{
    if (m_didPrewarm)
        return;
    // Set before the work starts, so a call that comes back in from the import callback returns at
    // once.
    m_didPrewarm = true;
    m_memory.warmUp();
    if (m_startImport)
        m_startImport();
    // The returned set is dropped: the call is made to fill the recency cache before the first
    // "imessage" query needs it.
    m_recency.recentContactIds(m_memory);
}

QCoro::Task<ContactResolution> ContactResolverImpl::resolve(QString query, QString channel,
                                                            std::optional<QString> contextHint,
                                                            std::optional<MessageCategory> category)
{
    co_return resolveNow(query, channel, contextHint, category);
}

ContactResolution ContactResolverImpl::resolveNow(const QString &rawQuery, const QString &channel,
                                                  const std::optional<QString> &contextHint,
                                                  std::optional<MessageCategory> category)
{
    // The trimmed text is used from here on, including in the posted question. A blank query ends
    // before the memory is read.
    const QString query = rawQuery.trimmed();
    if (query.isEmpty())
        return ContactResolution::notFound();
    // The caller's category wins, even an explicit `unknown`; the context hint is classified only
    // when no category was given.
    if (!category)
        category = MessageContextClassifier::classify(contextHint);

    const QList<ContactMemory::Candidate> exact = m_memory.candidates(query, channel);
    const bool fuzzy = exact.isEmpty();
    // Merging must come before scoring. Two copies of one person at 1.5 each would leave no 0.4
    // lead, and the user would be asked to choose between the same person twice.
    const QList<ContactMemory::Candidate> candidates
        = ContactRanker::collapseAccountDuplicates(fuzzy ? m_memory.fuzzyCandidates(query, channel) : exact, channel);
    // Other channels get an empty set, so texting recency has no effect on them.
    const QSet<QString> recentIds = channel == imessageChannel ? m_recency.recentContactIds(m_memory) : QSet<QString>();
    // Read once, so the scores logged below and the decision are computed for the same moment.
    const QDateTime now = Clock::shared().now();

    // The guard spares scoring the candidates a second time when debug logging is off.
    if (Log::contacts().isDebugEnabled()) {
        QStringList labels;
        for (const auto &candidate : candidates) {
            QString label = candidate.contact.id + QLatin1Char('=')
                + QString::number(ContactRanker::score(candidate, query, channel, recentIds, category, now), 'f', 2);
            if (recentIds.contains(candidate.contact.id))
                label += QStringLiteral("+recent");
            labels.append(label);
        }
        // The name asked for came from the person's words or the reply: only its length is logged.
        qCDebug(Log::contacts, "ContactResolverImpl::resolve: probe — q=%lld chars fuzzy=%d candidates=[%s]",
                qlonglong(query.size()), fuzzy, qUtf8Printable(labels.join(QStringLiteral(", "))));
    }

    ContactResolution answer = ContactResolution::notFound();
    // Fuzzy matches are ordered by spelling alone: category, recency and score play no part, and
    // the contacts carry confidence 0 and no hint. A lone match is resolved whatever its distance;
    // two or more become a question, even if one is clearly closer.
    if (fuzzy && !candidates.isEmpty()) {
        QList<std::pair<int, ContactMemory::Candidate>> byDistance;
        for (const auto &candidate : candidates)
            byDistance.append({fuzzyDistance(query, candidate), candidate});
        // Stable, so candidates at equal distance keep the order the memory gave them.
        std::stable_sort(byDistance.begin(), byDistance.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<ResolvedContact> closest;
        for (qsizetype i = 0; i < std::min<qsizetype>(3, byDistance.size()); ++i)
            closest.append(ContactRanker::resolvedContact(byDistance[i].second.contact, 0, QString()));
        answer = closest.size() == 1 ? ContactResolution::resolved(closest.first())
                                     : ContactResolution::needsDisambiguation(closest);
    } else {
        // Also reached when exact and fuzzy look-ups both came back empty; the ranker then answers
        // not found.
        answer = ContactRanker::decide(candidates, query, channel, recentIds, category, now);
    }
    // Posted before returning, so the question is already with the center when the caller sees the
    // answer. Each post gets a fresh id, even for a repeated query.
    if (answer.kind() == ContactResolution::Kind::needsDisambiguation)
        m_disambiguation.post({QUuid::createUuid(), query, channel, contextHint, answer.candidates()});
    qCDebug(Log::contacts, "ContactResolverImpl::resolve: done — channel=%s candidates=%lld", qUtf8Printable(channel),
            qlonglong(candidates.size()));
    return answer;
}

// Keeps just two rows of the distance table, so memory grows with `b` alone. "jon" to "john" gives
// 1, for the inserted "h".
int ContactResolverImpl::editDistance(const QString &a, const QString &b)
{
    const QStringList left = Graphemes(a).characters();
    const QStringList right = Graphemes(b).characters();
    if (left.isEmpty())
        return int(right.size());
    if (right.isEmpty())
        return int(left.size());
    // Row zero: building the first j characters of `b` from nothing takes j insertions.
    QList<int> previous(right.size() + 1);
    std::iota(previous.begin(), previous.end(), 0);
    QList<int> current(right.size() + 1);
    for (qsizetype i = 1; i <= left.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= right.size(); ++j) {
            // The diagonal cell costs nothing extra when the characters match; the next line
            // weighs it against a deletion (cell above) and an insertion (cell to the left).
            const int substitution = previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // The finished row becomes `previous`, which is why the result is read from there after
        // the loop. The stale row is overwritten in the next pass.
        std::swap(previous, current);
    }
    return previous[right.size()];
}

// Smaller is closer. "jon smth" against "John Smith" gives 1 + 1 = 2. Name tokens aren't used up,
// so two query tokens may both match the same one, and name tokens left unmatched cost nothing.
int ContactResolverImpl::fuzzyDistance(const QString &query, const ContactMemory::Candidate &candidate)
{
    const QStringList queryTokens = ContactMemory::tokenize(query.toLower());
    if (queryTokens.isEmpty())
        return 0;
    const auto &contact = candidate.contact;
    // The spaces keep the last word of one field from running into the first of the next. Words
    // repeated across fields do no harm, since only the smallest distance counts.
    const QString names = contact.displayName.toLower() + QLatin1Char(' ')
        + contact.givenName.value_or(QString()).toLower() + QLatin1Char(' ')
        + contact.familyName.value_or(QString()).toLower();
    const QStringList nameTokens = ContactMemory::tokenize(names);
    int total = 0;
    for (const QString &token : queryTokens) {
        if (nameTokens.isEmpty()) {
            // Charged per query token, so two tokens give 198 and a contact without names sorts
            // behind near spellings.
            total += 99;
            continue;
        }
        int best = std::numeric_limits<int>::max();
        for (const QString &name : nameTokens) {
            best = std::min(best, editDistance(token, name));
            if (best == 0)
                break;
        }
        total += best;
    }
    return total;
}

// The id look-up comes first, so text that is both an id and an address is taken as the id.
// Unknown text is returned unchanged and is then recorded as if it were an id.
QString ContactResolverImpl::resolveToContactId(const QString &idOrAddress, const QString &channel)
{
    if (m_memory.contactById(idOrAddress))
        return idOrAddress;
    if (const auto owner = m_memory.contactByAddress(idOrAddress, channel))
        return owner->id;
    return idOrAddress;
}

// The id is worked out once and used for both stores, so memory and backend learn the alias for
// the same contact even when the caller passed an address.
void ContactResolverImpl::recordConfirmation(const QString &query, const QString &channel, const QString &contactId)
{
    const QString id = resolveToContactId(contactId, channel);
    m_memory.recordConfirmation(query, channel, id, std::nullopt);
    detach(ContactRoutingMirror::confirmAlias(query, channel, id), "ContactRoutingMirror.confirmAlias");
}

void ContactResolverImpl::recordRejection(const QString &query, const QString &channel, const QString &contactId)
{
    const QString id = resolveToContactId(contactId, channel);
    m_memory.recordRejection(query, channel, id);
    detach(ContactRoutingMirror::rejectAlias(query, channel, id), "ContactRoutingMirror.rejectAlias");
}

std::optional<QString> ContactResolverImpl::displayName(const QString &address, const QString &channel)
{
    const auto contact = m_memory.contactByAddress(address, channel);
    if (!contact)
        return std::nullopt;
    // An empty name counts as blank too, since `all_of` is true for an empty range. Only spaces
    // and tabs are tested; a name of other whitespace is returned as it is.
    const bool blank = std::all_of(contact->displayName.begin(), contact->displayName.end(),
                                   [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
    return blank ? std::nullopt : std::optional<QString>(contact->displayName);
}

std::optional<QString> ContactResolverImpl::preference(const QString &contactId, const QString &key)
{
    const auto preferences = m_memory.getPreferences(contactId);
    const auto found = preferences.constFind(key);
    // Tests for the key, not the value, so a stored empty string is returned as a value and
    // differs from a missing preference.
    return found == preferences.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

// `contactId` goes to both stores as given, without the address look-up that confirmations get, so
// pass a contact id here.
void ContactResolverImpl::setPreference(const QString &contactId, const QString &key, const QString &value)
{
    m_memory.setPreference(contactId, key, value);
    detach(ContactRoutingMirror::setPreference(contactId, key, value), "ContactRoutingMirror.setPreference");
}

} // namespace quillstead
