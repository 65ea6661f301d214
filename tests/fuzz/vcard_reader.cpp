// The address book's vCard reader on any file: it ends, every card has an identifier, and the card
// limit holds; a file without a card is named as unread; reading the same bytes twice gives the same
// cards (identifiers included) and the same fault.
#include "tests/fuzz/FuzzInput.h"

#include "platform/Contacts/VCardReader.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size).toByteArray();
    const auto read = VCardReader::parse(bytes, QStringLiteral("fuzz.vcf"));
    const auto &cards = read.items;
    if (cards.size() > VCardReader::maximumCardsPerFile)
        fuzz::fail("more cards than the limit", QString::fromUtf8(bytes));
    for (const auto &card : cards)
        if (card.identifier.isEmpty())
            fuzz::fail("a card without an identifier", QString::fromUtf8(bytes));
    if (cards.isEmpty() && read.unreadable.isEmpty())
        fuzz::fail("a file without a card is not named as unread", QString::fromUtf8(bytes));
    const auto again = VCardReader::parse(bytes, QStringLiteral("fuzz.vcf"));
    if (again.items != cards || again.unreadable != read.unreadable)
        fuzz::fail("two readings differ", QString::fromUtf8(bytes));
    return 0;
}
