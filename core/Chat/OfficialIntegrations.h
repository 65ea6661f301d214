#pragma once

// The official integration providers, connected through the provider's own sign-in.

#include "core/Chat/ChatDateCoding.h"

#include <QString>
#include <array>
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

} // namespace quillstead
