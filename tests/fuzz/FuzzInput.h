#pragma once
// Shared pieces of the fuzz targets: reading the raw input and failing a property.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quillstead::fuzz {

// The parsers log what they refuse; at thousands of inputs a second that is only noise.
inline const bool silenced = [] {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    });
    return true;
}();

// A broken property is a crash to the engine: it keeps the input and reports it.
[[noreturn]] inline void fail(const char *property, const QString &detail = {})
{
    std::fprintf(stderr, "property broken: %s\n%s\n", property, qUtf8Printable(detail.left(2000)));
    std::abort();
}

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut into pieces: its first byte picks the cut (0: one piece; otherwise piece lengths
// from 1 to 1 + byte % 32, drawn by a generator seeded with that byte), the rest is what is cut.
inline QList<QByteArrayView> pieces(const uint8_t *data, size_t size)
{
    QList<QByteArrayView> out;
    if (size == 0)
        return out;
    const QByteArrayView rest = bytes(data + 1, size - 1);
    const unsigned selector = data[0];
    if (selector == 0) {
        out.append(rest);
        return out;
    }
    unsigned state = selector;
    const unsigned longest = 1 + selector % 32;
    for (qsizetype at = 0; at < rest.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype length = qMin<qsizetype>(1 + (state >> 16) % longest, rest.size() - at);
        out.append(rest.sliced(at, length));
        at += length;
    }
    return out;
}

} // namespace quillstead::fuzz
