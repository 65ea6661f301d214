#include "core/Chat/Transport/TurnBodyPolicy.h"

#include "core/Chat/Transport/StreamRunAccumulator.h"
#include "core/Services/Coding/Utf16.h"

namespace quillstead::TurnBodyPolicy {

QString interceptionInput(const StreamRunAccumulator &runs)
{
    // Action tags written in earlier runs are acted on too; the part after the last boundary is
    // the reply's answer.
    // Lone surrogates go first: the passes' patterns would match nothing in the whole reply.
    QString last = Utf16::replacingLoneSurrogates(runs.current());
    last.replace(StreamRunAccumulator::finalMarker, StreamRunAccumulator::runBoundary);
    QStringList parts = StreamRunAccumulator::dropBlocksDuplicatedIn(last, runs.completedSegments());
    parts.append(last);
    return parts.join(StreamRunAccumulator::runBoundary);
}

QString visibleBody(const QString &intercepted, const QStringList &failedActionErrors)
{
    QString body = StreamRunAccumulator::persistedTail(intercepted);
    for (const QString &error : failedActionErrors) {
        const QString line = error.trimmed();
        if (line.isEmpty() || body.contains(line))
            continue;
        body = body.isEmpty() ? line : body + QStringLiteral("\n\n") + line;
    }
    return body;
}

} // namespace quillstead::TurnBodyPolicy
