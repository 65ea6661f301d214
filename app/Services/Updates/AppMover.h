#pragma once

#include <QString>
#include <QStringList>

namespace quillstead {

// Where the running application lives. Pure.
namespace AppLocationPolicy {

struct Location
{
    enum class Kind { diskImage, applications, translocated, other };
    Kind kind = Kind::other;
    QString volume; // the mount point, for Kind::diskImage only

    static Location diskImage(const QString &volume) { return {Kind::diskImage, volume}; }
    static Location applications() { return {Kind::applications, {}}; }
    static Location translocated() { return {Kind::translocated, {}}; }
    static Location other() { return {Kind::other, {}}; }

    QString description() const;
    bool operator==(const Location &) const = default;
};

// Paths are standardised first (tilde expanded, redundant separators and "." and ".."
// components removed). The first matching rule wins: translocated, an Applications folder
// (system or the user's own), a volume under "/Volumes", anything else.
Location classify(const QString &bundlePath, bool isTranslocated, const QString &homeDirectory);

// The path made absolute-looking and clean: "~" and "~/" expanded against `homeDirectory`.
QString standardize(const QString &path, const QString &homeDirectory);

} // namespace AppLocationPolicy

// The offer to move the application into a system Applications folder. Such a folder has no
// meaning on Linux: the location is classified and logged once per process and the answer is
// always "go on starting here".
namespace AppMover {

// true only when the process is quitting; on this platform always false.
bool moveToApplicationsIfNeeded();

} // namespace AppMover

// The argument list given to /bin/sh for a relaunch. Pure.
namespace RelaunchCommand {

// The name the script runs under (its positional parameter 0).
inline const QString scriptName = QStringLiteral("quillstead-relaunch");

// "-c", a script that polls every 0.2 s until `pid` is gone and then execs its positional
// parameters, the script name, the executable and its arguments. The executable and the
// arguments stay positional parameters and never become script text.
QStringList arguments(qint32 pid, const QString &executablePath, const QStringList &executableArguments);

} // namespace RelaunchCommand

// Starts the detached relaunch script and asks the application to quit.
namespace AppRelauncher {

// Starts "/bin/sh" with the relaunch command for this process; false (with `error`) when it
// cannot start. Does not quit.
bool spawnHelper(const QString &executablePath, const QStringList &executableArguments, QString *error = nullptr);

// Spawns the helper for the given executable and arguments, logs the outcome and asks the
// application to quit in either case.
void relaunch(const QString &executablePath, const QStringList &executableArguments);

// The same for this process: its own executable and arguments.
void relaunchSelf();

} // namespace AppRelauncher

} // namespace quillstead
