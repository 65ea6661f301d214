#pragma once

// A reply run through the application's interceptor with an in-memory chat and the stand-in plugins,
// which never suspend: the run ends before `intercepted` returns, with no event loop. Header-only, for
// the tests and the action-tag fuzz target.

#include "app/Actions/ActionInterceptor.h"
#include "tests/support/FakeInterceptionChat.h"

#include <optional>
#include <stdexcept>

namespace quillstead::test {

struct InterceptedReply
{
    ActionInterception::InterceptResult result;
    FakeInterceptionChat chat;
};

namespace detail {

// A free coroutine on purpose: a capturing lambda called where it is made dies before its frame.
inline QCoro::Task<void> storeResult(QCoro::Task<ActionInterception::InterceptResult> task,
                                     std::optional<ActionInterception::InterceptResult> &out)
{
    out = co_await std::move(task);
}

} // namespace detail

inline InterceptedReply intercepted(const QString &reply,
                                    ActionInterception::Phase phase = ActionInterception::Phase::finishedReply,
                                    const std::optional<QString> &thread = QStringLiteral("t1"),
                                    FakeInterceptionChat chat = {})
{
    InterceptedReply out{{}, std::move(chat)};
    ActionInterceptor interceptor(ActionPluginFactory::make);
    std::optional<ActionInterception::InterceptResult> result;
    detail::storeResult(interceptor.interceptWith(reply, thread, &out.chat, {}, {}, phase), result);
    if (!result)
        throw std::logic_error("the interceptor suspended with plugins that never do");
    out.result = std::move(*result);
    return out;
}

// The kinds of what the chat received, in the order it received them.
inline QList<MessageKind> receivedKinds(const FakeInterceptionChat &chat)
{
    QList<MessageKind> out;
    for (const ChatMessage &message : chat.messages)
        out.append(message.resolvedKind());
    return out;
}

} // namespace quillstead::test
