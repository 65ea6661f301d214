#pragma once

#include <QByteArray>

#include <initializer_list>

namespace quillstead::test {

// Bytes written as numbers, as a device sends them.
inline QByteArray omiBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// One Opus notification: the little-endian packet id, the fragment index and the fragment.
inline QByteArray omiOpusNotification(quint16 id, const QByteArray &fragment, quint8 index = 0)
{
    return omiBytes({id & 0xff, id >> 8, index}) + fragment;
}

} // namespace quillstead::test
