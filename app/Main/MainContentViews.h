#pragma once

#include "app/Coordinator/CoordinatorServices.h"

#include <memory>

namespace quillstead {

// The main content the application shows: the thread pane bound to the coordinator's chat. What it
// does not build yet comes from the views it wraps.
class MainContentViews final : public ShellViews
{
public:
    explicit MainContentViews(std::shared_ptr<ShellViews> others);

    QWidget *createMainContent(AppCoordinator &coordinator, QWidget *parent) override;
    QWidget *createDiagnosticsContent(AppCoordinator &coordinator, QWidget *parent) override;

private:
    std::shared_ptr<ShellViews> m_others;
};

} // namespace quillstead
