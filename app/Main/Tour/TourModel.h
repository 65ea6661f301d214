#pragma once

#include "app/Services/Account/GlobalKeysState.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillstead {

// The tours of the application; the raw values are their analytics ids.
enum class TourID { helpers, main };
QString rawValue(TourID tour);

// The places a spotlight can point at; the views named beside each register their frames.
enum class TourAnchor {
    discoverSeg,  // the Discover segment of the helpers screen
    runningSeg,   // the Running segment of the helpers screen
    libraryDoor,  // the helpers screen's entry into the starter library
    libraryBack,  // the starter library's control back to Helpers
    navOndi,      // the sidebar row of the assistant
    navCatchup,   // the sidebar row of Catchup
    navTasks,     // the sidebar row of Tasks
    navReminders, // the sidebar row of Reminders
    navHelpers,   // the sidebar row of Helpers
    footerMenu,   // the sidebar footer's menu row
    composer,     // the composer of the thread view
};

enum class TourCalloutPlacement { below, above, trailing };

struct TourStep
{
    QString key;
    std::optional<TourAnchor> anchor; // none: the full-window welcome card
    QString title;
    QString body; // inline markdown
    TourCalloutPlacement placement = TourCalloutPlacement::below;
    std::optional<double> corner; // none: half the cut-out's height

    bool operator==(const TourStep &) const = default;
};

struct TourRun
{
    TourID tour = TourID::main;
    int stepCount = 0;
    int index = 0;
    bool isFinished = true;

    // A run of no steps starts finished.
    static TourRun start(TourID tour, int stepCount);
    bool operator==(const TourRun &) const = default;
};

namespace TourSeenStore {

// The helpers tour has one key for the device; the main tour one per account.
QString key(TourID tour, const std::optional<QString> &accountId);

} // namespace TourSeenStore

namespace MainTourScript {

// The eight steps of the main tour; the key labels are spliced between bold markers. A key that never
// reaches Ondi here is not one to hold: the text says so and where another is picked.
std::vector<TourStep> steps(const QString &assistantKey, const QString &dictationKey, HeldKeysReach reach = {});

} // namespace MainTourScript

} // namespace quillstead
