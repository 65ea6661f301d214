#include "core/Actions/Skills/SkillsBackendClient.h"
#include "tests/support/HeldAnswers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/DictationRoutes.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillstead {
namespace {

using devbackend::DictationCue;
using Outcome = DictationCleanupOutcome;

class SkillsBackendClientDictationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        made.emplace(backend.baseUrl());
    }
    void TearDown() override { devbackend::releaseDictation(backend); }

    static DictationCleanupWire::Request dictation(const QString &transcript)
    {
        DictationCleanupWire::Request request;
        request.transcript = transcript;
        request.appContext = QStringLiteral("Slack");
        request.appBundleId = QStringLiteral("Slack");
        request.screen.windowTitle = QStringLiteral("Sam (DM) | Slack");
        request.contextBefore = QStringLiteral("Hi ");
        return request;
    }

    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
    std::optional<SkillsBackendClient> made;
    SkillsBackendClient &client() { return *made; }
};

TEST_F(SkillsBackendClientDictationTest, CleanUpSendsTheBodyWithTheIdentityTokenAndReadsTheAnswer)
{
    const Outcome outcome
        = test::waitForTask(client().cleanDictationOutcome(dictation(QStringLiteral("see you soon"))));
    EXPECT_EQ(outcome, Outcome::cleanedWith({QStringLiteral("see you soon"), DictationAppKind::unknown, false}));

    const QList<QJsonObject> bodies = devbackend::dictationBodies(backend);
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0], DictationCleanupWire::requestBody(dictation(QStringLiteral("see you soon"))));
    EXPECT_EQ(bodies[0].value(u"window_title").toString(), QStringLiteral("Sam (DM) | Slack"));
    EXPECT_EQ(devbackend::dictationTokens(backend), QList<QString>{QStringLiteral("Bearer id-1")});
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/chat/dictation");
}

TEST_F(SkillsBackendClientDictationTest, ARevisionRewritesThePreviousText)
{
    DictationCleanupWire::Request revise;
    revise.transcript = QStringLiteral("make it shorter");
    revise.mode = DictationCleanupMode::revise;
    revise.previousText = QStringLiteral("I will be there at noon");
    const Outcome outcome = test::waitForTask(client().cleanDictationOutcome(revise));
    ASSERT_TRUE(outcome.isCleaned());
    EXPECT_EQ(outcome.cleaned->text, devbackend::dictationRewrite(QStringLiteral("I will be there at noon")));
    EXPECT_EQ(devbackend::dictationBodies(backend).at(0).value(u"mode").toString(), QStringLiteral("revise"));
}

TEST_F(SkillsBackendClientDictationTest, EveryFailureIsUnavailableAndNothingIsRetried)
{
    struct Case
    {
        const char *name;
        DictationCue cue;
        Outcome expected;
    };
    const std::vector<Case> cases = {
        {"500", DictationCue::serverError, Outcome::unavailable()},
        {"401 is not retried", DictationCue::unauthorized, Outcome::unavailable()},
        {"no text", DictationCue::noText, Outcome::unavailable()},
        {"an unknown kind", DictationCue::unknownAppKind,
         Outcome::cleanedWith({QStringLiteral("words"), DictationAppKind::unknown, false})},
        {"filler only", DictationCue::fillerOnly,
         Outcome::cleanedWith({QStringLiteral("um"), DictationAppKind::chat, true})},
    };
    for (const Case &c : cases) {
        backend.clearRequests();
        devbackend::cueDictationAnswer(backend, c.cue);
        EXPECT_EQ(test::waitForTask(client().cleanDictationOutcome(dictation(QStringLiteral("words")))), c.expected)
            << c.name;
        EXPECT_EQ(backend.requests().size(), 1u) << c.name;
    }
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
}

TEST_F(SkillsBackendClientDictationTest, AHeldAnswerArrivesWhenReleased)
{
    devbackend::cueDictationAnswer(backend, DictationCue::held);
    test::BackgroundCalls calls;
    const auto call = calls.start(client().cleanDictationOutcome(dictation(QStringLiteral("later"))));
    ASSERT_TRUE(test::processEventsUntil([&] { return devbackend::dictationBodies(backend).size() == 1; }));
    EXPECT_FALSE(call->done);
    devbackend::releaseDictation(backend);
    ASSERT_TRUE(test::BackgroundCalls::finish(*call));
    EXPECT_EQ(call->value, Outcome::cleanedWith({QStringLiteral("later"), DictationAppKind::unknown, false}));
}

TEST_F(SkillsBackendClientDictationTest, NothingIsSentWithoutConfigurationOrToken)
{
    for (const QString &base : {QString(), QStringLiteral("https://REPLACE_CHAT_API")}) {
        SkillsBackendClient unconfigured(base);
        EXPECT_EQ(test::waitForTask(unconfigured.cleanDictationOutcome(dictation(QStringLiteral("x")))),
                  Outcome::unavailable());
    }
    tokens.provider.idToken.reset();
    EXPECT_EQ(test::waitForTask(client().cleanDictationOutcome(dictation(QStringLiteral("x")))),
              Outcome::unavailable());
    EXPECT_TRUE(backend.requests().empty());

    SkillsBackendClient unreachable(QStringLiteral("http://127.0.0.1:1"));
    tokens.provider.idToken = QStringLiteral("id-1");
    EXPECT_EQ(test::waitForTask(unreachable.cleanDictationOutcome(dictation(QStringLiteral("x")))),
              Outcome::unavailable());
}

TEST_F(SkillsBackendClientDictationTest, CorrectionReportsAreSentAsGivenAndFailuresOnlyLogged)
{
    test::LogCapture logs("com.quillstead.skills-client");
    const QJsonObject body{{QStringLiteral("raw_transcript"), QStringLiteral("see you soon")},
                           {QStringLiteral("inserted"), QStringLiteral("See you soon.")},
                           {QStringLiteral("corrected"), QStringLiteral("See you at 5.")},
                           {QStringLiteral("app_kind"), QStringLiteral("chat")}};
    test::waitForTask(client().postDictationCorrection(body));
    EXPECT_EQ(devbackend::dictationCorrectionBodies(backend), QList<QJsonObject>{body});
    EXPECT_TRUE(logs.messages().isEmpty()) << "a success is silent";

    devbackend::failNextDictationCorrection(backend);
    test::waitForTask(client().postDictationCorrection(body));
    SkillsBackendClient unconfigured{QString()};
    test::waitForTask(unconfigured.postDictationCorrection(body));
    EXPECT_EQ(logs.messages(),
              (QStringList{QStringLiteral("dictation correction post failed (ignored)"),
                           QStringLiteral("dictation correction post failed (ignored)")}));
    EXPECT_EQ(devbackend::dictationCorrectionBodies(backend).size(), 2);
}

} // namespace
} // namespace quillstead
