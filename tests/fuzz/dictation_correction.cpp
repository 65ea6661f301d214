// The correction detector over arbitrary UTF-16 field readings and spans: a correction it finds
// stays within its limits, holds no half of a surrogate pair, and is a real change of words; the
// locator only points at the inserted text.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/Utf16.h"
#include "core/Services/Dictation/DictationCorrection.h"

using namespace quillstead;
namespace Detector = quillstead::DictationCorrectionDetector;

namespace {

// Runs the detector, the resolver and the locator on one set of field readings cut from the input.
// The first two bytes choose the span's start and length, and the remaining bytes are cut into up
// to three used pieces: the field before, after and at the end. The span has to fit the first
// reading, because both the detection and the later search for the inserted text use it. What
// detect returns is checked and then handed to resolve, whose own result must pass the same
// checks. Pieces become UTF-16 by halving the byte count, so an odd last byte is dropped.
QString utf16(QByteArrayView bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.data()), bytes.size() / 2);
}

void checkCorrection(const std::optional<DictationCorrection> &found, qsizetype insertLen)
{
    if (!found)
        return;
    if (found->original.size() > Detector::maxTextUTF16 || found->corrected.size() > Detector::maxTextUTF16)
        fuzz::fail("a correction stays within 4000 units", found->corrected);
    // The sum is done in doubles so the half unit counts: a span of 3 units allows 24.5, so 24
    // passes and 25 fails.
    if (double(found->original.size()) > double(insertLen) * 1.5 + 20.0)
        fuzz::fail("the original region is bounded by the span", found->original);
    if (Utf16::firstLoneSurrogate(found->original) >= 0 || Utf16::firstLoneSurrogate(found->corrected) >= 0)
        fuzz::fail("no half of a surrogate pair", found->original + u'|' + found->corrected);
    if (found->corrected.trimmed().isEmpty())
        fuzz::fail("a correction is never blank", found->original);
    if (Detector::wordDistance(found->original, found->corrected) == 0)
        fuzz::fail("a correction changes words", found->original);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const qsizetype startByte = data[0];
    const qsizetype lengthByte = data[1];
    const QList<QByteArrayView> parts = fuzz::pieces(data + 2, size - 2);
    const QString before = parts.size() > 0 ? utf16(parts[0]) : QString();
    // Without a second piece the field grows by one word, so short inputs still give detect a
    // change to look at.
    const QString after = parts.size() > 1 ? utf16(parts[1]) : before + QStringLiteral(" x");
    const QString final = parts.size() > 2 ? utf16(parts[2]) : QString();
    // The modulus is size + 1, so the start may also sit at the very end. With 4 units and a start
    // byte of 7, start is 7 % 5 = 2; a length byte of 5 then gives 5 % 3 = 2, the last two units.
    const qsizetype start = before.isEmpty() ? 0 : startByte % (before.size() + 1);
    const qsizetype length = (before.size() - start) == 0 ? 0 : lengthByte % (before.size() - start + 1);

    const std::optional<DictationCorrection> found = Detector::detect(before, start, length, after);
    checkCorrection(found, length);
    checkCorrection(Detector::resolve(before, start, length, final, found), length);
    Detector::resolve(before, start, length, std::nullopt, found);

    const QString inserted = before.mid(start, length);
    // The start byte goes in unreduced here, so it can lie beyond the end of the field.
    const std::optional<qsizetype> located = Detector::locateInsertStart(after, inserted, startByte);
    if (located && QStringView(after).mid(*located, inserted.size()) != inserted)
        fuzz::fail("the locator points at the inserted text", after);
    return 0;
}
