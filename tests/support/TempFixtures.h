#pragma once

#include "core/Services/Async/Async.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace quillstead::test {

// A temporary folder that exists for the scope and is removed afterwards.
class TempDir
{
public:
    TempDir() { m_dir.setAutoRemove(true); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A user-defaults store on a temporary INI file, installed as the shared store for the scope.
class ScopedTempDefaults
{
public:
    ScopedTempDefaults()
        : defaults(std::make_unique<Defaults>(dir.filePath(QStringLiteral("Quillstead.conf"))))
    {
    }
    Defaults &store() { return *defaults; }
    QString iniPath() const { return dir.filePath(QStringLiteral("Quillstead.conf")); }

    TempDir dir;
    std::unique_ptr<Defaults> defaults;
    SharedInstance<Defaults>::ScopedOverride installed{defaults.get()};
};

// Run as each ScopedAppPaths ends, before its folder goes: a test program whose stores write on a
// thread of their own sets it to wait for those writes, which would otherwise make the folder again.
inline std::function<void()> &beforeScopedAppPathsEnd()
{
    static std::function<void()> hook;
    return hook;
}

// Application Support and Logs under a temporary folder for the scope.
class ScopedAppPaths
{
public:
    ScopedAppPaths() { AppPaths::setRootForTesting(dir.path()); }
    ~ScopedAppPaths()
    {
        if (beforeScopedAppPathsEnd())
            beforeScopedAppPathsEnd()();
        AppPaths::setRootForTesting({});
    }
    TempDir dir;
};

// Spins the event loop until the predicate holds or the limit passes; true when it held. The default limit
// is only reached by a test that fails: it is wide, so that a busy machine does not fail one that passes.
inline bool processEventsUntil(const std::function<bool()> &done, int limitMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Spins the event loop until every detached task has ended or the limit passes; true when none is left.
inline bool settleDetachedTasks(int limitMs = 2000)
{
    return processEventsUntil([] { return detachedTasksRunning() == 0; }, limitMs);
}

} // namespace quillstead::test
