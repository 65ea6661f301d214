#pragma once

// The main pane's Helpers screen as the window wires it: a host that builds the screen afresh each
// time the pane shows it (so its tabs, ask text and tour start over and its appearance refreshes
// run again), runs the screen's first-visit tour over it and gives it the stores, the assistant
// thread, the invitation button and the skill editor.

#include "app/Main/Helpers/HelpersView.h"
#include "app/Main/Tour/HelpersTour.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quillstead {

class AppCoordinator;
class Defaults;
class TourAnchors;

class HelpersScreenHost : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<HelpersView *(QWidget *parent)>;

    // `defaults` keeps the tour's seen flag; both outlive the host.
    HelpersScreenHost(Factory make, Defaults &defaults, TourAnchors &anchors, QWidget *parent = nullptr);

    // The screen while shown; null between appearances.
    HelpersView *view() const { return m_view; }
    HelpersTourOverlay *tourOverlay() const { return m_tour; }
    HelpersTour tourStep() const { return m_tour ? m_tour->step() : HelpersTour::done; }
    // One step on; the screen follows (tab, library). Nothing when the tour is done.
    void advanceTour();
    // Ends the tour where it is, the screen left as it stands.
    void skipTour();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void maybeStartTour();
    void recordCompletion(HelpersTour at, bool skipped);
    void markAnchors();

    Factory m_make;
    Defaults &m_defaults;
    TourAnchors &m_anchors;
    QPointer<HelpersView> m_view;
    QPointer<HelpersTourOverlay> m_tour;
};

// The slot of the main window: the host over the application's stores.
QWidget *makeHelpersScreen(AppCoordinator &coordinator, QWidget *parent);
// Reloads the scheduled jobs in the background (the sidebar's counts); nothing before the store exists.
void refreshScheduledJobs();

} // namespace quillstead
