/*
 * Checks how the fields of a connect tag become a proposal. A known provider or a bare official id
 * leads to the official form, which sets provider; otherwise id and host together describe a
 * self-built connection, which leaves provider empty. When neither form fits, the result is an
 * error line.
 */
#include "core/Actions/ActionTags/ConnectIntegrationProposal.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(ConnectIntegrationProposal, OfficialAndSelfBuiltForms)
{
    struct Case
    {
        const char *name;
        TagFields fields;
        QString connectionId; // empty: an error is expected
        QString error;
        std::optional<QString> provider;
    };
    // Provider aliases are matched after trimming and without regard to case, so " Google-Calendar
    // " gives google, and a host beside a known provider changes nothing. For a bare id the host
    // decides: slack alone is official, slack with a host is self-built. An unknown provider is
    // quoted in the error as it was written.
    const std::vector<Case> cases = {
        {"an alias in capitals", {{"provider", "GMail"}, {"host", "ignored"}}, "google", {}, "google"},
        {"teams", {{"provider", "Teams"}}, "microsoft", {}, "microsoft"},
        {"blanks and hyphens", {{"provider", " Google-Calendar "}}, "google", {}, "google"},
        {"an unknown provider with id and host builds its own",
         {{"provider", "Notion"}, {"id", "notion"}, {"host", "api.notion.com"}},
         "notion",
         {},
         std::nullopt},
        {"an unknown provider without a host",
         {{"provider", "Notion"}, {"id", "n"}},
         {},
         "(Notion isn't an official integration — a self-built connect needs an id and host)",
         std::nullopt},
        {"an official id without a host", {{"id", "slack"}}, "slack", {}, "slack"},
        {"an official id with a host is self-built",
         {{"id", "slack"}, {"host", "slack.example"}},
         "slack",
         {},
         std::nullopt},
        {"neither id nor host", {{"name", "x"}}, {}, "(integration connect needs an id and host)", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto result = ConnectIntegrationProposal::propose(c.fields);
        if (c.connectionId.isEmpty()) {
            ASSERT_TRUE(result.errorLine()) << c.name;
            EXPECT_EQ(*result.errorLine(), c.error) << c.name;
            // Refused rows have no payload to look at.
            continue;
        }
        ASSERT_TRUE(result.payload()) << c.name;
        EXPECT_EQ(result.payload()->connectionId, c.connectionId) << c.name;
        EXPECT_EQ(result.payload()->provider, c.provider) << c.name;
    }
    const auto google = ConnectIntegrationProposal::propose({{"provider", "gmail"}, {"objective", "  "}});
    EXPECT_EQ(google.payload()->name, QStringLiteral("Google"));
    EXPECT_EQ(google.payload()->host, QString());
    // A blank objective becomes nullopt, unlike blank instructions in the self-built form, which
    // become an empty string.
    EXPECT_EQ(google.payload()->objective, std::nullopt);
}

TEST(ConnectIntegrationProposal, SelfBuiltDefaults)
{
    const auto built = ConnectIntegrationProposal::propose({{"id", " MyAPI "},
                                                            {"host", "api.example.com"},
                                                            {"auth_kind", "QUERY"},
                                                            {"auth_name", ""},
                                                            {"allowed_paths", " /api, items ,/items/all,"},
                                                            {"instructions", " "}});
    ASSERT_TRUE(built.payload());
    const ConnectIntegrationPayload &p = *built.payload();
    // The id is trimmed and lowered, and since no name was given it serves as the name too.
    EXPECT_EQ(p.connectionId, QStringLiteral("myapi"));
    EXPECT_EQ(p.name, QStringLiteral("myapi"));
    EXPECT_EQ(p.authKind, QStringLiteral("query"));
    // An empty auth_name that was sent stays empty; only a missing one falls back to
    // Authorization, as the second proposal shows.
    EXPECT_EQ(p.authName, QString());
    EXPECT_EQ(p.authTemplate, QStringLiteral("Bearer {secret}"));
    // The list is split at commas and trimmed, and only parts starting with a slash are kept:
    // "items" and the empty part after the last comma go.
    EXPECT_EQ(p.allowedPaths, (QStringList{"/api", "/items/all"}));
    EXPECT_EQ(p.instructions, QString());
    EXPECT_EQ(p.getKeyUrl, std::nullopt);

    const auto plain = ConnectIntegrationProposal::propose(
        {{"id", "x"}, {"host", "h"}, {"auth_kind", "cookie"}, {"allowed_paths", "a,b"}});
    // An unknown kind such as cookie falls back to header.
    EXPECT_EQ(plain.payload()->authKind, QStringLiteral("header"));
    EXPECT_EQ(plain.payload()->authName, QStringLiteral("Authorization"));
    // No part of "a,b" starts with a slash, so the result is nullopt and not an empty list.
    EXPECT_EQ(plain.payload()->allowedPaths, std::nullopt);
}
