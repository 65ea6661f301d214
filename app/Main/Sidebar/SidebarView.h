#pragma once

#include "app/Main/Setup/SetupChecklistViews.h"
#include "app/Services/Setup/SetupTasksModel.h"

#include <QPointer>
#include <QWidget>

class QFrame;

namespace quillstead {

class AppCoordinator;
class AppNavSection;
class Clock;
class NavCounts;
class PlainTextButton;
class ProjectsPanel;
class SidebarFooter;

struct SidebarViewDependencies
{
    NavCounts *counts = nullptr;      // owned by the caller; null: every count 0
    SetupTasksModel *setup = nullptr; // SetupTasksModel::shared()
    Clock *clock = nullptr;           // Clock::shared()
};

// The main window's dark left column, 296 wide whatever the window: the header (brand, name, "Help &
// feedback"), the navigation with its counts, the projects, the "Finish setup" rail while setup is
// unfinished (its checklist opens to the right, over the main pane) and the footer. It keeps only
// whether the rail is shown; everything else it reads from the chat, the setup model, the stores
// behind NavCounts and the helpers tour's seen flag.
class SidebarView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columnWidth = 296;

    using Dependencies = SidebarViewDependencies;

    SidebarView(AppCoordinator &coordinator, Dependencies dependencies = {}, QWidget *parent = nullptr);

    AppNavSection *nav() const { return m_nav; }
    ProjectsPanel *projects() const { return m_projects; }
    SidebarFooter *footer() const { return m_footer; }
    FinishSetupRail *setupRail() const { return m_rail; }
    SetupTasksCard *setupPopover() const { return m_popoverCard; }
    PlainTextButton *helpButton() const { return m_help; }
    // The checklist's state as the rail shows it.
    SetupTasksState setupState() const;
    // Shown while the assistant thread has a message, a step is open and the rail was not dismissed.
    static bool showsRail(bool assistantHasMessages, const SetupTasksState &state, bool railDismissed);

    void openSetupPopover();
    void closeSetupPopover();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateRail();

    AppCoordinator &m_coordinator;
    SetupTasksModel &m_setup;
    NavCounts *m_ownedCounts = nullptr; // parent: this, when none was given
    AppNavSection *m_nav = nullptr;
    ProjectsPanel *m_projects = nullptr;
    FinishSetupRail *m_rail = nullptr;
    QPointer<QFrame> m_popover;
    QPointer<SetupTasksCard> m_popoverCard;
    SidebarFooter *m_footer = nullptr;
    PlainTextButton *m_help = nullptr;
    bool m_railShown = false;
    bool m_assistantHasMessages = false;
    bool m_assistantHasUserMessage = false;
};

} // namespace quillstead
