/*
 * Builds the address of an in-thread Graph reply and decides, from a failed answer's status and
 * body, whether the mail may go out as a new message instead.
 */
#include "core/Actions/Plugins/OutlookGraphMail.h"

#include "core/Services/Http/BackendCall.h"

namespace quillstead {

std::optional<QUrl> OutlookGraphMail::replyURL(const QString &messageId, const QString &host)
{
    const std::optional<QString> segment = BackendPath::encodeSegment(messageId.trimmed());
    if (!segment)
        return std::nullopt;
    const QUrl url(host + QStringLiteral("/v1.0/me/messages/") + *segment + QStringLiteral("/reply"), QUrl::StrictMode);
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
