#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/TempFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

struct LookupCase
{
    const char *name;
    QHash<QString, QString> env;
    QString ini; // contents of config.ini
    QHash<QString, QString> defaults;
    std::optional<QString> expected;
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

class AppConfigLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(AppConfigLookup, ResolvesInOrderAndRefusesPlaceholders)
{
    const LookupCase &c = GetParam();
    test::TempDir dir;
    const QString iniPath = dir.filePath(QStringLiteral("config.ini"));
    if (!c.ini.isEmpty()) {
        QFile file(iniPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.ini.toUtf8());
    }
    const AppConfig config(c.env, iniPath, c.defaults);
    EXPECT_EQ(config.value(AppConfig::ChatApiBaseUrl), c.expected) << c.name;
    EXPECT_EQ(config.isConfigured(AppConfig::ChatApiBaseUrl), c.expected.has_value()) << c.name;
}

const QString key = QStringLiteral("CHAT_API_BASE_URL");

INSTANTIATE_TEST_SUITE_P(
    Cases, AppConfigLookup,
    ::testing::Values(LookupCase{"environment wins",
                                 {{key, "https://env"}},
                                 "CHAT_API_BASE_URL=https://ini\n",
                                 {{key, "https://build"}},
                                 QString("https://env")},
                      LookupCase{"ini before build default",
                                 {},
                                 "CHAT_API_BASE_URL=https://ini\n",
                                 {{key, "https://build"}},
                                 QString("https://ini")},
                      LookupCase{"build default last", {}, {}, {{key, "https://build"}}, QString("https://build")},
                      LookupCase{"placeholder anywhere is unset", {{key, "https://REPLACE_ME"}}, {}, {}, std::nullopt},
                      LookupCase{"blank is unset", {{key, "  \n"}}, {}, {{key, "https://build"}}, std::nullopt},
                      LookupCase{"value is trimmed", {{key, " https://env \n"}}, {}, {}, QString("https://env")},
                      LookupCase{"missing everywhere", {}, {}, {}, std::nullopt}),
    [](const auto &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(AppConfig, RawKeepsTheTextForCallersWithTheirOwnRules)
{
    const AppConfig config({{QStringLiteral("APP_ENV"), QStringLiteral("$(APP_ENV)")}}, {}, {});
    EXPECT_EQ(config.raw(AppConfig::AppEnv), QStringLiteral("$(APP_ENV)"));
    EXPECT_FALSE(config.raw(AppConfig::WebBaseUrl).has_value());
}

TEST(AppConfig, SharedCanBeReplacedAndRestored)
{
    const AppConfig fake({{AppConfig::WebBaseUrl, QStringLiteral("https://web")}}, {}, {});
    {
        SharedInstance<const AppConfig>::ScopedOverride installed(&fake);
        EXPECT_EQ(AppConfig::shared().value(AppConfig::WebBaseUrl), QStringLiteral("https://web"));
    }
    EXPECT_NE(&AppConfig::shared(), &fake);
}

} // namespace
