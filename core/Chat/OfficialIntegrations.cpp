/*
 * Turns a provider into its capitalised product name, separate from the lower-case wire text.
 */
#include "core/Chat/OfficialIntegrations.h"

namespace quillstead {

QString displayName(OfficialIntegrationProvider provider)
{
    switch (provider) {
    case OfficialIntegrationProvider::google:
        return QStringLiteral("Google");
    case OfficialIntegrationProvider::microsoft:
        return QStringLiteral("Microsoft");
    case OfficialIntegrationProvider::slack:
        return QStringLiteral("Slack");
    case OfficialIntegrationProvider::linear:
        return QStringLiteral("Linear");
    case OfficialIntegrationProvider::attio:
        return QStringLiteral("Attio");
    }
    // With no default case, compilers can warn about an unhandled provider; a value outside the
    // enumerators yields a null string.
    return QString();
}

} // namespace quillstead
