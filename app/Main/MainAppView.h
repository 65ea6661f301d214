#pragma once

#include "app/Chat/ChatViewModel.h"
#include "app/Main/NewProjectSheet.h"
#include "app/Services/Account/GlobalKeysState.h"
#include "core/Services/Async/OwnerLifetime.h"

#include <QDialog>
#include <QPointer>
#include <QStackedWidget>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

class AccessibilityBanner;
class Announcer;
class KeyringBanner;
class AppCoordinator;
class LegalNoticeBanner;
class LinkNotOpenedBanner;
class StorageBanner;

// Lets a refresh through at most once per interval, measured on the monotonic clock so a wall
// clock set back never blocks refreshes. The first one always passes.
struct RefreshThrottle
{
    qint64 minIntervalMs = 2000;
    std::optional<qint64> lastMs;

    // True, and remembered as the last run, when the refresh may run at nowMs.
    bool accept(qint64 nowMs);
};

// The pieces of the main window that other areas build, plugged in where they are made; an empty
// member shows a plain placeholder or does nothing (logged once).
struct MainWindowSlots
{
    using Factory = std::function<QWidget *(AppCoordinator &coordinator, QWidget *parent)>;

    Factory sidebar;
    // The non-thread screens of the main pane.
    Factory catchupScreen, remindersScreen, tasksScreen, helpersScreen;
    // A child laid over the whole content (the tour's scrim and callouts).
    Factory tourOverlay;
    // Dialogs, deleted when closed.
    Factory integrationsSheet;
    Factory inviteSheet;

    // The stores behind the sidebar's counts.
    std::function<void()> refreshScheduled, refreshReminders, refreshExternalTasks, runExternalTaskPolling;
    // The setup checklist's check of the integrations.
    std::function<void(bool force)> refreshIntegrations;
    // The tour's automatic start (after the window's 0.7 s wait); onBegin selects the assistant thread.
    std::function<void(bool onboardingComplete, bool blocked, std::optional<QString> accountId,
                       std::function<void()> onBegin)>
        maybeAutoStartTour;
    // Fills every empty callback with one that logs once that its area is not built.
    MainWindowSlots &withNullsForMissing();
};

// The main pane: one screen for each of the chat's views, the thread pane for the thread.
class MainPane : public QStackedWidget
{
    Q_OBJECT

public:
    MainPane(AppCoordinator &coordinator, const MainWindowSlots &slots, QWidget *parent = nullptr);

    QWidget *screen(ChatViewModel::AppView view) const;
    Announcer &announcer() const { return *m_announcer; }

Q_SIGNALS:
    // A screen header's "Invite team".
    void inviteRequested();

private:
    void showScreen(ChatViewModel::AppView view);

    AppCoordinator &m_coordinator;
    QWidget *m_screens[5] = {};
    Announcer *m_announcer = nullptr; // parent: the pane's parent, else this
};

// The root of the main window after onboarding: the accessibility banner over the sidebar and the
// main pane, the legal notice at the top right, the new-project sheet, the integrations sheet, the
// tour overlay, the image lightbox and the one-time dictation education sheet. On every appearance
// it wires the hot keys, decides on the education sheet and the tour, and refreshes the stores
// behind the sidebar's counts (again when the application becomes active, throttled).
class MainAppView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 960;
    static constexpr int MinimumHeight = 600;
    static constexpr std::chrono::milliseconds tourStartDelay{700};

    MainAppView(AppCoordinator &coordinator, MainWindowSlots slots, QWidget *parent = nullptr);

    AccessibilityBanner *accessibilityBanner() const { return m_accessibility; }
    KeyringBanner *keyringBanner() const { return m_keyring; }
    LegalNoticeBanner *legalNotice() const { return m_legalNotice; }
    LinkNotOpenedBanner *linkNotOpenedBanner() const { return m_linkNotOpened; }
    StorageBanner *storageBanner() const { return m_storage; }
    MainPane *mainPane() const { return m_pane; }
    QWidget *sidebar() const { return m_sidebar; }
    QWidget *tourOverlay() const { return m_tourOverlay; }
    NewProjectSheet *newProjectSheet() const { return m_newProject; }
    QDialog *integrationsSheet() const { return m_integrationsSheet; }
    QDialog *educationSheet() const { return m_education; }
    const RefreshThrottle &badgeRefreshThrottle() const { return m_badgeThrottle; }

    void refreshBadgeSources(bool reactivation);
    // The invitation sheet for the user's team (the header's invite button).
    void openInviteSheet();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void appear();
    void maybeShowDictationEducation();
    void maybeStartMainTour();
    void refreshAccessibility();
    void refreshStorage();
    void updateNewProjectSheet();
    void updateIntegrationsSheet();
    void placeOverlays();

    AppCoordinator &m_coordinator;
    MainWindowSlots m_slots;
    RefreshThrottle m_badgeThrottle;
    bool m_showDictationEducation = false;
    KeyringBanner *m_keyring;
    AccessibilityBanner *m_accessibility;
    StorageBanner *m_storage;
    LinkNotOpenedBanner *m_linkNotOpened;
    QWidget *m_sidebar;
    MainPane *m_pane;
    LegalNoticeBanner *m_legalNotice;
    QWidget *m_tourOverlay = nullptr;
    QWidget *m_lightbox;
    QPointer<NewProjectSheet> m_newProject;
    QPointer<QDialog> m_integrationsSheet;
    QUuid m_integrationsSheetId; // the request the open sheet shows
    QPointer<QDialog> m_education;
    // Ends the waits this view started when it goes.
    OwnerLifetime m_lifetime;
};

// The one-time sheet that teaches the dictation key; of a key that never reaches Ondi here
// it says so and what to do.
QDialog *makeDictationEducationSheet(const QString &keyLabel, KeyReach reach, QWidget *parent);

} // namespace quillstead
