#pragma once

#include <QString>

namespace quillstead {

// Where recordings live while a voice turn uses them: one folder in the temporary folder that only
// this user can enter (0700), and in it a folder for each running instance, which holds a lock on it
// for as long as the process lives. Instances of one user share the temporary folder (two sessions, a
// development run beside a normal one), so a start deletes only the folders whose lock nobody holds:
// the audio a crash left behind, never a running instance's turn. A folder of that name that is not
// ours (another owner, a link, a file) is left alone and a fresh private folder is made instead.
namespace RecordingsFolder {

// Removes what ended instances left, then makes this instance's folder and holds its lock; returns its
// path (empty when no private folder could be made). Call once at start-up.
QString prepareAtStartup();
// The folder prepareAtStartup() settled on, preparing it first when it has not run.
QString path();
// A new file name inside it: "<prefix><UUID>.wav" ("delegation-", "omi-").
QString newRecordingPath(const QString &prefix);

// Puts the folder under another parent for the scope of a test; empty restores the temporary folder.
// The folders this process prepared are let go of as if it had ended.
void setParentForTesting(const QString &parent);

} // namespace RecordingsFolder

} // namespace quillstead
