#include "core/Services/Diagnostics/AppVersion.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

class AppVersionTest : public ::testing::Test
{
protected:
    void TearDown() override { AppVersion::setBundleInfoForTesting(std::nullopt); }
    static void useBundle(QVariantMap info) { AppVersion::setBundleInfoForTesting(std::move(info)); }
};

TEST_F(AppVersionTest, BuildValuesGiveTheFullTexts)
{
    useBundle({{AppVersion::shortVersionKey, " 1.4.2 "},
               {AppVersion::buildNumberKey, "318\n"},
               {AppVersion::productNameKey, "Quillstead"},
               {AppVersion::copyrightKey, "© Quillstead"}});
    EXPECT_EQ(AppVersion::shortVersion(), "1.4.2");
    EXPECT_EQ(AppVersion::buildNumber(), "318");
    EXPECT_EQ(AppVersion::current(), "1.4.2 (318)");
    EXPECT_EQ(AppVersion::displayLabel(), "Quillstead 1.4.2 (318)");
    EXPECT_EQ(AppVersion::copyright(), "© Quillstead");
}

TEST_F(AppVersionTest, MissingBlankOrNonTextEntriesFallBack)
{
    useBundle({{AppVersion::shortVersionKey, "   "}, {AppVersion::copyrightKey, 2026}});
    EXPECT_EQ(AppVersion::shortVersion(), "?");
    EXPECT_EQ(AppVersion::buildNumber(), "?");
    EXPECT_EQ(AppVersion::current(), "? (?)");
    EXPECT_EQ(AppVersion::productName(), "Ondi");
    EXPECT_EQ(AppVersion::copyright(), "—");

    useBundle({{AppVersion::shortVersionKey, "2.0"}});
    EXPECT_EQ(AppVersion::current(), "2.0 (?)");
}

TEST_F(AppVersionTest, FormatAndDisplayTrimAndFallBack)
{
    EXPECT_EQ(AppVersion::format(QStringLiteral("  1.4.2 "), std::nullopt), "1.4.2 (?)");
    EXPECT_EQ(AppVersion::format(std::nullopt, QStringLiteral("")), "? (?)");
    EXPECT_EQ(AppVersion::display(QStringLiteral(" \t "), QStringLiteral(" fallback ")), " fallback ");
    EXPECT_EQ(AppVersion::display(QStringLiteral(" v "), QStringLiteral("x")), "v");
}

TEST_F(AppVersionTest, TheBuildItselfSuppliesEveryValue)
{
    EXPECT_EQ(AppVersion::shortVersion(), QStringLiteral(QUILLSTEAD_VERSION));
    EXPECT_EQ(AppVersion::buildNumber(), QStringLiteral(QUILLSTEAD_BUILD_NUMBER));
    // The name About shows: the application is Ondi to the person, as every window and text says.
    EXPECT_EQ(AppVersion::productName(), "Ondi");
    EXPECT_NE(AppVersion::copyright(), "—");
}

TEST_F(AppVersionTest, ProductNameCarriesTheBuildLabel)
{
    useBundle({{AppVersion::productNameKey, "Quillstead"}});
    struct Row
    {
        const char *row;
        std::optional<QString> appEnv;
        bool isDebug;
        QString expected;
    };
    const std::vector<Row> rows = {
        {"release prod", QStringLiteral("prod"), false, "Quillstead"},
        {"release without APP_ENV", std::nullopt, false, "Quillstead"},
        {"release dev", QStringLiteral("DEV"), false, "Quillstead (Dev)"},
        {"debug prod", QStringLiteral("prod"), true, "Quillstead (Debug)"},
        {"debug dev", QStringLiteral("dev"), true, "Quillstead (Debug)"},
    };
    for (const Row &row : rows) {
        QHash<QString, QString> settings;
        if (row.appEnv)
            settings.insert(AppConfig::AppEnv, *row.appEnv);
        const AppConfig config(settings, QString(), {});
        SharedInstance<const AppConfig>::ScopedOverride installed(&config);
        if (qEnvironmentVariableIsSet("APP_ENV") && !row.appEnv)
            continue; // the process environment would answer for the missing setting
        EXPECT_EQ(AppVersion::productNameWithBuild(row.isDebug), row.expected) << row.row;
    }
    EXPECT_EQ(AppVersion::environmentLabel(AnalyticsEnvironment::unknown, false), std::nullopt);
}

} // namespace
} // namespace quillstead
