#pragma once

#include <QString>

namespace quillstead::PublicWebAddress {

// The product's public web site as built (QUILLSTEAD_PUBLIC_WEB_ADDRESS), without a trailing "/":
// the link of both mail footers, the booking chips' site link and their web base when
// WEB_BASE_URL is not configured.
QString builtIn();
// Its host name ("quillstead.invalid").
QString domain();

} // namespace quillstead::PublicWebAddress
