#include "core/Services/Config/PublicWebAddress.h"

#include <QUrl>

#ifndef QUILLSTEAD_PUBLIC_WEB_ADDRESS
#define QUILLSTEAD_PUBLIC_WEB_ADDRESS "https://quillstead.invalid"
#endif

namespace quillstead::PublicWebAddress {

QString builtIn()
{
    QString address = QStringLiteral(QUILLSTEAD_PUBLIC_WEB_ADDRESS).trimmed();
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

QString domain()
{
    return QUrl(builtIn()).host();
}

} // namespace quillstead::PublicWebAddress
