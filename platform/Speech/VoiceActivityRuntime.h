#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quillstead {

// A loaded voice-activity model (Silero through sherpa-onnx's detector). Not thread-safe: one
// thread feeds it.
class VoiceActivityModel
{
public:
    static constexpr int windowSize = 512; // 32 ms at 16 kHz

    virtual ~VoiceActivityModel() = default;
    // Forgets everything fed so far.
    virtual void reset() = 0;
    // One window of 16 kHz mono samples; true when the model now reports speech or a finished segment.
    // Throws on a failure inside the runtime.
    virtual bool acceptWindow(const float *samples) = 0;
};

class VoiceActivityRuntime
{
public:
    virtual ~VoiceActivityRuntime() = default;
    // Why no model can load here ("sherpa-onnx is not installed"); nothing when one can.
    virtual std::optional<QString> unavailableReason() const = 0;
    // The model file, its digest already checked by the caller. Throws with a reason.
    virtual std::unique_ptr<VoiceActivityModel> load(const QString &modelPath) = 0;
};

class NullVoiceActivityRuntime final : public VoiceActivityRuntime
{
public:
    explicit NullVoiceActivityRuntime(QString reason)
        : m_reason(std::move(reason))
    {
    }
    std::optional<QString> unavailableReason() const override { return m_reason; }
    std::unique_ptr<VoiceActivityModel> load(const QString &) override { return nullptr; }

private:
    QString m_reason;
};

} // namespace quillstead
