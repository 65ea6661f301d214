#pragma once

#include "app/Coordinator/CoordinatorServices.h"
#include "app/Main/MainAppView.h"

namespace quillstead {

// The main content the application shows: the main window root over the coordinator's chat, with
// the pieces other areas build plugged in through the slots, and the diagnostics window's content.
class MainContentViews final : public ShellViews
{
public:
    // `clipboardReachable`: whether dictation can reach the clipboard other programs paste from
    // (Pasteboard::reachable), for the diagnostics.
    explicit MainContentViews(MainWindowSlots slots = {}, bool clipboardReachable = true);

    QWidget *createMainContent(AppCoordinator &coordinator, QWidget *parent) override;
    QWidget *createDiagnosticsContent(AppCoordinator &coordinator, QWidget *parent) override;

private:
    MainWindowSlots m_slots;
    bool m_clipboardReachable;
};

} // namespace quillstead
