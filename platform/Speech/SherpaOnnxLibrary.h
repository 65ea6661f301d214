#pragma once

#include "platform/Speech/SherpaOnnxApi.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace quillstead {

// sherpa-onnx's C API library in its private folder (with its onnxruntime beside it), opened by full
// path on first use and kept open for the life of the process. A library whose version is not the
// one these declarations were written from is refused: its structs may lie elsewhere.
class SherpaOnnxLibrary
{
public:
    static inline const QString libraryName = QStringLiteral("libsherpa-onnx-c-api.so");
    static inline const QString sileroFileName = QStringLiteral("silero_vad_v5.onnx");
    // Silero VAD v5 as install-deps.sh unpacks it; checked before sherpa-onnx opens the file.
    static inline const QByteArray sileroSha256Hex
        = QByteArrayLiteral("2623a2953f6ff3d2c1e61740c6cdb7168133479b267dfef114a4a3cc5bdd788f");

    // The folder set at configure time (QUILLSTEAD_SHERPA_ONNX_DIR).
    static QString configuredFolder();
    // One instance per folder; nothing is opened until it is first asked.
    static std::shared_ptr<SherpaOnnxLibrary> at(const QString &folder);

    explicit SherpaOnnxLibrary(QString folder);

    const QString &folder() const { return m_folder; }
    QString sileroModelPath() const;
    // Why the library cannot serve ("sherpa-onnx is not installed", a refused version...); opens it
    // on the first call, so call it off the GUI thread.
    std::optional<QString> unavailableReason() const;
    // The resolved functions; nothing when unavailable.
    const sherpa::Api *api() const;

private:
    void open() const;

    QString m_folder;
    mutable std::once_flag m_opened;
    mutable std::optional<QString> m_reason;
    mutable sherpa::Api m_api{};
};

} // namespace quillstead
