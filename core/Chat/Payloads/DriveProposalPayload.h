#pragma once

// One change to the user's Google Drive that waits for approval before anything reaches Drive.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace quillstead {

struct DriveProposalPayload : AdoptsProposalStatusAndError<DriveProposalPayload>
{
    enum class Action { save, update, rename, move, delete_, createFolder };

    Action action = Action::save;
    // The target's current name; for save and create-folder the new file's or folder's name.
    QString filename;
    std::optional<QString> newName;
    std::optional<QString> mimeType;
    std::optional<qint64> sizeBytes;
    QString summary;
    // The target for update, rename, move and delete; after a successful apply, the file Drive returned.
    std::optional<QString> fileId;
    std::optional<QString> destinationFolderName;
    std::optional<QString> destinationFolderId;
    // The whole content to write (standard base64), for save and update.
    std::optional<QString> contentBase64;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    // The last try's request went out and its answer never came: it may have been done, and the card
    // says where to look and offers to try again.
    std::optional<bool> answerLost;
    std::optional<QString> webViewLink;
    // The connected Google account that performs the change; absent means the default one.
    std::optional<QString> fromAccount;

    DriveProposalPayload() = default;
    DriveProposalPayload(Action action, QString filename, std::optional<QString> newName,
                         std::optional<QString> mimeType, std::optional<qint64> sizeBytes, QString summary,
                         std::optional<QString> fileId, std::optional<QString> destinationFolderName,
                         std::optional<QString> destinationFolderId, std::optional<QString> contentBase64,
                         ProposalStatus status, std::optional<QString> errorMessage, std::optional<QString> webViewLink,
                         std::optional<QString> fromAccount);

    static DriveProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const DriveProposalPayload &) const = default;
};

// `delete` is a C++ keyword, so that case is `delete_`; its wire string stays "delete".
template <>
struct WireEnumTraits<DriveProposalPayload::Action>
{
    using Action = DriveProposalPayload::Action;
    static constexpr std::string_view typeName = "Action";
    static constexpr std::array cases{
        std::pair{Action::save, std::string_view("save")},
        std::pair{Action::update, std::string_view("update")},
        std::pair{Action::rename, std::string_view("rename")},
        std::pair{Action::move, std::string_view("move")},
        std::pair{Action::delete_, std::string_view("delete")},
        std::pair{Action::createFolder, std::string_view("create_folder")},
    };
};

} // namespace quillstead
