#pragma once

#include "core/Services/Account/UserSettingsHydrate.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"

#include "core/Services/Async/Completion.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <map>
#include <optional>

namespace quillstead {

// The defaults keys of the settings mirrored from the account's server-side settings.
namespace UserSettingsKeys {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
// The assistant key's stored code, under the file key "Quillstead.hotkey.keyCode" it always had.
extern const QString assistantKeyCode;
extern const QString dictationKeyCode;
extern const QString reminderSelfRecipient;
extern const QString toneConsentEnabled;
extern const QString slackMirrorState;
extern const QString onboardingCompletedAt;
extern const QString chatModel;
extern const QString catchupModel;
extern const QString dictationVocab;
extern const QString emailFooterEnabled;
extern const QString emailFormatting;

// The account the synced keys belong to; they are cleared when another account is bound.
extern const QString ownerAccount;

// Every synced key, in the order they are cleared.
const QStringList &all();
} // namespace UserSettingsKeys

// The members of the server-side settings whose writes report an outcome, as sent.
namespace UserSettingsFields {
extern const QString hotkeyKeycode;
extern const QString dictationKeycode;
extern const QString toneConsentEnabled;
extern const QString slackMirrorState;
extern const QString reminderSelfRecipient;
extern const QString emailFooterEnabled;
extern const QString chatModel;
extern const QString catchupModel;
extern const QString dictationVocab;
extern const QString onboardingCompletedAt;
} // namespace UserSettingsFields

// How the write of one setting's value to the account ended.
struct SettingsWriteOutcome
{
    enum class Kind {
        stored,   // the server answered 2xx
        refused,  // the server answered with another status
        notSent,  // not configured, signed out, no answer, or the store went away
        replaced, // a newer value of the same setting took this one's place before it was sent
    };
    Kind kind = Kind::notSent;
    std::optional<int> status; // the answer's status, when one came

    static SettingsWriteOutcome fromStatus(std::optional<int> status);
    bool isStored() const { return kind == Kind::stored; }
    bool operator==(const SettingsWriteOutcome &) const = default;
};

// The account's server-side settings ("/v1/user/settings" on the main API) and their local copy
// in the user defaults, which the rest of the application reads. Hydrate writes the server's
// answer into the defaults; each setter writes its local value at once and then sends a partial
// update whose answer changes nothing locally: the local value stands whatever the server says.
// Nothing is retried.
//
// Each setter reports how its value's write ended, and the store publishes, per setting, the outcome
// of the write that carries the setting's newest value (fieldOutcome, lastOutcome). One write per
// setting is in flight; values set meanwhile wait, each newer one replacing the one waiting, so the
// value set last is the one the server ends up with and an older write's answer is never published
// over a newer value.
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

    QCoro::Task<SettingsWriteOutcome> setAssistantKeyCode(qint64 keyCode);
    QCoro::Task<SettingsWriteOutcome> setDictationKeycode(qint64 keyCode);
    QCoro::Task<SettingsWriteOutcome> setToneConsentEnabled(bool enabled);
    QCoro::Task<SettingsWriteOutcome> setSlackMirrorState(std::optional<QString> state);
    QCoro::Task<SettingsWriteOutcome> setReminderSelfRecipient(std::optional<QString> recipient);
    // True only when the backend answered 2xx.
    QCoro::Task<bool> setContextGatherEnabled(bool enabled);
    QCoro::Task<SettingsWriteOutcome> setEmailFooterEnabled(bool enabled);
    QCoro::Task<SettingsWriteOutcome> setChatModel(std::optional<QString> model);
    QCoro::Task<SettingsWriteOutcome> setCatchupModel(std::optional<QString> model);
    QCoro::Task<SettingsWriteOutcome> setDictationVocab(QStringList terms);
    QCoro::Task<SettingsWriteOutcome> markAccountOnboardingComplete();

    // The last published outcome of the setting (a UserSettingsFields name): that of the value that
    // was newest when its answer came; none before a first write ended. A newer value on its way
    // leaves it in place until its own answer.
    std::optional<SettingsWriteOutcome> lastOutcome(const QString &field) const;
    // Sends the setting's newest value again, as the person asked after a write that did not store
    // it; notSent when nothing of the setting was ever written here.
    QCoro::Task<SettingsWriteOutcome> resend(QString field);
    // A write of the setting is in flight or waiting.
    bool isWriting(const QString &field) const;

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
    // The write of the setting's newest value ended (never sent for a value a newer one replaced).
    void fieldOutcome(const QString &field, const quillstead::SettingsWriteOutcome &outcome);

private:
    BackendRoute route() const;
    void apply(const UserSettingsHydrate &record);
    void setDidHydrate();
    void onAccountChanged();
    void reconcileAccount();
    // The one way a setter's value reaches the server: waits for the setting's write in flight.
    QCoro::Task<SettingsWriteOutcome> write(QString field, QJsonValue value);
    QCoro::Task<SettingsWriteOutcome> setModel(QString key, QString field, std::optional<QString> model);

    struct FieldWrites
    {
        quint64 newest = 0;             // the number of the newest value set
        bool inFlight = false;          // a request is out
        Completion<bool> inFlightEnded; // completed when that request ends
        std::optional<SettingsWriteOutcome> published;
        QJsonValue newestValue;              // what the newest write sends: a try again sends it once more
        quint64 newestAccountGeneration = 0; // never sent again to another account
    };

    Defaults &defaults() const { return m_defaults; }

    Defaults &m_defaults;
    bool m_didHydrate = false;
    // Bumped on every account change: answers to requests of an earlier account are dropped.
    quint64 m_accountGeneration = 0;
    std::map<QString, FieldWrites> m_writes; // node-stable: coroutines hold references across awaits
    CancellationSource m_lifetime;           // cancelled on destruction: aborts open requests
};

} // namespace quillstead
