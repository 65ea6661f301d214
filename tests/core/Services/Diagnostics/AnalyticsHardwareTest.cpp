#include "core/Services/Diagnostics/AnalyticsHardware.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

struct SanitizeCase
{
    const char *name;
    std::optional<QString> input;
    QString expected;
};

TEST(AnalyticsHardwareTest, SanitizeJoinsWordsAndCutsTo64)
{
    const QString hundred(100, QLatin1Char('x'));
    const std::vector<SanitizeCase> cases = {
        {"absent", std::nullopt, "unknown"},
        {"NUL, doubled blanks, trailing newline",
         QStringLiteral("Intel(R)") + QChar(0) + QStringLiteral("Core(TM)  i7\tCPU\n"), "Intel(R) Core(TM) i7 CPU"},
        {"only white space and NUL", QString(QChar(0)) + QStringLiteral(" \n"), "unknown"},
        {"100 characters", hundred, QString(64, QLatin1Char('x'))},
        // "e" + combining acute is one character of two UTF-16 units: 70 of them keep 64 whole.
        {"70 accented characters", QStringLiteral("e\u0301").repeated(70), QStringLiteral("e\u0301").repeated(64)},
    };
    for (const SanitizeCase &c : cases)
        EXPECT_EQ(AnalyticsHardware::sanitize(c.input), c.expected) << c.name;
}

TEST(AnalyticsHardwareTest, PropertiesAskTheReaderForModelAndBrand)
{
    QStringList asked;
    const auto read = [&](const QString &name) -> std::optional<QString> {
        asked.append(name);
        if (name == AnalyticsHardware::modelName)
            return QStringLiteral("ThinkPad  X1\n");
        return std::nullopt;
    };
    EXPECT_EQ(
        AnalyticsHardware::properties(read, QStringLiteral(" x86_64 ")),
        (AnalyticsStringMap{{"hardware_model", "ThinkPad X1"}, {"cpu_brand", "unknown"}, {"cpu_arch", "x86_64"}}));
    EXPECT_EQ(asked, (QStringList{"hw.model", "machdep.cpu.brand_string"}));
    EXPECT_EQ(AnalyticsHardware::properties(read, QString()).value("cpu_arch"), "unknown");
}

TEST(AnalyticsHardwareTest, ReadsTheFirstModelNameOfCpuinfo)
{
    const QByteArray cpuinfo = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 142\n"
                               "model name\t: Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz\n\n"
                               "processor\t: 1\nmodel name\t: Other\n";
    EXPECT_EQ(AnalyticsHardware::cpuModelName(cpuinfo), QString("Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz"));
    EXPECT_EQ(AnalyticsHardware::cpuModelName("processor\t: 0\nmodel\t\t: 142\n"), std::nullopt);
    EXPECT_EQ(AnalyticsHardware::cpuModelName("model name\t: \n"), std::nullopt);
    EXPECT_EQ(AnalyticsHardware::systemString(QStringLiteral("kern.unknown")), std::nullopt);
    EXPECT_EQ(AnalyticsHardware::currentArch(), QSysInfo::buildCpuArchitecture());
}

} // namespace
