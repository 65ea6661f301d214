/*
 * Feeds small JSON documents to EffectivePolicy::decode and checks both the decoded fields and the
 * answers that the policy's queries give. Most tests go through one helper that turns text into a
 * policy and reports a failed decode without stopping the test. Two levels of failure are kept
 * apart: a top level that is not an object gives no policy, while a field of the wrong type falls
 * back by itself. The later tests cover integration states, capabilities, blocked tools, badges,
 * locks and the fixed texts shown for a refusal. No state is shared between tests.
 */
#include "core/Actions/Policy/OrgPolicy.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A failed decode is reported together with its JSON, and the caller then carries on with a
// default policy. The check has to be an EXPECT, because ASSERT returns without a value and would
// not compile in a function that returns one.
EffectivePolicy decoded(const char *json)
{
    const auto policy = EffectivePolicy::decode(QByteArray(json));
    EXPECT_TRUE(policy) << json;
    return policy.value_or(EffectivePolicy());
}

// Gives every key a usable value and compares whole policies, so a field that is decoded wrongly
// or dropped shows up even when no line here names it.
TEST(EffectivePolicyTest, DecodesEveryFieldOfAFullDocument)
{
    // In a raw string the \n reaches the parser as a JSON escape, so the decoded domain really
    // ends in a line break. Trimming and lower-casing then turn "  Acme.COM\n" into "acme.com".
    const EffectivePolicy policy = decoded(R"({
        "org_id":"org-1","version":7,"blocked_tools":["a","b"],"approval_tools":["c"],
        "suspended_providers":["slack"],"send_via_backend":true,"managed":true,"reason":"r",
        "org_domain":"  Acme.COM\n",
        "policy":{"integrations":{"default":"read_only","providers":{"google":"blocked","Slack":"allowed"}},
                  "capabilities":{"email_send":"needs_approval"},
                  "recipients":{"mode":"allow_list","approve_external":true,"allowed_domains":["Partner.com",3,"x.org"]},
                  "data":{"learned_memory":false,"dictation_learning":true,"member_export":false,"member_delete":false}}})");

    // dictationLearning is not set here because the document's true is also the default. The other
    // three data flags must be switched off by hand.
    EffectivePolicy::Doc doc;
    doc.integrationDefault = QStringLiteral("read_only");
    // Provider keys keep their spelling when decoded, hence "Slack" with its capital. Domains, in
    // contrast, are lower-cased.
    doc.integrationProviders
        = {{QStringLiteral("google"), QStringLiteral("blocked")}, {QStringLiteral("Slack"), QStringLiteral("allowed")}};
    doc.capabilities = {{QStringLiteral("email_send"), QStringLiteral("needs_approval")}};
    doc.recipientMode = QStringLiteral("allow_list");
    doc.approveExternal = true;
    // The 3 in the document is skipped and its neighbours are kept. blocked_tools is stricter:
    // there, one number empties the whole list.
    doc.allowedDomains = {QStringLiteral("partner.com"), QStringLiteral("x.org")};
    doc.learnedMemory = false;
    doc.memberExport = false;
    doc.memberDelete = false;
    EffectivePolicy expected(QStringLiteral("org-1"), 7, doc, {QStringLiteral("a"), QStringLiteral("b")},
                             {QStringLiteral("c")}, {QStringLiteral("slack")}, true, true, QStringLiteral("r"));
    // The domain is assigned after construction, since it is not among the arguments passed above.
    expected.orgDomain = QStringLiteral("acme.com");
    EXPECT_EQ(policy, expected);
}

// Each row damages or omits one part of the document and looks at the value that takes its place.
// An unusable value must never make the whole decode fail.
TEST(EffectivePolicyTest, LenientDecodingFallsBackFieldByField)
{
    struct Row
    {
        const char *name;
        const char *json;
        // Takes the decoded policy and returns true if the expected fallback is in place, so each
        // row can look at a different field.
        std::function<bool(const EffectivePolicy &)> holds;
    };
    // Fallbacks differ by kind. A version of "3" or 1.5 becomes 0, a list holding one number
    // becomes empty, and a map loses its bad entries but keeps the good ones: of a, b, c and d
    // only a survives. Data flags fall back to true, so a null or a 0 does not switch a feature
    // off.
    const Row rows[] = {
        {"empty object is unmanaged", "{}", [](const auto &p) { return p == EffectivePolicy::unmanaged(); }},
        {"version as string", R"({"version":"3"})", [](const auto &p) { return p.version == 0; }},
        {"version as fraction", R"({"version":1.5})", [](const auto &p) { return p.version == 0; }},
        {"managed as string", R"({"managed":"true"})", [](const auto &p) { return !p.managed; }},
        {"list with a number is empty", R"({"blocked_tools":["a",1]})",
         [](const auto &p) { return p.blockedTools.isEmpty(); }},
        {"null list is empty", R"({"approval_tools":null})", [](const auto &p) { return p.approvalTools.isEmpty(); }},
        {"org id as number", R"({"org_id":5})", [](const auto &p) { return !p.orgId; }},
        {"blank domain is nothing", R"({"org_domain":"  \n "})", [](const auto &p) { return !p.orgDomain; }},
        {"policy not an object", R"({"policy":[1]})", [](const auto &p) { return p.policy == EffectivePolicy::Doc(); }},
        {"camel-case data key ignored", R"({"policy":{"data":{"memberExport":false}}})",
         [](const auto &p) { return p.policy.memberExport; }},
        {"data flag null stays true", R"({"policy":{"data":{"member_delete":null,"learned_memory":0}}})",
         [](const auto &p) { return p.policy.memberDelete && p.policy.learnedMemory; }},
        {"approve_external not bool", R"({"policy":{"recipients":{"approve_external":"yes"}}})",
         [](const auto &p) { return !p.policy.approveExternal; }},
        {"map drops non-strings", R"({"policy":{"capabilities":{"a":"blocked","b":1,"c":null,"d":{}}}})",
         [](const auto &p) { return p.policy.capabilities.keys() == QStringList{QStringLiteral("a")}; }},
        {"integrations not an object", R"({"policy":{"integrations":"blocked"}})",
         [](const auto &p) { return p.policy.integrationDefault == QStringLiteral("allowed"); }},
        {"default not a string", R"({"policy":{"integrations":{"default":3}}})",
         [](const auto &p) { return p.policy.integrationDefault == QStringLiteral("allowed"); }},
    };
    // decoded() also expects the decode to succeed, so each row proves that the bad field was
    // tolerated as well as what replaced it.
    for (const Row &row : rows)
        EXPECT_TRUE(row.holds(decoded(row.json))) << row.name;
}

TEST(EffectivePolicyTest, OnlyANonObjectTopLevelFailsToDecode)
{
    // The first four texts are valid JSON but not objects; the empty text and the lone brace do
    // not parse. All of them must give no policy, which is different from the unmanaged policy
    // that "{}" gives.
    for (const char *json : {"[]", "3", "\"x\"", "null", "", "{"})
        EXPECT_FALSE(EffectivePolicy::decode(QByteArray(json))) << json;
}

// The lookup tries the provider's own entry, then the "custom" entry, then the default, and ends
// at allowed when nothing usable is found.
TEST(EffectivePolicyTest, IntegrationStateReadsProviderThenCustomThenDefault)
{
    struct Row
    {
        const char *name;
        const char *integrations;
        const char *provider;
        PolicyIntegrationState expected;
    };
    // "Google" finds the "google" entry, so the name asked for is matched in lower case. With
    // {"google":1} the entry is dropped while decoding, no custom entry exists, and the default
    // "blocked" answers. An unknown word such as "paused" counts as allowed.
    const Row rows[] = {
        {"no integrations object", "null", "google", PolicyIntegrationState::allowed},
        {"default blocked", R"({"default":"blocked"})", "slack", PolicyIntegrationState::blocked},
        {"google entry", R"({"default":"blocked","providers":{"google":"read_only"}})", "Google",
         PolicyIntegrationState::readOnly},
        {"unknown provider reads custom", R"({"providers":{"custom":"blocked"}})", "notion",
         PolicyIntegrationState::blocked},
        {"custom absent falls to default", R"({"default":"read_only","providers":{"google":"blocked"}})", "notion",
         PolicyIntegrationState::readOnly},
        {"number entry dropped", R"({"default":"blocked","providers":{"google":1}})", "google",
         PolicyIntegrationState::blocked},
        {"unknown state is allowed", R"({"providers":{"linear":"paused"}})", "linear", PolicyIntegrationState::allowed},
    };
    for (const Row &row : rows) {
        // The row's text is spliced in as a raw JSON value, so "null" becomes
        // {"policy":{"integrations":null}} and not a string.
        const QByteArray json = QByteArray(R"({"policy":{"integrations":)") + row.integrations + "}}";
        EXPECT_EQ(decoded(json.constData()).integrationState(QString::fromLatin1(row.provider)), row.expected)
            << row.name;
    }
}

// A capability that needs approval is not blocked; callers must ask for its state to tell it from
// an allowed one. Missing names and unknown states both read as allowed. Tool and capability names
// are case-sensitive, unlike provider names.
TEST(EffectivePolicyTest, CapabilitiesAndTools)
{
    const EffectivePolicy policy = decoded(R"({"blocked_tools":["Web"],"policy":{"capabilities":{
        "calendar_write":"needs_approval","email_send":"blocked","file_write":"paused"}}})");
    EXPECT_EQ(policy.capabilityState(QStringLiteral("calendar_write")), PolicyCapabilityState::needsApproval);
    EXPECT_FALSE(policy.isCapabilityBlocked(QStringLiteral("calendar_write")));
    EXPECT_TRUE(policy.isCapabilityBlocked(QStringLiteral("email_send")));
    EXPECT_FALSE(policy.isCapabilityBlocked(QStringLiteral("Email_Send"))); // names are exact
    EXPECT_EQ(policy.capabilityState(QStringLiteral("file_write")), PolicyCapabilityState::allowed);
    EXPECT_EQ(policy.capabilityState(QStringLiteral("message_send")), PolicyCapabilityState::allowed);
    EXPECT_TRUE(policy.isToolBlocked(QStringLiteral("Web")));
    EXPECT_FALSE(policy.isToolBlocked(QStringLiteral("web")));
}

// The badge depends on the integration state, on the suspended list and on whether the provider is
// connected. Being listed matters only for a connected provider.
TEST(EffectivePolicyTest, BadgeTable)
{
    // Slack is listed but allowed, google listed and read-only, linear listed and blocked, while
    // microsoft is blocked without being listed. Microsoft therefore shows that a connected,
    // blocked provider counts as suspended even when the list leaves it out.
    const EffectivePolicy policy = decoded(R"({"suspended_providers":["slack","linear","google"],
        "policy":{"integrations":{"providers":{"google":"read_only","microsoft":"blocked","linear":"blocked"}}}})");
    struct Row
    {
        const char *provider;
        bool connected;
        PolicyProviderBadge expected;
    };
    const Row rows[] = {
        {"slack", true, PolicyProviderBadge::suspended},      // allowed, listed
        {"Slack", true, PolicyProviderBadge::suspended},      // listed after lower-casing
        {"slack", false, PolicyProviderBadge::none},          // allowed, not connected
        {"attio", true, PolicyProviderBadge::none},           // allowed, not listed
        {"google", true, PolicyProviderBadge::suspended},     // read-only, listed
        {"google", false, PolicyProviderBadge::readOnly},     // read-only, not connected
        {"microsoft", true, PolicyProviderBadge::suspended},  // blocked, connected
        {"microsoft", false, PolicyProviderBadge::turnedOff}, // blocked, not connected
        {"linear", true, PolicyProviderBadge::suspended},     {"linear", false, PolicyProviderBadge::turnedOff},
    };
    for (const Row &row : rows)
        EXPECT_EQ(policy.badge(QString::fromLatin1(row.provider), row.connected), row.expected)
            << row.provider << " connected=" << row.connected;

    // Covers the case the table lacks: connected, read-only and not listed. attio has no entry of
    // its own, so it takes the read_only default.
    const EffectivePolicy readOnlyNotListed = decoded(R"({"policy":{"integrations":{"default":"read_only"}}})");
    EXPECT_EQ(readOnlyNotListed.badge(QStringLiteral("attio"), true), PolicyProviderBadge::readOnly);
    EXPECT_EQ(OrgPolicyCopy::badgeText(PolicyProviderBadge::turnedOff),
              QStringLiteral("Turned off by your organization"));
    EXPECT_EQ(OrgPolicyCopy::badgeText(PolicyProviderBadge::none), QString());
}

// A toggle is locked when its data flag is false, even in a document that says managed is false.
// dictation_learning is absent, stays true and so leaves its toggle unlocked.
TEST(EffectivePolicyTest, LocksFollowDataFlagsWhateverManagedSays)
{
    const EffectivePolicy policy = decoded(R"({"managed":false,"policy":{"data":{"learned_memory":false}}})");
    EXPECT_TRUE(policy.isLocked(ManagedToggle::learnedMemory));
    EXPECT_FALSE(policy.isLocked(ManagedToggle::dictationLearning));
    for (auto toggle : {ManagedToggle::learnedMemory, ManagedToggle::dictationLearning, ManagedToggle::memberExport,
                        ManagedToggle::memberDelete})
        EXPECT_FALSE(EffectivePolicy::unmanaged().isLocked(toggle)) << rawValue(toggle).toStdString();
}

// The administrator's reason is stored in the block but does not appear in its description, which
// is one fixed sentence.
TEST(PolicyBlockTest, DescriptionIsAlwaysTheBlockedTextAndMessagesMatchExactly)
{
    const PolicyBlock block(QStringLiteral("Admin said no"), QStringLiteral("email_send"));
    EXPECT_EQ(block.localizedDescription(), QStringLiteral("Your organization has turned this off."));
    EXPECT_STREQ(block.what(), "Your organization has turned this off.");
    // Without a given reason the block carries the standard card text, so the field is filled even
    // when the server sent none.
    EXPECT_EQ(PolicyBlock().reason, OrgPolicyCopy::blockedCard);

    // The text is compared as a whole: the last line drops just the full stop and no longer
    // matches. Changing the sentence in one place would break this recognition.
    EXPECT_TRUE(OrgPolicyCopy::isBlockedMessage(QStringLiteral("Your organization has turned this off.")));
    EXPECT_FALSE(OrgPolicyCopy::isBlockedMessage(std::nullopt));
    EXPECT_FALSE(OrgPolicyCopy::isBlockedMessage(QStringLiteral("Your organization has turned this off")));
}

} // namespace
