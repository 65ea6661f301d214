/*
 * Decides by parsing alone, with no name lookup, trying IPv4 first and then IPv6; text that parses
 * as neither is refused.
 */
#include "core/Services/Http/LoopbackAddress.h"

#include <QString>

#include <arpa/inet.h>

#include <cstring>

namespace quillstead {

bool isLoopbackAddress(const QString &host)
{
    QString literal = host;
    if (literal.startsWith(QLatin1Char('[')) && literal.endsWith(QLatin1Char(']')))
        literal = literal.mid(1, literal.size() - 2);
    // Characters outside Latin-1 are replaced by the conversion, so comparing the round trip
    // refuses them.
    const QByteArray text = literal.toLatin1();
    if (literal.isEmpty() || QString::fromLatin1(text) != literal)
        return false;
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(v6.s6_addr, loopback, 16) == 0)
        return true;
    return std::memcmp(v6.s6_addr, mappedPrefix, 12) == 0 && v6.s6_addr[12] == 127;
}

} // namespace quillstead
