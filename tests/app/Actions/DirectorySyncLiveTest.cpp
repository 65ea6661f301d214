#include "app/Actions/DirectorySyncLive.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Contacts/ContactsSyncUploader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/ContactsRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <optional>

using namespace quillstead;
using namespace quillstead::test;
using devbackend::ContactsRoute;

namespace {

// Sorted, so comparisons do not depend on upload order. A key that is absent converts to an empty
// array and gives an empty list, which shows up as a mismatch and not as a crash.
QStringList ids(const QJsonValue &items)
{
    QStringList out;
    for (const QJsonValue &item : items.toArray())
        out.append(item.toObject().value(u"contact_id").toString());
    out.sort();
    return out;
}

// The live kicks against the stand-in: integrations status and mints, the three directories and the
// roster upload, over a contact memory in a temporary folder.
class DirectorySyncLiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend must be running before its base URL is read, since the configuration below
        // points all five services at it.
        ASSERT_TRUE(backend.start());
        const QString base = backend.baseUrl();
        config.emplace(QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, base},
                                               {AppConfig::IntegrationsApiBaseUrl, base},
                                               {AppConfig::GooglePeopleBaseUrl, base},
                                               {AppConfig::MicrosoftGraphBaseUrl, base},
                                               {AppConfig::SlackApiBaseUrl, base}});
        // The second person has an address but no name or resource name. The test still counts
        // that row, so a person without a name must not be dropped.
        devbackend::setPeopleDirectory(
            backend,
            {QJsonObject{{"resourceName", "people/c1"},
                         {"names", QJsonArray{QJsonObject{{"displayName", "Marlo Brandt"}}}}},
             QJsonObject{{"emailAddresses", QJsonArray{QJsonObject{{"value", "nameless@example.com"}}}}}},
            1000);
        devbackend::setGraphDirectory(backend, {QJsonObject{{"id", "u1"}, {"displayName", "Tamsin Ray"}}}, 200);
        devbackend::setSlackDirectory(
            backend,
            {QJsonObject{{"id", "U0123ABCD"}, {"team_id", "T001"}, {"name", "tamsin"}, {"real_name", "Tamsin Holt"}}},
            200);
    }

    // Waits up to five seconds for the detached work to finish. Without the wait, the checks after
    // a kick would race with the sync and its upload.
    void kickAndSettle(DirectorySyncProvider provider)
    {
        DirectorySyncLive::kick(provider);
        ASSERT_TRUE(settleDetachedTasks(5000));
    }
    QList<QJsonObject> uploads() const { return devbackend::contactsSyncBodies(backend); }

    devbackend::DevBackend backend;
    // Optional because the base URL is known only once SetUp has started the backend, after the
    // members have been constructed.
    std::optional<ScopedAppConfig> config;
    ScopedTempDefaults defaults;
    ScopedTokenProvider tokens;
    TempDir dir;
    // Order matters from here down: the uploader is built on the memory, and the overrides point
    // at both. Destruction runs in reverse, so the overrides are lifted before the objects they
    // point to go away.
    ContactMemory memory{dir.filePath(QStringLiteral("contacts.sqlite"))};
    ContactsSyncUploader uploader{memory};
    SharedInstance<ContactMemory>::ScopedOverride memoryInstalled{&memory};
    SharedInstance<ContactsSyncUploader>::ScopedOverride uploaderInstalled{&uploader};
};

TEST_F(DirectorySyncLiveTest, KicksFillTheMemoryOncePerPersonAndAccountAndUploadTheRoster)
{
    kickAndSettle(DirectorySyncProvider::google);
    // The stand-in lists Google's primary "google-1" (rows without a key) and "google-2".
    const QStringList googleIds = [&] {
        QStringList out;
        for (const auto &row : memory.allStoredContacts())
            out.append(row.id);
        out.sort();
        return out;
    }();
    // Two people listed under each of two accounts make four rows. The second account's ids carry
    // its key, as in "google:google-2:", so the same person under two accounts does not collapse
    // into one row.
    ASSERT_EQ(googleIds.size(), 4);
    EXPECT_EQ(googleIds.filter(QStringLiteral("google:google-2:")).size(), 2);
    EXPECT_TRUE(googleIds.contains(QStringLiteral("google:people/c1")));
    // The first upload sends the whole roster under "full"; later ones send differences.
    ASSERT_EQ(uploads().size(), 1);
    EXPECT_EQ(ids(uploads()[0].value(u"full")), googleIds);

    kickAndSettle(DirectorySyncProvider::slack);
    kickAndSettle(DirectorySyncProvider::microsoft);
    EXPECT_EQ(memory.contactById(QStringLiteral("slack:U0123ABCD"))->displayName, QStringLiteral("Tamsin Holt"));
    EXPECT_EQ(memory.contactById(QStringLiteral("microsoft:u1"))->displayName, QStringLiteral("Tamsin Ray"));
    // One upload per kick so far. The second, at index 1, lists just the Slack contact, so the
    // Google rows are not sent again.
    ASSERT_EQ(uploads().size(), 3);
    EXPECT_EQ(ids(uploads()[1].value(u"added")), QStringList({"slack:U0123ABCD"}));

    // Again: the same rows, nothing new to upload. Then one name changes.
    kickAndSettle(DirectorySyncProvider::google);
    // Four Google rows, one Slack and one Microsoft make six. Syncing unchanged people neither
    // duplicates rows nor causes an upload, so the count stays at three.
    EXPECT_EQ(memory.allStoredContacts().size(), 6);
    EXPECT_EQ(uploads().size(), 3);
    // The id stays u1 and the name alone differs, so the contact must be reported as modified and
    // not as added.
    devbackend::setGraphDirectory(backend, {QJsonObject{{"id", "u1"}, {"displayName", "Tamsin Ray-Okafor"}}}, 200);
    kickAndSettle(DirectorySyncProvider::microsoft);
    ASSERT_EQ(uploads().size(), 4);
    // QJsonObject returns its keys sorted, so this exact list also proves that the upload has no
    // "added" or "full" part.
    EXPECT_EQ(uploads()[3].keys(), QStringList({"manifest_hash", "modified"}));
    EXPECT_EQ(ids(uploads()[3].value(u"modified")), QStringList({"microsoft:u1"}));
}

// Matching is case-sensitive: "Google" with a capital gives no provider, just like a name that is
// not a directory provider.
TEST(DirectorySyncLiveNames, ProvidersByName)
{
    EXPECT_EQ(DirectorySyncLive::providerNamed(QStringLiteral("slack")), DirectorySyncProvider::slack);
    EXPECT_EQ(DirectorySyncLive::providerNamed(QStringLiteral("microsoft")), DirectorySyncProvider::microsoft);
    EXPECT_EQ(DirectorySyncLive::providerNamed(QStringLiteral("Google")), std::nullopt);
    EXPECT_EQ(DirectorySyncLive::providerNamed(QStringLiteral("linear")), std::nullopt);
}

} // namespace
