#include "core/Chat/Catchup/CatchupContextRegistry.h"

#include "core/Chat/Catchup/SlackContextClient.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace quillstead::CatchupContextRegistry {

namespace {

struct State
{
    QMutex lock;
    QHash<QString, Factory> factories{{QStringLiteral("slack"), slackFactory()}};
};

State &state()
{
    static State s;
    return s;
}

QCoro::Task<CatchupEarlierPage> slackPage(QString channelId, std::optional<QString> account, QString cursor)
{
    SlackContextClient client;
    co_return co_await client.page(std::move(channelId), std::move(cursor), std::move(account), 5);
}

} // namespace

Factory slackFactory()
{
    return [](const CatchupDraftPayload &payload) -> std::optional<Loader> {
        if (!payload.replyTarget || !payload.replyTarget->slackChannelId
            || payload.replyTarget->slackChannelId->isEmpty())
            return std::nullopt;
        const QString channelId = *payload.replyTarget->slackChannelId;
        const std::optional<QString> account = payload.replyTarget->account;
        // A plain lambda forwarding to a coroutine function: nothing the frame needs dies with it.
        return Loader(
            [channelId, account](QString cursor) { return slackPage(channelId, account, std::move(cursor)); });
    };
}

void registerFactory(const QString &channel, Factory factory)
{
    State &s = state();
    const QMutexLocker locker(&s.lock);
    s.factories.insert(channel, std::move(factory));
}

std::optional<Loader> loader(const CatchupDraftPayload &payload)
{
    if (!payload.context || !payload.context->canLoadEarlier())
        return std::nullopt;
    Factory factory;
    {
        State &s = state();
        const QMutexLocker locker(&s.lock);
        factory = s.factories.value(payload.channel);
    }
    if (!factory)
        return std::nullopt;
    return factory(payload);
}

void resetForTests()
{
    State &s = state();
    const QMutexLocker locker(&s.lock);
    const Factory slack = s.factories.value(QStringLiteral("slack"));
    s.factories.clear();
    if (slack)
        s.factories.insert(QStringLiteral("slack"), slack);
}

} // namespace quillstead::CatchupContextRegistry
