/*
 * Answers whether an application belongs to one of four fixed groups that dictation treats apart.
 * The lists are compile-time arrays private to this source; each accessor hands out one as a begin
 * and end pointer pair, and contains() scans that range. There is no shared mutable state, so
 * calls may come in any order and from any thread.
 */
#include "core/Services/Dictation/DictationAppTables.h"

#include <QLatin1StringView>

namespace quillstead::DictationAppTables {

namespace {

using namespace std::string_view_literals;

// Entries are matched whole, not as prefixes, so each variant of an identifier needs its own line.
// They are read as Latin-1 and should stay plain ASCII.
constexpr std::array kDenylisted{// Mac
                                 "com.1password.1password"sv, "com.agilebits.onepassword7"sv, "com.bitwarden.desktop"sv,
                                 "com.apple.keychainaccess"sv, "com.apple.Passwords"sv, "com.lastpass.LastPass"sv,
                                 "com.dashlane.dashlanephonefinal"sv,
                                 // Linux
                                 "KeePassXC"sv, "Bitwarden"sv, "1Password"sv, "Seahorse"sv,
                                 "org.gnome.seahorse.Application"sv, "kwalletmanager5"sv, "kwalletmanager"sv,
                                 "Enpass"sv};

constexpr std::array kMessaging{// Mac
                                "com.apple.MobileSMS"sv, "net.whatsapp.WhatsApp"sv, "desktop.WhatsApp"sv,
                                "org.whispersystems.signal-desktop"sv, "ru.keepcoder.Telegram"sv,
                                "org.telegram.desktop"sv, "com.tinyspeck.slackmacgap"sv, "com.microsoft.teams2"sv,
                                "com.microsoft.teams"sv,
                                // Linux
                                "Slack"sv, "Signal"sv, "TelegramDesktop"sv, "teams-for-linux"sv};

constexpr std::array kMailCompose{// Mac
                                  "com.apple.mail"sv, "com.microsoft.Outlook"sv,
                                  // Linux
                                  "Thunderbird"sv, "Evolution"sv};

constexpr std::array kChromium{// Mac
                               "com.google.Chrome"sv, "com.google.Chrome.canary"sv, "com.google.Chrome.beta"sv,
                               "org.chromium.Chromium"sv, "com.microsoft.edgemac"sv, "com.brave.Browser"sv,
                               "com.vivaldi.Vivaldi"sv, "company.thebrowser.Browser"sv, "com.operasoftware.Opera"sv,
                               // Linux
                               "Google-chrome"sv, "Chromium"sv, "Chromium-browser"sv, "Brave-browser"sv,
                               "Microsoft-edge"sv, "Vivaldi-stable"sv, "Opera"sv};

// Erases the array's length so that lists of different sizes share one type. The pointers stay
// valid for the whole run because the arrays have static storage; a temporary array passed here
// would leave them dangling.
template <std::size_t N>
Table tableOf(const std::array<std::string_view, N> &entries)
{
    return {entries.data(), entries.data() + N};
}

} // namespace

bool contains(Table table, QStringView appId)
{
    // An unidentified application belongs to no group.
    if (appId.isEmpty())
        return false;
    for (const std::string_view *entry = table.begin; entry != table.end; ++entry) {
        // Compares without copying either string: "keepassxc" matches the entry "KeePassXC", but
        // "KeePassXC-2" does not.
        if (QLatin1StringView(entry->data(), qsizetype(entry->size())).compare(appId, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Table denylisted()
{
    return tableOf(kDenylisted);
}

Table messagingApps()
{
    return tableOf(kMessaging);
}

Table mailCompose()
{
    return tableOf(kMailCompose);
}

Table chromiumBrowsers()
{
    return tableOf(kChromium);
}

} // namespace quillstead::DictationAppTables
