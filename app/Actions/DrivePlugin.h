#pragma once

// The `drive` tag: a proposed change to the user's Google Drive (save, update, rename, move, trash,
// create a folder). Proposing only reads metadata, for the card's name, type and size; nothing is
// written before the user approves, and the approved run is the appliers' Drive applier. Keeps no
// state between calls; main thread.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Plugins/ActionPlugin.h"

#include <functional>
#include <memory>

namespace quillstead {

class DrivePlugin final : public ProposalPlugin<DriveProposalPayload>
{
public:
    // A Google access token for the account (none: the primary one); throws when there is none.
    using AccessToken = std::function<QCoro::Task<QString>(std::optional<QString> account)>;
    // The largest decoded content a proposal accepts: 25 MiB.
    static constexpr qint64 maxBytes = 26'214'400;

    // The services' appliers, and tokens from the application's Google token service.
    explicit DrivePlugin(const PluginServices &services);
    // Both outlive the plugin.
    DrivePlugin(ProposalAppliers &appliers, AccessToken accessToken);

    QString systemPromptFragment() const override;
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;
    QCoro::Task<PlanParseResult<DriveProposalPayload>> propose(TagFields fields) override;
    QCoro::Task<ProposalApplication> apply(DriveProposalPayload payload, PolicyContext context) override;
    // A file for the next message, with the primary account's token; the token's and Drive's
    // errors reach the caller unchanged, and no token is dropped.
    QCoro::Task<ProposalAppliers::DriveDownload> download(QString fileId, std::optional<QString> exportMime);

    // Trimmed, then the part after the last "/" (trailing ones ignored).
    static QString sanitizeFilename(const std::optional<QString> &name);
    // "512 B", "1.5 KB", "2.0 MB".
    static QString humanSize(qint64 bytes);

private:
    using Result = PlanParseResult<DriveProposalPayload>;

    Result proposeSave(const TagFields &fields) const;
    QCoro::Task<Result> proposeUpdate(TagFields fields);
    QCoro::Task<Result> proposeRename(TagFields fields);
    QCoro::Task<Result> proposeMove(TagFields fields);
    QCoro::Task<Result> proposeDelete(TagFields fields);
    Result proposeCreateFolder(const TagFields &fields) const;
    // The file's metadata with the primary account's token; nothing when either fails.
    QCoro::Task<std::optional<DriveWire::Metadata>> lookUp(QString fileId);

    ProposalAppliers &m_appliers;
    AccessToken m_accessToken;
};

} // namespace quillstead
