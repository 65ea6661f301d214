#include "core/Actions/Plugins/OutlookGraphMail.h"

namespace quillstead {

QString OutlookGraphMail::pathSegment(const QString &text)
{
    // toPercentEncoding keeps exactly the unreserved set (letters, digits, "-._~").
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

std::optional<QUrl> OutlookGraphMail::replyURL(const QString &messageId, const QString &host)
{
    const QString trimmed = messageId.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(host + QStringLiteral("/v1.0/me/messages/") + pathSegment(trimmed) + QStringLiteral("/reply"),
                   QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool OutlookGraphMail::shouldFallBackToSendMail(int status, const QString &body)
{
    if (status == 404)
        return true;
    if (status != 400)
        return false;
    return body.contains(QLatin1String("ErrorInvalidIdMalformed")) || body.contains(QLatin1String("ErrorInvalidId"))
           || body.contains(QLatin1String("RequestBroker--ParseUri"));
}

} // namespace quillstead
