/*
 * Builds the failures the skills API can report, makes and hashes skills, and reads the schedule
 * marker out of a trigger list. A failure comes from one of the named factories; the private
 * constructor then derives its family and its log text from the kind and hands both to the
 * ClientFailure base. Later errorDescription() picks the user's sentence by kind, while caseText()
 * gives the detailed form for logs. The two trigger functions share one prefix, and the second is
 * defined through the first, so they cannot disagree about what is scheduled.
 */
#include "core/Actions/Skills/SkillsServices.h"

#include "core/Services/Http/FailureSentence.h"

#include <QHashFunctions>
#include <QUuid>

namespace quillstead {
namespace SkillTriggers {

// Initialised at start, in an order relative to other source files that the language leaves open.
// Another file's static initialiser must not call the functions below: an empty prefix would match
// every trigger.
const QString scheduleMarkerPrefix = QStringLiteral("cron_job:");

} // namespace SkillTriggers

namespace {

using Kind = SkillsClient::ClientError::Kind;

// The names are part of the log text, so a changed spelling changes what a log search finds. The
// switch has no default, which lets a compiler warn when a new kind is left out; "failed" is
// reached only by a value outside the enum.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::badResponse:
        return "badResponse";
    case Kind::decoding:
        return "decoding";
    case Kind::notConfigured:
        return "notConfigured";
    case Kind::notSignedIn:
        return "notSignedIn";
    case Kind::encoding:
        return "encoding";
    case Kind::limitReached:
        return "limitReached";
    }
    return "failed";
}

// Several kinds share a family: limitReached counts as http because it stands for a refusal with a
// status, and encoding goes with decode. Code that needs to tell them apart has to ask for the
// kind instead.
FailureKind familyOf(Kind kind)
{
    switch (kind) {
    case Kind::badResponse:
    case Kind::limitReached:
        return FailureKind::http;
    case Kind::decoding:
    case Kind::encoding:
        return FailureKind::decode;
    case Kind::notConfigured:
        return FailureKind::notConfigured;
    case Kind::notSignedIn:
        return FailureKind::notSignedIn;
    }
    return FailureKind::transport;
}

// Status 500 with body "oops" gives "badResponse(500, oops)", and without a body "badResponse(500,
// nil)". A decoding failure carries its description in brackets, and the other kinds are the bare
// name. The detail is the last argument filled in, so a "%1" inside an answer's body stays as it
// is.
QString caseTextOf(Kind kind, int status, const std::optional<QString> &detail)
{
    QString text = QLatin1String(kindName(kind));
    if (kind == Kind::badResponse)
        text += QStringLiteral("(%1, %2)").arg(status).arg(detail.value_or(QStringLiteral("nil")));
    else if (kind == Kind::decoding)
        text += QStringLiteral("(%1)").arg(detail.value_or(QString()));
    return text;
}

} // namespace

// The base is initialised before m_body, so the log text is made from `detail` while it still
// holds its value; only then is it moved into the member.
SkillsClient::ClientError::ClientError(Kind kind, int status, std::optional<QString> detail)
    : ClientFailure(familyOf(kind), "SkillsClient.ClientError." + caseTextOf(kind, status, detail).toUtf8(), status,
                    QNetworkReply::NoError)
    , m_kind(kind)
    , m_body(std::move(detail))
{
}

SkillsClient::ClientError SkillsClient::ClientError::badResponse(int status, std::optional<QString> body)
{
    return ClientError(Kind::badResponse, status, std::move(body));
}

SkillsClient::ClientError SkillsClient::ClientError::decoding(QString underlying)
{
    // No HTTP status belongs to this kind, so 0 is passed. It does not reach the log text, since
    // caseTextOf() prints the status for badResponse alone.
    return ClientError(Kind::decoding, 0, std::move(underlying));
}

SkillsClient::ClientError SkillsClient::ClientError::notConfigured()
{
    return ClientError(Kind::notConfigured, 0, std::nullopt);
}

SkillsClient::ClientError SkillsClient::ClientError::notSignedIn()
{
    return ClientError(Kind::notSignedIn, 0, std::nullopt);
}

SkillsClient::ClientError SkillsClient::ClientError::encoding()
{
    return ClientError(Kind::encoding, 0, std::nullopt);
}

SkillsClient::ClientError SkillsClient::ClientError::limitReached()
{
    // The status is fixed here rather than passed in, and the body is dropped, so the log text is
    // just "limitReached".
    return ClientError(Kind::limitReached, 409, std::nullopt);
}

// Goes by the kind and not by the family: limitReached is in the http family but has its own
// sentence. The empty result after the switch is left for a value outside the enum.
std::optional<QString> SkillsClient::ClientError::errorDescription() const
{
    switch (m_kind) {
    // The status and the answer stay in caseText() for the log.
    case Kind::badResponse:
        return FailureSentence::of(FailureKind::http, status());
    case Kind::decoding:
        return FailureSentence::of(FailureKind::decode);
    case Kind::notConfigured:
        return QStringLiteral("Skills API isn't configured.");
    case Kind::notSignedIn:
        return QStringLiteral("Sign in to manage helpers.");
    case Kind::encoding:
        return QStringLiteral("Could not encode skill payload.");
    case Kind::limitReached:
        return QStringLiteral("You've hit the per-account helper limit.");
    }
    return std::nullopt;
}

QString SkillsClient::ClientError::caseText() const
{
    return caseTextOf(m_kind, status(), m_body);
}

Skill Skill::makeNew(QString name, QString description, QString instructions, QStringList triggers,
                     std::optional<QString> createdFromSessionId, const QDateTime &now)
{
    // The values are matched to the fields of Skill by position, so a field added or moved there
    // must be added or moved here too. The two `now` values make createdAt and updatedAt equal at
    // first.
    return Skill{QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
                 std::move(name),
                 std::move(description),
                 std::move(instructions),
                 std::move(triggers),
                 0,
                 std::nullopt,
                 now,
                 now,
                 std::move(createdFromSessionId)};
}

// Covers the same fields as the defaulted operator==, so equal skills get equal hashes. A field
// taken out of the comparison must leave this function as well, or that would no longer hold.
size_t qHash(const Skill &skill, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, skill.id);
    seed = combine(seed, skill.name);
    seed = combine(seed, skill.description);
    seed = combine(seed, skill.instructions);
    seed = combine(seed, skill.triggers);
    seed = combine(seed, skill.useCount);
    // The marker keeps an absent date distinct in the sequence; without it the next field would
    // simply move up into the empty place.
    seed = combine(seed, skill.lastUsedAt.has_value());
    if (skill.lastUsedAt)
        seed = combine(seed, *skill.lastUsedAt);
    seed = combine(seed, skill.createdAt);
    seed = combine(seed, skill.updatedAt);
    seed = combine(seed, skill.createdFromSessionId.has_value());
    if (skill.createdFromSessionId)
        seed = combine(seed, *skill.createdFromSessionId);
    return seed;
}

namespace SkillTriggers {

std::optional<QString> scheduledJobId(const QStringList &triggers)
{
    // The first match wins and later markers are ignored. For "Cron_job:1", "cron_job:7",
    // "cron_job:9" the first differs in case and is passed over, and the result is "7".
    for (const QString &trigger : triggers) {
        if (trigger.startsWith(scheduleMarkerPrefix))
            return trigger.mid(scheduleMarkerPrefix.size());
    }
    return std::nullopt;
}

// Asks whether a marker is there, not whether its id is usable: the bare prefix yields an empty id
// and still counts as scheduled. An empty trigger list is on call.
bool isOnCall(const QStringList &triggers)
{
    return !scheduledJobId(triggers).has_value();
}

} // namespace SkillTriggers

} // namespace quillstead
