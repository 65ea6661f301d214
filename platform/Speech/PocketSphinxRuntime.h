#pragma once

#include "platform/Speech/SpeechRuntime.h"

#include <memory>

namespace quillstead {

// PocketSphinx with its installed US English model: the light tier's runtime when no Whisper light
// model is present. It takes no prompt, so its pipelines have no tokenizer. Without the library in
// the build every build fails with that reason.
std::unique_ptr<SpeechRuntime> makePocketSphinxRuntime();

} // namespace quillstead
