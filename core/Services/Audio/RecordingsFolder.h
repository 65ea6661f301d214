#pragma once

#include <QString>

namespace quillstead {

// Where recordings live while a voice turn uses them: one folder in the temporary folder that only
// this user can enter (0700). A crash leaves the audio of an unfinished turn behind, so the folder is
// emptied at start-up; a folder of that name that is not ours (another owner, a link, a file) is left
// alone and a fresh private folder is made instead.
namespace RecordingsFolder {

// Creates the folder when missing and removes every file in it; returns its path (empty when no
// private folder could be made). Call once at start-up.
QString prepareAtStartup();
// The folder prepareAtStartup() settled on, preparing it first when it has not run.
QString path();
// A new file name inside it: "<prefix><UUID>.wav" ("delegation-", "omi-").
QString newRecordingPath(const QString &prefix);

// Puts the folder under another parent for the scope of a test; empty restores the temporary folder.
void setParentForTesting(const QString &parent);

} // namespace RecordingsFolder

} // namespace quillstead
