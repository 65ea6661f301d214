/*
 * Checks the names and properties of the onboarding funnel events, how the analytics facade passes
 * them to a sink, and how a voice turn's outcome is chosen. The raw values of the steps are
 * compared as exact text because they end up as event properties. For the facade, a recording sink
 * is installed first and then read back after the capture. Outcome cases form a table in which
 * each row isolates one step in the order of checks.
 */
#include "core/Services/Diagnostics/FunnelAnalytics.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/VoiceTurnAnalytics.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(FunnelAnalyticsTest, BuildsTheTwoOnboardingEvents)
{
    const FunnelEvent viewed = FunnelEvents::onboardingStepViewed(FunnelOnboardingStep::aboutYou);
    EXPECT_EQ(viewed.name, "onboarding_step_viewed");
    EXPECT_EQ(viewed.properties, (QVariantMap{{"step", "about_you"}}));
    EXPECT_NE(viewed, FunnelEvents::onboardingStepViewed(FunnelOnboardingStep::gesture));

    const FunnelEvent completed = FunnelEvents::onboardingCompleted(true);
    EXPECT_EQ(completed.name, "onboarding_completed");
    // The type is checked apart from the value, because a QVariant holding the integer 1 also
    // compares equal to true.
    EXPECT_EQ(completed.properties.value("verbatim_only").typeId(), QMetaType::Bool);
    EXPECT_EQ(completed.properties.value("verbatim_only"), true);
}

TEST(FunnelAnalyticsTest, StepRawValuesRoundTripInOrder)
{
    QStringList raw;
    // Collecting the values in declaration order makes the comparison below fail when a step is
    // added, moved or renamed.
    for (const auto step : allCases<FunnelOnboardingStep>()) {
        raw.append(rawValue(step));
        EXPECT_EQ(fromRawValue<FunnelOnboardingStep>(rawValue(step)), step);
    }
    EXPECT_EQ(raw, (QStringList{"sign_in", "about_you", "permissions", "gesture", "connections", "provisioning"}));
    // Matching is case-sensitive, and an unknown value gives nothing instead of a default step.
    EXPECT_EQ(fromRawValue<FunnelOnboardingStep>(u"Sign_In"), std::nullopt);
}

// Keeps captured events in call order. The other overrides do nothing, since these tests look only
// at what reaches capture.
class NameRecordingSink final : public AnalyticsSink
{
public:
    void capture(const QString &event, const AnalyticsProperties &properties) override
    {
        captured.append({event, properties});
    }
    void identify(const QString &, const AnalyticsProperties &) override { }
    void reset() override { }
    std::optional<QString> currentSessionId() const override { return std::nullopt; }
    void startSession() override { }
    void touchSession() override { }

    QList<std::pair<QString, AnalyticsProperties>> captured;
};

TEST(FunnelAnalyticsTest, FacadeCapturesAFunnelEventByNameAndProperties)
{
    Analytics analytics([] { return QDateTime::currentDateTimeUtc(); });
    // Shared ownership lets the test go on reading the sink after handing it to the facade.
    auto sink = std::make_shared<NameRecordingSink>();
    analytics.install(sink, {{"environment", "dev"}}, {});
    analytics.capture(FunnelEvents::onboardingStepViewed(FunnelOnboardingStep::signIn));
    ASSERT_EQ(sink->captured.size(), 1);
    EXPECT_EQ(sink->captured[0].first, "onboarding_step_viewed");
    // The sink receives the event's own "step" merged with the "environment" given at install.
    EXPECT_EQ(sink->captured[0].second, (AnalyticsProperties{{"step", "sign_in"}, {"environment", "dev"}}));
}

struct OutcomeCase
{
    const char *name;
    int samples;
    QString platformText;
    // Nothing means that there was no model result; an empty string means that the model answered
    // without text. The two lead to different failures.
    std::optional<QString> modelText;
    QString fallback;
    std::optional<QString> expectedFailure; // nothing: completed
};

TEST(VoiceTurnAnalyticsTest, FinishOutcomeFollowsTheOrderOfChecks)
{
    // Platform text or fallback text is enough for a completed turn, even with too little audio.
    // Failing that, up to 8000 samples count as no audio, then a missing model result as a failed
    // transcription, then an empty one as no speech. A single space counts as text.
    const std::vector<OutcomeCase> cases = {
        {"8000 samples is no audio", 8000, "", std::nullopt, "", QString("no_audio")},
        {"8001 samples without a model result", 8001, "", std::nullopt, "", QString("transcribe_failed")},
        {"model gave empty text", 16000, "", QString(""), "", QString("no_speech")},
        {"model gave text", 16000, "", QString("hello"), "", std::nullopt},
        {"platform text wins over everything", 0, "hi", std::nullopt, "", std::nullopt},
        {"fallback text turns no audio into completed", 10, "", std::nullopt, "typed", std::nullopt},
        {"fallback text turns no speech into completed", 16000, "", QString(""), "typed", std::nullopt},
        {"texts are not trimmed", 16000, "", QString(" "), "", std::nullopt},
    };
    for (const OutcomeCase &c : cases) {
        const auto outcome = VoiceTurnAnalytics::finishOutcome(c.samples, c.platformText, c.modelText, c.fallback);
        EXPECT_EQ(outcome.failureReason(), c.expectedFailure) << c.name;
        EXPECT_EQ(outcome.outcomeValue(), c.expectedFailure ? "failed" : "completed") << c.name;
    }
}

TEST(VoiceTurnAnalyticsTest, InputMethodDependsOnPresenceOfAThread)
{
    // Only the presence of a thread counts, not its content: an empty id still means "composer".
    EXPECT_EQ(VoiceTurnAnalytics::inputMethod(QString("")), "composer");
    EXPECT_EQ(VoiceTurnAnalytics::inputMethod(std::nullopt), "hotkey");
    EXPECT_EQ(VoiceTurnAnalytics::turnKind, "command");
}

} // namespace
