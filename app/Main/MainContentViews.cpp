#include "app/Main/MainContentViews.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Thread/ThreadPane.h"
#include "app/Main/Thread/ThreadPaneBinder.h"

namespace quillstead {

MainContentViews::MainContentViews(std::shared_ptr<ShellViews> others)
    : m_others(std::move(others))
{
}

QWidget *MainContentViews::createMainContent(AppCoordinator &coordinator, QWidget *parent)
{
    return ThreadPaneBinder::createPane(coordinator.chat(), parent);
}

QWidget *MainContentViews::createDiagnosticsContent(AppCoordinator &coordinator, QWidget *parent)
{
    return m_others->createDiagnosticsContent(coordinator, parent);
}

} // namespace quillstead
