#pragma once

#include "app/Coordinator/CoordinatorServices.h"
#include "app/Main/MainAppView.h"

#include <memory>

namespace quillstead {

// The main content the application shows: the main window root over the coordinator's chat, with
// the pieces other areas build plugged in through the slots. What it does not build yet comes from
// the views it wraps.
class MainContentViews final : public ShellViews
{
public:
    explicit MainContentViews(std::shared_ptr<ShellViews> others, MainWindowSlots slots = {});

    QWidget *createMainContent(AppCoordinator &coordinator, QWidget *parent) override;
    QWidget *createDiagnosticsContent(AppCoordinator &coordinator, QWidget *parent) override;

    MainWindowSlots &slots() { return m_slots; }

private:
    std::shared_ptr<ShellViews> m_others;
    MainWindowSlots m_slots;
};

} // namespace quillstead
