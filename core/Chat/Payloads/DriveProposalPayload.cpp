/*
 * Builds a Drive change from its parts and carries it to and from JSON, including the outcome
 * fields that are filled in after a try. The action travels as the text listed in WireEnumTraits,
 * for example createFolder as "create_folder". Nothing here touches Drive or checks that the
 * fields suit the action.
 */
#include "core/Chat/Payloads/DriveProposalPayload.h"

namespace quillstead {

// answerLost is not a parameter, so a newly built proposal starts with it absent. Many
// neighbouring arguments share the type optional text, such as the destination folder's name and
// id, so a swapped pair still compiles; keep to the declared order.
DriveProposalPayload::DriveProposalPayload(Action action, QString filename, std::optional<QString> newName,
                                           std::optional<QString> mimeType, std::optional<qint64> sizeBytes,
                                           QString summary, std::optional<QString> fileId,
                                           std::optional<QString> destinationFolderName,
                                           std::optional<QString> destinationFolderId,
                                           std::optional<QString> contentBase64, ProposalStatus status,
                                           std::optional<QString> errorMessage, std::optional<QString> webViewLink,
                                           std::optional<QString> fromAccount)
    : action(action)
    , filename(std::move(filename))
    , newName(std::move(newName))
    , mimeType(std::move(mimeType))
    , sizeBytes(sizeBytes)
    , summary(std::move(summary))
    , fileId(std::move(fileId))
    , destinationFolderName(std::move(destinationFolderName))
    , destinationFolderId(std::move(destinationFolderId))
    , contentBase64(std::move(contentBase64))
    , status(status)
    , errorMessage(std::move(errorMessage))
    , webViewLink(std::move(webViewLink))
    , fromAccount(std::move(fromAccount))
{
}

// Only action, filename, summary and status must be there. A rename without newName, or an update
// without fileId, still decodes, so code that applies the change has to check for what its action
// needs.
DriveProposalPayload DriveProposalPayload::decode(const JsonReader &in)
{
    DriveProposalPayload v;
    v.action = in.required<Action>(u"action");
    v.filename = in.required<QString>(u"filename");
    v.newName = in.optional<QString>(u"newName");
    v.mimeType = in.optional<QString>(u"mimeType");
    v.sizeBytes = in.optional<qint64>(u"sizeBytes");
    v.summary = in.required<QString>(u"summary");
    v.fileId = in.optional<QString>(u"fileId");
    v.destinationFolderName = in.optional<QString>(u"destinationFolderName");
    v.destinationFolderId = in.optional<QString>(u"destinationFolderId");
    // Kept as base64 text, not decoded or compared with sizeBytes. The text is longer than the
    // content: 3 bytes take 4 characters.
    v.contentBase64 = in.optional<QString>(u"contentBase64");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    v.answerLost = in.optional<bool>(u"answerLost");
    v.webViewLink = in.optional<QString>(u"webViewLink");
    v.fromAccount = in.optional<QString>(u"fromAccount");
    return v;
}

void DriveProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"action", action);
    out.put(u"filename", filename);
    out.putIfPresent(u"newName", newName);
    out.putIfPresent(u"mimeType", mimeType);
    out.putIfPresent(u"sizeBytes", sizeBytes);
    out.put(u"summary", summary);
    out.putIfPresent(u"fileId", fileId);
    out.putIfPresent(u"destinationFolderName", destinationFolderName);
    out.putIfPresent(u"destinationFolderId", destinationFolderId);
    out.putIfPresent(u"contentBase64", contentBase64);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    // Absent writes no key while false writes one, so the two stay distinct after reloading.
    out.putIfPresent(u"answerLost", answerLost);
    out.putIfPresent(u"webViewLink", webViewLink);
    out.putIfPresent(u"fromAccount", fromAccount);
}

} // namespace quillstead
