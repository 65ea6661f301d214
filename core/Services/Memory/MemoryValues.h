#pragma once

// What the user memory holds and what a context gather returns, as the main API sends them. Every
// decoder takes the answer's bytes and throws DecodingError for what it cannot read; the tolerant
// fields say so.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead {

// Missing or null keys take the defaults below; a value of another type fails the fact.
struct LearnedFact
{
    QString id;                            // "id", required
    QString cat = QStringLiteral("other"); // raw; read through factCategory()
    QString text;
    std::optional<QString> src;
    QString at; // compared as text only
    std::optional<QString> upd;
    bool isNew = false; // "is_new"

    static LearnedFact fromJson(const QJsonObject &object); // throws DecodingError
    bool operator==(const LearnedFact &) const = default;
};

// {"fact": one fact}, required.
LearnedFact learnedFactFromEnvelope(const QByteArray &body);

// One learned spelling; "term" required, "kind" "term" when missing.
struct LearnedTerm
{
    QString term;
    QString kindRaw = QStringLiteral("term"); // "kind"
    std::optional<QString> at;

    // Only the exact "name" is a name; every other kind reads "term".
    bool isName() const { return kindRaw == u"name"; }
    QString kindLabel() const { return isName() ? QStringLiteral("name") : QStringLiteral("term"); }
    bool operator==(const LearnedTerm &) const = default;
};

// A category as the server names it; both keys required.
struct MemoryCategoryInfo
{
    QString cat;
    QString title;
    bool operator==(const MemoryCategoryInfo &) const = default;
};

struct LearnedMemoryResponse
{
    QList<LearnedFact> facts;
    QList<MemoryCategoryInfo> categories;
    QList<LearnedTerm> learnedTerms; // "learned_terms"
    std::optional<QString> seenAt;

    // Every key may be missing; a present one of another type, or one bad fact, term or category,
    // fails the whole answer.
    static LearnedMemoryResponse decode(const QByteArray &body);
    bool operator==(const LearnedMemoryResponse &) const = default;

    // Facts marked new.
    qint64 newCount() const;
    // Terms whose kind is exactly "name".
    qint64 namesSpelled() const;
};

// Nine counters. A counter that is missing, null, not a whole number or negative reads as 0 (1e300,
// 2.5 and "7" included); a missing flag as false. Only an answer that is no JSON object fails.
struct LearnedMemorySummary
{
    qint64 peopleKnown = 0;
    qint64 routines = 0;
    qint64 skills = 0;
    qint64 learnedFacts = 0;
    qint64 learnedThisWeek = 0;
    qint64 newSinceSeen = 0;
    qint64 namesSpelled = 0;
    qint64 termsLearned = 0;
    bool knowsWritingStyle = false;

    static LearnedMemorySummary decode(const QByteArray &body);
    bool operator==(const LearnedMemorySummary &) const = default;
};

namespace MemoryDigestPolicy {
// Forced, never fetched, 21600 s or more since the last fetch, or the clock set back before it.
bool shouldFetch(const std::optional<QDateTime> &lastFetchAt, const QDateTime &now, bool force);
// "key.accountId", or the key alone without an account id or with an empty one.
QString scopedKey(const QString &key, const std::optional<QString> &accountId);
// "2020-W53": the ISO week-numbering year and week of the instant in the zone.
QString isoWeekKey(const QDateTime &instant, const QTimeZone &zone);

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
// The weekly markers of the sidebar's digest row, scoped by account.
extern const QString dismissedWeekKey;
extern const QString shownWeekKey;
} // namespace MemoryDigestPolicy

namespace LearnedMemoryCopy {
// "Ondi learned 3 new things about how you work this week · knows how to spell 1 name".
QString digest(qint64 newCount, qint64 namesSpelled);
// "3 new this week"; none below 1.
std::optional<QString> newThisWeek(qint64 count);
// "Ondi knows how to spell 2 names"; none below 1.
std::optional<QString> namesSpelled(qint64 count);
extern const QString deleteConfirmTitle;
} // namespace LearnedMemoryCopy

enum class GatherTrigger { signup, integration_connect, manual };
QString gatherTriggerText(GatherTrigger trigger);

struct GatherPerson
{
    QString name; // "" when missing
    std::optional<QString> org;
    QString sideRaw = QStringLiteral("personal");
    bool operator==(const GatherPerson &) const = default;
};

struct GatherFact
{
    QString key; // required
    QString groupRaw = QStringLiteral("work");
    QString text;
    double confidence = 0.5;
    QString source;
    QList<GatherPerson> people; // empty when missing or malformed
    std::optional<QString> factId;
    QString stateRaw = QStringLiteral("known");
    bool operator==(const GatherFact &) const = default;
};

struct GatherSource
{
    QString source;
    QString label;
    QString statusRaw = QStringLiteral("pending");
    QMap<QString, qint64> counts; // empty when missing or malformed
    bool operator==(const GatherSource &) const = default;
};

struct GatherRun
{
    QString runId; // required
    QString triggerRaw = QStringLiteral("manual");
    QString statusRaw = QStringLiteral("failed");
    QString phase = QStringLiteral("done");
    std::optional<QString> skipReason;
    std::optional<QString> provider;
    std::optional<qint64> durationS; // a whole number; 12.5, 1e300 and "12" fail the run
    QList<GatherSource> sources;
    QList<GatherFact> discovered;
    QList<GatherFact> facts;
    QList<GatherPerson> people;
    std::optional<QString> portrait;
    std::optional<QString> suggestedTask;
    std::optional<QString> voiceSample;

    static GatherRun fromJson(const QJsonObject &object); // throws DecodingError
    bool operator==(const GatherRun &) const = default;
};

// {"enabled": required flag, "run": optional run}.
struct GatherEnvelope
{
    bool enabled = false;
    std::optional<GatherRun> run;
    static GatherEnvelope decode(const QByteArray &body);
    bool operator==(const GatherEnvelope &) const = default;
};

// {"outcome": required text, "run": optional run}.
struct GatherStartEnvelope
{
    QString outcome;
    std::optional<GatherRun> run;
    static GatherStartEnvelope decode(const QByteArray &body);
    bool operator==(const GatherStartEnvelope &) const = default;
};

} // namespace quillstead
