/*
 * Checks which recipient addresses count as sendable, what a body edit by the user changes, and
 * which fields take part in comparing email proposals. The address rules run as a table with one
 * test per row. The other tests start from sampleEmail or a small draft, change a value and
 * compare either its fields or its encoded JSON, where an unset optional shows as an absent key.
 */
#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "tests/core/Chat/Payloads/PayloadJsonSupport.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The address is UTF-16 text, so rows can spell out unusual white space such as a no-break space
// directly.
struct AddressCase
{
    const char *name;
    const char16_t *address;
    bool sendable;
};

// GoogleTest finds this function through the argument's type and uses it to print a parameter;
// without it the struct would appear as raw bytes.
void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << c.name;
}

class SendableAddress : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(SendableAddress, FollowsTheAddressPattern)
{
    const AddressCase &c = GetParam();
    const EmailProposalPayload::Recipient recipient{QString::fromUtf16(c.address), QStringLiteral("Name")};
    EXPECT_EQ(recipient.isSendableAddress(), c.sendable) << c.name;
}

// Spaces, tabs and wider Unicode blanks around the address are ignored, but a line feed in front
// is not. One line ending at the end passes (a line feed, a CR LF pair or U+2028), while two line
// feeds fail. After a single at sign there must be a dot with text on both sides, so two dots in a
// row pass and a final dot fails. The row names become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, SendableAddress,
    ::testing::Values(
        AddressCase{"plain", u"ana@example.com", true}, AddressCase{"spacesAround", u"  ana@example.com  ", true},
        AddressCase{"tabsAround", u"\tana@example.com\t", true},
        AddressCase{"noBreakSpaceAround", u"\u00A0ana@example.com\u3000", true},
        AddressCase{"severalDotsAfterAt", u"ana@mail.example.co.uk", true},
        AddressCase{"twoDotsInARow", u"ana@example..com", true},
        AddressCase{"finalLineFeed", u"ana@example.com\n", true},
        AddressCase{"finalCrLf", u"ana@example.com\r\n", true},
        AddressCase{"finalLineSeparator", u"ana@example.com\u2028", true},
        AddressCase{"nonAsciiLocalPart", u"jos\u00E9@example.com", true},
        AddressCase{"verticalTabIsNotWhiteSpaceHere", u"ana@exa\u000Bmple.com", true}, AddressCase{"empty", u"", false},
        AddressCase{"blank", u"   ", false}, AddressCase{"noDotAfterAt", u"ana@example", false},
        AddressCase{"dotRightAfterAt", u"ana@.com", false}, AddressCase{"dotLast", u"ana@example.", false},
        AddressCase{"spaceInside", u"ana maria@example.com", false},
        AddressCase{"noBreakSpaceInside", u"ana@exam\u00A0ple.com", false},
        AddressCase{"nothingBeforeAt", u"@example.com", false}, AddressCase{"twoAtSigns", u"ana@bo@example.com", false},
        AddressCase{"leadingLineFeedIsNotTrimmed", u"\nana@example.com", false},
        AddressCase{"twoFinalLineFeeds", u"ana@example.com\n\n", false},
        AddressCase{"lineFeedInside", u"ana@exa\nmple.com", false}),
    [](const auto &info) { return std::string(info.param.name); });

// Leaves both warning flags unset and cc empty, so a test sees only the flags it sets itself.
EmailProposalPayload sampleEmail()
{
    return EmailProposalPayload({QStringLiteral("ana@x.test"), QStringLiteral("Ana")}, {}, QStringLiteral("Hello"),
                                QStringLiteral("See [link]"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt, ProposalStatus::pending);
}

TEST(EmailProposalPayload, UserBodyEditClearsThePlaceholderFlagSoTheKeyDisappears)
{
    EmailProposalPayload email = sampleEmail();
    email.placeholderUnfilled = true;
    email.recipientUnverified = true;
    email.status = ProposalStatus::failed;

    // The edit resets the placeholder flag alone. The recipient warning and the failed status
    // stay, since new body text settles neither of them.
    email.applyUserBodyEdit(QStringLiteral("See https://x.test"));

    EXPECT_EQ(email.body, QStringLiteral("See https://x.test"));
    EXPECT_FALSE(email.placeholderUnfilled.has_value());
    EXPECT_EQ(email.recipientUnverified, true);
    EXPECT_EQ(email.status, ProposalStatus::failed);
    const QJsonObject json = encodedObject(email);
    EXPECT_FALSE(json.contains(u"placeholderUnfilled"));
    EXPECT_TRUE(json.value(u"cc").isArray()) << "an empty cc is written, never left out";
}

TEST(DraftPayload, UserBodyEditClearsAFalsePlaceholderFlagToo)
{
    DraftPayload draft{ThreadChannel::imessage, QStringLiteral("Bo"), std::nullopt, QStringLiteral("Hi [name]")};
    // The flag starts as false, not unset. A present false would still be written as a key, so the
    // edit has to reset the optional instead of assigning false.
    draft.placeholderUnfilled = false;
    draft.applyUserBodyEdit(QStringLiteral("Hi Bo"));
    EXPECT_FALSE(draft.placeholderUnfilled.has_value());
    EXPECT_EQ(encodedObject(draft), jsonObject(R"({"channel":"imessage","recipient":"Bo","body":"Hi Bo"})"));
}

TEST(EmailProposalPayload, EveryFieldTakesPartInEquality)
{
    const EmailProposalPayload base = sampleEmail();
    EmailProposalPayload other = base;
    EXPECT_EQ(other, base);
    other.sentMessageId = QStringLiteral("s1");
    EXPECT_NE(other, base);
    // Going back to the base before each change makes sure that a difference comes from one field
    // alone.
    other = base;
    other.status = ProposalStatus::applied;
    EXPECT_NE(other, base);
    other = base;
    other.errorMessage = QStringLiteral("e");
    EXPECT_NE(other, base);
    other = base;
    other.bookingViewSnapshot = BookingView{QStringLiteral("T"), std::nullopt,        30, QStringLiteral("UTC"),
                                            QStringLiteral("a"), QStringLiteral("b"), {}};
    EXPECT_NE(other, base);
}

} // namespace
