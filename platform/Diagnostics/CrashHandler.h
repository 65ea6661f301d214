#pragma once

#include <QString>

namespace quillstead {

// Crash reports written by the application itself, in the ".ips" form the client log's harvest reads.
//
// On a fatal signal the handler writes "Quillstead-<time>.ips" into the reports folder with the
// faulting thread's frames as image + offset and the loaded images, then lets the signal kill the
// process as it would have. Names are resolved later, by the next launch (symbolicate below).
namespace CrashHandler {

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, with an alternate signal stack
// for the calling thread. Reports go into `reportsDir` (created when missing). `version` and `build`
// are written into each report. A later call only changes the folder and the version texts.
// Returns false when the handler could not be installed.
bool install(const QString &reportsDir, const QString &version, const QString &build);

// The report with names of exported functions filled in for frames that have none, looked up in the
// images of this process. Only a report of the same version and build is named (another build's
// offsets would give wrong names); any other text comes back unchanged.
QString symbolicate(const QString &ipsContents, const QString &version, const QString &build);

} // namespace CrashHandler

} // namespace quillstead
