/*
 * Pins the wire form of chat proposal payloads: which strings stand for which enum case, which
 * optional fields appear in the JSON, and whether a request body survives a round trip. The
 * connect tests go through one helper that varies only the provider and the path list. The write
 * test encodes a payload, inspects the raw JSON and then decodes the same bytes, so both
 * directions are held to one format.
 */
#include "core/Chat/DriveProposalPayload.h"
#include "core/Chat/GmailModifyProposalPayload.h"
#include "core/Chat/IntegrationPayloads.h"
#include "core/Chat/OfficialIntegrations.h"
#include "tests/core/Chat/PayloadJsonSupport.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// With the second argument left out, allowedPaths is an empty optional, which is not the same as
// an empty QStringList; the path test depends on that difference.
ConnectIntegrationPayload connect(std::optional<QString> provider, std::optional<QStringList> allowedPaths = {})
{
    return ConnectIntegrationPayload(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("h"),
                                     QStringLiteral("header"), QStringLiteral("Authorization"),
                                     QStringLiteral("Bearer {secret}"), std::nullopt, std::nullopt, std::nullopt,
                                     std::move(allowedPaths), std::nullopt, ProposalStatus::pending, std::nullopt,
                                     std::move(provider));
}

TEST(ConnectIntegrationPayload, OfficialProviderNeedsTheExactWireString)
{
    EXPECT_EQ(connect(QStringLiteral("slack")).officialProvider(), OfficialIntegrationProvider::slack);
    EXPECT_EQ(connect(QStringLiteral("attio")).officialProvider(), OfficialIntegrationProvider::attio);
    // The lookup neither folds case nor trims, so a near miss gives no provider instead of the
    // closest one.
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
    // Whole lists are compared, so a case that is added, removed or moved fails here even if its
    // own strings are right.
    EXPECT_EQ(wire, QStringList({"google", "microsoft", "slack", "linear", "attio"}));
    EXPECT_EQ(names, QStringList({"Google", "Microsoft", "Slack", "Linear", "Attio"}));
}

TEST(ConnectIntegrationPayload, AbsentPathsAreLeftOutAndAnEmptyListIsWritten)
{
    EXPECT_FALSE(encodedObject(connect(std::nullopt)).contains(u"allowedPaths"));
    // On a missing key value() gives an undefined QJsonValue, which is unequal to an empty array,
    // so this also proves that the key was written.
    EXPECT_EQ(encodedObject(connect(std::nullopt, QStringList())).value(u"allowedPaths"), QJsonArray());
}

TEST(IntegrationWritePayload, BodyTravelsAsEscapedTextAndComesBackIdentical)
{
    // The body already holds backslash-escaped quotes, so encoding it as a JSON string has to
    // escape a second time and decoding must undo exactly one layer.
    const QString body = QStringLiteral(R"({"title":"Q1 \"plan\"","tags":["a","b"]})");
    IntegrationWritePayload write(QStringLiteral("acme"), std::nullopt, QStringLiteral("POST"), QStringLiteral("/v1/x"),
                                  QStringLiteral("Create x"), body, ProposalStatus::pending, std::nullopt, std::nullopt);
    const QByteArray bytes = JsonEncoder::plain().encode(write);
    EXPECT_TRUE(jsonObject(bytes).value(u"bodyJson").isString());
    EXPECT_FALSE(jsonObject(bytes).contains(u"responseStatus"));
    EXPECT_EQ(decodePayload<IntegrationWritePayload>(bytes).bodyJson, body);

    IntegrationWritePayload ran = write;
    ran.status = ProposalStatus::applied;
    ran.responseStatus = 204;
    EXPECT_EQ(jsonObject(JsonEncoder::plain().encode(ran)).value(u"responseStatus"), QJsonValue(204));
    // The status goes back to its old value so that the 204 alone makes the two payloads unequal;
    // with the status still changed, the next check would pass whatever equality did with
    // responseStatus.
    ran.status = write.status;
    EXPECT_NE(ran, write) << "differs only in responseStatus";
}

TEST(ProposalActions, WireStringsBothWays)
{
    using Drive = DriveProposalPayload::Action;
    EXPECT_EQ(rawValue(Drive::createFolder), QStringLiteral("create_folder"));
    EXPECT_EQ(rawValue(Drive::delete_), QStringLiteral("delete"));
    EXPECT_EQ(fromRawValue<Drive>(u"create_folder"), Drive::createFolder);
    // The C++ enumerator name is not accepted in place of the wire string.
    EXPECT_EQ(fromRawValue<Drive>(u"createFolder"), std::nullopt);

    using Gmail = GmailModifyProposalPayload::Action;
    EXPECT_EQ(fromRawValue<Gmail>(u"mark_read"), Gmail::markRead);
    EXPECT_EQ(fromRawValue<Gmail>(u"Archive"), std::nullopt);
    // Labels are display text and do not parse back: "Archive" is the label here, yet it was
    // refused as a raw value just above.
    EXPECT_EQ(label(Gmail::archive), QStringLiteral("Archive"));
    EXPECT_EQ(label(Gmail::markRead), QStringLiteral("Mark as read"));
    EXPECT_EQ(label(Gmail::markUnread), QStringLiteral("Mark as unread"));
}

} // namespace
