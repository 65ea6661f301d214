#pragma once

#include "app/Onboarding/OnboardingScreenFlow.h"

#include <QWidget>

#include <memory>
#include <utility>

namespace quillstead {

// A step's screen over the flow seam. The container makes it over a flow of its own (the window's
// onboarding coordinator and the application coordinator), which the screen keeps; a test hands in
// its own flow instead. The flow is gone before QWidget deletes the children: a screen whose model
// reads the flow deletes that model in its own destructor.
class OnboardingFlowScreen : public QWidget
{
public:
    template <typename Screen, typename... Args>
    static Screen *makeCoordinated(OnboardingCoordinator &onboarding, AppCoordinator &app, Args &&...args)
    {
        auto flow = std::make_unique<CoordinatedScreenFlow>(onboarding, app);
        auto *screen = new Screen(*flow, std::forward<Args>(args)...);
        static_cast<OnboardingFlowScreen *>(screen)->m_ownedFlow = std::move(flow);
        return screen;
    }

protected:
    using QWidget::QWidget;

private:
    std::unique_ptr<OnboardingScreenFlow> m_ownedFlow;
};

} // namespace quillstead
