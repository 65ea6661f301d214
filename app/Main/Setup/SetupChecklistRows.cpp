/*
 * Turns a SetupTasksState into the words, symbols and button titles of the checklist, as plain
 * values with no widgets and no state kept between calls. rows() builds the full list, taking its
 * names from stepName() and its first-task line from holdHint(); stepHint() uses holdHint() too,
 * so the card and the strip agree. buttonContext() and replayContext() give the longer
 * descriptions the views attach to short button titles.
 */
#include "app/Main/Setup/SetupChecklistRows.h"

#include "app/Services/Account/GlobalKeysState.h"

namespace quillstead {

QString SetupChecklistRows::holdHint(const QString &assistantKeyLabel, KeyReach reach)
{
    // A promise that holding the key works would mislead where it can't reach, so any value other
    // than `reaches` takes its wording from GlobalKeysRules.
    if (reach != KeyReach::reaches)
        return GlobalKeysRules::cannotReach(reach, assistantKeyLabel, GlobalKeysRules::Microphone::atHand);
    return QStringLiteral("Hold ") + assistantKeyLabel + QStringLiteral(" anywhere and say what you need");
}

QString SetupChecklistRows::stepName(SetupTasksState::Step step)
{
    switch (step) {
    case SetupTasksState::Step::integrations:
        return QStringLiteral("Connect your integrations");
    case SetupTasksState::Step::tour:
        return QStringLiteral("Meet your helpers");
    // Leaves the switch for the return below it, so every path returns a string while the switch
    // itself needs no default label.
    case SetupTasksState::Step::firstTask:
        break;
    }
    return QStringLiteral("Send your first task");
}

QString SetupChecklistRows::buttonContext(SetupTasksState::Step step)
{
    switch (step) {
    case SetupTasksState::Step::integrations:
        return QStringLiteral("Connect your integrations");
    case SetupTasksState::Step::tour:
        return QStringLiteral("The Helpers tour");
    case SetupTasksState::Step::firstTask:
        break;
    }
    return stepName(step);
}

QString SetupChecklistRows::replayContext()
{
    return QStringLiteral("The tour of the main window");
}

std::optional<QString> SetupChecklistRows::stepHint(SetupTasksState::Step step, const QString &assistantKeyLabel,
                                                    KeyReach reach)
{
    switch (step) {
    case SetupTasksState::Step::integrations:
        return std::nullopt;
    case SetupTasksState::Step::tour:
        return QStringLiteral("Two-minute tour");
    case SetupTasksState::Step::firstTask:
        break;
    }
    return holdHint(assistantKeyLabel, reach);
}

std::vector<SetupChecklistRows::Row> SetupChecklistRows::rows(const SetupTasksState &state,
                                                              const QString &assistantKeyLabel, KeyReach reach,
                                                              bool offersReplay)
{
    using Step = SetupTasksState::Step;
    const auto row = [](Step step, bool done, const QString &symbol, const QString &openSub, const QString &doneSub,
                        std::optional<QString> button, std::optional<QString> secondary) {
        // Being done overrides the symbol, the line under the name and the button. The secondary
        // link passes through untouched, so a finished tour can still be replayed.
        return Row{step,
                   done,
                   done ? QStringLiteral("checkmark") : symbol,
                   stepName(step),
                   done ? doneSub : openSub,
                   done ? std::nullopt : std::move(button),
                   std::move(secondary)};
    };
    // The card shows the rows in this order. With only the integrations done, the first row has
    // "checkmark" and no button, while the tour row keeps "sparkles" and "Start tour".
    return {
        row(Step::integrations, state.integrationsDone, QStringLiteral("globe"),
            QStringLiteral("Google, Slack, Microsoft or Apple"),
            QStringLiteral("Connected · manage them any time in Settings"), QStringLiteral("Add"), std::nullopt),
        row(Step::tour, state.tourDone, QStringLiteral("sparkles"), QStringLiteral("Two-minute tour · skip any time"),
            QStringLiteral("Tour taken — browse the library any time"), QStringLiteral("Start tour"),
            offersReplay ? std::optional(QStringLiteral("Replay tour")) : std::nullopt),
        row(Step::firstTask, state.firstTaskDone, QStringLiteral("mic.fill"), holdHint(assistantKeyLabel, reach),
            QStringLiteral("Done"), std::nullopt, std::nullopt),
    };
}

} // namespace quillstead
