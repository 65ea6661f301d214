/*
 * Turns a Drive tag into a card and, once approved, into a change in Drive. `propose` picks one
 * helper by action; the helper checks its required fields first, then looks up an existing file
 * where there is one, and fills a pending payload with a one-line summary. Lookups only supply
 * what the card shows, so a lookup that finds nothing gives placeholders, not a refusal. `apply`
 * passes the payload to the core applier and returns what the applier left in it, while `download`
 * reads a file without a card.
 */
#include "app/Actions/DrivePlugin.h"

#include "app/Actions/GoogleTokenService.h"
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/Plugins/DriveImportConversion.h"

namespace quillstead {

namespace {

using Action = DriveProposalPayload::Action;
using TagFieldRules::nonEmpty;
using TagFieldRules::trimmed;

const QString unknownFile = QStringLiteral("(unknown file)");
const QString myDrive = QStringLiteral("My Drive");

// Keeps a missing field apart from an empty one, which `value()` would merge. Callers use this
// where a default or an unset member applies only when the tag left the field out.
std::optional<QString> present(const TagFields &fields, const QString &name)
{
    const auto it = fields.constFind(name);
    return it == fields.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// Adds the mark and the surrounding underscores in one place, so callers pass plain text that can
// still be joined from parts.
PlanParseResult<DriveProposalPayload> refused(const QString &text)
{
    return PlanParseResult<DriveProposalPayload>::error(QStringLiteral("_✗ ") + text + QStringLiteral("_"));
}

// The cleaned content's bytes, or the line that refuses it.
std::variant<QByteArray, QString> checkedContent(const QString &kind, const QString &content)
{
    const QString prefix = QStringLiteral("Drive ") + kind + QStringLiteral(" failed: ");
    // Tested before decoding, so missing content gets its own message and is not reported as bad
    // base64 or accepted as an empty file.
    if (content.isEmpty())
        return prefix + QStringLiteral("missing content");
    // The bytes serve for validation and for their size; the payload itself carries the base64
    // text.
    std::optional<QByteArray> bytes = DriveWire::decodeContent(content);
    if (!bytes)
        return prefix + QStringLiteral("content_base64 is not valid base64");
    // The limit applies to the decoded bytes, as base64 text is about a third longer. The message
    // shows whole megabytes, rounded down: 31457280 bytes reads as 30 MB.
    if (bytes->size() > DrivePlugin::maxBytes)
        return prefix + QStringLiteral("file too large (") + QString::number(bytes->size() / 1048576)
            + QStringLiteral(" MB > 25 MB)");
    return std::move(*bytes);
}

DriveProposalPayload pending(Action action)
{
    DriveProposalPayload payload;
    payload.action = action;
    payload.status = ProposalStatus::pending;
    return payload;
}

// What a lookup puts on the card of an existing file.
void describe(DriveProposalPayload &payload, const std::optional<DriveWire::Metadata> &metadata)
{
    // All three fields are overwritten, with a placeholder name and no type or size when the
    // lookup gave nothing. A caller with better values must therefore set them after this call.
    payload.filename = metadata ? metadata->name : unknownFile;
    payload.mimeType = metadata ? std::optional<QString>(metadata->mimeType) : std::nullopt;
    payload.sizeBytes = metadata ? metadata->sizeBytes : std::nullopt;
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

DrivePlugin::DrivePlugin(const PluginServices &services)
    : m_appliers(services.appliers)
    , m_accessToken([](std::optional<QString> account) { return GoogleTokenService::shared().accessToken(account); })
{
}

// Takes the token source from the caller, so the plugin can work without the shared Google
// service.
DrivePlugin::DrivePlugin(ProposalAppliers &appliers, AccessToken accessToken)
    : m_appliers(appliers)
    , m_accessToken(std::move(accessToken))
{
}

QString DrivePlugin::systemPromptFragment() const
{
    return ActionTagPrompt::fragment(tagName());
}

QCoro::Task<ActionExecution> DrivePlugin::execute(TagFields, PolicyContext)
{
    co_return ActionExecution::failed(QString(), QStringLiteral("drive plugin uses propose/apply path"));
}

QString DrivePlugin::sanitizeFilename(const std::optional<QString> &name)
{
    // Keeps only the last part of a path: " reports/plan.pdf/ " loses its spaces, then the final
    // slash, then everything up to the last remaining slash, leaving "plan.pdf". A name without a
    // slash stays whole, because a search result of -1 plus 1 starts at 0. Slashes alone give an
    // empty string, which the callers refuse.
    QString text = name.value_or(QString()).trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DrivePlugin::humanSize(qint64 bytes)
{
    // The units step at 1024 and 1048576: 1023 gives "1023 B", 1536 gives "1.5 KB" and 5242880
    // gives "5.0 MB".
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return QString::asprintf("%.1f KB", double(bytes) / 1024.0);
    return QString::asprintf("%.1f MB", double(bytes) / 1048576.0);
}

QCoro::Task<PlanParseResult<DriveProposalPayload>> DrivePlugin::propose(TagFields fields)
{
    const QString action = trimmed(fields, QStringLiteral("action")).toLower();
    // The refusal is the starting value, so an unknown or empty action needs no branch of its own.
    // The action is trimmed and lower-cased first, so " Save " matches "save".
    Result result = Result::error(QStringLiteral("_✗ Drive action '") + action + QStringLiteral("' not supported_"));
    if (action == QLatin1String("save"))
        result = proposeSave(fields);
    else if (action == QLatin1String("update"))
        result = co_await proposeUpdate(fields);
    else if (action == QLatin1String("rename"))
        result = co_await proposeRename(fields);
    else if (action == QLatin1String("move"))
        result = co_await proposeMove(fields);
    else if (action == QLatin1String("delete"))
        result = co_await proposeDelete(fields);
    else if (action == QLatin1String("create_folder"))
        result = proposeCreateFolder(fields);
    // The account is set here once for all actions. A refusal holds no payload and passes through
    // untouched.
    if (auto *payload = std::get_if<DriveProposalPayload>(&result.value))
        payload->fromAccount = nonEmpty(trimmed(fields, QStringLiteral("from_account")));
    co_return result;
}

DrivePlugin::Result DrivePlugin::proposeSave(const TagFields &fields) const
{
    // The general binary type stands in only when the field is absent. The type has to be settled
    // first, since both the name and the choice of summary below depend on it.
    const QString mime
        = present(fields, QStringLiteral("mime")).value_or(QStringLiteral("application/octet-stream")).trimmed();
    const QString name
        = DriveImportConversion::convertedName(sanitizeFilename(present(fields, QStringLiteral("name"))), mime);
    const bool converts = DriveImportConversion::targetMime(mime).has_value();
    // The content is cleaned once, and this same text is both checked and stored, so what the card
    // carries is what was validated.
    QString content = DriveWire::cleanedContent(fields.value(QStringLiteral("content_base64")));
    if (name.isEmpty())
        return refused(QStringLiteral("Drive save failed: missing name"));
    const std::variant<QByteArray, QString> bytes = checkedContent(QStringLiteral("save"), content);
    if (const QString *line = std::get_if<QString>(&bytes))
        return refused(*line);
    const qint64 size = std::get<QByteArray>(bytes).size();

    DriveProposalPayload payload = pending(Action::save);
    payload.filename = name;
    payload.mimeType = mime;
    payload.sizeBytes = size;
    // A file that will be converted is announced as a Google Doc and without a size; other files
    // show the size of the decoded bytes.
    payload.summary = converts ? QStringLiteral("Create Google Doc ") + quoted(name) + QStringLiteral(" in Drive")
                               : QStringLiteral("Save ") + quoted(name) + QStringLiteral(" (") + humanSize(size)
            + QStringLiteral(") to Drive");
    if (const std::optional<QString> parent = present(fields, QStringLiteral("parent_id")))
        payload.destinationFolderId = parent->trimmed();
    payload.contentBase64 = std::move(content);
    return Result::proposal(std::move(payload));
}

QCoro::Task<DrivePlugin::Result> DrivePlugin::proposeUpdate(TagFields fields)
{
    const QString fileId = trimmed(fields, QStringLiteral("file_id"));
    QString content = DriveWire::cleanedContent(fields.value(QStringLiteral("content_base64")));
    // The id and the content are both checked before the lookup, so a tag that will be refused
    // costs no request.
    if (fileId.isEmpty())
        co_return refused(QStringLiteral("Drive update failed: missing file_id"));
    const std::variant<QByteArray, QString> bytes = checkedContent(QStringLiteral("update"), content);
    if (const QString *line = std::get_if<QString>(&bytes))
        co_return refused(*line);
    const qint64 size = std::get<QByteArray>(bytes).size();

    const std::optional<DriveWire::Metadata> metadata = co_await lookUp(fileId);
    DriveProposalPayload payload = pending(Action::update);
    // This writes the existing file's name, type and size. The name is needed for the summary; the
    // other two may be replaced below, so the order matters.
    describe(payload, metadata);
    // The tag's own type wins, exactly as written.
    if (const std::optional<QString> mime = present(fields, QStringLiteral("mime")))
        payload.mimeType = mime;
    // Replaces the old file's size with that of the new contents, which is also the size the
    // summary gives.
    payload.sizeBytes = size;
    payload.summary = QStringLiteral("Replace contents of ") + quoted(payload.filename) + QStringLiteral(" (")
        + humanSize(size) + QStringLiteral(")");
    payload.fileId = fileId;
    payload.contentBase64 = std::move(content);
    co_return Result::proposal(std::move(payload));
}

QCoro::Task<DrivePlugin::Result> DrivePlugin::proposeRename(TagFields fields)
{
    const QString fileId = trimmed(fields, QStringLiteral("file_id"));
    // Any path in the new name is dropped, so "archive/notes.txt" renames the file to "notes.txt"
    // and does not move it.
    const QString newName = sanitizeFilename(present(fields, QStringLiteral("new_name")));
    if (fileId.isEmpty())
        co_return refused(QStringLiteral("Drive rename failed: missing file_id"));
    if (newName.isEmpty())
        co_return refused(QStringLiteral("Drive rename failed: missing new_name"));
    const std::optional<DriveWire::Metadata> metadata = co_await lookUp(fileId);
    DriveProposalPayload payload = pending(Action::rename);
    // Must come before the summary, which quotes the current name that this call fills in.
    describe(payload, metadata);
    payload.newName = newName;
    payload.summary = QStringLiteral("Rename ") + quoted(payload.filename) + QStringLiteral(" → ") + quoted(newName);
    payload.fileId = fileId;
    co_return Result::proposal(std::move(payload));
}

QCoro::Task<DrivePlugin::Result> DrivePlugin::proposeMove(TagFields fields)
{
    const QString fileId = trimmed(fields, QStringLiteral("file_id"));
    const QString destination = trimmed(fields, QStringLiteral("new_parent_id"));
    if (fileId.isEmpty())
        co_return refused(QStringLiteral("Drive move failed: missing file_id"));
    if (destination.isEmpty())
        co_return refused(QStringLiteral("Drive move failed: missing new_parent_id"));
    const std::optional<DriveWire::Metadata> metadata = co_await lookUp(fileId);
    QString label = trimmed(fields, QStringLiteral("destination_folder_name"));
    // The folder name written in the tag wins. Without one, "root" becomes My Drive with no
    // lookup, and another id is looked up for its name. If that finds nothing, the card says
    // "(folder)".
    if (label.isEmpty() && destination == QLatin1String("root")) {
        label = myDrive;
    } else if (label.isEmpty()) {
        const std::optional<DriveWire::Metadata> folder = co_await lookUp(destination);
        label = folder ? folder->name : QStringLiteral("(folder)");
    }
    DriveProposalPayload payload = pending(Action::move);
    describe(payload, metadata);
    payload.summary = QStringLiteral("Move ") + quoted(payload.filename) + QStringLiteral(" to ") + quoted(label);
    payload.fileId = fileId;
    payload.destinationFolderName = label;
    // The id names the target folder; the label beside it is display text and may be only a
    // placeholder.
    payload.destinationFolderId = destination;
    co_return Result::proposal(std::move(payload));
}

QCoro::Task<DrivePlugin::Result> DrivePlugin::proposeDelete(TagFields fields)
{
    const QString fileId = trimmed(fields, QStringLiteral("file_id"));
    if (fileId.isEmpty())
        co_return refused(QStringLiteral("Drive delete failed: missing file_id"));
    const std::optional<DriveWire::Metadata> metadata = co_await lookUp(fileId);
    // The enumerator has a trailing underscore because `delete` is a C++ keyword. The summary
    // tells the user that the file goes to the trash.
    DriveProposalPayload payload = pending(Action::delete_);
    describe(payload, metadata);
    payload.summary = QStringLiteral("Move ") + quoted(payload.filename) + QStringLiteral(" to Drive trash");
    payload.fileId = fileId;
    co_return Result::proposal(std::move(payload));
}

DrivePlugin::Result DrivePlugin::proposeCreateFolder(const TagFields &fields) const
{
    const QString name = sanitizeFilename(present(fields, QStringLiteral("name")));
    if (name.isEmpty())
        return refused(QStringLiteral("Create folder failed: missing name"));
    DriveProposalPayload payload = pending(Action::createFolder);
    QString label = myDrive;
    if (const std::optional<QString> parent = present(fields, QStringLiteral("parent_id"))) {
        payload.destinationFolderId = parent->trimmed();
        // A missing or blank parent, or "root", is shown as My Drive. Another id is shown as
        // written, so "abc" gives "folder abc": no lookup is made here, and the method can stay an
        // ordinary function.
        if (!payload.destinationFolderId->isEmpty() && *payload.destinationFolderId != QLatin1String("root"))
            label = QStringLiteral("folder ") + *payload.destinationFolderId;
    }
    payload.filename = name;
    // A folder is told apart from a file by this type; it has no content and no size.
    payload.mimeType = DriveWire::folderMime;
    payload.summary = QStringLiteral("Create folder ") + quoted(name) + QStringLiteral(" in ") + label;
    payload.destinationFolderName = label;
    return Result::proposal(std::move(payload));
}

QCoro::Task<std::optional<DriveWire::Metadata>> DrivePlugin::lookUp(QString fileId)
{
    QString token;
    try {
        // Always the primary account, whatever account the tag names.
        token = co_await m_accessToken(std::nullopt);
    } catch (...) {
        // A failed token fetch is treated like a file that could not be described: the caller gets
        // nothing and the card falls back to its placeholders. A missing sign-in therefore does
        // not stop the proposal at this stage.
        co_return std::nullopt;
    }
    co_return co_await m_appliers.driveMetadata(std::move(fileId), std::move(token), DriveWire::metadataFields);
}

QCoro::Task<ProposalApplication> DrivePlugin::apply(DriveProposalPayload payload, PolicyContext context)
{
    // The call's own result is not used; the status and error are read from the payload it was
    // given.
    co_await m_appliers.applyDrive(payload, std::move(context));
    // The error is copied out before the payload is moved into the result. The braced list below
    // is evaluated left to right, so the status is also read before the move.
    std::optional<QString> error = payload.errorMessage;
    co_return ProposalApplication{payload.status, std::move(error), ChatPayload(std::move(payload))};
}

QCoro::Task<ProposalAppliers::DriveDownload> DrivePlugin::download(QString fileId, std::optional<QString> exportMime)
{
    // This uses the primary account, as `lookUp` does, but a token failure is not swallowed here:
    // it reaches the caller, who has no placeholder to fall back on.
    QString token = co_await m_accessToken(std::nullopt);
    co_return co_await m_appliers.driveDownload(std::move(fileId), std::move(exportMime), std::move(token));
}

} // namespace quillstead
