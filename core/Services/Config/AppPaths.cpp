#include "core/Services/Config/AppPaths.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace quillstead::AppPaths {

namespace {
QString g_testRoot;

QString xdgStateHome()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.isEmpty())
        return state;
    return QDir::home().filePath(QStringLiteral(".local/state"));
}
} // namespace

QString applicationSupport()
{
    if (!g_testRoot.isEmpty())
        return QDir(g_testRoot).filePath(QStringLiteral("support"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quillstead"));
}

QString logs()
{
    if (!g_testRoot.isEmpty())
        return QDir(g_testRoot).filePath(QStringLiteral("logs"));
    return QDir(xdgStateHome()).filePath(QStringLiteral("Quillstead/Logs"));
}

QString cache()
{
    if (!g_testRoot.isEmpty())
        return QDir(g_testRoot).filePath(QStringLiteral("cache"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("Quillstead"));
}

QString ensure(const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return path;
}

void setRootForTesting(const QString &root)
{
    g_testRoot = root;
}

} // namespace quillstead::AppPaths
