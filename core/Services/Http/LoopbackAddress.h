#pragma once

class QString;

namespace quillstead {

// Whether a URL's host is an IP literal of this computer's loopback interface: 127.0.0.0/8, ::1, or
// an IPv4-mapped IPv6 form of the former (brackets of a URL's IPv6 host are accepted). Names, such
// as "localhost", are not addresses: callers that accept them say so.
bool isLoopbackAddress(const QString &host);

} // namespace quillstead
