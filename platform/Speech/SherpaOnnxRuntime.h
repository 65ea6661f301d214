#pragma once

#include "platform/Speech/SpeechRuntime.h"
#include "platform/Speech/VoiceActivityRuntime.h"

#include <memory>

namespace quillstead {

class SherpaOnnxLibrary;

// Whisper through sherpa-onnx's offline recognizer: a model folder holds encoder.onnx, decoder.onnx
// and tokens.txt (checked by the caller first). It takes no prompt, so its pipelines have no
// tokenizer and ignore decoding options.
std::unique_ptr<SpeechRuntime> makeSherpaWhisperRuntime(std::shared_ptr<SherpaOnnxLibrary> library);

// Silero through sherpa-onnx's voice-activity detector: threshold 0.85, 512-sample windows, the
// library's defaults otherwise.
std::unique_ptr<VoiceActivityRuntime> makeSherpaVoiceActivityRuntime(std::shared_ptr<SherpaOnnxLibrary> library);

} // namespace quillstead
