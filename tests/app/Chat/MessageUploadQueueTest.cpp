// Uploads of one message through the per-id queue against a peer that holds every upload until the
// test lands it, newest copy first whenever several wait: the order that would leave an older copy
// on the server if two uploads of one message ever overlapped.

#include "app/Chat/MessageUploadQueue.h"

#include "app/Chat/ChatSyncService.h"
#include "core/Services/Async/Async.h"
#include "tests/support/HeldUploadsPeer.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"

#include <QSet>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillstead;
using namespace quillstead::test;

namespace {

const QString thread = QStringLiteral("t1");

// Copy `version` of a message: its body is the version.
ChatMessage copy(int version, const QString &id = QStringLiteral("m1"))
{
    return ChatMessage(id, thread, MessageRole::assistant, QString::number(version), MessageStatus::sent,
                       QDateTime(QDate(2026, 2, 3), QTime(8, 0), Qt::UTC));
}

int version(const QJsonObject &body)
{
    return body.value(QLatin1String("body_plaintext")).toString().toInt();
}

// Not a coroutine: the first call throws before any task exists; later ones hand back the sync's
// own upload, which holds nothing of the caller.
QCoro::Task<void> refuseFirstThenUpload(int &calls, const std::shared_ptr<ChatSyncService> &sync, ChatMessage message)
{
    if (++calls == 1)
        throw std::runtime_error("refused before any request");
    return sync->uploadMessage(std::move(message));
}

class MessageUploadQueueTest : public ::testing::Test
{
protected:
    ~MessageUploadQueueTest() override { settleDetachedTasks(); }

    // Lands what arrives, newest first, answering `failing` versions 500, until no upload is left.
    bool landEverything(const QSet<int> &failing = {})
    {
        const auto answer = [&](const QJsonObject &body) { return failing.contains(version(body)) ? 500 : 200; };
        return processEventsUntil([&] {
            peer.landWhenAllArrived(version, answer);
            return detachedTasksRunning() == 0;
        });
    }

    std::vector<int> receivedVersions() const
    {
        std::vector<int> out;
        for (const QJsonObject &body : peer.received())
            out.push_back(version(body));
        return out;
    }

    std::optional<int> keptVersion(const QString &id = QStringLiteral("m1")) const
    {
        const auto kept = peer.kept(id);
        return kept ? std::optional<int>(version(*kept)) : std::nullopt;
    }

    HeldUploadsPeer peer{thread};
    ScopedAppConfig config{{{AppConfig::ChatApiBaseUrl, peer.baseUrl()}}};
    ScopedTokenProvider tokens;
    std::shared_ptr<ChatSyncService> sync = std::make_shared<ChatSyncService>();
};

} // namespace

TEST_F(MessageUploadQueueTest, TheServerEndsWithTheNewestCopy)
{
    struct Row
    {
        const char *name;
        std::vector<std::vector<int>> rounds; // copies handed in together, one round after the other
        QSet<int> failing;                    // answered 500
        std::vector<int> sent;
        std::optional<int> kept;
    };
    const std::vector<Row> rows{
        {"a copy changed while its upload runs goes after it", {{1, 2}}, {}, {1, 2}, 2},
        {"a waiting copy overtaken by a newer one is never sent", {{1, 2, 3}}, {}, {1, 3}, 3},
        {"a failed upload lets the copy waiting behind it go", {{1, 2}}, {1}, {1, 2}, 2},
        {"the newest failing is not retried and nothing older follows", {{1}, {2}}, {2}, {1, 2}, 1},
        {"a copy handed in after the last upload ended goes at once", {{1}, {2}}, {}, {1, 2}, 2},
    };
    for (const Row &row : rows) {
        HeldUploadsPeer rowPeer(thread);
        ScopedAppConfig rowConfig{{{AppConfig::ChatApiBaseUrl, rowPeer.baseUrl()}}};
        MessageUploadQueue queue = MessageUploadQueue::through(std::make_shared<ChatSyncService>());
        const auto answer = [&](const QJsonObject &body) { return row.failing.contains(version(body)) ? 500 : 200; };
        for (const std::vector<int> &round : row.rounds) {
            for (const int v : round)
                queue.enqueue(copy(v));
            ASSERT_TRUE(processEventsUntil([&] {
                rowPeer.landWhenAllArrived(version, answer);
                return detachedTasksRunning() == 0;
            })) << row.name;
        }
        std::vector<int> sent;
        for (const QJsonObject &body : rowPeer.received())
            sent.push_back(version(body));
        EXPECT_EQ(sent, row.sent) << row.name;
        const auto kept = rowPeer.kept(QStringLiteral("m1"));
        EXPECT_EQ(kept ? std::optional<int>(version(*kept)) : std::nullopt, row.kept) << row.name;
    }
}

TEST_F(MessageUploadQueueTest, OnlyOneUploadOfAMessageIsUnderWayAndOtherMessagesDoNotWait)
{
    MessageUploadQueue queue = MessageUploadQueue::through(sync);
    queue.enqueue(copy(1));
    queue.enqueue(copy(2));
    queue.enqueue(copy(1, QStringLiteral("m2")));
    ASSERT_TRUE(processEventsUntil([&] { return peer.held() == 2; }));
    EXPECT_EQ(peer.openUploads(), 2) << "one of each message";

    EXPECT_TRUE(landEverything());
    EXPECT_EQ(keptVersion(), 2);
    EXPECT_EQ(keptVersion(QStringLiteral("m2")), 1);
}

TEST_F(MessageUploadQueueTest, AnUploadThatFailsBeforeItIsSentLetsTheNextCopyGo)
{
    int calls = 0;
    MessageUploadQueue queue(
        [&calls, sync = sync](ChatMessage message) { return refuseFirstThenUpload(calls, sync, std::move(message)); });
    queue.enqueue(copy(1));
    queue.enqueue(copy(2));
    EXPECT_TRUE(landEverything());
    EXPECT_EQ(receivedVersions(), std::vector<int>{2});
    EXPECT_EQ(keptVersion(), 2);
}
