#pragma once

#include "app/Services/Account/GlobalKeysState.h"
#include "app/Services/Setup/SetupTasksModel.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillstead {

// What each checklist row shows for a state: the card shows all three, the strip the current one.
namespace SetupChecklistRows {

struct Row
{
    SetupTasksState::Step step;
    bool done = false;
    QString symbol; // "checkmark" once done
    QString name;
    QString sub;
    std::optional<QString> button;    // open rows only
    std::optional<QString> secondary; // the replay link, when the card offers it

    bool operator==(const Row &) const = default;
};

// `reach`: whether the assistant key reaches Ondi on this desktop (AppCoordinator::keysReach).
std::vector<Row> rows(const SetupTasksState &state, const QString &assistantKeyLabel, KeyReach reach,
                      bool offersReplay);

// "Hold <key> anywhere and say what you need"; where the key never reaches Ondi, that it doesn't and
// what to do.
QString holdHint(const QString &assistantKeyLabel, KeyReach reach);
// The strip's hint under the current step: nothing for the integrations step.
std::optional<QString> stepHint(SetupTasksState::Step step, const QString &assistantKeyLabel, KeyReach reach);
QString stepName(SetupTasksState::Step step);
// What a row's button acts on, said with it: "Add" and "Start tour" do not say it ("Start tour" starts the
// Helpers tour), nor does "Replay tour" (the main window's tour).
QString buttonContext(SetupTasksState::Step step);
QString replayContext();

} // namespace SetupChecklistRows

} // namespace quillstead
