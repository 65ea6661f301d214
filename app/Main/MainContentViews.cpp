#include "app/Main/MainContentViews.h"

namespace quillstead {

MainContentViews::MainContentViews(std::shared_ptr<ShellViews> others, MainWindowSlots slots)
    : m_others(std::move(others))
    , m_slots(std::move(slots))
{
}

QWidget *MainContentViews::createMainContent(AppCoordinator &coordinator, QWidget *parent)
{
    return new MainAppView(coordinator, m_slots, parent); // parent: the caller's
}

QWidget *MainContentViews::createDiagnosticsContent(AppCoordinator &coordinator, QWidget *parent)
{
    return m_others->createDiagnosticsContent(coordinator, parent);
}

} // namespace quillstead
