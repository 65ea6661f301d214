#include "core/Services/Dictation/DictationCleanupWire.h"

#include "tests/support/QtPrinters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <vector>

using namespace quillstead;
using DictationCleanupWire::Request;

namespace {

QString keysOf(const QJsonObject &body)
{
    return body.keys().join(QLatin1Char(','));
}

TEST(DictationCleanupWire, RequestBodyKeysAppearOnlyUnderTheirConditions)
{
    struct Case
    {
        const char *name;
        Request request;
        QString keys; // sorted, as QJsonObject keeps them
    };
    Request full;
    full.transcript = QStringLiteral("see you at noon");
    full.appContext = QStringLiteral("Slack");
    full.appBundleId = QStringLiteral("Slack");
    full.screen = {QStringLiteral("Sam (DM) | Slack"), QStringLiteral("Sam: lunch?"), QStringLiteral("Sam")};
    full.contextBefore = QStringLiteral("Hi ");
    full.contextAfter = QStringLiteral("!");

    Request emptyTexts;
    emptyTexts.transcript = QStringLiteral("hello");
    emptyTexts.appContext = QString();
    emptyTexts.appBundleId = QString();
    emptyTexts.screen = {QStringLiteral(" \n\t "), QString(), QStringLiteral("\n")};
    emptyTexts.contextBefore = QString();
    emptyTexts.contextAfter = QString();

    Request cleanWithPrevious;
    cleanWithPrevious.transcript = QStringLiteral("x");
    cleanWithPrevious.previousText = QStringLiteral("old words");

    Request revise;
    revise.transcript = QStringLiteral("make it formal");
    revise.mode = DictationCleanupMode::revise;
    revise.previousText = QString();

    Request reviseWithout = revise;
    reviseWithout.previousText.reset();

    const std::vector<Case> cases = {
        {"everything given", full,
         QStringLiteral("app_bundle_id,app_context,context_after,context_before,recipient_hint,screen_context,"
                        "transcript,window_title")},
        {"empty or blank texts are left out", emptyTexts, QStringLiteral("transcript")},
        {"clean never sends mode or previous_text", cleanWithPrevious, QStringLiteral("transcript")},
        {"revise sends an empty previous text", revise, QStringLiteral("mode,previous_text,transcript")},
        {"revise without a previous text", reviseWithout, QStringLiteral("mode,transcript")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keysOf(DictationCleanupWire::requestBody(c.request)), c.keys) << c.name;

    const QJsonObject body = DictationCleanupWire::requestBody(revise);
    EXPECT_EQ(body.value(u"mode").toString(), QStringLiteral("revise"));
    EXPECT_TRUE(body.value(u"previous_text").isString());
    EXPECT_EQ(body.value(u"previous_text").toString(), QString());
}

TEST(DictationCleanupWire, ScreenTextsAreBoundedInCharacters)
{
    Request request;
    request.transcript = QStringLiteral("t");
    // 3000 characters with leading spaces; emoji count once each.
    QString screen = QStringLiteral("  ");
    while (screen.size() < 2998)
        screen += QStringLiteral("ab");
    screen += QStringLiteral("👋👋");
    QString title = QStringLiteral("  Re:   ") + QString(200, QLatin1Char('t'));
    QString hint = QString(79, QLatin1Char('h')) + QStringLiteral("👩‍💻x");
    request.screen = {title, screen, hint};
    const QJsonObject body = DictationCleanupWire::requestBody(request);

    const QString sent = body.value(u"screen_context").toString();
    EXPECT_EQ(sent, screen.left(2500)) << "its first 2500 characters, leading spaces kept";
    const QString sentTitle = body.value(u"window_title").toString();
    EXPECT_EQ(sentTitle, (QStringLiteral("Re: ") + QString(200, QLatin1Char('t'))).left(160));
    EXPECT_EQ(body.value(u"recipient_hint").toString(), QString(79, QLatin1Char('h')) + QStringLiteral("👩‍💻"))
        << "a joined emoji is one character and is kept whole";

    Request emojiScreen;
    emojiScreen.screen.screenContext = QString();
    for (int i = 0; i < 2600; ++i)
        emojiScreen.screen.screenContext->append(QStringLiteral("👋"));
    const QString cut = DictationCleanupWire::requestBody(emojiScreen).value(u"screen_context").toString();
    EXPECT_EQ(cut.size(), 5000) << "2500 emoji of two UTF-16 units, no pair split";
}

TEST(DictationCleanupWire, AnswersDecodeStrictly)
{
    using Outcome = DictationCleanupOutcome;
    const auto cleaned = [](const char *text, DictationAppKind kind, bool filler) {
        return Outcome::cleanedWith({QString::fromUtf8(text), kind, filler});
    };
    struct Case
    {
        const char *name;
        QByteArray body;
        Outcome expected;
    };
    const std::vector<Case> cases = {
        {"text and kind", R"({"text":"Hi Sam","app_kind":"chat"})", cleaned("Hi Sam", DictationAppKind::chat, false)},
        {"every kind's raw value", R"({"text":"x","app_kind":"browser_other","filler_only":false})",
         cleaned("x", DictationAppKind::browserOther, false)},
        {"unknown kind, no filler flag", R"({"text":"x","app_kind":"spreadsheet"})",
         cleaned("x", DictationAppKind::unknown, false)},
        {"filler only", R"({"text":"um","filler_only":true})", cleaned("um", DictationAppKind::unknown, true)},
        {"text kept untrimmed", R"({"text":"  spaced \n"})", cleaned("  spaced \n", DictationAppKind::unknown, false)},
        {"nulls read as absent", R"({"text":"x","app_kind":null,"filler_only":null})",
         cleaned("x", DictationAppKind::unknown, false)},
        {"other keys ignored", R"({"text":"x","extra":[1,2]})", cleaned("x", DictationAppKind::unknown, false)},
        {"empty text is still an answer", R"({"text":""})", cleaned("", DictationAppKind::unknown, false)},
        {"no text", R"({"app_kind":"chat"})", Outcome::unavailable()},
        {"text null", R"({"text":null})", Outcome::unavailable()},
        {"text a number", R"({"text":5})", Outcome::unavailable()},
        {"kind a number", R"({"text":"x","app_kind":3})", Outcome::unavailable()},
        {"filler flag a string", R"({"text":"x","filler_only":"true"})", Outcome::unavailable()},
        {"filler flag a number", R"({"text":"x","filler_only":1})", Outcome::unavailable()},
        {"an array", R"([{"text":"x"}])", Outcome::unavailable()},
        {"not JSON", "Internal Server Error", Outcome::unavailable()},
        {"empty body", "", Outcome::unavailable()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DictationCleanupWire::outcome(c.body), c.expected) << c.name;
}

} // namespace
