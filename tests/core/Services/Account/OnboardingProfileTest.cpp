/*
 * Tests the draft of the onboarding questionnaire and the request body made from it. A draft holds
 * raw text as typed; cleaning happens when the payload is built, where whitespace is collapsed,
 * lengths are clamped, addresses are normalised and answers that do not apply are left out or sent
 * as null. Validation is a separate step that names the first field to correct. The URL rules have
 * their own parameterised table because both the website and the links depend on them.
 */
#include "core/Services/Account/OnboardingProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

struct UrlCase
{
    // Also becomes part of the generated test name, so it must be unique and made of letters and
    // digits only, as GoogleTest requires.
    const char *name;
    QString input;
    std::optional<QString> expected;
};

// GoogleTest finds this overload through the namespace of UrlCase, so it has to stay in the same
// one. Without it a failure would print the raw bytes of the row.
void PrintTo(const UrlCase &row, std::ostream *os)
{
    *os << row.name;
}

class ProfileUrl : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(ProfileUrl, Normalizes)
{
    // Comparing optionals covers both outcomes: a refused address must give no value, not an empty
    // string.
    EXPECT_EQ(OnboardingProfileURL::normalize(GetParam().input), GetParam().expected);
}

// A bare host gets https and a root path. Host and scheme are lowercased, while path, query and
// fragment keep their case. A port is dropped only when it is the default of its own scheme: 80
// goes from http but stays on https, and 443 the other way round. Ports 8080 and 8443 are refused.
// Hosts that are local, numeric or without a dot are refused too. The last row has 12 + 490 = 502
// characters, which is over the length limit.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileUrl,
    ::testing::Values(
        UrlCase{"bareHostMixedCase", QStringLiteral("  Example.COM "), QStringLiteral("https://example.com/")},
        UrlCase{"capitalHttpPort80KeepsPathQueryFragment", QStringLiteral("HTTP://Example.com:80/A/b?q=1#Frag"),
                QStringLiteral("http://example.com/A/b?q=1#Frag")},
        UrlCase{"https443", QStringLiteral("https://example.com:443"), QStringLiteral("https://example.com/")},
        UrlCase{"http443KeepsPort", QStringLiteral("http://example.com:443"),
                QStringLiteral("http://example.com:443/")},
        UrlCase{"https80KeepsPort", QStringLiteral("https://example.com:80/x"),
                QStringLiteral("https://example.com:80/x")},
        UrlCase{"trailingHostDot", QStringLiteral("https://example.com."), QStringLiteral("https://example.com/")},
        UrlCase{"hostWithPortNoScheme", QStringLiteral("example.com:8080"), std::nullopt},
        UrlCase{"otherPort", QStringLiteral("https://example.com:8443"), std::nullopt},
        UrlCase{"ftp", QStringLiteral("ftp://example.com"), std::nullopt},
        UrlCase{"mailto", QStringLiteral("mailto:a@example.com"), std::nullopt},
        UrlCase{"userInfo", QStringLiteral("https://user@example.com"), std::nullopt},
        UrlCase{"localhost", QStringLiteral("localhost"), std::nullopt},
        UrlCase{"noDot", QStringLiteral("intranet"), std::nullopt},
        UrlCase{"ipv4", QStringLiteral("192.168.1.10"), std::nullopt},
        UrlCase{"ipv6", QStringLiteral("https://[::1]/"), std::nullopt},
        UrlCase{"dotLocal", QStringLiteral("printer.local"), std::nullopt},
        UrlCase{"dotInternal", QStringLiteral("https://svc.internal"), std::nullopt},
        UrlCase{"dotArpa", QStringLiteral("1.0.0.127.in-addr.arpa"), std::nullopt},
        UrlCase{"twoWords", QStringLiteral("two words"), std::nullopt},
        UrlCase{"empty", QStringLiteral("   "), std::nullopt},
        UrlCase{"tooLong", QStringLiteral("example.com/") + QString(490, QLatin1Char('a')), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// A null profile turns into an empty object here, so a check that a key is absent would also pass
// if no profile were sent. Tests pair such checks with a key that must be present.
QJsonObject profileOf(const OnboardingProfileDraft &draft)
{
    return draft.payload().value(QStringLiteral("onboarding_profile")).toObject();
}

} // namespace

TEST(OnboardingProfile, NewDraftSendsTheSkipBody)
{
    // The keys must be present with null values. QJsonObject treats a missing key and a null one
    // as different, so a body that omitted them would not be equal.
    const QJsonObject expected{{QStringLiteral("onboarding_profile"), QJsonValue::Null},
                               {QStringLiteral("heard_about"), QJsonValue::Null},
                               {QStringLiteral("heard_about_other"), QJsonValue::Null}};
    EXPECT_EQ(OnboardingProfileDraft().payload(), expected);
    EXPECT_EQ(OnboardingProfileDraft::skipPayload(), expected);
}

TEST(OnboardingProfile, CollapsesAndClampsWithoutSplittingCharacters)
{
    OnboardingProfileDraft draft;
    // Tabs and line breaks count as whitespace: each run becomes one space and the ends are
    // trimmed. The multi-line answer below is flattened to one line in the same way.
    draft.firstName = QStringLiteral("  Ada \t  Lovelace \n");
    draft.about = QStringLiteral("line one\nline two");
    EXPECT_EQ(profileOf(draft).value(QStringLiteral("first_name")).toString(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(profileOf(draft).value(QStringLiteral("about")).toString(), QStringLiteral("line one line two"));

    // 79 letters and an emoji (2 UTF-16 units) straddling the limit of 80: the emoji goes whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    draft.firstName = QString(79, QLatin1Char('a')) + emoji + QString(20, QLatin1Char('b'));
    EXPECT_EQ(profileOf(draft).value(QStringLiteral("first_name")).toString(), QString(79, QLatin1Char('a')));
    // The limit is inclusive and counts UTF-16 units: 100 letters are cut to exactly 80, and
    // shorter text comes back unchanged.
    EXPECT_EQ(OnboardingProfileLimits::clamp(QString(100, QLatin1Char('x')), 80).size(), 80);
    EXPECT_EQ(OnboardingProfileLimits::clamp(QStringLiteral("short"), 80), QStringLiteral("short"));
}

TEST(OnboardingProfile, WebsiteAndCompanyOnlyForWork)
{
    OnboardingProfileDraft draft;
    draft.company = QStringLiteral("Acme");
    draft.website = QStringLiteral("not a site");
    // With personal use the bad website is not reported and the company is not sent, although both
    // are still stored in the draft.
    draft.usage = ProfileUsage::personal;
    EXPECT_FALSE(draft.firstInvalidField());
    EXPECT_FALSE(profileOf(draft).contains(QStringLiteral("company")));
    EXPECT_EQ(profileOf(draft).value(QStringLiteral("usage")).toString(), QStringLiteral("personal"));

    // Nothing was typed again: switching to work brings the stored company and website back into
    // play, so the bad website now blocks.
    draft.usage = ProfileUsage::work;
    EXPECT_EQ(draft.firstInvalidField(), OnboardingProfileDraft::InvalidField::website());
    // An address that cannot be normalised is left out of the payload; the raw text is never sent
    // in its place.
    EXPECT_FALSE(profileOf(draft).contains(QStringLiteral("website")));
    EXPECT_EQ(profileOf(draft).value(QStringLiteral("company")).toString(), QStringLiteral("Acme"));
    draft.website = QStringLiteral("Acme.example");
    EXPECT_EQ(profileOf(draft).value(QStringLiteral("website")).toString(), QStringLiteral("https://acme.example/"));
}

TEST(OnboardingProfile, LinksAreCheckedInOrderDeduplicatedAndCapped)
{
    OnboardingProfileDraft draft;
    // Blank rows are not errors, but they still count as positions. The empty link at 0 is skipped
    // and the bad one is reported as 1, the index of the row to mark.
    draft.links = {QString(), QStringLiteral("two words"), QStringLiteral("a.example")};
    EXPECT_EQ(draft.firstInvalidField(), OnboardingProfileDraft::InvalidField::link(1));

    draft.links = {QStringLiteral("A.example"), QStringLiteral("https://a.example/"), QStringLiteral(" "),
                   QStringLiteral("b.example"), QStringLiteral("c.example"),          QStringLiteral("d.example")};
    EXPECT_FALSE(draft.canAddLink());
    EXPECT_EQ(profileOf(draft).value(QStringLiteral("links")).toArray(),
              (QJsonArray{QStringLiteral("https://a.example/"), QStringLiteral("https://b.example/"),
                          QStringLiteral("https://c.example/")}));
}

TEST(OnboardingProfile, HeardAboutOtherOnlyWithOther)
{
    OnboardingProfileDraft draft;
    draft.heardAbout = HeardAboutSource::other;
    draft.heardAboutOther = QStringLiteral("  a   friend's  blog ");
    QJsonObject body = draft.payload();
    EXPECT_EQ(body.value(QStringLiteral("heard_about")).toString(), QStringLiteral("other"));
    EXPECT_EQ(body.value(QStringLiteral("heard_about_other")).toString(), QStringLiteral("a friend's blog"));

    // The free text is still in the draft but no longer applies, so it goes out as null. The key
    // itself must remain: for a missing key QJsonValue is undefined and isNull() returns false.
    draft.heardAbout = HeardAboutSource::search;
    body = draft.payload();
    EXPECT_EQ(body.value(QStringLiteral("heard_about")).toString(), QStringLiteral("search"));
    EXPECT_TRUE(body.value(QStringLiteral("heard_about_other")).isNull());
}

TEST(OnboardingProfile, AnswerListsAndStatusRule)
{
    // A fixed count makes a new or removed source fail here, so the list of answers cannot change
    // unnoticed. The loop below shows that each one survives the trip through its raw value.
    ASSERT_EQ(allCases<HeardAboutSource>().size(), 9);
    EXPECT_EQ(HeardAboutSources::label(HeardAboutSource::aiAssistant), QStringLiteral("ChatGPT / an AI assistant"));
    for (HeardAboutSource source : allCases<HeardAboutSource>())
        EXPECT_EQ(fromRawValue<HeardAboutSource>(rawValue(source)), source);
    // Raw values are matched exactly, including case: "search" is known, "Search" is not.
    EXPECT_FALSE(fromRawValue<HeardAboutSource>(QStringLiteral("Search")));
    EXPECT_EQ(fromRawValue<ProfileUsage>(QStringLiteral("work")), ProfileUsage::work);
    EXPECT_FALSE(fromRawValue<ProfileUsage>(QStringLiteral("Work")));

    // Of the statuses tried, only 400 keeps the user on the page. The others, and the empty
    // optional for no status at all, let them continue.
    EXPECT_TRUE(OnboardingProfileDraft::continueBlocks(400));
    for (std::optional<int> status : {std::optional<int>(200), std::optional<int>(401), std::optional<int>(422),
                                      std::optional<int>(500), std::optional<int>()})
        EXPECT_FALSE(OnboardingProfileDraft::continueBlocks(status));
}
