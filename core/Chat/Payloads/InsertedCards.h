#pragma once

// The cards interception inserted for one finished reply, as handed to a waiting voice turn.

#include "core/Chat/Payloads/CardKinds.h"

#include <QString>
#include <optional>
#include <type_traits>
#include <variant>

namespace quillstead {

// A delegation draft (kind draft) that interception put into a thread.
struct InsertedDraft
{
    QString threadId;
    QString messageId;
    DraftPayload payload;
    bool operator==(const InsertedDraft &) const = default;
};

// A proposal message of payload type P that interception put into a thread.
template <typename P>
struct InsertedCard
{
    QString threadId;
    QString messageId;
    P payload;
    bool operator==(const InsertedCard &) const = default;
};

// The kinds of the proposal pass, which a waiting voice turn hears of.
template <typename P>
constexpr bool isProposalCard()
{
    if constexpr (CardKindPayload<P>)
        return CardKind<P>::pass == CardTagPass::proposal;
    else
        return false;
}

namespace InsertedCardsDetail {

template <typename... Variants>
struct Joined;
template <typename... A>
struct Joined<std::variant<A...>>
{
    using type = std::variant<A...>;
};
template <typename... A, typename... B, typename... Rest>
struct Joined<std::variant<A...>, std::variant<B...>, Rest...> : Joined<std::variant<A..., B...>, Rest...>
{
};

template <typename Kinds>
struct ProposalCards;
template <typename... P>
struct ProposalCards<std::variant<P...>>
{
    using type = typename Joined<
        std::variant<InsertedDraft>,
        std::conditional_t<isProposalCard<P>(), std::variant<InsertedCard<P>>, std::variant<>>...>::type;
};

} // namespace InsertedCardsDetail

// A delegation draft, then one alternative per proposal kind of CardKinds, in its order.
class InsertedProposal
{
public:
    using Value = InsertedCardsDetail::ProposalCards<CardKinds>::type;

    // The record of a card interception put into a thread; none for a payload that is no proposal
    // card (a draft is recorded as one by its own pass).
    static std::optional<InsertedProposal> of(const QString &threadId, const QString &messageId,
                                              const ChatPayload &payload)
    {
        return std::visit(
            [&](const auto &value) -> std::optional<InsertedProposal> {
                using P = std::decay_t<decltype(value)>;
                if constexpr (isProposalCard<P>())
                    return InsertedProposal(InsertedCard<P>{threadId, messageId, value});
                else
                    return std::nullopt;
            },
            payload);
    }

    InsertedProposal(Value value)
        : m_value(std::move(value))
    {
    }

    const Value &value() const { return m_value; }
    const QString &messageId() const
    {
        return std::visit([](const auto &card) -> const QString & { return card.messageId; }, m_value);
    }
    const QString &threadId() const
    {
        return std::visit([](const auto &card) -> const QString & { return card.threadId; }, m_value);
    }
    bool isCron() const { return std::holds_alternative<InsertedCard<CronProposalPayload>>(m_value); }

    bool operator==(const InsertedProposal &) const = default;

private:
    Value m_value;
};

} // namespace quillstead
