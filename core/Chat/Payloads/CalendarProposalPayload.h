#pragma once

// One calendar event the assistant proposes; created only after the user approves it. The times
// are ISO 8601 texts kept exactly as given: the model never parses them.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QString>
#include <optional>

namespace quillstead {

struct CalendarProposalPayload : AdoptsProposalStatusAndError<CalendarProposalPayload>
{
    struct Attendee
    {
        QString email;
        QString displayName;

        static Attendee decode(const JsonReader &in);
        void encode(JsonWriter &out) const;
        bool operator==(const Attendee &) const = default;
    };

    QString title;
    QString startIso;
    QString endIso;
    std::optional<QString> description;
    QList<Attendee> attendees;
    std::optional<QString> context;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    // The last try's request went out and its answer never came: it may have been done, and the card
    // says where to look and offers to try again.
    std::optional<bool> answerLost;
    // The card's own message id, stamped before the first try: the event's id at the provider is made
    // from it, so a try after a lost answer finds the event the first one made instead of a second.
    std::optional<QString> eventKey;
    std::optional<QString> conferencingUrl;
    // "apple" and "microsoft" select those providers (exact match); anything else means Google.
    std::optional<QString> account;
    // The provider account to create the event from; absent means its primary account.
    std::optional<QString> fromAccount;

    CalendarProposalPayload() = default;
    CalendarProposalPayload(QString title, QString startIso, QString endIso, std::optional<QString> description,
                            QList<Attendee> attendees, std::optional<QString> context, ProposalStatus status,
                            std::optional<QString> errorMessage = std::nullopt,
                            std::optional<QString> conferencingUrl = std::nullopt,
                            std::optional<QString> account = std::nullopt,
                            std::optional<QString> fromAccount = std::nullopt);

    static CalendarProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CalendarProposalPayload &) const = default;
};

} // namespace quillstead
