#pragma once

// A scheduled helper the assistant proposes: a named prompt run on a five-field cron schedule in a
// time zone. It creates a new scheduled job or edits the one named by targetJobId.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <optional>

namespace quillstead {

struct CronProposalPayload : AdoptsProposalStatusAndError<CronProposalPayload>
{
    QString name;
    QString schedule;
    QString prompt;
    // IANA zone in which the schedule is evaluated.
    QString timezone;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    // The job that applying created or updated.
    std::optional<QString> jobId;
    // The existing job this proposal edits; absent for a new job.
    std::optional<QString> targetJobId;
    // The target is a built-in default helper the user may customise. Defaults to false only when
    // constructed: the JSON key is required.
    bool isManagedDefault = false;
    // The newer proposal message that replaced this one.
    std::optional<QString> supersededBy;

    CronProposalPayload() = default;
    CronProposalPayload(QString name, QString schedule, QString prompt, QString timezone, ProposalStatus status,
                        std::optional<QString> errorMessage = std::nullopt, std::optional<QString> jobId = std::nullopt,
                        std::optional<QString> targetJobId = std::nullopt, bool isManagedDefault = false,
                        std::optional<QString> supersededBy = std::nullopt);

    // Rejected because a newer proposal for the same helper replaced it (not by the user).
    bool isSuperseded() const { return status == ProposalStatus::rejected && supersededBy.has_value(); }

    static CronProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CronProposalPayload &) const = default;
};

} // namespace quillstead
