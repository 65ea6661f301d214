#include "app/Services/Contacts/ToneSyncUploader.h"

#include "core/Services/Config/Defaults.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/ContactsToolRoutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

class ToneSyncUploaderTest : public ::testing::Test
{
protected:
    ToneSyncUploaderTest()
    {
        ContactMemory::StoredContact known;
        known.id = QStringLiteral("marlo");
        known.displayName = QStringLiteral("Marlo");
        known.imessageAddress = QStringLiteral("555.010.9999");
        known.source = QStringLiteral("apple");
        memory.bulkUpsertContacts({known});
    }

    // `count` texts from the user to Marlo, plus one to a stranger, a reaction and one too old.
    void writeMessages(int count)
    {
        MessagesDatabaseFixture fixture(path);
        const qint64 marlo = fixture.addConversation(QStringLiteral("+1 (555) 010-9999"));
        const qint64 stranger = fixture.addConversation(QStringLiteral("stranger@x.com"));
        const QDateTime at = clock.now().addDays(-1);
        fixture.addMessage(
            {.chat = marlo, .at = clock.now().addDays(-91), .text = QStringLiteral("ancient"), .fromMe = true});
        fixture.addMessage({.chat = stranger, .at = at, .text = QStringLiteral("who?"), .fromMe = true});
        fixture.addMessage(
            {.chat = marlo, .at = at, .text = QStringLiteral("Loved"), .fromMe = true, .associatedType = 2000});
        fixture.addMessage({.chat = marlo, .at = at, .text = QStringLiteral("from them")});
        fixture.addMessage({.chat = marlo, .at = at, .attributedBody = QByteArray("blob"), .fromMe = true});
        for (int i = 0; i < count; ++i)
            fixture.addMessage({.chat = marlo,
                                .at = at.addSecs(i),
                                .text = QStringLiteral("see https://x.example/%1 at 7").arg(i),
                                .fromMe = true});
    }

    QList<QJsonArray> batches() const
    {
        QList<QJsonArray> result;
        for (const auto &request : contacts.backend.requests())
            if (request.path == "/v1/tone/ingest")
                result.append(QJsonDocument::fromJson(QByteArray::fromStdString(request.body))
                                  .object()
                                  .value(QStringLiteral("messages"))
                                  .toArray());
        return result;
    }
    QList<qsizetype> batchSizes() const
    {
        QList<qsizetype> sizes;
        for (const auto &batch : batches())
            sizes.append(batch.size());
        return sizes;
    }
    std::optional<qint64> mark() { return defaults.store().integer(ToneSyncKeys::lastRowid); }

    ManualClock clock{QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC)};
    SharedInstance<Clock>::ScopedOverride clockScope{&clock};
    ScopedTempDefaults defaults;
    ScopedContactsBackend contacts;
    ScopedTokenProvider tokens;
    TempDir dir;
    QString path = dir.filePath(QStringLiteral("chat.db"));
    ContactMemory memory{dir.filePath(QStringLiteral("contacts.sqlite"))};
    ToneSyncUploader uploader{defaults.store(), memory, path};
};

} // namespace

TEST_F(ToneSyncUploaderTest, SendsNothingUntilConsentIsGiven)
{
    ASSERT_TRUE(contacts.started);
    writeMessages(3);
    EXPECT_FALSE(uploader.consentGranted());
    EXPECT_FALSE(uploader.inboundConsentGranted());
    waitForTask(uploader.sync());
    EXPECT_TRUE(batches().isEmpty());
    EXPECT_EQ(mark(), std::nullopt);

    uploader.setConsentGranted(true, nullptr);
    EXPECT_EQ(defaults.store().boolean(ToneSyncKeys::consent), true);
    waitForTask(uploader.sync());
    ASSERT_EQ(batchSizes(), QList<qsizetype>{3});
    const QJsonObject first = batches()[0][0].toObject();
    EXPECT_EQ(first.value(u"contact_id").toString(), QStringLiteral("marlo"));
    EXPECT_EQ(first.value(u"text").toString(), QStringLiteral("see [link] at 7"));
    EXPECT_EQ(first.value(u"ts").toString(), QStringLiteral("2026-12-16T12:00:00Z"));
    EXPECT_EQ(mark(), 8);

    // Nothing new: nothing sent, the mark stays.
    waitForTask(uploader.sync());
    EXPECT_EQ(batches().size(), 1);
    EXPECT_EQ(mark(), 8);
}

TEST_F(ToneSyncUploaderTest, SendsBatchesOf50AndMovesTheMarkOnlyWhenAllWereTaken)
{
    writeMessages(120);
    uploader.setConsentGranted(true, nullptr);
    devbackend::scriptToneIngestAnswers(contacts.backend, {{200, "{}"}, {500, "{\"error\":\"boom\"}"}});
    waitForTask(uploader.sync());
    EXPECT_EQ(batchSizes(), (QList<qsizetype>{50, 50}));
    EXPECT_EQ(mark(), std::nullopt);

    contacts.backend.clearRequests();
    waitForTask(uploader.sync());
    EXPECT_EQ(batchSizes(), (QList<qsizetype>{50, 50, 20}));
    EXPECT_EQ(mark(), 125);
}

TEST_F(ToneSyncUploaderTest, ASecondRunWhileOneIsUnderWayReturnsAtOnce)
{
    writeMessages(2);
    uploader.setConsentGranted(true, nullptr);
    auto first = uploader.sync();
    waitForTask(uploader.sync());
    waitForTask(std::move(first));
    EXPECT_EQ(batches().size(), 1);
}

TEST_F(ToneSyncUploaderTest, SkipsWithoutTheDatabaseABaseOrAToken)
{
    uploader.setConsentGranted(true, nullptr);
    waitForTask(uploader.sync()); // no database
    writeMessages(2);
    tokens.provider.idToken.reset();
    waitForTask(uploader.sync());
    EXPECT_EQ(mark(), std::nullopt);
    tokens.provider.idToken = QStringLiteral("id-1");
    contacts.useBase(QStringLiteral("REPLACE_WITH_BASE"));
    waitForTask(uploader.sync());
    EXPECT_TRUE(batches().isEmpty());
    EXPECT_EQ(mark(), std::nullopt);
}

TEST_F(ToneSyncUploaderTest, DecodesAttributedBodiesWhenADecoderIsGiven)
{
    writeMessages(0);
    ToneSyncUploader decoding(defaults.store(), memory, path,
                              [](const QByteArray &blob) { return std::optional<QString>(QString::fromUtf8(blob)); });
    decoding.setConsentGranted(true, nullptr);
    waitForTask(decoding.sync());
    ASSERT_EQ(batchSizes(), QList<qsizetype>{1});
    EXPECT_EQ(batches()[0][0].toObject().value(u"text").toString(), QStringLiteral("blob"));
}
