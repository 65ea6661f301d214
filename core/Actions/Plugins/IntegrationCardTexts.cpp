/*
 * Supplies the texts that the integration cards show, as functions of the payload or the typed
 * fields, with no state of their own. Status words come from CardStatusPolicy when there is a
 * payload, and from a fixed review word when there is none. The integration-write texts sort the
 * free-text method into a small set of actions first, so that label and sentence agree on what the
 * write does.
 */
#include "core/Actions/Plugins/IntegrationCardTexts.h"

#include "core/Actions/Policy/CardStatusPolicy.h"
#include "core/Chat/Payloads/CardKinds.h"

namespace quillstead {

// The Linear, skill and connect cards below fall back to the same literal "review"; the
// integration-write card takes its word from its card kind instead.
QString DriveCardRules::statusText(const std::optional<DriveProposalPayload> &payload)
{
    return payload ? CardStatusPolicy::word(*payload) : QStringLiteral("review");
}

QString DriveCardRules::humanSize(qint64 bytes)
{
    // Negative sizes also land here and print as plain bytes.
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // The unit is chosen before rounding, so 1536 is "1.5 KB" but 1048575, one byte short of a
    // megabyte, prints as "1024.0 KB".
    if (bytes < 1024 * 1024)
        return QString::asprintf("%.1f KB", double(bytes) / 1024.0);
    // Megabytes are the largest unit: 5 GB reads as "5120.0 MB".
    return QString::asprintf("%.1f MB", double(bytes) / 1024.0 / 1024.0);
}

QString LinearCardRules::statusText(const std::optional<LinearIssueProposalPayload> &payload)
{
    return payload ? CardStatusPolicy::word(*payload) : QStringLiteral("review");
}

QString SkillCardRules::headerLabel(const std::optional<SaveSkillProposalPayload> &payload)
{
    return payload && payload->targetSkillId ? QStringLiteral("Update helper") : QStringLiteral("Save as helper");
}

QString SkillCardRules::statusText(const std::optional<SaveSkillProposalPayload> &payload)
{
    return payload ? CardStatusPolicy::word(*payload) : QStringLiteral("review");
}

// Tests the same three conditions as missingText, which returns none exactly when this is true.
// Change them together, or the button and its explanation will disagree.
bool SkillCardRules::canSave(const QString &name, const QString &description, const QString &instructions)
{
    return !name.trimmed().isEmpty() && !description.trimmed().isEmpty() && !instructions.trimmed().isEmpty();
}

std::optional<QString> SkillCardRules::missingText(const QString &name, const QString &description,
                                                   const QString &instructions)
{
    // The order of these checks is the order in which the sentence names the fields.
    QStringList missing;
    if (name.trimmed().isEmpty())
        missing << QStringLiteral("a name");
    if (description.trimmed().isEmpty())
        missing << QStringLiteral("when to use it");
    if (instructions.trimmed().isEmpty())
        missing << QStringLiteral("instructions");
    if (missing.isEmpty())
        return std::nullopt;
    // Taking the last entry out leaves the list empty when only one field is missing, which then
    // stands alone. With all three missing the text is "a name, when to use it and instructions".
    const QString last = missing.takeLast();
    const QString fields
        = missing.isEmpty() ? last : missing.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("Add ") + fields + QStringLiteral(" to save this helper.");
}

QString SkillCardRules::appliedText(bool update, const QString &name)
{
    return (update ? QStringLiteral("Updated ") : QStringLiteral("Saved as ")) + name;
}

QString ConnectCardRules::statusText(const std::optional<ConnectIntegrationPayload> &payload)
{
    return payload ? CardStatusPolicy::word(*payload) : QStringLiteral("review");
}

QString ConnectCardRules::failureReason(const ConnectIntegrationPayload &payload)
{
    // Trimming serves only the test: a message of blanks counts as none, while a real one is
    // returned with its own spacing.
    if (payload.errorMessage && !payload.errorMessage->trimmed().isEmpty())
        return *payload.errorMessage;
    return QStringLiteral("%1 didn't accept the connection.").arg(payload.name);
}

QString ConnectCardRules::officialStatusWord(const IntegrationsFocus::CardState &state)
{
    using Kind = IntegrationsFocus::CardState::Kind;
    switch (state.kind) {
    case Kind::checking:
        return QStringLiteral("checking");
    case Kind::notConnected:
        return QStringLiteral("official");
    case Kind::connected:
        return QStringLiteral("connected");
    case Kind::dismissed:
        // Leaves the switch for the shared return below, so a kind outside the listed cases also
        // reads as dismissed.
        break;
    }
    return QStringLiteral("dismissed");
}

// The label is joined whenever it is set, even if it is empty.
QString ConnectCardRules::connectedText(const std::optional<QString> &label)
{
    // No tick of its own: the applied status row it stands in draws one before it.
    return label ? QStringLiteral("Connected \u00b7 ") + *label : QStringLiteral("Connected");
}

QString ConnectCardRules::officialText(const QString &displayName)
{
    return QStringLiteral("Official integration \u2014 you sign in with ") + displayName
        + QStringLiteral(" in your browser; Ondi never sees your password.");
}

QString IntegrationWriteCardRules::label(const std::optional<IntegrationWritePayload> &payload)
{
    if (!payload)
        return QStringLiteral("INTEGRATION");
    return payload->connectionName.value_or(payload->connection);
}

QString IntegrationWriteCardRules::headerLabel(const std::optional<IntegrationWritePayload> &payload)
{
    return label(payload) + QStringLiteral(" \u00b7 write");
}

QString IntegrationWriteCardRules::statusText(const std::optional<IntegrationWritePayload> &payload)
{
    return payload ? CardStatusPolicy::word(*payload) : CardKind<IntegrationWritePayload>::words().review;
}

QString IntegrationWriteCardRules::appliedText()
{
    // The answer's status is no part of what the person reads.
    return QStringLiteral("Done");
}

namespace {

// The underscore in delete_ is there because delete is a C++ keyword.
enum class WriteAction { create, update, delete_, other };

WriteAction actionOf(const QString &method)
{
    // Free text on the payload: read as the builder writes it, in any case.
    const QString upper = method.trimmed().toUpper();
    // The whole text must match: "post" is a create, but "post_comment" falls through to other and
    // keeps its own words.
    if (upper == QLatin1String("POST"))
        return WriteAction::create;
    if (upper == QLatin1String("PUT") || upper == QLatin1String("PATCH"))
        return WriteAction::update;
    if (upper == QLatin1String("DELETE"))
        return WriteAction::delete_;
    return WriteAction::other;
}

} // namespace

QString IntegrationWriteCardRules::actionLabel(const QString &method)
{
    switch (actionOf(method)) {
    case WriteAction::create:
        return QStringLiteral("Create");
    case WriteAction::update:
        return QStringLiteral("Update");
    case WriteAction::delete_:
        return QStringLiteral("Delete");
    case WriteAction::other:
        break;
    }
    // An operation named in words of its own reads as them: "create_page" is "Create page".
    QString words = method.trimmed().toLower();
    // Separators become spaces before simplified runs, so that it can also collapse repeated ones
    // and trim the ends: "__create--page" becomes "create page".
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    words.replace(QLatin1Char('-'), QLatin1Char(' '));
    words = words.simplified();
    // A method of only blanks or separators leaves nothing, and the first character read below
    // needs a text that is not empty.
    if (words.isEmpty())
        return QStringLiteral("Write");
    // Everything was lowercased above, so "CREATE_PAGE" also gives "Create page".
    words[0] = words[0].toUpper();
    return words;
}

// Unlike actionLabel, this does not repeat an operation's own name: "create_page" gives the
// general "Writes to" sentence.
QString IntegrationWriteCardRules::actionSentence(const QString &method, const QString &integrationName)
{
    switch (actionOf(method)) {
    case WriteAction::create:
        return QStringLiteral("Creates it in %1.").arg(integrationName);
    case WriteAction::update:
        return QStringLiteral("Updates it in %1.").arg(integrationName);
    case WriteAction::delete_:
        return QStringLiteral("Deletes it from %1.").arg(integrationName);
    case WriteAction::other:
        break;
    }
    return QStringLiteral("Writes to %1.").arg(integrationName);
}

} // namespace quillstead
