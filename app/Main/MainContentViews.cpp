/*
 * Builds the widgets for the main window and the diagnostics window, handing each to the caller's
 * parent and keeping no pointer to it.
 */
#include "app/Main/MainContentViews.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Diagnostics/DiagnosticsView.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

MainContentViews::MainContentViews(MainWindowSlots slots, bool clipboardReachable)
    : m_slots(std::move(slots))
    , m_clipboardReachable(clipboardReachable)
{
}

QWidget *MainContentViews::createMainContent(AppCoordinator &coordinator, QWidget *parent)
{
    // The slots are copied, not moved, so a later call still finds them filled.
    return new MainAppView(coordinator, m_slots, parent); // parent: the caller's
}

QWidget *MainContentViews::createDiagnosticsContent(AppCoordinator &coordinator, QWidget *parent)
{
    auto *view = new DiagnosticsView(SharedInstance<SpeechStatusSource>::get(), SupportLinks::supportEmail(), parent);
    const PermissionsService &permissions = coordinator.permissions();
    view->setGlobalKeys(permissions.globalKeys());
    view->setClipboardReachable(m_clipboardReachable);
    // The values set above cover only the moment of opening; this keeps the key state current.
    // With the view as context, the connection ends when the view is destroyed.
    QObject::connect(&permissions, &PermissionsService::availabilityChanged, view,
                     [view, &permissions] { view->setGlobalKeys(permissions.globalKeys()); });
    return view;
}

} // namespace quillstead
