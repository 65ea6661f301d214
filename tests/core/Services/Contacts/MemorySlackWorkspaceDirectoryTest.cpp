#include "core/Services/Contacts/MemorySlackWorkspaceDirectory.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

ContactMemory::StoredContact member(const QString &id, const QString &given, const QString &family,
                                    const QString &userId, const QString &teamId)
{
    ContactMemory::StoredContact row;
    row.id = id;
    row.givenName = given;
    row.familyName = family;
    row.displayName = given + QLatin1Char(' ') + family;
    row.slackUserId = userId;
    row.slackTeamId = teamId;
    row.source = QStringLiteral("slack");
    row.createdAt = 1'700'000'000;
    row.updatedAt = 1'700'000'000;
    return row;
}

} // namespace

TEST(MemorySlackWorkspaceDirectory, AnswersFromTheStoredMembersAndRewritesMentions)
{
    TempDir dir;
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    memory.bulkUpsertContacts({member("slack:1", "Marlo", "Brandt", "U0MARLO01", "T00000001"),
                               member("slack:2", "Tamsin", "Okafor", "U0TAMSIN1", "T00000002")});
    memory.waitUntilIdle();
    MemorySlackWorkspaceDirectory directory(memory);

    EXPECT_EQ(directory.teamId(QStringLiteral("U0MARLO01")), QStringLiteral("T00000001"));
    EXPECT_EQ(directory.teamId(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(directory.userId(QStringLiteral("marlo brandt"), QStringLiteral("T00000001")),
              QStringLiteral("U0MARLO01"));
    EXPECT_EQ(directory.userId(QStringLiteral("Marlo Brandt"), QStringLiteral("T00000002")), std::nullopt);
    EXPECT_TRUE(directory.belongsToTeam(QStringLiteral("U0MARLO01"), QStringLiteral("T00000001")));
    EXPECT_FALSE(directory.belongsToTeam(QStringLiteral("U0MARLO01"), QStringLiteral("T00000002")));

    const QString text = QStringLiteral("Thanks @Marlo, ask @Tamsin too.");
    const std::optional<QString> team = QStringLiteral("T00000001");
    EXPECT_EQ(directory.rewriteMentions(text, team, std::nullopt, std::nullopt, QStringLiteral("Sam"),
                                        SlackWorkspaceDirectory::Rendering::markup),
              QStringLiteral("Thanks <@U0MARLO01>, ask @Tamsin too."));
    EXPECT_EQ(directory.rewriteMentions(text, team, std::nullopt, std::nullopt, QStringLiteral("Sam"),
                                        SlackWorkspaceDirectory::Rendering::readable),
              QStringLiteral("Thanks @Marlo Brandt, ask @Tamsin too."));
    // A name without "@" in a channel is tagged, except the message's own recipient.
    const QString plain = QStringLiteral("Marlo has the notes");
    EXPECT_EQ(directory.rewriteMentions(plain, team, std::nullopt, std::nullopt, QStringLiteral("#general"),
                                        SlackWorkspaceDirectory::Rendering::markup),
              QStringLiteral("<@U0MARLO01> has the notes"));
    EXPECT_EQ(directory.rewriteMentions(plain, team, std::nullopt, QStringLiteral("U0MARLO01"),
                                        QStringLiteral("#general"), SlackWorkspaceDirectory::Rendering::markup),
              plain);
}
