#include "app/Main/MainContentViews.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Composer/ComposerView.h"
#include "app/Main/Diagnostics/DiagnosticsView.h"
#include "app/Main/Thread/ThreadPane.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Main/Thread/ThreadPaneBinder.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

MainContentViews::MainContentViews(std::shared_ptr<ShellViews> others)
    : m_others(std::move(others))
{
}

QWidget *MainContentViews::createMainContent(AppCoordinator &coordinator, QWidget *parent)
{
    ThreadPane *pane = ThreadPaneBinder::createPane(coordinator.chat(), parent);
    auto *composer = new ComposerView;
    bindComposer(*composer, coordinator.chat(), &coordinator);
    pane->setComposer(composer);
    markTourAnchor(composer, TourAnchor::composer);
    pane->setHotkeyLabel(coordinator.hotkeyLabel());
    QObject::connect(&coordinator, &AppCoordinator::hotkeyLabelChanged, pane,
                     [pane, &coordinator] { pane->setHotkeyLabel(coordinator.hotkeyLabel()); });
    QObject::connect(pane, &ThreadPane::addIntegrationsRequested, &coordinator,
                     [&coordinator] { coordinator.openIntegrations(std::nullopt, false); });
    return pane;
}

QWidget *MainContentViews::createDiagnosticsContent(AppCoordinator &, QWidget *parent)
{
    return new DiagnosticsView(SharedInstance<SpeechStatusSource>::get(), parent);
}

} // namespace quillstead
