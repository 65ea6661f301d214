/*
 * Cleans up the web address compiled into the program and derives its host name, giving none where
 * either is empty.
 */
#include "core/Services/Config/PublicWebAddress.h"

#include <QUrl>

#ifndef QUILLSTEAD_PUBLIC_WEB_ADDRESS
#define QUILLSTEAD_PUBLIC_WEB_ADDRESS ""
#endif

namespace quillstead::PublicWebAddress {

std::optional<QString> builtIn()
{
    QString address = QStringLiteral(QUILLSTEAD_PUBLIC_WEB_ADDRESS).trimmed();
    while (address.endsWith(u'/'))
        address.chop(1);
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

std::optional<QString> domain()
{
    const std::optional<QString> address = builtIn();
    // QUrl takes an address without a scheme for a path, so it has no host and gives none.
    const QString host = address ? QUrl(*address).host() : QString();
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

} // namespace quillstead::PublicWebAddress
