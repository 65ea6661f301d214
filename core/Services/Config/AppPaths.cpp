/*
 * Computes where the application keeps its data, logs and cache, and creates folders there for its
 * owner only. The three path functions build strings and create nothing; ensure() does the
 * creating through PrivateFiles. A non-empty g_testRoot moves all three places at once, so it has
 * to be set before a caller computes a path and keeps it.
 */
#include "core/Services/Config/AppPaths.h"

#include "core/Services/Coding/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace quillstead::AppPaths {

namespace {
QString g_testRoot;

QString xdgStateHome()
{
    // A variable that is set but empty counts as unset, so both cases fall back to the folder
    // under home.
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
    if (path.isEmpty())
        return {};
    // The application's own roots are its owner's alone too, also when an earlier version made them
    // readable; the folders above them are the desktop's and are left as they are.
    const QString logsRoot = QFileInfo(logs()).absolutePath();
    for (const QString &root : {applicationSupport(), logsRoot, cache()}) {
        // The added "/" keeps a sibling folder whose name merely begins like a root from matching.
        // A path equal to a root is left to the call below.
        if (path.startsWith(root + QLatin1Char('/')) && !PrivateFiles::makeFolder(root))
            return {};
    }
    if (!PrivateFiles::makeFolder(path))
        return {};
    return path;
}

void setRootForTesting(const QString &root)
{
    g_testRoot = root;
}

} // namespace quillstead::AppPaths
