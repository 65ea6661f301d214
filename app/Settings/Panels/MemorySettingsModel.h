#pragma once

#include "core/Services/Config/SettingsTabs.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Memory/LearnedMemoryRules.h"
#include "core/Services/Memory/MemoryValues.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace quillstead {

class LearnedMemoryDigest;
class UserSettingsStore;

// The backend and the application; each call throws on failure (the memory calls a
// LearnedMemoryClient::Failure, so that 404 can be told apart).
struct MemorySettingsCalls
{
    std::function<QCoro::Task<LearnedMemoryResponse>()> fetch;
    std::function<QCoro::Task<void>()> postSeen;
    std::function<QCoro::Task<LearnedFact>(QString id, QString text)> editFact;
    std::function<QCoro::Task<void>(QString id)> deleteFact;
    std::function<QCoro::Task<void>(QString term)> removeTerm;
    std::function<QCoro::Task<GatherEnvelope>()> fetchGather;
    // True when the server stored the value.
    std::function<QCoro::Task<bool>(bool enabled)> setGatherEnabled;
    // The sidebar digest's new count goes to 0.
    std::function<void()> markSeen;
    // Asks the application to read the user's accounts now.
    std::function<void()> readNow;
    std::function<void(const QString &event, const AnalyticsProperties &properties)> capture;

    // The learned-memory and gather clients, the digest, the settings store, the notification
    // hub and the analytics facade.
    static MemorySettingsCalls live(LearnedMemoryDigest &digest, UserSettingsStore &settings);
};

// The state of the memory settings tab: one fetch of the learned memory when the panel is shown, a
// working copy changed only by the server's answers to an edit, a delete or a term removal (status
// 404 meaning already gone), one item call at a time, and the consent to read the user's accounts.
// Consent writes are serialised: the newest choice waits for the one in flight and only the last is
// sent; when the last write is refused the switch goes back to the server's value with a line.
// Main thread. Every task holds a QPointer and applies nothing once the model is gone.
class MemorySettingsModel final : public QObject
{
    Q_OBJECT
public:
    enum class Phase { loading, failed, loaded };
    // How an item call ended: only status 404 is told apart from other failures.
    enum class CallOutcome { ok, gone, failed };

    using Calls = MemorySettingsCalls;

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString loadFailedText;
    static const QString alreadyRemovedText;
    static const QString saveFailedText;
    static const QString deleteFailedText;
    static const QString removeFailedText;
    static const QString consentFailedText;
    static const QString consentCheckingText;
    static const QString consentUnknownText;

    MemorySettingsModel(MemoryViewSource source, Calls calls, QObject *parent = nullptr);

    MemoryViewSource source() const { return m_source; }
    Phase phase() const { return m_phase; }
    const LearnedMemoryResponse &memory() const { return m_memory; }
    const std::optional<QString> &editingId() const { return m_editingId; }
    const QString &draft() const { return m_draft; }
    const std::optional<QString> &busyId() const { return m_busyId; }
    const std::optional<LearnedFact> &pendingDelete() const { return m_pendingDelete; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    // The fact the error is about, when it is one fact's: its row says it, where the person looks.
    const std::optional<QString> &errorFactId() const { return m_errorFactId; }
    const std::optional<bool> &gatherEnabled() const { return m_gatherEnabled; }
    // The line under the consent switch after a refused change.
    const std::optional<QString> &gatherError() const { return m_gatherError; }
    // The server's answer about the consent is still awaited.
    bool gatherChecking() const { return m_gatherChecking; }

    static QString termBusyId(const LearnedTerm &term) { return QStringLiteral("term:") + term.term; }
    bool isBusy() const { return m_busyId.has_value(); }
    // No facts and no terms: the panel shows its empty state.
    bool isEmpty() const { return m_memory.facts.isEmpty() && m_memory.learnedTerms.isEmpty(); }
    // "Ondi has learned 3 things about how you work".
    QString headerTitle() const;
    LearnedFactEditValidation draftValidation() const;
    // Valid, different from the fact's text and nothing running.
    bool canSave() const;

    // Fetches the memory (the spinner first), then reports the view, sends the mark-seen request
    // and reads the consent. Also "Try again".
    void load();

    void startEdit(const QString &factId);
    void setDraft(const QString &draft);
    void cancelEdit();
    void save();
    void askDelete(const QString &factId);
    void keep();
    void confirmDelete();
    void removeTerm(const QString &term);

    // Ignored while the consent is unknown.
    void setGatherEnabled(bool enabled);
    void readNow();

Q_SIGNALS:
    void phaseChanged();
    // Facts or terms came, went or changed: the list is laid out again.
    void memoryChanged();
    // editingId, busyId or the draft's check changed: rows update in place.
    void rowsChanged();
    void pendingDeleteChanged();
    void errorTextChanged();
    void gatherChanged();

private:
    void setError(std::optional<QString> text, std::optional<QString> factId = std::nullopt);
    void setBusy(std::optional<QString> id);
    void removeFacts(const QString &id);
    void removeTerms(const QString &term);
    void fetchGather();
    // The end of a delete or a term removal; `outcome` is the call's (ok, gone or failed).
    void finishRemoval(CallOutcome outcome, const QString &failedText, const std::optional<QString> &factId,
                       const std::function<void()> &remove, const std::function<void()> &report);

    static QCoro::Task<void> runLoad(QPointer<MemorySettingsModel> self, Calls calls, quint64 generation);
    static QCoro::Task<void> runFetchGather(QPointer<MemorySettingsModel> self, Calls calls, quint64 generation);
    static QCoro::Task<void> runSave(QPointer<MemorySettingsModel> self, Calls calls, LearnedFact fact, QString text);
    static QCoro::Task<void> runDelete(QPointer<MemorySettingsModel> self, Calls calls, LearnedFact fact);
    static QCoro::Task<void> runRemoveTerm(QPointer<MemorySettingsModel> self, Calls calls, LearnedTerm term);
    static QCoro::Task<void> runGatherWrites(QPointer<MemorySettingsModel> self, Calls calls, bool enabled);

    const MemoryViewSource m_source;
    const Calls m_calls;
    Phase m_phase = Phase::loading;
    LearnedMemoryResponse m_memory;
    std::optional<QString> m_editingId;
    QString m_draft;
    std::optional<QString> m_busyId;
    std::optional<LearnedFact> m_pendingDelete;
    std::optional<QString> m_errorText;
    std::optional<QString> m_errorFactId;
    std::optional<bool> m_gatherEnabled;
    std::optional<bool> m_gatherStored; // the server's value as last read or written
    std::optional<bool> m_gatherQueued; // the newest choice, waiting for the write in flight
    bool m_gatherWriting = false;
    bool m_gatherChecking = false;
    std::optional<QString> m_gatherError;
    quint64 m_loadGeneration = 0;
    quint64 m_gatherGeneration = 0;
};

} // namespace quillstead
