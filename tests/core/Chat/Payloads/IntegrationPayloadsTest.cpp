/*
 * Checks the payloads for connecting an integration and writing through one, the lookup of
 * official providers, and the wire strings of Drive and Gmail actions. Provider text is read in
 * two ways: a payload's own provider must match the wire string exactly, while resolve accepts
 * free text and aliases. The encoding tests look at the parsed JSON to tell absent members from
 * empty ones and to see that a request body survives as text.
 */
#include "core/Chat/Payloads/IntegrationPayloads.h"
#include "core/Chat/Payloads/DriveProposalPayload.h"
#include "core/Chat/Payloads/GmailModifyProposalPayload.h"
#include "core/Chat/Payloads/OfficialIntegrations.h"
#include "tests/core/Chat/Payloads/PayloadJsonSupport.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Only the provider and the allowed paths vary; the other values are fixed fillers. Leaving out
// the paths gives an unset optional, which is not the same as passing an empty list.
ConnectIntegrationPayload connect(std::optional<QString> provider, std::optional<QStringList> allowedPaths = {})
{
    return ConnectIntegrationPayload(
        QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("h"), QStringLiteral("header"),
        QStringLiteral("Authorization"), QStringLiteral("Bearer {secret}"), std::nullopt, std::nullopt, std::nullopt,
        std::move(allowedPaths), std::nullopt, ProposalStatus::pending, std::nullopt, std::move(provider));
}

TEST(ConnectIntegrationPayload, OfficialProviderNeedsTheExactWireString)
{
    EXPECT_EQ(connect(QStringLiteral("slack")).officialProvider(), OfficialIntegrationProvider::slack);
    EXPECT_EQ(connect(QStringLiteral("attio")).officialProvider(), OfficialIntegrationProvider::attio);
    // A capital letter or a leading blank is enough to prevent a match, because nothing is
    // normalised here.
    EXPECT_EQ(connect(QStringLiteral("Slack")).officialProvider(), std::nullopt);
    EXPECT_EQ(connect(QStringLiteral(" slack")).officialProvider(), std::nullopt);
    EXPECT_EQ(connect(QStringLiteral("gmail")).officialProvider(), std::nullopt) << "aliases are not resolved here";
    EXPECT_EQ(connect(std::nullopt).officialProvider(), std::nullopt);
}

TEST(OfficialIntegrationProvider, CasesInOrderWithTheirNames)
{
    QStringList wire;
    QStringList names;
    for (OfficialIntegrationProvider p : allCases<OfficialIntegrationProvider>()) {
        wire.append(rawValue(p));
        names.append(displayName(p));
    }
    // Comparing whole lists fixes the order of the cases as well as their spelling, so a new or
    // moved provider has to be entered here too.
    EXPECT_EQ(wire, QStringList({"google", "microsoft", "slack", "linear", "attio"}));
    EXPECT_EQ(names, QStringList({"Google", "Microsoft", "Slack", "Linear", "Attio"}));
}

TEST(OfficialIntegrationProvider, ResolvesFreeTextThroughWireStringsAndAliases)
{
    using P = OfficialIntegrationProvider;
    // Capitals, outer blanks and the separator between words do not matter: " GOOGLE_CALENDAR ",
    // "google-calendar" and "Google Calendar" all give google. The text as a whole must still be
    // known, so "linear_app" does not resolve to linear merely because it begins that way.
    const struct
    {
        const char *name;
        std::optional<QString> text;
        std::optional<P> expected;
    } cases[] = {
        {"wireString", u"slack"_qs, P::slack},
        {"capitals", u"ATTIO"_qs, P::attio},
        {"blanksAroundAndInside", u"  Google Calendar \n"_qs, P::google},
        {"hyphens", u"google-calendar"_qs, P::google},
        {"underscoresInCapitals", u" GOOGLE_CALENDAR "_qs, P::google},
        {"aliasGmail", u"Gmail"_qs, P::google},
        {"aliasOffice365WithBlank", u"Office 365"_qs, P::microsoft},
        {"aliasTeams", u"Teams"_qs, P::microsoft},
        {"aliasMicrosoft365Hyphen", u"microsoft-365"_qs, P::microsoft},
        {"noAliasForLinear", u"linear_app"_qs, std::nullopt},
        {"unknown", u"Notion"_qs, std::nullopt},
        {"blank", u"  "_qs, std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OfficialIntegrationProviders::resolve(c.text), c.expected) << c.name;
    // Fixes the number of aliases, so adding or removing one means changing this line as well.
    EXPECT_EQ(OfficialIntegrationProviders::aliases().size(), 12);
}

TEST(OfficialIntegrationProvider, ConnectClickEventNamesTheProvider)
{
    EXPECT_EQ(OfficialIntegrationProviders::cardConnectClickedEvent, u"integration_card_connect_clicked"_qs);
    EXPECT_EQ(cardConnectClickedProperties(OfficialIntegrationProvider::microsoft),
              (QVariantMap{{u"provider"_qs, u"microsoft"_qs}}));
}

TEST(ConnectIntegrationPayload, AbsentPathsAreLeftOutAndAnEmptyListIsWritten)
{
    EXPECT_FALSE(encodedObject(connect(std::nullopt)).contains(u"allowedPaths"));
    // QJsonObject::value returns an undefined value for an absent key, which does not equal an
    // empty array. The check therefore also proves that the key was written.
    EXPECT_EQ(encodedObject(connect(std::nullopt, QStringList())).value(u"allowedPaths"), QJsonArray());
}

TEST(IntegrationWritePayload, BodyTravelsAsEscapedTextAndComesBackIdentical)
{
    // The text has quotes and escapes of its own, so it comes back identical only if encoding
    // escapes it and decoding removes exactly that layer.
    const QString body = QStringLiteral(R"({"title":"Q1 \"plan\"","tags":["a","b"]})");
    IntegrationWritePayload write(QStringLiteral("acme"), std::nullopt, QStringLiteral("POST"), QStringLiteral("/v1/x"),
                                  QStringLiteral("Create x"), body, ProposalStatus::pending, std::nullopt,
                                  std::nullopt);
    const QByteArray bytes = JsonEncoder::plain().encode(write);
    // The body must be a JSON string and not a nested object; as an object its spelling and key
    // order could change on the way.
    EXPECT_TRUE(jsonObject(bytes).value(u"bodyJson").isString());
    EXPECT_FALSE(jsonObject(bytes).contains(u"responseStatus"));
    EXPECT_EQ(decodePayload<IntegrationWritePayload>(bytes).bodyJson, body);

    IntegrationWritePayload ran = write;
    ran.status = ProposalStatus::applied;
    ran.responseStatus = 204;
    EXPECT_EQ(jsonObject(JsonEncoder::plain().encode(ran)).value(u"responseStatus"), QJsonValue(204));
    // Putting the status back leaves responseStatus as the one remaining difference for the
    // comparison.
    ran.status = write.status;
    EXPECT_NE(ran, write) << "differs only in responseStatus";
}

TEST(ProposalActions, WireStringsBothWays)
{
    using Drive = DriveProposalPayload::Action;
    EXPECT_EQ(rawValue(Drive::createFolder), QStringLiteral("create_folder"));
    // The enumerator ends in an underscore because delete is a C++ keyword; the wire string does
    // not have it.
    EXPECT_EQ(rawValue(Drive::delete_), QStringLiteral("delete"));
    EXPECT_EQ(fromRawValue<Drive>(u"create_folder"), Drive::createFolder);
    // The C++ case name is not accepted as a wire string.
    EXPECT_EQ(fromRawValue<Drive>(u"createFolder"), std::nullopt);

    using Gmail = GmailModifyProposalPayload::Action;
    EXPECT_EQ(fromRawValue<Gmail>(u"mark_read"), Gmail::markRead);
    EXPECT_EQ(fromRawValue<Gmail>(u"Archive"), std::nullopt);
    // Labels are separate from wire strings: markRead travels as "mark_read" but is shown as "Mark
    // as read".
    EXPECT_EQ(label(Gmail::archive), QStringLiteral("Archive"));
    EXPECT_EQ(label(Gmail::markRead), QStringLiteral("Mark as read"));
    EXPECT_EQ(label(Gmail::markUnread), QStringLiteral("Mark as unread"));
}

} // namespace
