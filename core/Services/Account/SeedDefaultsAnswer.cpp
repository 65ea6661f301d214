/*
 * Reads two creation flags from a response body, telling an unusable body (none) apart from flags
 * that are merely false.
 */
#include "core/Services/Account/SeedDefaultsAnswer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead {

std::optional<SeedDefaultsAnswer> SeedDefaultsAnswer::read(const QByteArray &body)
{
    // Malformed input gives a null document, so the isObject() test covers it together with a
    // top-level array.
    const QJsonDocument answer = QJsonDocument::fromJson(body);
    if (!answer.isObject())
        return std::nullopt;
    const QJsonObject object = answer.object();
    const auto flag = [&object](const char *name) {
        const QJsonValue value = object.value(QLatin1String(name));
        return value.isBool() && value.toBool();
    };
    return SeedDefaultsAnswer{flag("cron_created"), flag("session_created")};
}

} // namespace quillstead
