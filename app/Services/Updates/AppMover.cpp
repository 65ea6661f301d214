/*
 * Classifies the path the application runs from and restarts the application through a detached
 * shell. The relaunch path goes from relaunchSelf() to relaunch(), which has spawnHelper() start
 * the shell and then queues the quit. That order matters: the shell waits for this process id to
 * disappear before it starts the executable.
 */
#include "app/Services/Updates/AppMover.h"

#include "core/Services/Diagnostics/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace quillstead {

QString AppLocationPolicy::Location::description() const
{
    switch (kind) {
    case Kind::diskImage:
        return QStringLiteral("diskImage(volume: %1)").arg(volume);
    case Kind::applications:
        return QStringLiteral("applications");
    case Kind::translocated:
        return QStringLiteral("translocated");
    case Kind::other:
        break;
    }
    return QStringLiteral("other");
}

QString AppLocationPolicy::standardize(const QString &path, const QString &homeDirectory)
{
    QString expanded = path;
    // Only the plain tilde forms expand: with home "/home/user", "~/Apps" becomes
    // "/home/user/Apps", while "~other/Apps" keeps its tilde.
    if (expanded == QLatin1String("~"))
        expanded = homeDirectory;
    else if (expanded.startsWith(QLatin1String("~/")))
        expanded = homeDirectory + expanded.mid(1);
    return QDir::cleanPath(expanded);
}

AppLocationPolicy::Location AppLocationPolicy::classify(const QString &bundlePath, bool isTranslocated,
                                                        const QString &homeDirectory)
{
    const QString path = standardize(bundlePath, homeDirectory);
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    // "/tool" has the parent "/", and a path without a slash has an empty one.
    const QString parent = lastSlash <= 0 ? (lastSlash == 0 ? QStringLiteral("/") : QString()) : path.left(lastSlash);
    const QString home = standardize(homeDirectory, homeDirectory);

    if (isTranslocated || path.contains(QLatin1String("/AppTranslocation/")))
        return Location::translocated();

    // The added slash makes the match end at a whole folder name: "/Applications/Tools" is inside
    // "/Applications", "/ApplicationsOld" is not.
    const auto isInside
        = [&parent](const QString &folder) { return parent == folder || parent.startsWith(folder + QLatin1Char('/')); };
    if (isInside(QStringLiteral("/Applications")) || isInside(home + QStringLiteral("/Applications")))
        return Location::applications();

    // Components of an absolute path: "/" and then each name.
    if (path.startsWith(QLatin1Char('/'))) {
        const QStringList names = path.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The root counts as one component, so at least three names are needed:
        // "/Volumes/Disk/App" gives the volume "/Volumes/Disk", while "/Volumes/App" falls through
        // to other.
        if (names.size() + 1 >= 4 && names.at(0) == QLatin1String("Volumes"))
            return Location::diskImage(QStringLiteral("/Volumes/") + names.at(1));
    }
    return Location::other();
}

bool AppMover::moveToApplicationsIfNeeded()
{
    static bool checked = false;
    if (checked)
        return false;
    checked = true;

    const QString executable = QCoreApplication::applicationFilePath();
    // With false passed here, only the path itself can yield the translocated kind.
    const auto location = AppLocationPolicy::classify(executable, false, QDir::homePath());
    qCInfo(Log::app, "app location: %s (%s)", qPrintable(location.description()), qPrintable(executable));
    return false;
}

QStringList RelaunchCommand::arguments(qint32 pid, const QString &executablePath,
                                       const QStringList &executableArguments)
{
    // The pid is our own number; everything that comes from outside stays a positional parameter.
    const QString script = QStringLiteral("while /bin/kill -0 ") + QString::number(pid)
        + QStringLiteral(" 2>/dev/null; do /bin/sleep 0.2; done; exec \"$@\"");
    // After "-c" and the script, sh takes the next item as $0, which "$@" leaves out. Without
    // scriptName there, the executable's path would be swallowed and its first argument run
    // instead.
    QStringList list{QStringLiteral("-c"), script, scriptName, executablePath};
    list.append(executableArguments);
    return list;
}

bool AppRelauncher::spawnHelper(const QString &executablePath, const QStringList &executableArguments, QString *error)
{
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(RelaunchCommand::arguments(static_cast<qint32>(QCoreApplication::applicationPid()),
                                                    executablePath, executableArguments));
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached, because the helper has to outlive the process it waits for.
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

void AppRelauncher::relaunch(const QString &executablePath, const QStringList &executableArguments)
{
    QString error;
    if (spawnHelper(executablePath, executableArguments, &error))
        qCInfo(Log::perms, "relaunch: helper spawned for %s, terminating", qPrintable(executablePath));
    else
        qCCritical(Log::perms, "relaunch: helper spawn failed %s", qPrintable(error));
    // Queued: quit() does nothing while no event loop runs yet.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void AppRelauncher::relaunchSelf()
{
    // The first entry of arguments() is the program's own name; it is dropped since the executable
    // is passed separately.
    relaunch(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}

} // namespace quillstead
