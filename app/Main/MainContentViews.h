#pragma once

#include "app/Coordinator/CoordinatorServices.h"
#include "app/Main/MainAppView.h"

namespace quillstead {

// The main content the application shows: the main window root over the coordinator's chat, with
// the pieces other areas build plugged in through the slots, and the diagnostics window's content.
class MainContentViews final : public ShellViews
{
public:
    explicit MainContentViews(MainWindowSlots slots = {});

    QWidget *createMainContent(AppCoordinator &coordinator, QWidget *parent) override;
    QWidget *createDiagnosticsContent(AppCoordinator &coordinator, QWidget *parent) override;

private:
    MainWindowSlots m_slots;
};

} // namespace quillstead
