/*
 * Drives an opacity fade on a real widget by moving its animation's clock by hand, so no test
 * waits for time to pass. A fade is begun with fadeTo, moved along through animation(), and read
 * back through opacity(), isRunning() and the callbacks handed to it. Whether the widget is shown
 * and whether transitions play decide if the fade runs or lands inside the fadeTo call.
 */
#include "ui/OpacityFade.h"

#include "tests/support/ScopedTransitions.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Setting the clock to the full duration stops a running animation within the call, so the end
// value and the callback can be checked on the next line without an event loop.
void finish(QAbstractAnimation *animation)
{
    animation->setCurrentTime(animation->duration());
}

TEST(OpacityFade, EasesInAndOutOverItsDuration)
{
    QWidget widget;
    OpacityFade fade(&widget, 1);
    EXPECT_EQ(fade.animation()->duration(), 200);
    const QEasingCurve curve = fade.animation()->easingCurve();
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.5, 0.01);
    EXPECT_LT(curve.valueForProgress(0.2), 0.2) << "slow first";
    EXPECT_GT(curve.valueForProgress(0.8), 0.8) << "slow last";
}

TEST(OpacityFade, AFadeNobodyCanWatchLandsAtOnce)
{
    const struct
    {
        const char *row;
        bool shown;
        bool animated;
        bool runs;
    } rows[] = {
        {"a shown widget with transitions playing", true, true, true},
        {"a hidden widget", false, true, false},
        {"transitions that do not play", true, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        test::ScopedTransitions transitions(row.animated);
        QWidget widget;
        widget.resize(100, 100);
        if (row.shown)
            widget.show();
        OpacityFade fade(&widget, 1);
        int done = 0;
        fade.fadeTo(0, [&done] { ++done; });
        EXPECT_EQ(fade.isRunning(), row.runs);
        EXPECT_EQ(done, row.runs ? 0 : 1);
        EXPECT_EQ(fade.opacity(), row.runs ? 1.0 : 0.0);
        // For a fade that has already landed this must change nothing: done stays at 1 and does
        // not become 2.
        finish(fade.animation());
        EXPECT_EQ(fade.opacity(), 0.0);
        EXPECT_EQ(done, 1);
    }
}

TEST(OpacityFade, TurnedBackHalfWayItReversesFromWhereItIsAndDropsTheFirstCallback)
{
    test::ScopedTransitions transitions(true);
    QWidget widget;
    widget.resize(100, 100);
    widget.show();
    OpacityFade fade(&widget, 1);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isEnabled()) << "an opaque widget paints without the effect";

    QStringList calls;
    fade.fadeTo(0, [&calls] { calls << QStringLiteral("out"); });
    // Half of the 200 ms, so the fade is clearly between its two ends when it is turned back.
    fade.animation()->setCurrentTime(100);
    const qreal halfWay = fade.opacity();
    EXPECT_GT(halfWay, 0.0);
    EXPECT_LT(halfWay, 1.0);
    EXPECT_TRUE(effect->isEnabled());
    EXPECT_EQ(effect->opacity(), halfWay);

    fade.fadeTo(1, [&calls] { calls << QStringLiteral("in"); });
    EXPECT_EQ(fade.opacity(), halfWay) << "no jump";
    EXPECT_TRUE(fade.isRunning());
    // The same target again keeps the fade under way.
    fade.animation()->setCurrentTime(50);
    const qreal onTheWay = fade.opacity();
    fade.fadeTo(1, [&calls] { calls << QStringLiteral("in again"); });
    EXPECT_EQ(fade.opacity(), onTheWay);
    finish(fade.animation());
    EXPECT_EQ(fade.opacity(), 1.0);
    EXPECT_FALSE(effect->isEnabled());
    // A newer callback replaces the waiting one, even when the target is the same, so of the three
    // only the last runs.
    EXPECT_EQ(calls, QStringList{QStringLiteral("in again")});

    // Already there: done at once.
    fade.fadeTo(1, [&calls] { calls << QStringLiteral("there"); });
    EXPECT_FALSE(fade.isRunning());
    EXPECT_EQ(calls.last(), QStringLiteral("there"));
}

} // namespace
} // namespace quillstead
