/*
 * Reads and writes RIFF/WAVE audio. For reading, findData() walks the chunks through a read
 * function its caller supplies and parseFormat() checks the format, so bytes in memory and a file
 * on disk go through the same tests. For writing, create() puts down a header with a data size of
 * 0, append() adds audio and counts it, and close(), or the destructor, rewrites the header with
 * the final size.
 */
#include "core/Services/Audio/WavFile.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace quillstead {

namespace {

// Bounds what readFile() loads into memory; audioDurationSeconds() reads little more than headers
// and does not apply it.
constexpr qint64 maxFileBytes = qint64(512) * 1024 * 1024;

// Returns false so that a bool function can report and leave in one statement. A null error drops
// the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

quint16 u16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// The format chunk's body as a PcmFormat, or a reason.
bool parseFormat(const char *p, quint32 size, PcmFormat *format, QString *error)
{
    // size is the number of bytes really read, so this check and the one for 40 keep the fixed
    // offsets below inside the buffer.
    if (size < 16)
        return fail(error, QStringLiteral("the fmt chunk holds %1 bytes, fewer than the 16 a format needs").arg(size));
    quint16 tag = u16(p);
    const quint16 channels = u16(p + 2);
    const quint32 rate = u32(p + 4);
    const quint16 blockAlign = u16(p + 12);
    const quint16 bits = u16(p + 14);
    if (tag == 0xFFFE) {
        if (size < 40)
            return fail(error, QStringLiteral("the extensible fmt chunk holds %1 bytes, fewer than 40").arg(size));
        tag = u16(p + 24); // the first two bytes of the sub-format GUID carry the plain tag
    }
    // At least one channel, with the sample widths accepted below, makes bytesPerFrame() nonzero,
    // which later divisions rely on.
    if (channels == 0 || channels > 32)
        return fail(error, QStringLiteral("the file has %1 channels").arg(channels));
    if (rate == 0 || rate > 768000)
        return fail(error, QStringLiteral("the sample rate %1 Hz is out of range").arg(rate));
    PcmFormat out;
    out.sampleRate = int(rate);
    out.channels = channels;
    if (tag == 1) {
        switch (bits) {
        case 8:
            out.encoding = PcmFormat::Encoding::uint8;
            break;
        case 16:
            out.encoding = PcmFormat::Encoding::int16;
            break;
        case 24:
            out.encoding = PcmFormat::Encoding::int24;
            break;
        case 32:
            out.encoding = PcmFormat::Encoding::int32;
            break;
        default:
            return fail(error, QStringLiteral("integer samples of %1 bits are not supported").arg(bits));
        }
    } else if (tag == 3) {
        if (bits != 32)
            return fail(error, QStringLiteral("float samples of %1 bits are not supported").arg(bits));
        out.encoding = PcmFormat::Encoding::float32;
    } else {
        return fail(error, QStringLiteral("format tag %1 is not PCM or float").arg(tag));
    }
    // Samples must be packed: 24-bit stereo has to state 6 bytes per frame, and a file that keeps
    // 24 bits in 4-byte slots, stating 8, is refused.
    if (blockAlign != out.bytesPerFrame())
        return fail(error,
                    QStringLiteral("the block size %1 does not match %2 channels of %3 bits")
                        .arg(blockAlign)
                        .arg(channels)
                        .arg(bits));
    *format = out;
    return true;
}

// Where the data chunk lies, found by walking the chunk headers of a file of `total` bytes;
// `read(at, length)` gives bytes of it (fewer at the end). One walk for the whole file in memory and
// for a file on disk read only where the headers are.
struct DataChunk
{
    PcmFormat format;
    qint64 at = 0;
    quint32 size = 0;
};

// Chunks other than fmt and data are skipped by their size, and the walk ends at the first data
// chunk. Each round moves on by at least 8 bytes, so chunks of size 0 cannot make it loop forever.
template <typename Read>
std::optional<DataChunk> findData(qint64 total, Read read, QString *error)
{
    const QByteArray head = read(0, 12);
    if (total < 12 || head.size() < 12)
        return fail(error, QStringLiteral("the file is %1 bytes, too short for a RIFF header").arg(total)),
               std::nullopt;
    if (!head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return fail(error, QStringLiteral("the file is not RIFF/WAVE")), std::nullopt;

    qint64 at = 12;
    std::optional<PcmFormat> format;
    while (at + 8 <= total) {
        const QByteArray header = read(at, 8);
        if (header.size() < 8)
            break;
        const QByteArray id = header.left(4);
        const quint32 size = u32(header.constData() + 4);
        const qint64 bodyAt = at + 8;
        const qint64 available = total - bodyAt;
        // Compared as 64-bit numbers, so a size near 4 GiB cannot turn negative. A file cut
        // shorter than its header claims is refused here.
        if (qint64(size) > available) {
            return fail(error,
                        QStringLiteral("the %1 chunk claims %2 bytes but the file holds %3 after it")
                            .arg(QString::fromLatin1(id.toPercentEncoding()))
                            .arg(size)
                            .arg(available)),
                   std::nullopt;
        }
        if (id == "fmt ") {
            if (format)
                return fail(error, QStringLiteral("the file has two fmt chunks")), std::nullopt;
            // A format body is small; a huge one is still read only as far as the fields go.
            const QByteArray body = read(bodyAt, std::min<qint64>(size, 64));
            PcmFormat parsed;
            if (!parseFormat(body.constData(), quint32(body.size()), &parsed, error))
                return std::nullopt;
            format = parsed;
        } else if (id == "data") {
            if (!format)
                return fail(error, QStringLiteral("the data chunk comes before any fmt chunk")), std::nullopt;
            // A recorder cut off mid-frame leaves part of one at the end: only whole frames are audio.
            const quint32 frameBytes = quint32(format->bytesPerFrame());
            // With 4-byte frames, a size of 10 gives 8.
            return DataChunk{*format, bodyAt, size - size % frameBytes};
        }
        // Chunks are padded to an even length; a missing pad byte at the very end is tolerated.
        at = bodyAt + qint64(size) + (size & 1);
    }
    return fail(error,
                format ? QStringLiteral("the file has no data chunk") : QStringLiteral("the file has no fmt chunk")),
           std::nullopt;
}

} // namespace

namespace WavReader {

std::optional<WavAudio> parse(const QByteArray &bytes, QString *error)
{
    const auto read = [&bytes](qint64 at, qint64 length) { return bytes.mid(qsizetype(at), qsizetype(length)); };
    const std::optional<DataChunk> chunk = findData(bytes.size(), read, error);
    if (!chunk)
        return std::nullopt;
    // This constructor copies the audio, so the result does not need bytes to stay alive.
    return WavAudio{chunk->format, QByteArray(bytes.constData() + chunk->at, qsizetype(chunk->size))};
}

std::optional<WavAudio> readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString())), std::nullopt;
    if (file.size() > maxFileBytes)
        return fail(error, QStringLiteral("%1 is %2 bytes, more than a recording can be").arg(path).arg(file.size())),
               std::nullopt;
    return parse(file.readAll(), error);
}

// Gives 0 for a file that cannot be opened or parsed, the same as for one without audio. The audio
// itself is not read: a data size of 64000 in 16 kHz mono float is 16000 frames, so 1 second.
double audioDurationSeconds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const auto read = [&file](qint64 at, qint64 length) { return file.seek(at) ? file.read(length) : QByteArray(); };
    const std::optional<DataChunk> chunk = findData(file.size(), read, nullptr);
    if (!chunk || chunk->format.sampleRate <= 0)
        return 0;
    return double(chunk->size / quint32(chunk->format.bytesPerFrame())) / chunk->format.sampleRate;
}

} // namespace WavReader

WavWriter::WavWriter(const PcmFormat &format)
    : m_format(format)
{
}

WavWriter::~WavWriter()
{
    if (m_file.isOpen())
        close();
}

std::unique_ptr<WavWriter> WavWriter::create(const QString &path, const PcmFormat &format, QString *error)
{
    if (!format.isValid()) {
        fail(error, QStringLiteral("no valid format to write (%1)").arg(format.description()));
        return nullptr;
    }
    // Opened with mode 0600 by the system call itself, so the audio is never readable by others.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
        return nullptr;
    }
    ::fchmod(fd, 0600); // an existing file keeps its old mode through O_CREAT
    std::unique_ptr<WavWriter> writer(new WavWriter(format));
    // Once this open succeeds m_file owns fd and closes it; when it fails, fd has to be closed by
    // hand.
    if (!writer->m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(error, QStringLiteral("cannot open %1: %2").arg(path, writer->m_file.errorString()));
        return nullptr;
    }
    // The sizes are provisional until close(): a reader that comes earlier finds a data chunk of 0
    // bytes. Flushing now lets a write error show before any audio is taken.
    const QByteArray head = header(format, 0);
    if (writer->m_file.write(head) != head.size() || !writer->m_file.flush()) {
        fail(error, QStringLiteral("cannot write %1: %2").arg(path, writer->m_file.errorString()));
        return nullptr;
    }
    return writer;
}

// A failure is final: later calls are refused and close() returns false. The margin of 80 covers
// what riffSize adds to the audio, at most 4 + 8 + 40 + 8 bytes and 1 for padding.
bool WavWriter::append(const QByteArray &frames)
{
    if (m_failed || !m_file.isOpen())
        return false;
    // A RIFF size is 32 bits; a recording never comes near it, but a runaway one must not wrap.
    if (m_dataBytes + frames.size() > qint64(0xFFFFFFFFu) - 80) {
        m_failed = true;
        return false;
    }
    if (m_file.write(frames) != frames.size()) {
        m_failed = true;
        return false;
    }
    // Counted after a full write, so the final header leaves out the bytes of a failed one.
    m_dataBytes += frames.size();
    return true;
}

// The pad byte goes in while the position is still at the end of the audio; then the new header
// replaces the first one exactly, since its length depends on the format alone. A second call
// finds the file closed and returns false.
bool WavWriter::close()
{
    if (!m_file.isOpen())
        return false;
    // Below, ok comes last in each condition, so the header is still rewritten after a failed
    // append while the result stays false.
    bool ok = !m_failed;
    const QByteArray head = header(m_format, quint32(m_dataBytes));
    if (m_dataBytes & 1)
        ok = m_file.write("\0", 1) == 1 && ok;
    ok = m_file.seek(0) && m_file.write(head) == head.size() && ok;
    ok = m_file.flush() && ok;
    m_file.close();
    return ok;
}

// Gives 44 bytes for mono or stereo of 8 or 16 bits and 68 for wider samples or more channels, so
// 16 kHz mono float takes the extensible form.
QByteArray WavWriter::header(const PcmFormat &format, quint32 dataBytes)
{
    const bool extensible = format.channels > 2 || format.bytesPerSample() > 2;
    const bool isFloat = format.isFloat();
    const quint16 tag = isFloat ? 3 : 1;
    const quint32 fmtSize = extensible ? 40 : 16;
    QByteArray out;
    auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    // Counts what follows the size field itself, padding included: 5 bytes of 8-bit mono give 36 +
    // 5 + 1 = 42, while the data chunk still says 5.
    const quint32 riffSize = 4 + 8 + fmtSize + 8 + dataBytes + (dataBytes & 1);
    out.append("RIFF");
    put32(riffSize);
    out.append("WAVE");
    out.append("fmt ");
    put32(fmtSize);
    put16(extensible ? 0xFFFE : tag);
    put16(quint16(format.channels));
    put32(quint32(format.sampleRate));
    put32(quint32(format.sampleRate * format.bytesPerFrame()));
    put16(quint16(format.bytesPerFrame()));
    put16(quint16(format.bytesPerSample() * 8));
    if (extensible) {
        // The bytes still to come in this chunk: 2 + 4 + 16.
        put16(22);
        put16(quint16(format.bytesPerSample() * 8));
        put32(0); // no speaker positions
        // The sub-format GUID: the plain tag, then the fixed tail of the audio-media GUID.
        put16(tag);
        // The length is passed because the bytes contain zeros, where a plain string would end;
        // with the tag they make 16.
        out.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    out.append("data");
    put32(dataBytes);
    return out;
}

// Builds in memory the same layout that create(), append() and close() leave on disk.
QByteArray WavWriter::encode(const PcmFormat &format, const QByteArray &data)
{
    QByteArray out = header(format, quint32(data.size()));
    out.append(data);
    if (data.size() & 1)
        out.append('\0');
    return out;
}

} // namespace quillstead
