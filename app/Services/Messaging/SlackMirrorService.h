#pragma once

#include "app/Services/Messaging/SlackMirrorChat.h"
#include "core/Actions/Appliers/SlackMirrorState.h"
#include "core/Actions/Appliers/SlackTokenService.h"
#include "core/Actions/Appliers/SlackWebApi.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Config/SharedInstance.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class Defaults;

// Copies what the other side writes in a Slack conversation that a delegated draft went to into the
// chat thread that sent it: each new message becomes an external reply, the thread is marked as
// having one, and a notification is shown. One polling task per signed-in session, every 15 s after
// a pass ends. What it has read is kept per thread and conversation in the user defaults, written at
// every change; the copy in the synced user settings is sent once per pass, registration or
// eviction that changed it. Marks move only past messages that reached the chat; the user's own
// messages are never mirrored but are read past. Main thread.
class SlackMirrorService
{
public:
    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString defaultsKey;
    static const QString teamsDefaultsKey;
    static constexpr std::chrono::seconds pollInterval{15};
    static constexpr double backfillWindowSeconds = 604800;

    // Where the synced copy goes; the application's user settings store by default.
    using SettingsUpload = std::function<void(const QString &stateJson)>;

    // The shared user defaults (read at each use) and the user settings store.
    SlackMirrorService();
    SlackMirrorService(Defaults &defaults, SettingsUpload upload, std::optional<QString> slackHost = std::nullopt);
    virtual ~SlackMirrorService();
    SlackMirrorService(const SlackMirrorService &) = delete;
    SlackMirrorService &operator=(const SlackMirrorService &) = delete;

    static SlackMirrorService &shared() { return SharedInstance<SlackMirrorService>::get(); }

    // attach(), then polling unless it runs.
    virtual void start(SlackMirrorChat &chat);
    // Remembers the chat (until it goes: polling stops then) and reloads the stored state; nothing
    // stored is nothing mirrored, whatever an earlier account left in memory.
    void attach(SlackMirrorChat &chat);
    // Cancels the polling task (sign-out); the state stays.
    virtual void stopPolling();
    // Forgets every conversation of a deleted thread.
    virtual void evict(const QString &threadId);
    // Registers the thread's conversation from the message `ts` on; the first registration wins.
    virtual void setSeenTs(const QString &threadId, const QString &channelId, const QString &ts,
                           const std::optional<QString> &teamId);

    // One pass over the mirrored threads; nothing while another pass runs. `stop` ends it early
    // (its requests too).
    QCoro::Task<void> pollOnce(CancellationToken stop = {});
    bool isPolling() const;

    const SlackMirrorStateMap &state() const { return m_state; }
    const QMap<QString, QString> &threadTeams() const { return m_threadTeams; }
    // How many synced copies were sent; for tests and the benchmark.
    int settingsUploads() const { return m_uploads; }
    SlackTokenService &tokens() { return m_tokens; }

private:
    struct PollEntry
    {
        QString threadId;
        QString channelId;
        QString stateKey;
    };

    SlackMirrorChat *chat() const;
    void loadState();
    void persistState();
    void persistTeams();
    void flushUpload();
    QCoro::Task<void> pollGroup(std::optional<QString> team, QList<PollEntry> entries, CancellationToken stop);
    QCoro::Task<bool> backfill(PollEntry entry, QString ourSendTs, SlackToken token, CancellationToken stop);
    QCoro::Task<SlackWebApi::Listing> fetch(QString method, QUrlQuery query, QString token, QString label,
                                            QString channelId, CancellationToken stop);
    // The newest timestamp read past, or none; mirrors what has text and is not the user's own.
    std::optional<QString> ingest(const QList<SlackWebApi::ListedMessage> &messages, const QString &threadId,
                                  const QString &oldest, const std::optional<QString> &skipParentTs,
                                  const QString &selfUserId);
    void storeMark(const QString &key, QString SlackMirrorThreadState::*mark, const std::optional<QString> &ts);
    void mirror(const QString &threadId, const QString &text, const QString &ts, const QString &fallbackSender);

    Defaults &defaults() const;

    Defaults *m_defaults = nullptr; // none: the shared defaults at each use
    SettingsUpload m_upload;
    std::optional<QString> m_host; // none: the configured host at each request
    SlackTokenService m_tokens;
    SlackMirrorStateMap m_state;
    SlackMirrorCoding::StateEncoder m_encoder; // written after every change
    QMap<QString, QString> m_threadTeams;
    SlackMirrorChat *m_chat = nullptr;
    QPointer<QObject> m_chatObject; // set when the chat is a QObject: it tells when the chat goes
    bool m_chatIsObject = false;
    QObject m_watch; // context of the chat's destroyed() connection
    bool m_uploadPending = false;
    bool m_passRunning = false;
    int m_uploads = 0;
    std::unique_ptr<CancellationSource> m_polling;
    CancellationSource m_lifetime;
};

} // namespace quillstead
