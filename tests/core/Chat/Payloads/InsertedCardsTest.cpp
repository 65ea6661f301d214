#include "core/Chat/Payloads/InsertedCards.h"

#include "core/Services/Coding/WireEnum.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

using namespace quillstead;

namespace {

// A proposal kind without its record is a card a waiting voice turn never hears of: every kind of
// the proposal pass is recorded, and the cards of the other passes are not.
template <typename P>
void expectRecordOf()
{
    const QString tag = CardKind<P>::tag();
    const std::optional<InsertedProposal> record
        = InsertedProposal::of(QStringLiteral("thread"), QStringLiteral("message"), ChatPayload(P{}));
    if (!CardKindTable::proposalTags().contains(tag)) {
        EXPECT_FALSE(record) << qPrintable(tag);
        return;
    }
    ASSERT_TRUE(record) << qPrintable(tag);
    const bool holdsThePayload
        = std::visit([](const auto &card) { return std::is_same_v<std::decay_t<decltype(card)>, InsertedCard<P>>; },
                     record->value());
    EXPECT_TRUE(holdsThePayload) << qPrintable(tag);
    EXPECT_EQ(record->threadId(), QStringLiteral("thread")) << qPrintable(tag);
    EXPECT_EQ(record->messageId(), QStringLiteral("message")) << qPrintable(tag);
}

template <std::size_t... I>
void expectRecordsOfEveryKind(std::index_sequence<I...>)
{
    (expectRecordOf<std::variant_alternative_t<I, CardKinds>>(), ...);
}

TEST(InsertedCards, EveryProposalKindOfTheTableIsRecordedForTheVoiceTurn)
{
    expectRecordsOfEveryKind(std::make_index_sequence<std::variant_size_v<CardKinds>>());
}

TEST(InsertedCards, MessagesThatAreNoCardAreNotRecorded)
{
    for (const ChatPayload &payload : {ChatPayload(DraftPayload{}), ChatPayload(SentPayload{})})
        EXPECT_FALSE(InsertedProposal::of({}, {}, payload)) << payload.index();
}

} // namespace
