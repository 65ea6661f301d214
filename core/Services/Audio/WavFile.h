#pragma once

#include "core/Services/Audio/PcmFormat.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

namespace quillstead {

// A RIFF/WAVE file read whole: its format and the bytes of its data chunk (whole frames only).
struct WavAudio
{
    PcmFormat format;
    QByteArray data;

    qint64 frames() const { return format.bytesPerFrame() > 0 ? data.size() / format.bytesPerFrame() : 0; }
    double seconds() const { return format.sampleRate > 0 ? double(frames()) / format.sampleRate : 0.0; }
};

// Reads WAV files: PCM (8, 16, 24, 32 bit), IEEE float (32 bit) and the extensible header of both.
// Everything else, and every chunk that claims more bytes than the file holds, is refused with a
// sentence that says what was wrong; nothing is guessed.
namespace WavReader {

std::optional<WavAudio> parse(const QByteArray &bytes, QString *error = nullptr);
// Files above 512 MiB are refused before they are read.
std::optional<WavAudio> readFile(const QString &path, QString *error = nullptr);
// The length of the file's audio in seconds (whole frames over the sample rate), read from its chunk
// headers alone; 0 for a file that cannot be opened or that parse() would refuse.
double audioDurationSeconds(const QString &path);

} // namespace WavReader

// Writes a WAV file as its frames arrive: the header first with empty sizes, the sizes when closed,
// so a file that was never closed reads as empty rather than as someone else's length.
class WavWriter
{
public:
    // Creates the file owner-only (0600) before any byte is written; an existing file is replaced.
    static std::unique_ptr<WavWriter> create(const QString &path, const PcmFormat &format, QString *error = nullptr);
    ~WavWriter();

    bool append(const QByteArray &frames);
    // Writes the sizes and closes the file; false when either failed.
    bool close();
    qint64 dataBytes() const { return m_dataBytes; }
    const PcmFormat &format() const { return m_format; }

    // The 44-byte header (or 80 with the extensible form, used above two channels or 16 bits).
    static QByteArray header(const PcmFormat &format, quint32 dataBytes);
    // A complete file in memory, for fixtures and tests.
    static QByteArray encode(const PcmFormat &format, const QByteArray &data);

private:
    WavWriter(const PcmFormat &format);
    PcmFormat m_format;
    QFile m_file;
    qint64 m_dataBytes = 0;
    bool m_failed = false;
};

} // namespace quillstead
