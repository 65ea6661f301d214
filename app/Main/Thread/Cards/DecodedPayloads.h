#pragma once

#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QByteArray>

#include <optional>
#include <type_traits>
#include <variant>

namespace quillstead::DecodedPayloads {

// A card's payload as its kind's type, shared by the dispatch, which checks that the card can be read,
// and the card that then reads it: a hostile payload may be megabytes, decoded once for both. Keeps
// the payload decoded last; GUI thread only. None when it does not decode.
const std::optional<ChatPayload> &of(MessageKind kind, const QByteArray &bytes);

template <typename T, typename Variant>
struct IsAlternative;
template <typename T, typename... Ts>
struct IsAlternative<T, std::variant<Ts...>> : std::disjunction<std::is_same<T, Ts>...>
{
};

// The payload as P: through the shared decode when P is the kind's own type, else decoded here.
template <typename P>
std::optional<P> as(MessageKind kind, const QByteArray &bytes)
{
    if constexpr (IsAlternative<P, ChatPayload>::value) {
        const std::optional<ChatPayload> &shared = of(kind, bytes);
        if (const P *same = shared ? std::get_if<P>(&*shared) : nullptr)
            return *same;
    }
    return ProposalPayloadKinds::decodeAs<P>(bytes);
}

} // namespace quillstead::DecodedPayloads
