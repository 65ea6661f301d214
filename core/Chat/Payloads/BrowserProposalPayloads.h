#pragma once

// Proposals raised by the assistant's remote browser: a human check handed to the user, and a
// money or irreversible action that waits for the user's (or an admin's) approval.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <optional>

namespace quillstead {

struct BrowserHandoffProposalPayload : AdoptsProposalStatusAndError<BrowserHandoffProposalPayload>
{
    // The hand-off session on the cloud instance, as the browser tool minted it.
    QString handoffId;
    QString site;
    // One line telling the user what to do.
    QString reason;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;

    BrowserHandoffProposalPayload() = default;
    BrowserHandoffProposalPayload(QString handoffId, QString site, QString reason, ProposalStatus status,
                                  std::optional<QString> errorMessage = std::nullopt);

    static BrowserHandoffProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const BrowserHandoffProposalPayload &) const = default;
};

// `applied` means approved: with a token, or with an admin's approval still pending.
struct BrowserApprovalProposalPayload : AdoptsProposalStatusAndError<BrowserApprovalProposalPayload>
{
    // Normalised host of the shop.
    QString site;
    // Exact label of the refused button; the approval is bound to it.
    QString label;
    // The all-in amount as the model wrote it.
    std::optional<QString> total;
    // Uploaded screenshot of the final review screen, shown as proof.
    std::optional<QString> screenshotFileId;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    // The single-use token the backend minted.
    std::optional<QString> approvalToken;
    // The admin approval request the backend opened.
    std::optional<QString> adminApprovalId;
    // Seconds since 1970 (not a payload date) at which the wait for the admin began.
    std::optional<double> adminApprovalSince;
    // "declined" or "expired" once the wait has ended without a token.
    std::optional<QString> adminDecision;

    BrowserApprovalProposalPayload() = default;
    // The admin wait fields start absent.
    BrowserApprovalProposalPayload(QString site, QString label, std::optional<QString> total,
                                   std::optional<QString> screenshotFileId, ProposalStatus status,
                                   std::optional<QString> errorMessage = std::nullopt,
                                   std::optional<QString> approvalToken = std::nullopt,
                                   std::optional<QString> adminApprovalId = std::nullopt);

    static BrowserApprovalProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const BrowserApprovalProposalPayload &) const = default;
};

} // namespace quillstead
