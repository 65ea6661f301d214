#pragma once

#include "core/Services/Coding/WireEnum.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// How the user heard about the product; the order of allCases() is the order shown.
enum class HeardAboutSource {
    friendOrColleague,
    newsletter,
    search,
    linkedin,
    xTwitter,
    youtube,
    podcast,
    aiAssistant,
    other,
};

template <>
struct WireEnumTraits<HeardAboutSource>
{
    static constexpr std::string_view typeName = "HeardAboutSource";
    static constexpr std::array cases{
        std::pair{HeardAboutSource::friendOrColleague, std::string_view("friend_or_colleague")},
        std::pair{HeardAboutSource::newsletter, std::string_view("newsletter")},
        std::pair{HeardAboutSource::search, std::string_view("search")},
        std::pair{HeardAboutSource::linkedin, std::string_view("linkedin")},
        std::pair{HeardAboutSource::xTwitter, std::string_view("x_twitter")},
        std::pair{HeardAboutSource::youtube, std::string_view("youtube")},
        std::pair{HeardAboutSource::podcast, std::string_view("podcast")},
        std::pair{HeardAboutSource::aiAssistant, std::string_view("ai_assistant")},
        std::pair{HeardAboutSource::other, std::string_view("other")},
    };
};

namespace HeardAboutSources {
QString label(HeardAboutSource source);
} // namespace HeardAboutSources

// What the user mostly uses the product for.
enum class ProfileUsage { work, personal };

template <>
struct WireEnumTraits<ProfileUsage>
{
    static constexpr std::string_view typeName = "ProfileUsage";
    static constexpr std::array cases{
        std::pair{ProfileUsage::work, std::string_view("work")},
        std::pair{ProfileUsage::personal, std::string_view("personal")},
    };
};

// Length limits of the about-you answers, in UTF-16 code units (`links` counts entries).
namespace OnboardingProfileLimits {
inline constexpr int firstName = 80;
inline constexpr int role = 120;
inline constexpr int company = 160;
inline constexpr int url = 500;
inline constexpr int links = 5;
inline constexpr int about = 280;
inline constexpr int heardAboutOther = 120;

int length(const QString &text);
// Cut to the limit at a user-perceived character boundary; never splits a character.
QString clamp(const QString &text, int limit);
} // namespace OnboardingProfileLimits

namespace OnboardingProfileURL {
// A typed address made into a public http(s) address: scheme added when missing, scheme and
// host lower-cased, default port and one trailing host dot removed, empty path made "/".
// Nothing for credentials, IP literals, local names, other ports or schemes.
std::optional<QString> normalize(const QString &text);
} // namespace OnboardingProfileURL

// The about-you form of onboarding and the body it sends.
struct OnboardingProfileDraft
{
    struct InvalidField
    {
        enum class Kind { link, website };
        Kind kind = Kind::website;
        int index = 0; // the entry of `links`, for Kind::link

        static InvalidField website() { return {Kind::website, 0}; }
        static InvalidField link(int index) { return {Kind::link, index}; }
        bool operator==(const InvalidField &other) const
        {
            return kind == other.kind && (kind == Kind::website || index == other.index);
        }
    };

    QString firstName;
    QString role;
    std::optional<ProfileUsage> usage;
    QString company;
    QString website;
    QStringList links{QString()}; // the form starts with one empty link field
    QString about;
    std::optional<HeardAboutSource> heardAbout;
    QString heardAboutOther;

    // The first field to fix before sending, or nothing.
    std::optional<InvalidField> firstInvalidField() const;
    bool canAddLink() const { return links.size() < OnboardingProfileLimits::links; }
    // The body of the settings update: "onboarding_profile", "heard_about", "heard_about_other".
    QJsonObject payload() const;

    static QJsonObject skipPayload();
    // Only a 400 keeps the user on the step.
    static bool continueBlocks(std::optional<int> status);
    // Every run of white space and line breaks becomes one blank; the ends are trimmed.
    static QString collapse(const QString &text);

    bool operator==(const OnboardingProfileDraft &) const = default;
};

} // namespace quillstead
