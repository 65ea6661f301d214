#pragma once

#include "core/Actions/Mail/BookingViewSource.h"
#include "core/Services/Async/Completion.h"

#include <QList>

namespace quillstead::test {

// Answers booking view fetches as the test says: each fetch records its token and waits until the
// test answers it; a cancelled token ends the wait with nothing, as the live fetch's aborted reply.
class ScriptedBookingViewSource final : public BookingViewSource
{
public:
    struct Call
    {
        QString token;
        CancellationToken cancel;
        Completion<std::optional<BookingView>> answer;
    };

    QCoro::Task<std::optional<BookingView>> fetch(QString token, CancellationToken cancel) override
    {
        Completion<std::optional<BookingView>> answer;
        calls.append({token, cancel, answer});
        const CancellationRegistration registration = cancel.onCancelled([answer] { answer.complete(std::nullopt); });
        std::optional<BookingView> view = co_await answer.wait();
        co_return cancel.isCancelled() ? std::nullopt : view;
    }

    // Answers the oldest unanswered call.
    void answer(const std::optional<BookingView> &view)
    {
        for (Call &call : calls) {
            if (call.answer.complete(view))
                return;
        }
    }

    QList<Call> calls;
};

} // namespace quillstead::test
