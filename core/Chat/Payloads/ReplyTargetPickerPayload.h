#pragma once

// When more than one mail or Slack conversation could be the one to answer, the assistant offers a
// short list and the user picks one, or none. Not a proposal: it has a picker status of its own.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace quillstead {

struct ReplyTargetPickerPayload
{
    enum class Channel { gmail, slack };
    enum class PickerStatus { pending, picked, dismissed };

    struct Candidate
    {
        QString id;
        Channel channel = Channel::gmail;
        QString contactDisplay;
        QString subjectOrPreview;
        // ISO 8601 text, never parsed here.
        std::optional<QString> lastMessageAtIso;
        // The channel's reference of the thread to reply in, passed on unchanged.
        QString threadRef;
        std::optional<QString> inReplyToMessageId;

        static Candidate decode(const JsonReader &in);
        void encode(JsonWriter &out) const;
        bool operator==(const Candidate &) const = default;
    };

    QList<Candidate> candidates;
    PickerStatus status = PickerStatus::pending;
    // 0-based position of the chosen candidate; the owner only records positions inside the list.
    std::optional<qint64> pickedIndex;

    static ReplyTargetPickerPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ReplyTargetPickerPayload &) const = default;
};

template <>
struct WireEnumTraits<ReplyTargetPickerPayload::Channel>
{
    using Channel = ReplyTargetPickerPayload::Channel;
    static constexpr std::string_view typeName = "Channel";
    static constexpr std::array cases{
        std::pair{Channel::gmail, std::string_view("gmail")},
        std::pair{Channel::slack, std::string_view("slack")},
    };
};

template <>
struct WireEnumTraits<ReplyTargetPickerPayload::PickerStatus>
{
    using PickerStatus = ReplyTargetPickerPayload::PickerStatus;
    static constexpr std::string_view typeName = "PickerStatus";
    static constexpr std::array cases{
        std::pair{PickerStatus::pending, std::string_view("pending")},
        std::pair{PickerStatus::picked, std::string_view("picked")},
        std::pair{PickerStatus::dismissed, std::string_view("dismissed")},
    };
};

} // namespace quillstead
