#pragma once

#include <QString>

#include <optional>

namespace quillstead::PublicWebAddress {

// The product's public web site as built (QUILLSTEAD_PUBLIC_WEB_ADDRESS), without a trailing "/":
// the link of both mail footers, the booking chips' site link and their web base when
// WEB_BASE_URL is not configured. None when the build sets none.
std::optional<QString> builtIn();
// Its host name; none without an address or a host.
std::optional<QString> domain();

} // namespace quillstead::PublicWebAddress
