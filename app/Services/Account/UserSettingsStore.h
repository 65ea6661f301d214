#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Account/UserSettingsHydrate.h"

#include <QJsonObject>
#include <QObject>
#include <QCoro/QCoroTask>
#include <optional>

namespace quillstead {

// The defaults keys of the settings mirrored from the account's server-side settings.
namespace UserSettingsKeys {
inline const QString hotkeyKeyCode = QStringLiteral("Quillstead.hotkey.keyCode");
inline const QString dictationKeyCode = QStringLiteral("Quillstead.hotkey.dictationKeyCode");
inline const QString reminderSelfRecipient = QStringLiteral("quillstead.reminder.selfRecipient");
inline const QString toneConsentEnabled = QStringLiteral("quillstead.tone.consent_enabled");
inline const QString slackMirrorState = QStringLiteral("quillstead.slack_mirror.state.v2");
inline const QString onboardingCompletedAt = QStringLiteral("quillstead.account.onboarding_completed_at");
inline const QString chatModel = QStringLiteral("quillstead.model.chat");
inline const QString catchupModel = QStringLiteral("quillstead.model.catchup");
inline const QString dictationVocab = QStringLiteral("quillstead.dictation.vocab");
inline const QString emailFooterEnabled = QStringLiteral("quillstead.email.footer_enabled");
inline const QString emailFormatting = QStringLiteral("quillstead.email.formatting");

// The account the synced keys belong to; they are cleared when another account is bound.
inline const QString ownerAccount = QStringLiteral("quillstead.user_settings.account");

// Every synced key, in the order they are cleared.
const QStringList &all();
} // namespace UserSettingsKeys

// The account's server-side settings ("/v1/user/settings" on the main API) and their local copy
// in the user defaults, which the rest of the application reads. Hydrate writes the server's
// answer into the defaults; each setter writes its local value at once and then sends a partial
// update whose answer changes nothing. Nothing is retried or queued.
//
// The local copy belongs to one account: when the bound account changes (while the store runs or
// between runs) every synced key is cleared, and an answer that arrives for the previous account
// is dropped.
// Lives on the main thread; one shared instance.
class UserSettingsStore : public QObject
{
    Q_OBJECT
public:
    explicit UserSettingsStore(Defaults &defaults = Defaults::shared(), QObject *parent = nullptr);
    ~UserSettingsStore() override;

    static UserSettingsStore &shared();

    // False until the first hydrate attempt ends, whatever its outcome; never false again.
    bool didHydrate() const { return m_didHydrate; }

    QCoro::Task<void> hydrate();
    // Sends `fields` as a partial update (null values clear settings); the HTTP status, or none
    // when nothing was sent or no answer came.
    QCoro::Task<std::optional<int>> putStatus(QJsonObject fields);

    QCoro::Task<void> setHotkeyKeycode(qint64 keyCode);
    QCoro::Task<void> setDictationKeycode(qint64 keyCode);
    QCoro::Task<void> setToneConsentEnabled(bool enabled);
    QCoro::Task<void> setSlackMirrorState(std::optional<QString> state);
    QCoro::Task<void> setReminderSelfRecipient(std::optional<QString> recipient);
    // True only when the backend answered 2xx.
    QCoro::Task<bool> setContextGatherEnabled(bool enabled);
    QCoro::Task<void> setEmailFooterEnabled(bool enabled);
    QCoro::Task<void> setChatModel(std::optional<QString> model);
    QCoro::Task<void> setCatchupModel(std::optional<QString> model);
    QCoro::Task<void> setDictationVocab(QStringList terms);
    QCoro::Task<void> markAccountOnboardingComplete();

    bool emailFooterEnabled() const;
    std::optional<QString> accountOnboardingCompletedAt() const;
    std::optional<QString> chatModelId() const;
    std::optional<QString> catchupModelId() const;

    // Removes every synced key.
    void clearAllCachedSettings();

Q_SIGNALS:
    // After applying an answer, after the setters that say so, and when didHydrate is set.
    void changed();
    void didHydrateChanged();

private:
    BackendRoute route() const;
    void apply(const UserSettingsHydrate &record);
    void setDidHydrate();
    void onAccountChanged();
    void reconcileAccount();
    QCoro::Task<void> send(QJsonObject fields);
    QCoro::Task<void> setModel(QString key, const char *memberName, std::optional<QString> model);

    Defaults &defaults() const { return m_defaults; }

    Defaults &m_defaults;
    bool m_didHydrate = false;
    // Bumped on every account change: answers to requests of an earlier account are dropped.
    quint64 m_accountGeneration = 0;
    CancellationSource m_lifetime; // cancelled on destruction: aborts open requests
};

} // namespace quillstead
