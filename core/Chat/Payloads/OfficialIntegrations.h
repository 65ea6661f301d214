#pragma once

// The official integration providers, connected through the provider's own sign-in.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace quillstead {

// fromRawValue<OfficialIntegrationProvider> matches the whole text exactly and case-sensitively.
enum class OfficialIntegrationProvider { google, microsoft, slack, linear, attio };

template <>
struct WireEnumTraits<OfficialIntegrationProvider>
{
    static constexpr std::string_view typeName = "OfficialIntegrationProvider";
    static constexpr std::array cases{
        std::pair{OfficialIntegrationProvider::google, std::string_view("google")},
        std::pair{OfficialIntegrationProvider::microsoft, std::string_view("microsoft")},
        std::pair{OfficialIntegrationProvider::slack, std::string_view("slack")},
        std::pair{OfficialIntegrationProvider::linear, std::string_view("linear")},
        std::pair{OfficialIntegrationProvider::attio, std::string_view("attio")},
    };
};

// "Google", "Microsoft", "Slack", "Linear", "Attio".
QString displayName(OfficialIntegrationProvider provider);

// The properties of the official card's Connect click: {"provider": <wire string>}.
QVariantMap cardConnectClickedProperties(OfficialIntegrationProvider provider);

namespace OfficialIntegrationProviders {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
// Sent when the official card's Connect button is pressed.
extern const QString cardConnectClickedEvent;

// Free-text names of the providers (Google and Microsoft products); Slack, Linear and Attio have
// none. Keys are already in the form resolve() compares.
const QHash<QString, OfficialIntegrationProvider> &aliases();

// Lenient reading of a provider named in free text: trimmed, lower-cased, blanks and hyphens read
// as underscores, then a wire string or an alias. For tag builders; stored payloads use the exact
// fromRawValue match.
std::optional<OfficialIntegrationProvider> resolve(const std::optional<QString> &text);

} // namespace OfficialIntegrationProviders

} // namespace quillstead
