#include "app/Chat/MessagesCatchupContextLoaders.h"

#include "core/Chat/Catchup/CatchupContextRegistry.h"
#include "core/Chat/Catchup/ChatDBReader.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Messages/MessagesDatabase.h"

#include <QThreadPool>

#include <functional>

namespace quillstead::MessagesCatchupContextLoaders {

namespace {

QCoro::Task<CatchupEarlierPage> readPage(QString databasePath, QThreadPool *pool, QString sender, QString cursor)
{
    QThreadPool &runner = pool ? *pool : *QThreadPool::globalInstance();
    std::function<CatchupEarlierPage()> readPage = [databasePath, sender, cursor] {
        const QString path = databasePath.isEmpty() ? MessagesDatabase::path() : databasePath;
        return ChatDBReader(path).earlierContextPage(cursor, sender);
    };
    co_return co_await runOffThread<CatchupEarlierPage>(runner, std::move(readPage));
}

} // namespace

void registerLoader(const QString &databasePath, QThreadPool *pool)
{
    CatchupContextRegistry::registerFactory(
        QStringLiteral("imessage"),
        [databasePath, pool](const CatchupDraftPayload &payload) -> std::optional<CatchupContextRegistry::Loader> {
            if (!payload.context || !payload.context->before || payload.context->before->isEmpty())
                return std::nullopt;
            const QString sender = payload.sender;
            return CatchupContextRegistry::Loader([databasePath, pool, sender](QString cursor) {
                return readPage(databasePath, pool, sender, std::move(cursor));
            });
        });
}

} // namespace quillstead::MessagesCatchupContextLoaders
