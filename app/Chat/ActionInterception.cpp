/*
 * Supplies the interception that changes nothing, so a chat turn makes the same calls whether or
 * not a real interceptor was given. The body passes through intercept as it came and finalize only
 * strips white space at its ends; the other answers are constants.
 */
#include "app/Chat/ActionInterception.h"

namespace quillstead {

QCoro::Task<ActionInterception::InterceptResult> PassThroughActionInterception::intercept(QString text,
                                                                                          std::optional<QString>,
                                                                                          QPointer<ChatViewModel>,
                                                                                          QList<ToolCallRecord>, Phase)
{
    InterceptResult result;
    // The other fields stay empty, so the result carries no card, draft or file.
    result.rewrittenBody = std::move(text);
    co_return result;
}

QString PassThroughActionInterception::finalize(const QString &text) const
{
    return text.trimmed();
}

bool PassThroughActionInterception::shouldSuppressSilencedTurn(const QString &, const QString &, bool, bool, bool) const
{
    return false;
}

bool PassThroughActionInterception::isSilencedServerBody(const QString &) const
{
    return false;
}

QStringList PassThroughActionInterception::toolResultFileIds(const std::optional<QJsonValue> &) const
{
    return {};
}

} // namespace quillstead
