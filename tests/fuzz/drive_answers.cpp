// Drive's answers: a write's file, a metadata lookup, the "size" text, and the Base64 content a
// save or an update carries.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Appliers/DriveWire.h"

using namespace quillstead;

// Feeds one body to the answer parsers and then, as text, to the size reader and the content
// decoder. The parsers are held against each other: a file answer that carries a size must also
// read as metadata. The cleaned content is decoded twice, once alone and once inside an upload
// body, and both ways must agree on whether it decodes and on the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    if (const std::optional<DriveWire::File> file = DriveWire::parseFile(body)) {
        if (file->sizeBytes && !DriveWire::parseMetadata(body))
            fuzz::fail("a file answer is no metadata answer", QString::fromUtf8(body));
    }
    (void)DriveWire::parseMetadata(body);

    const QString text = QString::fromUtf8(body);
    if (const std::optional<qint64> value = DriveWire::parseSize(text)) {
        // One leading sign is taken off before the look at the ends, so "-12" leaves "12", while a
        // lone "+" leaves nothing and fails.
        QString digits = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
        if (digits.isEmpty() || digits.front() < QLatin1Char('0') || digits.back() > QLatin1Char('9'))
            fuzz::fail("a size read from something that is not digits", text);
    }

    const QString cleaned = DriveWire::cleanedContent(text);
    const std::optional<QByteArray> decoded = DriveWire::decodeContent(cleaned);
    if (decoded) {
        const qsizetype padding = cleaned.endsWith(QLatin1String("==")) ? 2
            : cleaned.endsWith(QLatin1Char('='))                        ? 1
                                                                        : 0;
        // Four characters carry three bytes, less one for each padding sign: 8 characters ending
        // in "==" give 8 / 4 * 3 - 2 = 4 bytes.
        if (decoded->size() != cleaned.size() / 4 * 3 - padding)
            fuzz::fail("decoded content of the wrong length", cleaned);
    }
    // The upload decodes in place: the same bytes between the same framing, or no body at all.
    const QByteArray boundary = "b";
    const std::optional<QByteArray> upload = DriveWire::multipartBody(QJsonObject(), "x/y", cleaned, boundary);
    if (upload.has_value() != decoded.has_value())
        fuzz::fail("the upload body and the content disagree on what decodes", cleaned);
    if (upload) {
        // A body with empty content is pure framing, so the expected upload can be built by
        // putting the decoded bytes in front of its closing boundary, here 9 bytes long.
        const QByteArray framing = *DriveWire::multipartBody(QJsonObject(), "x/y", QString(), boundary);
        const qsizetype tail = QByteArray("\r\n--" + boundary + "--\r\n").size();
        const QByteArray expected = framing.first(framing.size() - tail) + *decoded + framing.last(tail);
        if (*upload != expected)
            fuzz::fail("the upload body holds other bytes than the content decodes to", cleaned);
    }
    return 0;
}
