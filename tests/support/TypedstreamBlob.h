#pragma once
// Message bodies in the archive shape the Messages database keeps when its text column is empty:
// header, the attributed string's classes, the string's "+" type code, length marker and UTF-8 bytes,
// then a run of attributes. Made here, byte by byte, for tests, fixtures and benchmarks.

#include <QByteArray>
#include <QtGlobal>

namespace quillstead::test {

// The length marker and the length's bytes for a text of `length` bytes.
inline QByteArray typedstreamLength(quint32 length)
{
    QByteArray out;
    if (length <= 0x80) {
        out.append(char(length));
    } else if (length <= 0xffff) {
        out.append(char(0x81));
        out.append(char(length & 0xff));
        out.append(char(length >> 8 & 0xff));
    } else {
        out.append(char(0x82));
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char(length >> shift & 0xff));
    }
    return out;
}

// `className` is NSString for the immutable body the Messages app writes, NSMutableString for an
// edited one.
inline QByteArray typedstreamBlob(const QByteArray &utf8, const QByteArray &className = "NSString")
{
    QByteArray blob;
    // Literal bytes, zeros included.
    const auto raw = [&blob]<qsizetype n>(const char(&bytes)[n]) { blob.append(bytes, n - 1); };
    raw("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84\x12NSAttributedString\0\x84\x84\x08NSObject\0"
        "\x85\x92\x84\x84\x84");
    blob.append(char(className.size()));
    blob += className;
    raw("\x01\x94\x84\x01+");
    blob += typedstreamLength(quint32(utf8.size()));
    blob += utf8;
    raw("\x86\x84\x02iI\x01");
    blob.append(char(qMin<qsizetype>(utf8.size(), 0x7f)));
    raw("\x92\x84\x84\x84\x0cNSDictionary\0\x94\x84\x01i\x01\x92\x84\x96\x96\x1d__kIMMessagePartAttributeName"
        "\x86\x92\x84\x84\x84\x08NSNumber\0\x84\x84\x07NSValue\0\x94\x84\x01*\x84\x99\x99\0\x86\x86\x86");
    return blob;
}

} // namespace quillstead::test
