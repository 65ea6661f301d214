/*
 * Lets a test play the model behind a settings panel: it sets what the panel reads, checks what
 * the panel asked for, and calls publish to report how a write ended. The setters publish no
 * outcome themselves, so a write has none until the test acts. Model picks take effect at once,
 * while the setters of the general settings only record and leave the seed as it was.
 */
#pragma once

// Settings panel models that record what the panels ask of them and answer what the test set.
// Header-only.

#include "app/Settings/Panels/GeneralSettingsModel.h"
#include "app/Settings/Panels/ModelSettingsModel.h"
#include "core/Services/Async/Completion.h"

#include <map>
#include <stdexcept>

namespace quillstead::test {

// The published outcome of each setting, as a model answers it.
struct SettingsOutcomes
{
    std::map<QString, SettingsWriteOutcome> byField;

    std::optional<SettingsWriteOutcome> of(const QString &field) const
    {
        // Looked up with find, so a field never published gives none and no entry is made for it.
        const auto found = byField.find(field);
        return found == byField.end() ? std::nullopt : std::optional(found->second);
    }
    void set(const QString &field, SettingsWriteOutcome outcome) { byField[field] = outcome; }
};

class FakeGeneralSettings final : public GeneralSettingsModel
{
public:
    Seed seeded;
    QList<bool> toneCalls;
    QList<bool> inboundCalls;
    QList<bool> footerCalls;
    // Storing and sending go to separate lists, so a test can tell one from the other. A call
    // without a recipient is recorded too, as an entry with no value.
    QList<std::optional<QString>> storedRecipients;
    QList<std::optional<QString>> sentRecipients;
    SettingsOutcomes outcomes;

    Seed seed() const override { return seeded; }
    void setToneConsent(bool on) override { toneCalls << on; }
    void setInboundCatchupConsent(bool on) override { inboundCalls << on; }
    void setEmailFooter(bool on) override { footerCalls << on; }
    void storeSelfRecipient(const std::optional<QString> &recipient) override { storedRecipients << recipient; }
    void sendSelfRecipient(const std::optional<QString> &recipient) override { sentRecipients << recipient; }
    std::optional<SettingsWriteOutcome> outcome(const QString &field) const override { return outcomes.of(field); }

    void publish(const QString &field, SettingsWriteOutcome outcome)
    {
        // Stored before the signal, so a slot that calls outcome already gets the new one.
        outcomes.set(field, outcome);
        Q_EMIT outcomeChanged(field, outcome);
    }
};

class FakeModelSettings final : public ModelSettingsModel
{
public:
    std::optional<QString> chat;
    std::optional<QString> catchup;
    QList<std::optional<QString>> chatPicks;
    QList<std::optional<QString>> catchupPicks;
    // The roster's answer: the list, or a failure when none.
    std::optional<QList<ModelRosterEntry>> roster = QList<ModelRosterEntry>();
    // When set, the answer waits until it is completed.
    std::optional<Completion<bool>> gate;
    int rosterFetches = 0;
    SettingsOutcomes outcomes;

    std::optional<QString> chatModelId() const override { return chat; }
    std::optional<QString> catchupModelId() const override { return catchup; }
    // Stored at once, as the store does, then announced.
    void setChatModel(const std::optional<QString> &id) override
    {
        chatPicks << id;
        // Set before the signal, so a slot that reads chatModelId sees the new pick. The signal
        // goes out even when the id is the same as before.
        chat = id;
        Q_EMIT changed();
    }
    void setCatchupModel(const std::optional<QString> &id) override
    {
        catchupPicks << id;
        catchup = id;
        Q_EMIT changed();
    }
    QCoro::Task<QList<ModelRosterEntry>> fetchRoster() override
    {
        // Counted before the gate, so a fetch that is still held already shows.
        ++rosterFetches;
        if (gate) {
            // A copy held by the coroutine, so the wait does not depend on the member, which the
            // test may reset meanwhile.
            const Completion<bool> waiting = *gate;
            co_await waiting.wait();
        }
        // Read after the wait, so a test can change roster while a fetch is held and so choose how
        // it ends. An empty list is a success with no entries; only a missing one throws.
        if (!roster)
            throw std::runtime_error("roster unavailable");
        co_return *roster;
    }
    std::optional<SettingsWriteOutcome> outcome(const QString &field) const override { return outcomes.of(field); }

    void publish(const QString &field, SettingsWriteOutcome outcome)
    {
        outcomes.set(field, outcome);
        Q_EMIT outcomeChanged(field, outcome);
    }
};

} // namespace quillstead::test
