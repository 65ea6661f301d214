/*
 * Handles the legal notice and the tray item itself, and passes the setup checklist's reset to the
 * wrapped services.
 */
#include "app/Main/MainSetupServices.h"

#include "app/Main/LegalNotice.h"
#include "app/Services/Tasks/ExternalTasksStore.h"

namespace quillstead {

// The defaults are held by reference and must outlive this object.
MainSetupServices::MainSetupServices(std::shared_ptr<SetupServices> others, Defaults &defaults,
                                     MenuBarController::Callbacks menuBar)
    : m_others(std::move(others))
    , m_defaults(defaults)
    , m_menuBar(std::move(menuBar))
{
}

void MainSetupServices::resetSetupTasks()
{
    m_others->resetSetupTasks();
}

void MainSetupServices::resetExternalTasks()
{
    // A registered store is reset directly and the wrapped services are not called; they get the
    // reset only when none is registered.
    if (ExternalTasksStore *store = ExternalTasksStore::registered())
        store->reset();
    else
        m_others->resetExternalTasks();
}

void MainSetupServices::acknowledgeLegalNotice(const QString &version, const std::optional<QString> &sub)
{
    LegalNoticeModel::acknowledgeAtOnboarding(version, sub, m_defaults);
}

void MainSetupServices::installMenuBarItem(AppCoordinator &coordinator)
{
    MenuBarController::shared().install(coordinator, m_menuBar);
}

} // namespace quillstead
