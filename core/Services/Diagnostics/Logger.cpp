/*
 * Gives log messages their identity: it defines the logging categories, splits a category's name
 * into subsystem and category, and tracks whether the current thread is inside a fault scope. The
 * message handler in LogStore.cpp uses the last two while a message is being delivered, which
 * happens on the logging thread, so the scope must still be open when the message is written.
 */
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

LogNames::Parts LogNames::split(const char *categoryName)
{
    // A null name is read as an empty one and gives two empty parts.
    const QString name = QString::fromUtf8(categoryName ? categoryName : "");
    // Searching from the end keeps the subsystem's own dots: in "com.quillstead.chat-sync" the
    // last dot is at index 14, which gives "com.quillstead" and "chat-sync", while
    // "com.quillstead.app.analytics" falls under "com.quillstead.app".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {QString(), name};
    return {name.left(dot), name.mid(dot + 1)};
}

namespace {
// A count rather than a flag, so that leaving an inner scope does not end the outer one: 2 drops
// to 1 and is still active. It is per thread, so a fault on one thread does not raise another
// thread's critical messages.
thread_local int t_faultScopes = 0;
}

// qCFault opens the scope in its loop's initialiser, so it covers the qCCritical in the body;
// once() is true on the first test and false on the second, which ends the loop.
FaultLevelScope::FaultLevelScope()
{
    ++t_faultScopes;
}

// Must run on the thread that opened the scope, since each thread has its own count.
FaultLevelScope::~FaultLevelScope()
{
    --t_faultScopes;
}

bool FaultLevelScope::isActive()
{
    return t_faultScopes > 0;
}

namespace Log {

// Q_LOGGING_CATEGORY defines a function holding a function-local static: created on first call,
// once, even when two threads call it at the same time.
Q_LOGGING_CATEGORY(auth, "com.quillstead.auth")
Q_LOGGING_CATEGORY(hotkey, "com.quillstead.hotkey")
Q_LOGGING_CATEGORY(recorder, "com.quillstead.recorder")
Q_LOGGING_CATEGORY(delegation, "com.quillstead.delegation")
Q_LOGGING_CATEGORY(app, "com.quillstead.app")
Q_LOGGING_CATEGORY(perms, "com.quillstead.perms")
Q_LOGGING_CATEGORY(chat, "com.quillstead.chat")
Q_LOGGING_CATEGORY(chatSync, "com.quillstead.chat-sync")
Q_LOGGING_CATEGORY(contacts, "com.quillstead.contacts")
Q_LOGGING_CATEGORY(contactsSync, "com.quillstead.contacts-sync")
Q_LOGGING_CATEGORY(vaultClient, "com.quillstead.vault-client")
Q_LOGGING_CATEGORY(skillsClient, "com.quillstead.skills-client")
Q_LOGGING_CATEGORY(skillsStore, "com.quillstead.skills-store")
Q_LOGGING_CATEGORY(learnedMemory, "com.quillstead.learned-memory")
Q_LOGGING_CATEGORY(contextGather, "com.quillstead.context-gather")
Q_LOGGING_CATEGORY(calendarSync, "com.quillstead.calendar-sync")
Q_LOGGING_CATEGORY(remindersSync, "com.quillstead.reminders-sync")
Q_LOGGING_CATEGORY(attachment, "com.quillstead.attachment")
Q_LOGGING_CATEGORY(attachmentExtract, "com.quillstead.attachment-extract")
Q_LOGGING_CATEGORY(catchup, "com.quillstead.catchup")
Q_LOGGING_CATEGORY(turnRecall, "com.quillstead.turn-recall")
Q_LOGGING_CATEGORY(omi, "com.quillstead.omi")
Q_LOGGING_CATEGORY(vad, "com.quillstead.vad")
Q_LOGGING_CATEGORY(async, "com.quillstead.async")
Q_LOGGING_CATEGORY(keychain, "com.quillstead.keychain", QtInfoMsg)
Q_LOGGING_CATEGORY(userSettings, "com.quillstead.user-settings")
Q_LOGGING_CATEGORY(seedDefaults, "com.quillstead.seed-defaults")
Q_LOGGING_CATEGORY(updates, "com.quillstead.updates")
Q_LOGGING_CATEGORY(team, "com.quillstead.team")
Q_LOGGING_CATEGORY(teamInvite, "com.quillstead.team-invite")
Q_LOGGING_CATEGORY(referralInvite, "com.quillstead.referral-invite")
Q_LOGGING_CATEGORY(feedback, "com.quillstead.feedback")
Q_LOGGING_CATEGORY(clientLog, "com.quillstead.clientlog")
Q_LOGGING_CATEGORY(hang, "com.quillstead.hang")
Q_LOGGING_CATEGORY(perf, "com.quillstead.perf")
Q_LOGGING_CATEGORY(orgPolicy, "com.quillstead.org-policy")
Q_LOGGING_CATEGORY(design, "com.quillstead.design")
Q_LOGGING_CATEGORY(mainPane, "com.quillstead.main-pane")
Q_LOGGING_CATEGORY(mailThread, "com.quillstead.mail-thread")
Q_LOGGING_CATEGORY(toneSync, "com.quillstead.tone-sync")
Q_LOGGING_CATEGORY(contactsMirror, "com.quillstead.contacts-mirror")
Q_LOGGING_CATEGORY(notifications, "com.quillstead.notifications")
Q_LOGGING_CATEGORY(cronPlugin, "com.quillstead.cron-plugin")
Q_LOGGING_CATEGORY(remindersStore, "com.quillstead.reminders-store")
Q_LOGGING_CATEGORY(scheduledStore, "com.quillstead.scheduled-store")
Q_LOGGING_CATEGORY(remindersView, "com.quillstead.reminders-view")
Q_LOGGING_CATEGORY(externalTasks, "com.quillstead.external-tasks")
Q_LOGGING_CATEGORY(tasksView, "com.quillstead.tasks-view")
Q_LOGGING_CATEGORY(appNav, "com.quillstead.app-nav")
Q_LOGGING_CATEGORY(usageAnalytics, "com.quillstead.app.analytics")
Q_LOGGING_CATEGORY(screenContext, "com.quillstead.screen-context")
Q_LOGGING_CATEGORY(voiceLog, "com.quillstead.voice-log")
Q_LOGGING_CATEGORY(hud, "com.quillstead.hud")

} // namespace Log

} // namespace quillstead
