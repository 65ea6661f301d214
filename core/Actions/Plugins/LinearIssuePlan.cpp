/*
 * Checks the fields of a Linear issue tag, builds the body of the create call and reads its
 * answer. parse stops at the first bad field with an error line; otherwise it yields a pending
 * proposal that carries both the ids to send and the names to display. requestBody takes only the
 * former, scopeLabel only display fields. After the call, parseCreated reads the answer, and its
 * identifier suits appliedLabel, which also words the case without one.
 */
#include "core/Actions/Plugins/LinearIssuePlan.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Tasks/TaskPriority.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

namespace quillstead::LinearIssuePlan {

namespace {

QString failure(const QString &reason)
{
    return TagFieldRules::errorLine(QStringLiteral("Linear issue"), reason);
}

// Fullwidth forms count as hexadecimal digits too. None of these characters joins another into one
// user-perceived character, so a text of them has as many characters as code units.
bool isHexDigit(QChar c, bool allowUpper)
{
    // allowUpper governs ASCII and fullwidth capitals alike: ids accept them, account keys do not.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= 0xFF10 && u <= 0xFF19)
        || (u >= 0xFF41 && u <= 0xFF46) || (allowUpper && ((u >= u'A' && u <= u'F') || (u >= 0xFF21 && u <= 0xFF26)));
}

// An empty text passes here; isIdentifier adds the length limits.
bool isIdish(const QString &text)
{
    for (const QChar c : text) {
        if (!isHexDigit(c, true) && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

// Does not look at the length, so parse tests for 16 characters itself.
bool isAccountKey(const QString &text)
{
    for (const QChar c : text) {
        if (!isHexDigit(c, false))
            return false;
    }
    return true;
}

bool isIdentifier(const QString &text)
{
    // Accepts 8 to 64 hexadecimal digits and hyphens, which covers a 36-character hyphenated UUID.
    // Where the hyphens stand is not checked.
    return text.size() >= 8 && text.size() <= 64 && isIdish(text);
}

// An optional sign and ASCII digits, within 64 bits.
std::optional<qint64> decimal(const QString &text)
{
    // The shape is tested first because toLongLong alone would also accept surrounding whitespace.
    static const QRegularExpression shape(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // "9223372036854775808" has the right shape but is one above the 64-bit maximum, so it gives
    // none.
    if (!ok)
        return std::nullopt;
    return value;
}

// A member that is missing or null is absent; one of another type makes the answer unreadable.
bool readText(const QJsonObject &object, const QString &key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    // A blank text leaves the output unset, as if the member were absent, and still counts as
    // readable. Other text is stored untrimmed.
    if (!value.toString().trimmed().isEmpty())
        out = value.toString();
    return true;
}

} // namespace

QJsonObject RequestBody::jsonObject() const
{
    QJsonObject object{{QStringLiteral("team_id"), team_id}, {QStringLiteral("title"), title}};
    if (description)
        object.insert(QStringLiteral("description"), *description);
    // Tests presence, not value: priority 0 is sent as 0, while an absent priority leaves the
    // member out.
    if (priority)
        object.insert(QStringLiteral("priority"), *priority);
    if (assignee_id)
        object.insert(QStringLiteral("assignee_id"), *assignee_id);
    if (account)
        object.insert(QStringLiteral("account"), *account);
    return object;
}

ParseResult parse(const TagFields &fields)
{
    using TagFieldRules::nonEmpty;
    using TagFieldRules::trimmed;

    const QString teamId = trimmed(fields, QStringLiteral("team_id"));
    if (teamId.isEmpty())
        return ParseResult::error(failure(QStringLiteral("missing team_id")));
    if (!isIdentifier(teamId))
        return ParseResult::error(failure(QStringLiteral("invalid team_id")));

    const QString title = trimmed(fields, QStringLiteral("title"));
    if (title.isEmpty())
        return ParseResult::error(failure(QStringLiteral("missing title")));
    // Counted by Graphemes rather than in code units, so a character built from several code units
    // is not charged for each. 255 passes; 256 gives "title too long (256 > 255)".
    const qsizetype titleLength = Graphemes::count(title);
    if (titleLength > maxTitleLength)
        return ParseResult::error(
            failure(QStringLiteral("title too long (%1 > %2)").arg(titleLength).arg(maxTitleLength)));

    const QString priorityText = trimmed(fields, QStringLiteral("priority"));
    std::optional<qint64> priority;
    if (!priorityText.isEmpty()) {
        priority = decimal(priorityText);
        // "+2" is read as 2 and accepted; "5", "-1" and "high" are refused with the text as given.
        if (!priority || *priority < 0 || *priority > 4)
            return ParseResult::error(
                failure(QStringLiteral("priority '") + priorityText + QStringLiteral("' not recognized")));
    }
    std::optional<QString> label;
    // A label given without a priority is dropped, so a label never appears alone. A priority
    // without a label gets its standard wording.
    if (priority) {
        const QString given = trimmed(fields, QStringLiteral("priority_label"));
        label = given.isEmpty() ? priorityLabel(*priority) : given;
    }

    const QString assigneeId = trimmed(fields, QStringLiteral("assignee_id"));
    if (!assigneeId.isEmpty() && !isIdentifier(assigneeId))
        return ParseResult::error(failure(QStringLiteral("invalid assignee_id")));
    const QString accountKey = trimmed(fields, QStringLiteral("account_key"));
    // The key is optional, but once given it must be exactly 16 digits with lowercase letters.
    if (!accountKey.isEmpty() && (accountKey.size() != 16 || !isAccountKey(accountKey)))
        return ParseResult::error(failure(QStringLiteral("invalid account_key")));

    QString team = trimmed(fields, QStringLiteral("team"));
    // The id stands in for a missing team name, so the card has something to show first.
    if (team.isEmpty())
        team = teamId;
    return ParseResult::proposal(LinearIssueProposalPayload(
        nonEmpty(accountKey), nonEmpty(trimmed(fields, QStringLiteral("account"))), teamId, team, title,
        nonEmpty(trimmed(fields, QStringLiteral("description"))), priority, label, nonEmpty(assigneeId),
        nonEmpty(trimmed(fields, QStringLiteral("assignee"))), ProposalStatus::pending));
}

QString priorityLabel(qint64 priority)
{
    // Zero is worded here, before TaskPriority is asked. A number that it has no name for is shown
    // as itself, in the form "Priority 7".
    if (priority == 0)
        return QStringLiteral("No priority");
    return TaskPriority::name(priority).value_or(QStringLiteral("Priority ") + QString::number(priority));
}

RequestBody requestBody(const LinearIssueProposalPayload &payload)
{
    // The values are matched to RequestBody by position. Several neighbours share a type, such as
    // team_id and title, so a changed order could still compile and send them swapped.
    return RequestBody{payload.teamId,   payload.title,      payload.description,
                       payload.priority, payload.assigneeId, payload.accountKey};
}

CreatedIssue parseCreated(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not valid JSON parses to a null document, which is no object either, so one
    // test covers both.
    if (!document.isObject())
        return {};
    const QJsonObject answer = document.object();
    const QJsonValue ok = answer.value(QStringLiteral("ok"));
    const QJsonValue issue = answer.value(QStringLiteral("issue"));
    // Only the type of "ok" matters here, not whether it is true; the issue object is what must be
    // present.
    if ((!ok.isUndefined() && !ok.isNull() && !ok.isBool()) || !issue.isObject())
        return {};
    CreatedIssue created;
    // Returns a fresh empty result, not the partly filled one: a numeric "url" also discards an
    // identifier already read.
    if (!readText(issue.toObject(), QStringLiteral("identifier"), created.identifier)
        || !readText(issue.toObject(), QStringLiteral("url"), created.url))
        return {};
    return created;
}

QString appliedLabel(const std::optional<QString> &identifier)
{
    if (!identifier || identifier->isEmpty())
        return QStringLiteral("Issue created");
    return QStringLiteral("Created ") + *identifier;
}

QString scopeLabel(const LinearIssueProposalPayload &payload)
{
    QStringList parts{payload.team};
    if (payload.priority && *payload.priority != 0)
        parts.append(payload.priorityLabel.value_or(priorityLabel(*payload.priority)));
    if (payload.assignee && !payload.assignee->trimmed().isEmpty())
        parts.append(*payload.assignee);
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace quillstead::LinearIssuePlan
