#pragma once

#include "app/Coordinator/CoordinatorServices.h"
#include "app/MenuBar/MenuBarController.h"

#include <memory>

namespace quillstead {

class Defaults;

// The setup services this window builds: the legal notice's acknowledgement and the tray item. The
// setup checklist and the tasks store come from the services it wraps.
class MainSetupServices final : public SetupServices
{
public:
    // `defaults` is the coordinator's store; the callbacks go to the tray item.
    MainSetupServices(std::shared_ptr<SetupServices> others, Defaults &defaults,
                      MenuBarController::Callbacks menuBar = {});

    void resetSetupTasks() override;
    void resetExternalTasks() override;
    void acknowledgeLegalNotice(const QString &version, const std::optional<QString> &sub) override;
    void installMenuBarItem(AppCoordinator &coordinator) override;

private:
    std::shared_ptr<SetupServices> m_others;
    Defaults &m_defaults;
    MenuBarController::Callbacks m_menuBar;
};

} // namespace quillstead
