#pragma once

// The getting-to-know-you screen as a test reads it, and the overlay on a signed-in main window
// served by the stand-in backend.

#include "app/Main/GettingToKnowYou/GettingToKnowYouView.h"
#include "app/Main/RootWidget.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/app/Main/GettingToKnowYou/GatherFixture.h"
#include "tests/support/ScopedTransitions.h"

#include <QAbstractButton>
#include <QLabel>

namespace quillstead::test {

// Reads the content as it stands after the view's last render (an old one is deleted later).
namespace GatherScreen {
inline QStringList texts(const GettingToKnowYouView &view, const char *name)
{
    QStringList found;
    for (const QLabel *label : view.content()->findChildren<QLabel *>(QLatin1String(name)))
        found << label->text();
    return found;
}
inline QWidget *factRow(const GettingToKnowYouView &view, const QString &key)
{
    for (QWidget *row : view.content()->findChildren<QWidget *>(QStringLiteral("gatherFactRow"))) {
        if (row->property("factKey") == key)
            return row;
    }
    return nullptr;
}
inline QAbstractButton *rowButton(const GettingToKnowYouView &view, const QString &key, const char *name)
{
    QWidget *row = factRow(view, key);
    return row ? row->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
}
// The texts of one fact row's labels of that name.
inline QStringList rowTexts(const GettingToKnowYouView &view, const QString &key, const char *name)
{
    QStringList found;
    if (QWidget *row = factRow(view, key)) {
        for (const QLabel *label : row->findChildren<QLabel *>(QLatin1String(name)))
            found << label->text();
    }
    return found;
}
} // namespace GatherScreen

// The overlay on the main window, served by the stand-in.
struct OverlayRun
{
    OverlayRun()
    {
        coordinator = f.startIdle();
        // After the coordinator's sign-in service, so the stand-in's token is the one sent.
        gatherRun.emplace();
        gatherRun->settleOnExit = false;
        root = std::make_unique<RootWidget>(*coordinator, gate);
        root->resize(1000, 700);
        root->show();
        f.settleUntil([&] { return root->route() == RootRoute::main; });
    }
    GatherFixture &gather() { return *gatherRun; }
    std::vector<std::string> gatherStarts()
    {
        std::vector<std::string> bodies;
        for (const auto &request : gather().backend.requests()) {
            if (request.method == "POST" && request.path == "/v1/user/memory/gather")
                bodies.push_back(request.body);
        }
        return bodies;
    }

    ScopedTransitions transitions{false};
    CoordinatorFixture f;
    std::optional<GatherFixture> gatherRun;
    ClientUpdateGate gate;
    AppCoordinator *coordinator = nullptr;
    std::unique_ptr<RootWidget> root;
};

} // namespace quillstead::test
