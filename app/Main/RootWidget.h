#pragma once

#include "app/Main/GettingToKnowYou/GettingToKnowYouView.h"
#include "core/Services/Account/AccountDisplay.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QDialog;
class QLabel;
class QStackedLayout;

namespace quillstead {

class AppCoordinator;
class ClientUpdateGate;

// The main window's content: the launch splash, the main application or onboarding, chosen by
// RootRouteRules on every change of the coordinator's phase, completion flag or onboarding flag.
// The main content and the onboarding page are made afresh each time their route is entered. On top
// sit the getting-to-know-you overlay (while a launch is set and onboarding is complete; a new launch
// while it shows keeps it), the help and feedback sheet and the update-required overlay. The
// read-now notice opens the overlay with a manual launch.
class RootWidget final : public QWidget
{
    Q_OBJECT
public:
    RootWidget(AppCoordinator &coordinator, ClientUpdateGate &updateGate, QWidget *parent = nullptr);

    RootRoute route() const { return m_route; }
    QWidget *current() const;
    GettingToKnowYouHost *gettingToKnowYou() const { return m_gettingToKnowYou; }
    QDialog *helpSheet() const { return m_helpSheet; }
    // Replaces the plain update-required overlay with the real view (owned from here on).
    void setUpdateRequiredOverlay(QWidget *overlay);

Q_SIGNALS:
    void routeChanged(quillstead::RootRoute route);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateRoute();
    void updateHelpSheet();
    void updateGettingToKnowYou();
    void updateUpdateOverlay();

    AppCoordinator &m_coordinator;
    ClientUpdateGate &m_updateGate;
    QStackedLayout *m_stack = nullptr; // owned by this widget
    QWidget *m_splash = nullptr;       // parent: this
    QPointer<QWidget> m_routed;        // the main content or the onboarding page
    QPointer<QDialog> m_helpSheet;
    QPointer<GettingToKnowYouHost> m_gettingToKnowYou; // parent: this
    QWidget *m_updateOverlay = nullptr;                // parent: this
    RootRoute m_route = RootRoute::launch;
    bool m_routedOnce = false;
};

// The launch screen: one spinner in the middle.
QWidget *makeLaunchSplash(QWidget *parent);

} // namespace quillstead
