#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// Runs of the context gather as the stand-in plays them to the getting-to-know-you tests and the
// gallery, queued on the memory routes (MemoryRoutes.h) ahead of their own answers.
enum class GatherCue {
    queued,                 // queued, nothing read yet
    readingNothing,         // running in "reading", sources pending and reading, nothing found
    readingWithDiscoveries, // running in "reading" with facts found so far and people
    done,                   // done: sources, facts with ids in several groups, people, portrait, voice, task
    skippedOptedOut,
    skippedNothingConnected,
    failedWithFacts,
    failedWithoutFacts,
    noRun,     // an envelope without a run
    withoutId, // a run without "run_id": the envelope fails to decode
};

// The run's JSON object text (empty for noRun).
std::string gatherRunJson(GatherCue cue);
// The answer of a fetch ("GET /v1/user/memory/gather") or a start ("POST ...") carrying the run.
ScriptedAnswer gatherFetchAnswer(GatherCue cue);
ScriptedAnswer gatherStartAnswer(GatherCue cue);

// Queues the fetch answers in order; failures of a route go through scriptMemoryAnswers.
void scriptGatherRuns(DevBackend &backend, const std::vector<GatherCue> &fetches);
void scriptGatherStart(DevBackend &backend, GatherCue cue);

} // namespace quillstead::devbackend
