/*
 * Builds WAV files byte by byte and checks that the reader takes the sound ones, names the reason
 * when it refuses, and agrees with what the writer produces. le32(), chunk() and riff() assemble
 * the container from the inside out, and their sizes can be made to lie. Further tests cover
 * decoding samples to floats, the input level scale and the duration read from a file. A writer's
 * sizes count only after close(), so the round trip closes before it reads.
 */
#include "core/Services/Audio/WavFile.h"

#include "tests/support/TempFixtures.h"

#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

using namespace quillstead;

namespace {

QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// The size field holds the length of the body without its pad byte, or claimedSize if given, which
// lets a test announce more than it supplies. With "LIST" and "abc" the result is 4 + 4 + 3 + 1 =
// 12 bytes, and the size field says 3.
QByteArray chunk(const char *id, const QByteArray &body, std::optional<quint32> claimedSize = std::nullopt)
{
    QByteArray out(id, 4);
    out += le32(claimedSize.value_or(quint32(body.size())));
    out += body;
    if (body.size() & 1)
        out += '\0';
    return out;
}

// The RIFF size covers "WAVE" and the chunks but not the first eight bytes, hence the 4. Bytes
// that a test appends to the result lie outside this size.
QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// The fmt body of 16-bit mono PCM at 16 kHz.
QByteArray fmt16()
{
    // Skips 12 bytes of RIFF header and the 8 bytes of the fmt chunk's own id and size, then takes
    // the 16 byte body. This relies on the writer putting fmt first.
    return WavWriter::header({16000, 1, PcmFormat::Encoding::int16}, 0).mid(20, 16);
}

} // namespace

TEST(WavReader, RefusesDamagedFilesWithAReason)
{
    const QByteArray samples(8, '\x01');
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reasonContains;
    } rows[] = {
        {"empty", QByteArray(), "too short"},
        {"notRiff", "RIFX" + le32(4) + "WAVE", "not RIFF/WAVE"},
        {"noChunks", riff({}), "no fmt chunk"},
        {"fmtOfSizeZero", riff(chunk("fmt ", {}) + chunk("data", samples)), "fewer than the 16"},
        {"fmtClaimsAllOfMemory", riff(chunk("fmt ", fmt16(), 0xFFFFFFFFu)), "claims 4294967295 bytes"},
        {"dataClaimsAllOfMemory", riff(chunk("fmt ", fmt16()) + chunk("data", samples, 0xFFFFFFFFu)),
         "claims 4294967295"},
        {"dataTruncated", riff(chunk("fmt ", fmt16())) + "data" + le32(100) + samples,
         "claims 100 bytes but the file holds 8"},
        {"dataBeforeFmt", riff(chunk("data", samples) + chunk("fmt ", fmt16())), "before any fmt"},
        {"fmtOnly", riff(chunk("fmt ", fmt16())), "no data chunk"},
        {"twoFmt", riff(chunk("fmt ", fmt16()) + chunk("fmt ", fmt16()) + chunk("data", samples)), "two fmt"},
        {"headerCutInsideChunkSize", riff({}) + "fmt \x10\x00", "no fmt chunk"},
    };
    for (const auto &row : rows) {
        QString error;
        EXPECT_FALSE(WavReader::parse(row.bytes, &error)) << row.name;
        // Only a part of the message is compared, so its wording may change as long as the telling
        // words and numbers stay.
        EXPECT_TRUE(error.contains(QLatin1String(row.reasonContains))) << row.name << ": " << qPrintable(error);
    }
}

TEST(WavReader, RefusesFormatsItCannotDecode)
{
    const struct
    {
        const char *name;
        quint16 tag, channels;
        quint32 rate;
        quint16 blockAlign, bits;
        const char *reasonContains;
    } rows[] = {
        {"alaw", 6, 1, 8000, 1, 8, "not PCM or float"}, {"noChannels", 1, 0, 16000, 0, 16, "0 channels"},
        {"zeroRate", 1, 1, 0, 2, 16, "out of range"},   {"twelveBits", 1, 1, 16000, 2, 12, "12 bits"},
        {"doubleFloat", 3, 1, 16000, 8, 64, "64 bits"}, {"blockAlignLies", 1, 2, 16000, 2, 16, "block size 2"},
    };
    for (const auto &row : rows) {
        // Written by hand because these combinations are ones the writer's PcmFormat may not
        // express. The field order is tag, channels, rate, bytes per second, block size, bits: 2 +
        // 2 + 4 + 4 + 2 + 2 = 16 bytes.
        QByteArray body;
        char b[2];
        for (quint16 v : {row.tag, row.channels}) {
            qToLittleEndian(v, b);
            body.append(b, 2);
        }
        body += le32(row.rate) + le32(row.rate * row.blockAlign);
        for (quint16 v : {row.blockAlign, row.bits}) {
            qToLittleEndian(v, b);
            body.append(b, 2);
        }
        QString error;
        EXPECT_FALSE(WavReader::parse(riff(chunk("fmt ", body) + chunk("data", QByteArray(16, 0))), &error))
            << row.name;
        EXPECT_TRUE(error.contains(QLatin1String(row.reasonContains))) << row.name << ": " << qPrintable(error);
    }
}

// A recorder cut off mid-frame leaves a part of a frame at the end: the whole frames are the audio.
TEST(WavReader, ReadsTheWholeFramesOfADataChunkEndingInAPartOfOne)
{
    // The second row has 6 bytes per frame and 28 bytes of data: four whole frames take 24, and
    // the 4 left over hold one channel's sample and a single byte of the other's. The third row
    // shows that less than one frame is a valid file with no audio, not an error.
    const struct
    {
        const char *name;
        PcmFormat format;
        int bytes;
        qint64 frames;
    } rows[] = {
        {"mono16WithAnOddByte", {16000, 1, PcmFormat::Encoding::int16}, 7, 3},
        {"stereo24CutInTheSecondChannel", {48000, 2, PcmFormat::Encoding::int24}, 6 * 4 + 4, 4},
        {"lessThanOneFrame", {16000, 2, PcmFormat::Encoding::int16}, 3, 0},
    };
    for (const auto &row : rows) {
        const QByteArray data(row.bytes, '\x03');
        QString error;
        const auto audio = WavReader::parse(WavWriter::header(row.format, quint32(row.bytes)) + data, &error);
        ASSERT_TRUE(audio) << row.name << ": " << qPrintable(error);
        EXPECT_EQ(audio->frames(), row.frames) << row.name;
        // The leftover bytes must be gone from data too, not just uncounted in frames().
        EXPECT_EQ(audio->data, data.left(qsizetype(row.frames) * row.format.bytesPerFrame())) << row.name;
    }
}

// "abc" has three bytes, so a pad byte follows it. A walk that went on by 3 instead of 4 would
// look for the fmt id one byte too early and lose all later chunks.
TEST(WavReader, SkipsOddSizedChunksByTheirPadByte)
{
    const QByteArray data(4, '\x02');
    const QByteArray bytes = riff(chunk("LIST", "abc") + chunk("fmt ", fmt16()) + chunk("data", data));
    QString error;
    const auto audio = WavReader::parse(bytes, &error);
    ASSERT_TRUE(audio) << qPrintable(error);
    EXPECT_EQ(audio->data, data);
    EXPECT_EQ(audio->frames(), 2);
}

TEST(WavWriter, WhatItWritesReadsBackInEveryEncoding)
{
    const struct
    {
        const char *name;
        PcmFormat format;
    } rows[] = {
        {"speechFloat", PcmFormat::speech()},
        {"cdStereo", {44100, 2, PcmFormat::Encoding::int16}},
        {"studio24", {48000, 2, PcmFormat::Encoding::int24}},
        {"int32Surround", {48000, 6, PcmFormat::Encoding::int32}},
        {"uint8OddLength", {8000, 1, PcmFormat::Encoding::uint8}},
    };
    test::TempDir dir;
    for (const auto &row : rows) {
        const QString path = dir.filePath(QString::fromLatin1(row.name) + QStringLiteral(".wav"));
        QByteArray frames;
        // Steps of 7 give neighbouring bytes different values, so swapped, dropped or repeated
        // bytes show up. The cast wraps for the longer rows, where i * 7 passes 255. For the
        // one-byte uint8 frames the total is 3, an odd data length.
        for (int i = 0; i < 3 * row.format.bytesPerFrame(); ++i)
            frames.append(char(i * 7));
        auto writer = WavWriter::create(path, row.format);
        ASSERT_TRUE(writer) << row.name;
        // One frame, then the other two, so the sizes must add up over several appends.
        ASSERT_TRUE(writer->append(frames.left(row.format.bytesPerFrame())));
        ASSERT_TRUE(writer->append(frames.mid(row.format.bytesPerFrame())));
        ASSERT_TRUE(writer->close());
        // The mask spans owner, user, group and other, so a single extra right for anyone else
        // fails the comparison. Qt reports the calling user's rights beside the owner's, which is
        // why both pairs are expected.
        EXPECT_EQ(QFileInfo(path).permissions() & 0x7777,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << row.name;
        QString error;
        const auto audio = WavReader::readFile(path, &error);
        ASSERT_TRUE(audio) << row.name << ": " << qPrintable(error);
        EXPECT_EQ(audio->format, row.format) << row.name;
        EXPECT_EQ(audio->data, frames) << row.name;
    }
}

TEST(WavWriter, AFileNeverClosedReadsAsEmpty)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("crashed.wav"));
    auto writer = WavWriter::create(path, PcmFormat::speech());
    ASSERT_TRUE(writer);
    writer->append(QByteArray(400, '\0'));
    // A second handle reads the file while the writer is still alive, as after a crash. The result
    // must be the same whether or not the 400 bytes have left the writer's buffer.
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // What a reader sees before close(): the header's sizes still say nothing was recorded.
    const auto audio = WavReader::parse(copy.readAll());
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->frames(), 0);
}

// Integers are little-endian and are divided by their negative full scale: 0x4000 is 16384 / 32768
// = 0.5, and the 24-bit 0xC00000 is -4194304 / 8388608 = -0.5. Unsigned bytes are centred on 128
// first. Floats need no scaling but are bounded, so 2.0 becomes 1.0 and a NaN becomes 0. The
// explicit lengths keep the zero bytes that would otherwise end the literals.
TEST(PcmSamples, DecodesEachEncodingToTheUnitRange)
{
    const struct
    {
        const char *name;
        PcmFormat::Encoding encoding;
        QByteArray bytes;
        float expected;
    } rows[] = {
        {"uint8Min", PcmFormat::Encoding::uint8, QByteArray(1, '\0'), -1.0f},
        {"uint8Mid", PcmFormat::Encoding::uint8, QByteArray(1, '\x80'), 0.0f},
        {"int16Min", PcmFormat::Encoding::int16, QByteArray("\x00\x80", 2), -1.0f},
        {"int16Half", PcmFormat::Encoding::int16, QByteArray("\x00\x40", 2), 0.5f},
        {"int24Negative", PcmFormat::Encoding::int24, QByteArray("\x00\x00\xC0", 3), -0.5f},
        {"int32Half", PcmFormat::Encoding::int32, QByteArray("\x00\x00\x00\x40", 4), 0.5f},
        {"floatNaNIsSilence", PcmFormat::Encoding::float32, QByteArray("\x00\x00\xC0\x7F", 4), 0.0f},
        {"floatBeyondOneIsClipped", PcmFormat::Encoding::float32, QByteArray("\x00\x00\x00\x40", 4), 1.0f},
    };
    for (const auto &row : rows) {
        const QList<float> out = PcmSamples::toFloat(row.bytes, {16000, 1, row.encoding});
        ASSERT_EQ(out.size(), 1) << row.name;
        EXPECT_FLOAT_EQ(out[0], row.expected) << row.name;
    }
}

TEST(InputLevel, MapsMinusFiftyToZeroDecibelsOntoTheUnitRange)
{
    const auto constant = [](float amplitude, int n) { return QList<float>(n, amplitude); };
    QList<float> square;
    for (int i = 0; i < 64; ++i)
        square.append(i % 2 ? 1.0f : -1.0f);
    const struct
    {
        const char *name;
        QList<float> samples;
        float expected;
    } rows[] = {
        {"silence", constant(0, 64), 0.0f},
        {"noFrames", {}, 0.0f},
        {"fullScaleSquare", square, 1.0f},
        {"minus25dB", constant(float(std::pow(10.0, -25.0 / 20.0)), 64), 0.5f},
        {"minus60dB", constant(0.001f, 64), 0.0f},
    };
    for (const auto &row : rows)
        EXPECT_NEAR(InputLevel::fromSamples(row.samples.constData(), row.samples.size()), row.expected, 1e-4)
            << row.name;
}

TEST(WavReader, AudioDurationComesFromTheHeaders)
{
    test::TempDir dir;
    // Returns the path so that a table row can create its file in place. The QFile goes out of
    // scope on return, which flushes and closes it before the reader opens the path.
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const PcmFormat stereo{8000, 2, PcmFormat::Encoding::int16};
    // mid(12) cuts the RIFF header off an encoded file, leaving its chunks to be wrapped again
    // behind LIST. The duration is 48000 / 4 / 8000 = 1.5 seconds. Damaged and missing files give
    // 0, just as an empty recording does, so a caller can't tell these apart by the result.
    const struct
    {
        const char *name;
        QString path;
        double seconds;
    } rows[] = {
        // 12,000 frames of 4 bytes at 8 kHz, behind a chunk the walk skips.
        {"halfAMinuteAndABit",
         write("a.wav", riff(chunk("LIST", "abc") + WavWriter::encode(stereo, QByteArray(48000, 0)).mid(12))), 1.5},
        {"emptyData", write("b.wav", WavWriter::encode(stereo, {})), 0},
        {"truncated", write("c.wav", riff(chunk("fmt ", fmt16())) + "data" + le32(100) + QByteArray(8, 0)), 0},
        {"notAudio", write("d.wav", "hello"), 0},
        {"missing", dir.filePath(QStringLiteral("none.wav")), 0},
    };
    for (const auto &row : rows)
        EXPECT_DOUBLE_EQ(WavReader::audioDurationSeconds(row.path), row.seconds) << row.name;
}
