/*
 * Runs the memory tab's server calls as coroutines and puts their answers into the state the
 * widgets read. A public action checks its guards, marks the work as started and hands a static
 * task a QPointer and its own copy of the calls, because the model may be deleted while the task
 * is suspended. Edits, deletes and term removals share m_busyId, set before the call and cleared
 * after the answer. Loads and consent reads are numbered so that an older answer is dropped.
 * load() has to come first, since the other actions work on the facts, terms and consent it
 * brings.
 */
#include "app/Settings/Panels/MemorySettingsModel.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Config/NotificationHub.h"
#include "core/Services/Memory/ContextGather.h"
#include "core/Services/Memory/LearnedMemoryClient.h"
#include "core/Services/Memory/LearnedMemoryDigest.h"

#include <exception>

namespace quillstead {

const QString MemorySettingsModel::loadFailedText = QStringLiteral("Couldn't load what Ondi knows.");
const QString MemorySettingsModel::alreadyRemovedText = QStringLiteral("That was already removed.");
const QString MemorySettingsModel::saveFailedText = QStringLiteral("Couldn't save that change. Try again.");
const QString MemorySettingsModel::deleteFailedText = QStringLiteral("Couldn't delete that. Try again.");
const QString MemorySettingsModel::removeFailedText = QStringLiteral("Couldn't remove that spelling. Try again.");
const QString MemorySettingsModel::consentFailedText = QStringLiteral("Couldn't change that. Try again.");
const QString MemorySettingsModel::consentCheckingText
    = QStringLiteral("Checking whether Ondi may read your accounts…");
const QString MemorySettingsModel::consentUnknownText
    = QStringLiteral("Couldn't check this setting, so it can't be changed right now.");

namespace {

using Outcome = MemorySettingsModel::CallOutcome;

// Turns a caught exception, or a null pointer for none, into the outcome the tasks switch on. An
// http failure with status 404 gives gone; status 500, a failure of another kind or any other
// exception type falls through to failed.
Outcome outcomeOf(std::exception_ptr error)
{
    if (!error)
        return Outcome::ok;
    try {
        std::rethrow_exception(error);
    } catch (const LearnedMemoryClient::Failure &failure) {
        if (failure.kind() == LearnedMemoryClient::Failure::Kind::http && failure.status() == 404)
            return Outcome::gone;
    } catch (...) {
    }
    return Outcome::failed;
}

// Gives the consent fetch the signature without arguments that the fetchGather slot has.
QCoro::Task<GatherEnvelope> fetchConsent()
{
    return ContextGatherClient::fetch(std::nullopt);
}

} // namespace

// Binds the calls to the real clients. The result is copied into running tasks, which can outlive
// the tab, so the store and the digest are held by QPointer and checked at each use.
MemorySettingsCalls MemorySettingsCalls::live(LearnedMemoryDigest &digest, UserSettingsStore &settings)
{
    MemorySettingsCalls calls;
    calls.fetch = &LearnedMemoryClient::fetch;
    calls.postSeen = &LearnedMemoryClient::postSeen;
    calls.editFact = &LearnedMemoryClient::editFact;
    calls.deleteFact = &LearnedMemoryClient::deleteFact;
    calls.removeTerm = &LearnedMemoryClient::removeTerm;
    calls.fetchGather = &fetchConsent;
    QPointer<UserSettingsStore> store(&settings);
    // With the store gone the answer is a task giving false, which the model treats as a refused
    // write. The inner lambda captures nothing, so its coroutine does not depend on the temporary
    // lambda object that started it.
    calls.setGatherEnabled = [store](bool enabled) -> QCoro::Task<bool> {
        return store ? store->setContextGatherEnabled(enabled)
                     : [](bool) -> QCoro::Task<bool> { co_return false; }(enabled);
    };
    QPointer<LearnedMemoryDigest> model(&digest);
    calls.markSeen = [model] {
        if (model)
            model->markSeen();
    };
    calls.readNow = [] { NotificationHub::shared().post(ContextGatherKeys::readNowNotification); };
    calls.capture = [](const QString &event, const AnalyticsProperties &properties) {
        Analytics::shared().capture(event, properties);
    };
    return calls;
}

// Fetches nothing: the model stays in the loading phase until load() is called.
MemorySettingsModel::MemorySettingsModel(MemoryViewSource source, Calls calls, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_calls(std::move(calls))
{
}

QString MemorySettingsModel::headerTitle() const
{
    const qsizetype count = m_memory.facts.size();
    // Reached with spellings but no facts; a count of none reads as a fault.
    if (count == 0)
        return QStringLiteral("Ondi hasn't learned how you work yet");
    return QStringLiteral("Ondi has learned %1 %2 about how you work")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("thing") : QStringLiteral("things"));
}

// Checks the draft anew on each call, so the result cannot lag behind setDraft().
LearnedFactEditValidation MemorySettingsModel::draftValidation() const
{
    return LearnedFactEditValidation::validate(m_draft);
}

// Compares the validated text, not the raw draft, with the text the fact has now, so a draft that
// validates to the same text cannot be saved.
bool MemorySettingsModel::canSave() const
{
    if (!m_editingId || m_busyId)
        return false;
    const std::optional<QString> text = draftValidation().text();
    if (!text)
        return false;
    for (const LearnedFact &fact : m_memory.facts) {
        if (fact.id == *m_editingId)
            return *text != fact.text;
    }
    return true;
}

// An error without text has no fact either, so clearing the text also drops the id. Setting the
// same pair again emits nothing.
void MemorySettingsModel::setError(std::optional<QString> text, std::optional<QString> factId)
{
    if (!text)
        factId.reset();
    if (m_errorText == text && m_errorFactId == factId)
        return;
    m_errorText = std::move(text);
    m_errorFactId = std::move(factId);
    Q_EMIT errorTextChanged();
}

// Emits on each call, even for an unchanged id. The tasks rely on this: they change the edit state
// first and let the closing setBusy() tell the rows.
void MemorySettingsModel::setBusy(std::optional<QString> id)
{
    m_busyId = std::move(id);
    Q_EMIT rowsChanged();
}

// Signals only when something was removed, because memoryChanged makes the panel build its whole
// list again.
void MemorySettingsModel::removeFacts(const QString &id)
{
    if (m_memory.facts.removeIf([&id](const LearnedFact &fact) { return fact.id == id; }) > 0)
        Q_EMIT memoryChanged();
}

// Matches by spelling, so if two entries had the same term both would go.
void MemorySettingsModel::removeTerms(const QString &term)
{
    if (m_memory.learnedTerms.removeIf([&term](const LearnedTerm &entry) { return entry.term == term; }) > 0)
        Q_EMIT memoryChanged();
}

// A new number makes the answers of earlier loads stale. If load() runs twice in a row, the tasks
// carry 1 and 2, and the answer to 1 is dropped whenever it comes.
void MemorySettingsModel::load()
{
    m_phase = Phase::loading;
    Q_EMIT phaseChanged();
    runLoad(this, m_calls, ++m_loadGeneration);
}

// A fetch that throws leaves `fetched` empty, which is the failed phase; the memory held before is
// then left as it was.
QCoro::Task<void> MemorySettingsModel::runLoad(QPointer<MemorySettingsModel> self, Calls calls, quint64 generation)
{
    std::optional<LearnedMemoryResponse> fetched;
    try {
        fetched = co_await calls.fetch();
    } catch (...) {
    }
    // The model may have been deleted, or a newer load started, while this task was suspended. In
    // both cases nothing may be applied.
    if (!self || self->m_loadGeneration != generation)
        co_return;
    if (!fetched) {
        self->m_phase = Phase::failed;
        Q_EMIT self->phaseChanged();
        co_return;
    }
    self->m_memory = std::move(*fetched);
    // The phase is set before memoryChanged is emitted, because the panel rebuilds on that signal
    // only in the loaded phase. phaseChanged then finds the new list ready to show.
    self->m_phase = Phase::loaded;
    Q_EMIT self->memoryChanged();
    Q_EMIT self->phaseChanged();
    // Not awaited: the consent read and the seen mark run side by side, and neither waits for the
    // other or fails with it.
    self->fetchGather();

    // This reference into the model is used only before the next co_await. After that the model
    // may be gone, so the rest of the task touches nothing but its own calls.
    const LearnedMemoryResponse &memory = self->m_memory;
    calls.capture(QStringLiteral("learned_memory_viewed"),
                  {{QStringLiteral("source"), memoryViewSourceRawValue(self->m_source)},
                   {QStringLiteral("fact_count"), qint64(memory.facts.size())},
                   {QStringLiteral("new_count"), memory.newCount()},
                   {QStringLiteral("names_spelled"), memory.namesSpelled()}});

    // Stays false when the request throws, and the digest then keeps its count.
    bool seen = false;
    try {
        co_await calls.postSeen();
        seen = true;
    } catch (...) {
    }
    // The digest is the application's, so it hears of the seen mark even after the tab closed.
    if (seen)
        calls.markSeen();
}

// The checking flag is raised before the signal, so that a consent not yet known reads as awaited
// and not as one that could not be had.
void MemorySettingsModel::fetchGather()
{
    m_gatherChecking = true;
    Q_EMIT gatherChanged();
    runFetchGather(this, m_calls, ++m_gatherGeneration);
}

QCoro::Task<void> MemorySettingsModel::runFetchGather(QPointer<MemorySettingsModel> self, Calls calls,
                                                      quint64 generation)
{
    // Stays empty when the fetch fails, which the rest of the model reads as consent unknown.
    std::optional<bool> enabled;
    try {
        const GatherEnvelope envelope = co_await calls.fetchGather();
        enabled = envelope.enabled;
    } catch (...) {
    }
    if (!self || self->m_gatherGeneration != generation)
        co_return;
    self->m_gatherChecking = false;
    // The answer replaces both the value shown and the value held as the server's, and drops a
    // queued choice and the line of an earlier refusal.
    self->m_gatherEnabled = enabled;
    self->m_gatherStored = enabled;
    self->m_gatherQueued.reset();
    self->m_gatherError.reset();
    Q_EMIT self->gatherChanged();
}

// There is one edit slot: starting on another fact replaces the draft of the one before. An
// unknown id, or a call in progress, leaves everything as it was.
void MemorySettingsModel::startEdit(const QString &factId)
{
    const auto fact = std::find_if(m_memory.facts.cbegin(), m_memory.facts.cend(),
                                   [&factId](const LearnedFact &f) { return f.id == factId; });
    if (fact == m_memory.facts.cend() || m_busyId)
        return;
    setError(std::nullopt);
    m_draft = fact->text;
    m_editingId = factId;
    Q_EMIT rowsChanged();
}

void MemorySettingsModel::setDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    Q_EMIT rowsChanged();
}

// Ends only the editing. A save already in flight has its own copies of the fact and the text, and
// its answer is still applied.
void MemorySettingsModel::cancelEdit()
{
    m_editingId.reset();
    m_draft.clear();
    Q_EMIT rowsChanged();
}

// Checks its own guards again and does not rely on canSave(). It does not compare the text with
// the fact's present one; only canSave() does.
void MemorySettingsModel::save()
{
    if (!m_editingId || m_busyId)
        return;
    const std::optional<QString> text = draftValidation().text();
    if (!text)
        return;
    const auto fact = std::find_if(m_memory.facts.cbegin(), m_memory.facts.cend(),
                                   [this](const LearnedFact &f) { return f.id == *m_editingId; });
    if (fact == m_memory.facts.cend())
        return;
    setError(std::nullopt);
    setBusy(fact->id);
    runSave(this, m_calls, *fact, *text);
}

// The fact and the text are taken by value, so the coroutine keeps them across the co_await while
// a reload may replace m_memory.
QCoro::Task<void> MemorySettingsModel::runSave(QPointer<MemorySettingsModel> self, Calls calls, LearnedFact fact,
                                               QString text)
{
    std::optional<LearnedFact> saved;
    std::exception_ptr error;
    try {
        saved = co_await calls.editFact(fact.id, text);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    switch (outcomeOf(error)) {
    case Outcome::ok:
        // The fact is looked up again by id, since the list may have changed during the call. If
        // it is no longer there, nothing is updated.
        for (LearnedFact &held : self->m_memory.facts) {
            if (held.id == fact.id) {
                // The server's version of the text is kept, not the one typed. `saved` holds a
                // value here, because the outcome is ok only when nothing was thrown.
                held.text = saved->text;
                held.upd = saved->upd;
                Q_EMIT self->memoryChanged();
                break;
            }
        }
        self->m_editingId.reset();
        self->m_draft.clear();
        calls.capture(QStringLiteral("learned_fact_changed"),
                      {{QStringLiteral("action"), QStringLiteral("edit")},
                       {QStringLiteral("category"), FactCategories::rawValue(FactCategories::of(fact))}});
        break;
    case Outcome::gone:
        // Editing ends before the fact is removed, because memoryChanged makes the panel build new
        // rows from this state at once.
        self->m_editingId.reset();
        self->removeFacts(fact.id);
        self->setError(alreadyRemovedText);
        break;
    case Outcome::failed:
        // The edit and its draft stay open, so the same text can be sent again. No fact id is
        // given, so the panel shows this line at the top.
        self->setError(saveFailedText);
        break;
    }
    self->setBusy(std::nullopt);
}

// Keeps a copy of the fact, so the question stays answerable even if the list changes while it is
// open. Nothing is sent until confirmDelete().
void MemorySettingsModel::askDelete(const QString &factId)
{
    if (m_busyId)
        return;
    for (const LearnedFact &fact : m_memory.facts) {
        if (fact.id == factId) {
            m_pendingDelete = fact;
            Q_EMIT pendingDeleteChanged();
            return;
        }
    }
}

void MemorySettingsModel::keep()
{
    if (!m_pendingDelete)
        return;
    m_pendingDelete.reset();
    Q_EMIT pendingDeleteChanged();
}

void MemorySettingsModel::confirmDelete()
{
    if (!m_pendingDelete || m_busyId)
        return;
    // Copied out first, because the reset on the next line destroys the fact held in
    // m_pendingDelete.
    const LearnedFact fact = *m_pendingDelete;
    m_pendingDelete.reset();
    Q_EMIT pendingDeleteChanged();
    setError(std::nullopt);
    setBusy(fact.id);
    runDelete(this, m_calls, fact);
}

QCoro::Task<void> MemorySettingsModel::runDelete(QPointer<MemorySettingsModel> self, Calls calls, LearnedFact fact)
{
    std::exception_ptr error;
    try {
        co_await calls.deleteFact(fact.id);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    const QString id = fact.id;
    // The lambdas hold references to locals of this task, which works because finishRemoval()
    // calls them before it returns and does not store them.
    self->finishRemoval(
        outcomeOf(error), deleteFailedText, id, [&self, &id] { self->removeFacts(id); },
        [&calls, &fact] {
            calls.capture(QStringLiteral("learned_fact_changed"),
                          {{QStringLiteral("action"), QStringLiteral("delete")},
                           {QStringLiteral("category"), FactCategories::rawValue(FactCategories::of(fact))}});
        });
}

void MemorySettingsModel::removeTerm(const QString &term)
{
    if (m_busyId)
        return;
    const auto entry = std::find_if(m_memory.learnedTerms.cbegin(), m_memory.learnedTerms.cend(),
                                    [&term](const LearnedTerm &t) { return t.term == term; });
    if (entry == m_memory.learnedTerms.cend())
        return;
    setError(std::nullopt);
    // The prefix keeps a spelling apart from the fact ids that share m_busyId: the term Kepler
    // becomes "term:Kepler".
    setBusy(termBusyId(*entry));
    runRemoveTerm(this, m_calls, *entry);
}

QCoro::Task<void> MemorySettingsModel::runRemoveTerm(QPointer<MemorySettingsModel> self, Calls calls, LearnedTerm term)
{
    std::exception_ptr error;
    try {
        co_await calls.removeTerm(term.term);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // No fact belongs to a spelling, so a failure is reported without an id and appears in the
    // panel's top line.
    self->finishRemoval(
        outcomeOf(error), removeFailedText, std::nullopt, [&self, &term] { self->removeTerms(term.term); },
        [&calls, &term] {
            calls.capture(QStringLiteral("learned_term_removed"), {{QStringLiteral("kind"), term.kindLabel()}});
        });
}

void MemorySettingsModel::finishRemoval(CallOutcome outcome, const QString &failedText,
                                        const std::optional<QString> &factId, const std::function<void()> &remove,
                                        const std::function<void()> &report)
{
    // Gone already counts as removed, but only the server's own removal is reported.
    if (outcome == Outcome::failed) {
        setError(failedText, factId);
    } else {
        remove();
        if (outcome == Outcome::ok)
            report();
    }
    // Cleared last, after the list has changed: an item action started from a memoryChanged
    // handler is still refused.
    setBusy(std::nullopt);
}

// Shows the new choice at once and lets the write follow. The guard compares with the value shown,
// not the one stored, so switching back during a write counts as a change.
void MemorySettingsModel::setGatherEnabled(bool enabled)
{
    if (!m_gatherEnabled || *m_gatherEnabled == enabled)
        return;
    m_gatherEnabled = enabled;
    m_gatherError.reset();
    Q_EMIT gatherChanged();
    if (m_gatherWriting) {
        // There is one place in the queue, so a newer choice overwrites one still waiting.
        m_gatherQueued = enabled;
        return;
    }
    m_gatherWriting = true;
    runGatherWrites(this, m_calls, enabled);
}

// Writes until no newer choice is waiting. Say the server holds on, the user switches off and,
// during that write, on again. If off was stored, the queued on differs from it and is sent as a
// second write. If off was refused, the server still holds on, which equals the queued choice, so
// the loop ends with no further write and no error line.
QCoro::Task<void> MemorySettingsModel::runGatherWrites(QPointer<MemorySettingsModel> self, Calls calls, bool enabled)
{
    while (true) {
        bool stored = false;
        try {
            stored = co_await calls.setGatherEnabled(enabled);
        } catch (...) {
        }
        if (!self)
            co_return;
        if (stored)
            self->m_gatherStored = enabled;
        // A queued choice is looked at before the result, so a refused write that the user has
        // already replaced shows no error.
        if (self->m_gatherQueued) {
            const bool next = *self->m_gatherQueued;
            self->m_gatherQueued.reset();
            if (next != self->m_gatherStored) {
                enabled = next;
                continue;
            }
        } else if (!stored) {
            // The last choice was refused: the switch shows what the server keeps.
            self->m_gatherEnabled = self->m_gatherStored;
            self->m_gatherError = consentFailedText;
        }
        break;
    }
    // Cleared before the signal, so that a choice made in a gatherChanged handler starts a new
    // write and does not wait in a queue no task reads.
    self->m_gatherWriting = false;
    Q_EMIT self->gatherChanged();
}

// An unknown consent stops the request just as one that is off does, since an empty optional is
// not equal to true.
void MemorySettingsModel::readNow()
{
    if (m_gatherEnabled == true)
        m_calls.readNow();
}

} // namespace quillstead
