#pragma once

#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatSyncService.h"
#include "app/Chat/ChatViewModel.h"
#include "core/Services/Http/HttpClient.h"
#include "tests/support/ChatKeyFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingMessaging.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedActionInterception.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/ScriptedTurnSource.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/ChatRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace quillstead::test {

// The time of stored fixtures: 2026-01-10 08:00 UTC plus `minute` minutes (before the manual clock's now).
inline QDateTime fixtureTime(int minute)
{
    return QDateTime(QDate(2026, 1, 10), QTime(8, 0), Qt::UTC).addSecs(minute * 60);
}

// A thread created at minute 0, titled after its recipient (or its id).
inline ChatSession fixtureThread(const QString &id, int updatedMinute,
                                 std::optional<ThreadChannel> channel = ThreadChannel::slack,
                                 std::optional<QString> recipient = std::nullopt,
                                 std::optional<bool> pinned = std::nullopt)
{
    ChatSession s;
    s.id = id;
    s.title = recipient.value_or(id);
    s.createdAt = fixtureTime(0);
    s.updatedAt = fixtureTime(updatedMinute);
    s.channel = channel;
    s.recipientName = std::move(recipient);
    s.pinned = pinned;
    return s;
}

inline ChatMessage fixtureMessage(const QString &id, const QString &threadId, int minute,
                                  MessageRole role = MessageRole::user, const QString &body = QStringLiteral("hello"))
{
    return ChatMessage(id, threadId, role, body, MessageStatus::sent, fixtureTime(minute));
}

// A chat view model of a signed-in account whose chat API is the loopback stand-in: its own store
// in a temporary folder, a manual clock (the 30 s pull loop never fires by itself), scripted turns
// and interception, and recorders for notifications and the Slack mirror. The pull at construction is refused at its first request,
// so each test pulls exactly when it means to; `secondDevice` talks to the same account on the
// stand-in as another computer would.
class ChatViewModelHarness
{
public:
    explicit ChatViewModelHarness(bool syncConfigured = true)
        : backendStarted(backend.start())
        , config(syncConfigured ? QHash<QString, QString>{{QStringLiteral("CHAT_API_BASE_URL"), backend.baseUrl()}}
                                : QHash<QString, QString>{})
    {
    }

    ~ChatViewModelHarness()
    {
        vm.reset();
        // Uploads and turns still under way end now, so their frames let go of what they hold.
        settleDetachedTasks();
        // An idle connection would hold a thread of the stand-in until its read timeout.
        qobject_cast<QNetworkAccessManager *>(HttpClient::networkManager())->clearConnectionCache();
    }

    // Builds the view model over what the store holds now.
    ChatViewModel &make()
    {
        const bool configured = config.config.value(QStringLiteral("CHAT_API_BASE_URL")).has_value();
        if (configured)
            devbackend::scriptChatApiAnswers(backend, {{503, R"({"error":"not yet"})"}});
        ChatViewModel::Collaborators with;
        with.store = &store;
        with.defaults = &env.defaults.store();
        with.sync = std::make_shared<ChatSyncService>();
        with.streaming = turns;
        with.interception = interception;
        with.plugins = plugins;
        vm = std::make_unique<ChatViewModel>(std::move(with));
        if (configured)
            processEventsUntil([&] { return requestsTo("GET", "/chat/sessions") > 0; });
        backend.clearRequests();
        return *vm;
    }

    // The requests the stand-in saw whose method and path are these.
    int requestsTo(const std::string &method, const std::string &path) const
    {
        int count = 0;
        for (const auto &seen : backend.requests())
            count += seen.method == method && seen.path == path ? 1 : 0;
        return count;
    }
    // Spins the event loop until the stand-in has seen such a request; false after the limit.
    bool waitForRequest(const std::string &method, const std::string &path, int count = 1)
    {
        return processEventsUntil([&] { return requestsTo(method, path) >= count; });
    }

    ScopedChatEnvironment env;
    ScopedManualClock clock;
    devbackend::DevBackend backend;
    bool backendStarted = false;
    ScopedAppConfig config;
    ScopedTokenProvider tokens;
    RecordingNotificationService notifications;
    RecordingSlackMirror slackMirror;
    ChatStore store;
    std::shared_ptr<ScriptedTurnSource> turns = std::make_shared<ScriptedTurnSource>();
    std::shared_ptr<ScriptedActionInterception> interception = std::make_shared<ScriptedActionInterception>();
    ActionPluginFactory::Make plugins; // the application's own when empty
    ChatSyncService secondDevice;
    std::unique_ptr<ChatViewModel> vm;
};

} // namespace quillstead::test
