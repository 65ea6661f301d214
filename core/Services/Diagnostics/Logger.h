#pragma once

#include <QLoggingCategory>
#include <QString>
#include <utility>

namespace quillstead {

// Logging categories are named "<subsystem>.<category>": "com.quillstead.auth" is category "auth" of
// the subsystem "com.quillstead". Category words never contain a dot, so the last dot separates them.
namespace LogNames {

// The application's log subsystem; its error and fault entries leave the machine with the client log.
inline constexpr char subsystem[] = "com.quillstead";
// The subsystem of the few loggers whose entries stay local (analytics bootstrap, integrations client).
inline constexpr char appSubsystem[] = "com.quillstead.app";

struct Parts
{
    QString subsystem;
    QString category;
};

// A name without a dot ("default", Qt's own "js") has an empty subsystem.
Parts split(const char *categoryName);

} // namespace LogNames

// Every logging category of the product, one per area, declared here and nowhere else. Each is
// created on its first use (thread-safe) and lives until the process ends: qCWarning(Log::auth, "...").
// Values that are secret or private are logged at debug level or not at all: debug entries never
// reach the in-process log store or the client log.
namespace Log {

Q_DECLARE_LOGGING_CATEGORY(auth)              // sign-in, token refresh, the sign-in callback
Q_DECLARE_LOGGING_CATEGORY(hotkey)            // global hot keys and the Escape key
Q_DECLARE_LOGGING_CATEGORY(recorder)          // microphone selection and recording
Q_DECLARE_LOGGING_CATEGORY(delegation)        // reserved
Q_DECLARE_LOGGING_CATEGORY(app)               // coordinator, transcription, main window, vault requests
Q_DECLARE_LOGGING_CATEGORY(perms)             // reserved
Q_DECLARE_LOGGING_CATEGORY(chat)              // the core chat-sessions client
Q_DECLARE_LOGGING_CATEGORY(chatSync)          // the chat sync client
Q_DECLARE_LOGGING_CATEGORY(calendarSync)      // "com.quillstead.calendar-sync": the upload of this computer's events
Q_DECLARE_LOGGING_CATEGORY(remindersSync)     // "com.quillstead.reminders-sync": the upload of its reminders
Q_DECLARE_LOGGING_CATEGORY(attachment)        // attachment upload, download and cache
Q_DECLARE_LOGGING_CATEGORY(attachmentExtract) // files the assistant wrote into its reply
Q_DECLARE_LOGGING_CATEGORY(catchup)           // loading the chat and catch-up decisions
Q_DECLARE_LOGGING_CATEGORY(turnRecall)        // cancelled and interrupted chat turns
Q_DECLARE_LOGGING_CATEGORY(omi)               // the Bluetooth wearable microphone
Q_DECLARE_LOGGING_CATEGORY(vad)               // the voice-activity detector
Q_DECLARE_LOGGING_CATEGORY(async)             // failures of detached tasks
Q_DECLARE_LOGGING_CATEGORY(keychain)          // the keychain layer; debug lines are off unless the rules enable them
Q_DECLARE_LOGGING_CATEGORY(userSettings)
Q_DECLARE_LOGGING_CATEGORY(seedDefaults)
Q_DECLARE_LOGGING_CATEGORY(updates) // client update checks and the update driver
Q_DECLARE_LOGGING_CATEGORY(team)
Q_DECLARE_LOGGING_CATEGORY(feedback)
Q_DECLARE_LOGGING_CATEGORY(clientLog)      // "com.quillstead.clientlog"
Q_DECLARE_LOGGING_CATEGORY(hang)           // the hang monitor
Q_DECLARE_LOGGING_CATEGORY(perf)           // the performance trace
Q_DECLARE_LOGGING_CATEGORY(orgPolicy)      // the organisation policy store
Q_DECLARE_LOGGING_CATEGORY(design)         // design tokens: fonts and symbol glyphs
Q_DECLARE_LOGGING_CATEGORY(mainPane)       // "com.quillstead.main-pane": which screen the main pane shows
Q_DECLARE_LOGGING_CATEGORY(mailThread)     // "com.quillstead.mail-thread": the mail thread client; never a token
Q_DECLARE_LOGGING_CATEGORY(toneSync)       // "com.quillstead.tone-sync": the writing-tone upload; never a text
Q_DECLARE_LOGGING_CATEGORY(contactsMirror) // "com.quillstead.contacts-mirror": routing facts mirrored to the backend
Q_DECLARE_LOGGING_CATEGORY(teamInvite)     // "com.quillstead.team-invite": the team panel's failed calls
Q_DECLARE_LOGGING_CATEGORY(referralInvite) // "com.quillstead.referral-invite": the referral panel's failed calls
Q_DECLARE_LOGGING_CATEGORY(notifications)  // "com.quillstead.notifications": local notifications and reminders
Q_DECLARE_LOGGING_CATEGORY(cronPlugin)     // "com.quillstead.cron-plugin": saving scheduled jobs
Q_DECLARE_LOGGING_CATEGORY(remindersStore) // "com.quillstead.reminders-store": the reminders list; titles at debug only
Q_DECLARE_LOGGING_CATEGORY(scheduledStore) // "com.quillstead.scheduled-store": the scheduled jobs; ids only
Q_DECLARE_LOGGING_CATEGORY(remindersView)  // "com.quillstead.reminders-view": the reminders screen's counts
Q_DECLARE_LOGGING_CATEGORY(externalTasks)  // "com.quillstead.external-tasks": fetches and completions; never a title
Q_DECLARE_LOGGING_CATEGORY(tasksView)      // "com.quillstead.tasks-view": the tasks screen's counts
Q_DECLARE_LOGGING_CATEGORY(appNav)         // "com.quillstead.app-nav": the navigation rows' taps and counts
// "com.quillstead.app.analytics": of the local subsystem, so its entries stay on the machine.
Q_DECLARE_LOGGING_CATEGORY(usageAnalytics)
// The contact memory and the directory feeds; names and addresses at debug only.
Q_DECLARE_LOGGING_CATEGORY(contacts)
// "com.quillstead.contacts-sync": the roster upload.
Q_DECLARE_LOGGING_CATEGORY(contactsSync)
// "com.quillstead.screen-context": reading the focused window for dictation; never the text read.
Q_DECLARE_LOGGING_CATEGORY(screenContext)
// "com.quillstead.voice-log": the history of spoken turns; ids and route labels, never transcripts.
Q_DECLARE_LOGGING_CATEGORY(voiceLog)
// "com.quillstead.hud": the floating voice panel's placement and showing.
Q_DECLARE_LOGGING_CATEGORY(hud)
// "com.quillstead.vault-client": the password vault's requests; never a login's secrets.
Q_DECLARE_LOGGING_CATEGORY(vaultClient)
// "com.quillstead.skills-client": the skills backend client; ids and statuses, never a skill's text.
Q_DECLARE_LOGGING_CATEGORY(skillsClient)
// "com.quillstead.skills-store": the skills store's refreshes and failures.
Q_DECLARE_LOGGING_CATEGORY(skillsStore)
// "com.quillstead.learned-memory" and "com.quillstead.context-gather": the memory clients; never a fact's text.
Q_DECLARE_LOGGING_CATEGORY(learnedMemory)
Q_DECLARE_LOGGING_CATEGORY(contextGather)

} // namespace Log

// Qt has no fault level short of qFatal, which aborts. A message written inside a FaultLevelScope
// (on the same thread) is kept as a fault: qCFault(Log::app, "...") prints like qCCritical.
class FaultLevelScope
{
public:
    FaultLevelScope();
    ~FaultLevelScope();
    FaultLevelScope(const FaultLevelScope &) = delete;
    FaultLevelScope &operator=(const FaultLevelScope &) = delete;

    static bool isActive();
    // Lets the scope drive a one-pass for loop (the macro below).
    bool once() { return !std::exchange(m_done, true); }

private:
    bool m_done = false;
};

#define qCFault(category, ...)                                                                                         \
    for (::quillstead::FaultLevelScope quillsteadFaultScope; quillsteadFaultScope.once();)                             \
    qCCritical(category, __VA_ARGS__)

} // namespace quillstead
