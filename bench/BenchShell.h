#pragma once

// What the shell's and the main window's benchmarks share: a coordinator over the application's own
// services, and a wait for a widget's first paint.

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "platform/Desktop/UserIdleSource.h"
#include "platform/Permissions/PermissionProbes.h"
#include "tests/support/ScriptedTurnSource.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace quillstead {

// Notes the first paint of a widget.
class FirstPaint final : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

inline void waitForPaint(const FirstPaint &paint)
{
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline QCoro::Task<InstanceClient::InstanceState> runningInstance(bool)
{
    InstanceClient::InstanceState state;
    state.status = InstanceClient::InstanceStatus::running;
    state.statusRaw = QStringLiteral("running");
    state.connectionHost = QStringLiteral("box.example:443");
    co_return state;
}

// A coordinator over the application's own services, except what would reach the desktop or the
// network: in-memory permissions, no idle source, an instance that answers at once, no chat backend.
struct Shell
{
    Shell()
    {
        AuthConfiguration configuration;
        configuration.clientId = QStringLiteral("bench");
        auth = std::make_unique<AuthCore>(configuration);
        AppCoordinator::Dependencies with;
        with.defaults = &ChatFolderEnvironment::get().defaults;
        with.connections = &connections;
        with.settings = &settings;
        with.probes = &probes;
        with.idle = std::make_shared<NullUserIdleSource>();
        with.instanceState = &runningInstance;
        with.isApplicationActive = [] { return true; };
        with.chat.store = &ChatFolderEnvironment::get().store;
        with.chat.defaults = &ChatFolderEnvironment::get().defaults;
        with.chat.streaming = turns;
        coordinator = std::make_unique<AppCoordinator>(*auth, std::move(with));
    }

    ConnectionStore connections{&ChatFolderEnvironment::get().defaults};
    UserSettingsStore settings{ChatFolderEnvironment::get().defaults};
    InMemoryPermissionProbes probes;
    // The chat's turns: each plays the script a benchmark queues.
    std::shared_ptr<test::ScriptedTurnSource> turns = std::make_shared<test::ScriptedTurnSource>();
    std::unique_ptr<AuthCore> auth;
    std::unique_ptr<AppCoordinator> coordinator;
};

} // namespace quillstead
