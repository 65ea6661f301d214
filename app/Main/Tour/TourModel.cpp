/*
 * Builds the main tour's script as plain data, along with the small values around it: the tours'
 * ids, the starting state of a run and the key of the seen flag. Two steps word their text by
 * which hot keys work: the welcome gets its sentence from heldKeys, which weighs both keys, while
 * the composer step looks at the assistant key alone. Nothing is kept between calls, so a changed
 * label or reach shows only in steps built after it.
 */
#include "app/Main/Tour/TourModel.h"

#include "core/Services/Account/AccountScope.h"

#include <algorithm>

namespace quillstead {

QString rawValue(TourID tour)
{
    return tour == TourID::helpers ? QStringLiteral("helpers") : QStringLiteral("main");
}

TourRun TourRun::start(TourID tour, int stepCount)
{
    // A negative count is clamped to 0 and the run is already finished: a count of -1 gives
    // stepCount 0, index 0 and isFinished true, while 8 gives 8, 0 and false.
    return TourRun{tour, std::max(stepCount, 0), 0, stepCount <= 0};
}

QString TourSeenStore::key(TourID tour, const std::optional<QString> &accountId)
{
    if (tour == TourID::helpers)
        return QStringLiteral("helpers.tour.v1.seen");
    return AccountScope::scopedKey(QStringLiteral("main.tour.v1.seen"), accountId);
}

namespace {

QString bold(const QString &key)
{
    // The markers are inline markdown, which TourMarkdown::html turns into bold text when a card
    // is built.
    return QStringLiteral("**") + key + QStringLiteral("**");
}

QString cannotReach(KeyReach reach, const QString &key)
{
    // The composer's microphone is in the window the tour walks through.
    return GlobalKeysRules::cannotReach(reach, bold(key), GlobalKeysRules::Microphone::atHand) + QLatin1Char('.');
}

// The welcome's sentence on the two keys: what to hold, and of a key that never fires, that it doesn't.
QString heldKeys(const QString &assistantKey, const QString &dictationKey, HeldKeysReach reach)
{
    const bool assistant = reach.assistant == KeyReach::reaches;
    const bool dictation = reach.dictation == KeyReach::reaches;
    // The branches run from both keys working, through one, to none, so each later test can rely
    // on the earlier ones having failed. With the assistant key working and the dictation key
    // taken, the second branch is used: it says to hold the assistant key, then adds cannotReach's
    // sentence for the other.
    if (assistant && dictation)
        return QStringLiteral("Hold ") + bold(assistantKey) + QStringLiteral(" anywhere to ask, or hold ")
            + bold(dictationKey) + QStringLiteral(" to dictate into any app.");
    if (assistant)
        return QStringLiteral("Hold ") + bold(assistantKey) + QStringLiteral(" anywhere to ask. ")
            + cannotReach(reach.dictation, dictationKey);
    if (dictation)
        return QStringLiteral("Hold ") + bold(dictationKey) + QStringLiteral(" to dictate into any app. ")
            + cannotReach(reach.assistant, assistantKey);
    // Without hotkeys at all, both keys are refused alike: one sentence says it.
    if (reach.assistant != KeyReach::keyTaken)
        return cannotReach(reach.assistant, assistantKey);
    // Reached only when the assistant key is taken and the dictation key does not work either.
    return GlobalKeysCopy::unreachableKeysTitle + QStringLiteral(" — pick others in Settings → Hotkeys.");
}

} // namespace

std::vector<TourStep> MainTourScript::steps(const QString &assistantKey, const QString &dictationKey,
                                            HeldKeysReach reach)
{
    using P = TourCalloutPlacement;
    // The order here is the order of the tour. Every step after the welcome names an anchor and a
    // corner radius, so none of them falls back to the capsule shape.
    return {
        {QStringLiteral("welcome"), std::nullopt, QStringLiteral("Meet Ondi"),
         QStringLiteral("Ondi takes work off your plate: email, scheduling, follow-ups, research. ")
             + heldKeys(assistantKey, dictationKey, reach) + QStringLiteral(" Here's a one-minute look around."),
         P::below, std::nullopt},
        {QStringLiteral("ondi"), TourAnchor::navOndi, QStringLiteral("Start with Ondi"),
         QStringLiteral("**Ondi** is your front door. Ask for anything, by voice or text, and it gets handled."),
         P::trailing, 10},
        {QStringLiteral("catchup"), TourAnchor::navCatchup, QStringLiteral("Catch up in minutes"),
         QStringLiteral("**Catchup** rounds up what needs a reply and drafts each one for your OK."), P::trailing, 10},
        {QStringLiteral("tasks"), TourAnchor::navTasks, QStringLiteral("Keep track of what's owed"),
         QStringLiteral("**Tasks** shows what you owe and what you're waiting on, most pressing first."), P::trailing,
         10},
        {QStringLiteral("reminders"), TourAnchor::navReminders, QStringLiteral("Never drop a thread"),
         QStringLiteral("**Reminders** nudges you at the right moment, so nothing slips."), P::trailing, 10},
        {QStringLiteral("helpers"), TourAnchor::navHelpers, QStringLiteral("Put repeat work on autopilot"),
         QStringLiteral("**Helpers** runs recurring work on a schedule. Switch on a starter or describe your own."),
         P::trailing, 10},
        {QStringLiteral("menu"), TourAnchor::footerMenu, QStringLiteral("Settings and Integrations"),
         QStringLiteral("This menu holds **Settings** and **Integrations**. Connect Gmail, Calendar, Slack and more so "
                        "Ondi can act for you."),
         P::trailing, 8},
        {QStringLiteral("composer"), TourAnchor::composer, QStringLiteral("Ask for anything"),
         (reach.assistant == KeyReach::reaches
              ? QStringLiteral("Type here, or hold ") + bold(assistantKey) + QStringLiteral(" to talk.")
              : QStringLiteral("Type here, or click the microphone to talk."))
             + QStringLiteral(" Ondi takes it from there."),
         P::above, 14},
    };
}

} // namespace quillstead
