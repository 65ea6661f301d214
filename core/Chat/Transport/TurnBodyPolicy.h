#pragma once

#include <QString>
#include <QStringList>

namespace quillstead {

class StreamRunAccumulator;

// The text a finished turn hands to action interception, and the body kept after it.
namespace TurnBodyPolicy {

// Every run of the turn joined by the run boundary, each "<final>" of the last run turned into a
// boundary, earlier runs without the action blocks the last run repeats or supersedes.
QString interceptionInput(const StreamRunAccumulator &runs);

// The last run of the intercepted text, then each failed action's error it does not already
// contain, one blank line apart.
QString visibleBody(const QString &intercepted, const QStringList &failedActionErrors);

} // namespace TurnBodyPolicy

} // namespace quillstead
