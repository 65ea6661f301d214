#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/AnalyticsIdentityPolicy.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <mutex>
#include <thread>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

// Records every call in order; session calls as "start"/"touch".
class RecordingSink final : public AnalyticsSink
{
public:
    struct Call
    {
        QString what; // "capture", "identify", "reset"
        QString name; // event name or distinct id
        AnalyticsProperties properties;
    };

    void capture(const QString &event, const AnalyticsProperties &properties) override
    {
        std::lock_guard guard(mutex);
        calls.push_back({QStringLiteral("capture"), event, properties});
    }
    void identify(const QString &distinctId, const AnalyticsProperties &properties) override
    {
        std::lock_guard guard(mutex);
        calls.push_back({QStringLiteral("identify"), distinctId, properties});
    }
    void reset() override
    {
        std::lock_guard guard(mutex);
        calls.push_back({QStringLiteral("reset"), {}, {}});
    }
    std::optional<QString> currentSessionId() const override
    {
        std::lock_guard guard(mutex);
        return keepsSessionIds ? sessionId : std::nullopt;
    }
    void startSession() override
    {
        std::lock_guard guard(mutex);
        sessionId = QStringLiteral("s%1").arg(++sessionsStarted);
        sessionCalls.push_back(QStringLiteral("start"));
    }
    void touchSession() override
    {
        std::lock_guard guard(mutex);
        sessionCalls.push_back(QStringLiteral("touch"));
    }

    QStringList capturedNames() const
    {
        QStringList names;
        for (const Call &call : calls) {
            if (call.what == QLatin1String("capture"))
                names.append(call.name);
        }
        return names;
    }

    mutable std::mutex mutex;
    std::vector<Call> calls;
    QStringList sessionCalls;
    std::optional<QString> sessionId;
    bool keepsSessionIds = true;
    int sessionsStarted = 0;
};

class AnalyticsFacade : public ::testing::Test
{
protected:
    void install(AnalyticsStringMap globals = {}, AnalyticsStringMap person = {})
    {
        analytics.install(sink, std::move(globals), std::move(person));
    }

    test::ManualClock clock;
    Analytics analytics{[this] { return clock.now(); }};
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

// One step of a session scenario: at `atSeconds` after the start, a capture, an identify or a reset.
struct Step
{
    enum Kind { Capture, Identify, Reset } kind;
    double atSeconds;
};

struct SessionCase
{
    const char *name;
    std::vector<Step> steps;
    QStringList expected; // the sink's session calls, in order
    bool sinkKeepsSessionIds = true;
};

void PrintTo(const SessionCase &c, std::ostream *os)
{
    *os << c.name;
}

SessionCase everyTenMinutesForADay()
{
    SessionCase c{"events every 10 minutes for 24 hours", {}, {}};
    for (int minute = 0; minute <= 24 * 60; minute += 10) {
        c.steps.push_back({Step::Capture, minute * 60.0});
        // The event at 86400 s from the session's start opens a new session.
        c.expected.append(minute == 0 || minute == 24 * 60 ? QStringLiteral("start") : QStringLiteral("touch"));
    }
    return c;
}

class AnalyticsSessions : public AnalyticsFacade, public ::testing::WithParamInterface<SessionCase>
{
};

TEST_P(AnalyticsSessions, StartsAndKeepsSessionsByIdlenessAndAge)
{
    const SessionCase &c = GetParam();
    sink->keepsSessionIds = c.sinkKeepsSessionIds;
    install();
    const QDateTime start = clock.now();
    for (const Step &step : c.steps) {
        clock.setNow(start.addMSecs(qint64(step.atSeconds * 1000)));
        switch (step.kind) {
        case Step::Capture:
            analytics.capture(QStringLiteral("tick"));
            break;
        case Step::Identify:
            analytics.identify(QStringLiteral("user-1"));
            break;
        case Step::Reset:
            analytics.reset();
            break;
        }
    }
    EXPECT_EQ(sink->sessionCalls, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AnalyticsSessions,
    ::testing::Values(SessionCase{"29 minutes 59 seconds apart keeps the session",
                                  {{Step::Capture, 0}, {Step::Capture, 1799}},
                                  {"start", "touch"}},
                      SessionCase{"30 minutes apart starts a new one",
                                  {{Step::Capture, 0}, {Step::Capture, 1800}},
                                  {"start", "start"}},
                      SessionCase{"idleness counts from the last event, not the start",
                                  {{Step::Capture, 0}, {Step::Capture, 1700}, {Step::Capture, 3400}},
                                  {"start", "touch", "touch"}},
                      SessionCase{"identify refreshes the session like a capture",
                                  {{Step::Identify, 0}, {Step::Capture, 60}, {Step::Identify, 2000}},
                                  {"start", "touch", "start"}},
                      SessionCase{"after a reset the next event starts a new session",
                                  {{Step::Capture, 0}, {Step::Reset, 10}, {Step::Capture, 20}, {Step::Capture, 30}},
                                  {"start", "start", "touch"}},
                      SessionCase{"a sink without a session id starts one on every event",
                                  {{Step::Capture, 0}, {Step::Capture, 1}, {Step::Identify, 2}},
                                  {"start", "start", "start"},
                                  false},
                      everyTenMinutesForADay()),
    [](const auto &info) {
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(AnalyticsFacade, DropsEverythingWithoutASinkAndLeavesTheSessionAlone)
{
    analytics.reset();
    analytics.capture(QStringLiteral("dropped"));
    analytics.identify(QStringLiteral("user-1"));
    EXPECT_FALSE(analytics.isConfigured());
    // Without a sink identify does not end the anonymous period.
    EXPECT_TRUE(analytics.isAnonymousSinceReset());

    install();
    clock.advance(60s);
    analytics.capture(QStringLiteral("kept"));
    // The dropped capture set no event time, so this one starts the first session.
    EXPECT_EQ(sink->sessionCalls, QStringList{"start"});
    EXPECT_EQ(sink->capturedNames(), QStringList{"kept"});

    analytics.install(nullptr, {}, {});
    analytics.capture(QStringLiteral("after uninstall"));
    EXPECT_EQ(sink->capturedNames(), QStringList{"kept"});
}

TEST_F(AnalyticsFacade, AnonymousFromResetUntilAnIdentifyReachesTheSink)
{
    install();
    EXPECT_FALSE(analytics.isAnonymousSinceReset());
    analytics.reset();
    EXPECT_TRUE(analytics.isAnonymousSinceReset());
    analytics.identify(QString());
    EXPECT_TRUE(analytics.isAnonymousSinceReset()) << "an empty distinct id is ignored";
    analytics.identify(QStringLiteral("user-1"));
    EXPECT_FALSE(analytics.isAnonymousSinceReset());

    ASSERT_EQ(sink->calls.size(), 2u);
    EXPECT_EQ(sink->calls[0].what, "reset");
    EXPECT_EQ(sink->calls[1].what, "identify");
    EXPECT_EQ(sink->calls[1].name, "user-1");
}

TEST_F(AnalyticsFacade, GlobalAndPersonPropertiesWinOverTheCallersValues)
{
    install({{"environment", "prod"}, {"cpu_arch", "x86_64"}}, {{"email", "person@example.com"}});
    analytics.capture(QStringLiteral("opened"), {{"environment", "caller"}, {"count", 3}});
    analytics.identify(QStringLiteral("user-1"), {{"email", "caller@example.com"}, {"first_name", "Ada"}});

    ASSERT_EQ(sink->calls.size(), 2u);
    EXPECT_EQ(sink->calls[0].properties,
              (AnalyticsProperties{{"environment", "prod"}, {"cpu_arch", "x86_64"}, {"count", 3}}));
    EXPECT_EQ(sink->calls[1].properties, (AnalyticsProperties{{"email", "person@example.com"}, {"first_name", "Ada"}}));

    // The maps survive a reset; only the bootstrap replaces them.
    analytics.reset();
    analytics.capture(QStringLiteral("after reset"));
    EXPECT_EQ(sink->calls.back().properties.value("environment"), "prod");
}

TEST_F(AnalyticsFacade, SendsOnlyChangedPersonPropertiesUntilReset)
{
    // Values set without a sink count as sent.
    analytics.setPersonProperties({{"plan", "free"}});
    install({{"environment", "dev"}});
    analytics.setPersonProperties({{"plan", "free"}});
    EXPECT_TRUE(sink->calls.empty());

    analytics.setPersonProperties({{"plan", "team"}, {"seats", "3"}});
    analytics.setPersonProperties({{"plan", "team"}, {"seats", "3"}});
    ASSERT_EQ(sink->capturedNames(), QStringList{"$set"});
    const AnalyticsProperties first = sink->calls[0].properties;
    EXPECT_EQ(first.value("$set").toMap(), (QVariantMap{{"plan", "team"}, {"seats", "3"}}));
    EXPECT_EQ(first.value("environment"), "dev") << "a $set event is a capture and carries the globals";

    analytics.setPersonProperties({{"plan", "team"}, {"seats", "4"}});
    EXPECT_EQ(sink->calls.back().properties.value("$set").toMap(), (QVariantMap{{"seats", "4"}}));

    analytics.reset();
    analytics.setPersonProperties({{"plan", "team"}});
    EXPECT_EQ(sink->calls.back().what, "capture");
    EXPECT_EQ(sink->calls.back().properties.value("$set").toMap(), (QVariantMap{{"plan", "team"}}));
}

TEST_F(AnalyticsFacade, ConcurrentFirstEventsStartOneSession)
{
    install();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([this] { analytics.capture(QStringLiteral("parallel")); });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(sink->sessionCalls.count("start"), 1);
    EXPECT_EQ(sink->sessionCalls.count("touch"), 7);
    EXPECT_EQ(sink->capturedNames().size(), 8);
}

struct SettingCase
{
    const char *name;
    QVariantMap info;
    AnalyticsEnvironmentVariables environment;
    AnalyticsEnvironment expectedEnvironment;
    bool expectConfig;
};

TEST(AnalyticsSettingsTest, ResolvesEnvironmentAndConfigFromInfoThenEnvironment)
{
    const QString key = AnalyticsConfig::projectKeySetting;
    const QString host = AnalyticsConfig::hostSetting;
    const std::vector<SettingCase> cases = {
        {"nothing", {}, {}, AnalyticsEnvironment::unknown, false},
        {"Prod with blanks", {{"APP_ENV", "  Prod \n"}}, {}, AnalyticsEnvironment::prod, false},
        {"unexpanded reference falls through",
         {{"APP_ENV", "$(APP_ENV)"}},
         {{"APP_ENV", "dev"}},
         AnalyticsEnvironment::dev,
         false},
        {"info wins over environment", {{"APP_ENV", "dev"}}, {{"APP_ENV", "prod"}}, AnalyticsEnvironment::dev, false},
        {"production is not a case", {{"APP_ENV", "production"}}, {}, AnalyticsEnvironment::unknown, false},
        {"non-text info entry is ignored", {{"APP_ENV", 1}}, {{"APP_ENV", "prod"}}, AnalyticsEnvironment::prod, false},
        {"both settings in info",
         {{key, "phc_1"}, {host, "https://a.example"}},
         {},
         AnalyticsEnvironment::unknown,
         true},
        {"references in info, values in environment",
         {{key, "$(KEY)"}, {host, "$(HOST)"}},
         {{key, "phc_1"}, {host, "https://a.example"}},
         AnalyticsEnvironment::unknown,
         true},
        {"host missing", {{key, "phc_1"}}, {}, AnalyticsEnvironment::unknown, false},
        {"blank key", {{key, "  "}, {host, "https://a.example"}}, {}, AnalyticsEnvironment::unknown, false},
    };
    for (const SettingCase &c : cases) {
        EXPECT_EQ(AnalyticsEnvironmentRules::resolve(c.info, c.environment), c.expectedEnvironment) << c.name;
        const auto config = AnalyticsConfig::resolve(c.info, c.environment);
        EXPECT_EQ(config.has_value(), c.expectConfig) << c.name;
        if (config) {
            EXPECT_EQ(config->projectToken, "phc_1") << c.name;
            EXPECT_EQ(config->host, "https://a.example") << c.name;
        }
    }
    EXPECT_EQ(rawValue(AnalyticsEnvironment::unknown), "unknown");
    EXPECT_EQ(fromRawValue<AnalyticsEnvironment>(u"Prod"), std::nullopt);
}

TEST(AnalyticsSettingsTest, PersonPropertiesCarryTheTrimmedShortVersion)
{
    EXPECT_EQ(AnalyticsPersonProperties::resolve({{"CFBundleShortVersionString", " 1.4.2 "}}),
              (AnalyticsStringMap{{"app_version", "1.4.2"}}));
    EXPECT_TRUE(AnalyticsPersonProperties::resolve({{"CFBundleShortVersionString", "  "}}).isEmpty());
    EXPECT_TRUE(AnalyticsPersonProperties::resolve({}).isEmpty());
}

struct IdentityCase
{
    const char *name;
    std::optional<QString> previousAccountId;
    QString newSub;
    bool anonymousSinceReset;
    bool expectReset;
};

TEST(AnalyticsIdentityPolicyTest, ResetsOnlyWhenAnotherIdentifiedAccountSignsIn)
{
    const std::vector<IdentityCase> cases = {
        {"first sign-in", std::nullopt, "sub-1", false, false},
        {"same account again", QString("sub-1"), "sub-1", false, false},
        {"different account", QString("sub-1"), "sub-2", false, true},
        {"different account after a reset", QString("sub-1"), "sub-2", true, false},
    };
    for (const IdentityCase &c : cases) {
        EXPECT_EQ(AnalyticsIdentityPolicy::shouldResetOnIdentify(c.previousAccountId, c.newSub, c.anonymousSinceReset),
                  c.expectReset)
            << c.name;
    }
    EXPECT_TRUE(AnalyticsIdentityPolicy::shouldResetAtSignInScreen(QString("sub-1"), false));
    EXPECT_FALSE(AnalyticsIdentityPolicy::shouldResetAtSignInScreen(QString("sub-1"), true));
    EXPECT_FALSE(AnalyticsIdentityPolicy::shouldResetAtSignInScreen(std::nullopt, false));
}

} // namespace
