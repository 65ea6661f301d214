#pragma once

// A batch of items the assistant wants approved one by one before it carries them out.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace quillstead {

// Its own errorMessage is set by the owner directly: the payload does not take part in the shared
// error-writing interface, so code that writes errors through it never reaches this one.
struct ApprovalRequestPayload : AdoptsProposalStatus<ApprovalRequestPayload>
{
    enum class Decision { pending, approved, skipped };

    struct Field
    {
        // Also the field's identity within its item.
        QString label;
        QString value;
        bool multiline = false;
        bool editable = false;

        const QString &id() const { return label; }

        static Field decode(const JsonReader &in);
        void encode(JsonWriter &out) const;
        bool operator==(const Field &) const = default;
    };

    struct Item
    {
        QString id;
        QString title;
        std::optional<QString> subtitle;
        QList<Field> fields;
        Decision decision = Decision::pending;

        static Item decode(const JsonReader &in);
        void encode(JsonWriter &out) const;
        bool operator==(const Item &) const = default;
    };

    QString title;
    std::optional<QString> summary;
    std::optional<QString> actionLabel;
    QList<Item> items;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;

    ApprovalRequestPayload() = default;
    ApprovalRequestPayload(QString title, std::optional<QString> summary, std::optional<QString> actionLabel,
                           QList<Item> items, ProposalStatus status, std::optional<QString> errorMessage);

    // The confirm button's label: actionLabel trimmed, or "Approve" when that leaves nothing.
    QString resolvedActionLabel() const;
    QList<Item> pendingItems() const;
    QList<Item> approvedItems() const;

    static ApprovalRequestPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ApprovalRequestPayload &) const = default;
};

template <>
struct WireEnumTraits<ApprovalRequestPayload::Decision>
{
    using Decision = ApprovalRequestPayload::Decision;
    static constexpr std::string_view typeName = "Decision";
    static constexpr std::array cases{
        std::pair{Decision::pending, std::string_view("pending")},
        std::pair{Decision::approved, std::string_view("approved")},
        std::pair{Decision::skipped, std::string_view("skipped")},
    };
};

} // namespace quillstead
