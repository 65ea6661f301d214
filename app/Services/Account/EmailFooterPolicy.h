#pragma once

#include <QString>

namespace quillstead {

class Defaults;

// The line naming the assistant under every mail it sends for the user, while the user's footer
// switch ("quillstead.email.footer_enabled") is on; a switch never written counts as on.
namespace EmailFooterPolicy {

// "Sent by Ondi (<public web address>)".
QString footerLine();
bool isActive(const Defaults &defaults);
bool isActive();
// The body without its trailing white space and line breaks, one empty line, then the footer
// line; the footer line alone when nothing is left. Leading white space stays.
QString appendPlain(const QString &body);

} // namespace EmailFooterPolicy
} // namespace quillstead
