#include "app/Main/MainContentViews.h"

#include "app/Main/Diagnostics/DiagnosticsView.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

MainContentViews::MainContentViews(MainWindowSlots slots)
    : m_slots(std::move(slots))
{
}

QWidget *MainContentViews::createMainContent(AppCoordinator &coordinator, QWidget *parent)
{
    return new MainAppView(coordinator, m_slots, parent); // parent: the caller's
}

QWidget *MainContentViews::createDiagnosticsContent(AppCoordinator &, QWidget *parent)
{
    return new DiagnosticsView(SharedInstance<SpeechStatusSource>::get(), parent);
}

} // namespace quillstead
