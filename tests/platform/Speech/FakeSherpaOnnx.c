/* Stand-ins for sherpa-onnx's C API library, built twice: one of another version (everything else
 * present), one of the right version that lacks the rest of the functions. */
#include <stddef.h>

const char *SherpaOnnxGetVersionStr(void)
{
    return FAKE_SHERPA_VERSION;
}

#ifdef FAKE_SHERPA_COMPLETE
#define STUB(name) \
    void *SherpaOnnx##name(void) { return NULL; }
STUB(CreateOfflineRecognizer)
STUB(DestroyOfflineRecognizer)
STUB(CreateOfflineStream)
STUB(DestroyOfflineStream)
STUB(AcceptWaveformOffline)
STUB(DecodeOfflineStream)
STUB(GetOfflineStreamResult)
STUB(DestroyOfflineRecognizerResult)
STUB(CreateVoiceActivityDetector)
STUB(DestroyVoiceActivityDetector)
STUB(VoiceActivityDetectorAcceptWaveform)
STUB(VoiceActivityDetectorEmpty)
STUB(VoiceActivityDetectorDetected)
STUB(VoiceActivityDetectorClear)
STUB(VoiceActivityDetectorReset)
#endif
