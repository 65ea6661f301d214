#pragma once

#include "app/Chat/TurnRunner.h"
#include "core/Actions/ActionTags/ToolTurnCapture.h"
#include "core/Chat/Transport/StreamRunAccumulator.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

// One running turn. It ends itself when the coroutine holding it leaves, by whatever exit (a
// co_return, a throw, the runner gone), so the thread's queue always moves on.
struct TurnRunner::Run
{
    Run(TurnRunner &runner, QString threadId, std::optional<QString> userMessageId)
        : runner(&runner)
        , threadId(std::move(threadId))
        , userMessageId(std::move(userMessageId))
    {
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;
    ~Run();

    QPointer<TurnRunner> runner; // null once the runner is gone: then nothing is left to end
    QString threadId;
    std::optional<QString> userMessageId;
    QString placeholderId;
    qsizetype placeholderHint = -1; // where the placeholder stood last; checked before use
    StreamRunAccumulator accumulator;
    ToolTurnCapture toolCalls;
    QStringList resultFileIds;
    bool waking = false;
    bool tooLong = false; // the reply passed the stream's limit: what was kept is shown as cut
    // Deltas that changed the placeholder, or its live status, since the thread or liveStatusChanged
    // last heard of it; announced once before the turn yields to the event loop or handles any other
    // event. Each announcement redraws the thread, so never one per delta.
    bool messagesUnannounced = false;
    bool liveStatusUnannounced = false;
};

} // namespace quillstead
