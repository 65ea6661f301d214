#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Tour/MainTourController.h"
#include "app/Main/Tour/MainTourOverlay.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Main/Tour/TourSpotlightGeometry.h"
#include "app/Main/Tour/TourViews.h"

#include "tests/support/ScopedTransitions.h"
#include "tests/support/TempFixtures.h"
#include "ui/DesignTokens.h"
#include "ui/OpacityFade.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Placement = TourCalloutPlacement;

TEST(TourSpotlightGeometry, CalloutsSitBesideTheHoleAndStayInTheWindow)
{
    const struct
    {
        const char *row;
        QRectF hole;
        QSizeF overlay;
        Placement placement;
        QPointF centre;
    } rows[] = {
        // 18 + half of 320 right of the hole's right edge, at its vertical centre.
        {"sidebar row, trailing", {20, 200, 200, 44}, {1280, 860}, Placement::trailing, {398, 222}},
        {"narrow window keeps the lowest x", {20, 200, 200, 44}, {300, 860}, Placement::trailing, {172, 222}},
        {"composer, above", {300, 700, 600, 60}, {1280, 860}, Placement::above, {600, 602}},
        {"above near the top is pushed down", {300, 40, 600, 60}, {1280, 860}, Placement::above, {600, 88}},
        {"below", {300, 100, 200, 40}, {1280, 860}, Placement::below, {400, 238}},
        {"below near the bottom is pulled up", {300, 800, 200, 40}, {1280, 860}, Placement::below, {400, 772}},
        {"low window keeps the lowest y", {300, 10, 200, 40}, {1280, 100}, Placement::below, {400, 88}},
        {"right edge", {1200, 100, 60, 40}, {1280, 860}, Placement::below, {1108, 238}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TourSpotlightGeometry::calloutPosition(row.hole, row.overlay, row.placement, 320, 80), row.centre)
            << row.row;
}

TEST(TourSpotlightGeometry, TheHoleGrowsAroundTheAnchor)
{
    const QRectF hole = TourSpotlightGeometry::hole({100, 50, 180, 32}, {0, 0, 1280, 860});
    EXPECT_EQ(hole, QRectF(92, 44, 196, 44));
    EXPECT_EQ(TourSpotlightGeometry::radius(hole, std::nullopt), 22);
    EXPECT_EQ(TourSpotlightGeometry::radius(hole, 10.0), 10);
}

TEST(TourSpotlightGeometry, TheOutlineStaysInsideTheWindowAtEveryPulse)
{
    const QRectF overlay(0, 0, 1280, 860);
    const QRectF inner = overlay.adjusted(TourSpotlightGeometry::outlineInset, TourSpotlightGeometry::outlineInset,
                                          -TourSpotlightGeometry::outlineInset, -TourSpotlightGeometry::outlineInset);
    const struct
    {
        const char *row;
        QRectF anchor;
    } rows[] = {
        {"composer on the bottom edge", {260, 760, 1000, 100}},
        {"sidebar row on the left edge", {0, 120, 240, 32}},
        {"header on the top edge", {240, 0, 1040, 56}},
        {"an anchor filling the window", {0, 0, 1280, 860}},
        {"in the middle", {400, 300, 200, 40}},
    };
    for (const auto &row : rows) {
        const QRectF hole = TourSpotlightGeometry::hole(row.anchor, overlay);
        EXPECT_TRUE(inner.contains(hole)) << row.row;
        EXPECT_TRUE(hole.contains(row.anchor.intersected(inner))) << row.row;
        for (qreal on : {0.0, 0.5, 1.0}) {
            const QRectF ring = TourSpotlightGeometry::ring(hole, on, overlay);
            EXPECT_TRUE(inner.contains(ring)) << row.row << " at " << on;
            EXPECT_TRUE(ring.contains(hole)) << row.row << " at " << on;
        }
    }
    // Away from the edges the pulse still grows the outline.
    const QRectF middle = TourSpotlightGeometry::hole({400, 300, 200, 40}, overlay);
    EXPECT_GT(TourSpotlightGeometry::ring(middle, 1, overlay).width(), middle.width());
}

TEST(TourMarkdown, BoldWordsLoseTheirAsterisks)
{
    EXPECT_EQ(TourMarkdown::html(QStringLiteral("**Tasks** shows what you owe & more")),
              QStringLiteral("<b>Tasks</b> shows what you owe &amp; more"));
    EXPECT_EQ(TourMarkdown::html(QStringLiteral("**unclosed <b>")), QStringLiteral("**unclosed &lt;b&gt;"));
}

// Transitions land at once here; TourOverlayMotionTest plays them.
class TourOverlayTest : public ::testing::Test
{
protected:
    TourOverlayTest()
    {
        window.resize(1280, 860);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        sidebarRow = new QPushButton(QStringLiteral("Ondi"), &window);
        sidebarRow->setFixedSize(200, 32);
        layout->addWidget(sidebarRow);
        layout->addStretch(1);
        overlay = MainTourOverlay::install(&window, controller, anchors);
        overlay->setHotkeyLabels(QStringLiteral("Right Alt"), QStringLiteral("Fn"));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString text(const char *name) const
    {
        const auto *label = overlay->card()->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    QStringList buttons() const
    {
        QStringList names;
        for (const auto *button : overlay->card()->findChildren<PlainTextButton *>())
            names << button->text();
        return names;
    }

    test::ScopedTransitions still{false};
    test::ScopedTempDefaults defaults;
    MainTourController controller{&defaults.store(), {}};
    TourAnchors anchors;
    QWidget window;
    QPushButton *sidebarRow = nullptr;
    MainTourOverlay *overlay = nullptr;
};

TEST_F(TourOverlayTest, TheWelcomeCardAnswersReturnAndEscape)
{
    EXPECT_FALSE(overlay->isVisible());
    controller.begin(QStringLiteral("a"));
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_FALSE(overlay->hole());
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Show me around"), QStringLiteral("Skip tour")}));
    EXPECT_EQ(overlay->card()->width(), 420);

    QTest::keyClick(overlay, Qt::Key_Return);
    EXPECT_EQ(controller.run()->index, 1);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(controller.run());
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(TourOverlayTest, TabStaysOnTheCardAndTheFocusReturnsWhenTheTourEnds)
{
    QApplication::setActiveWindow(&window);
    sidebarRow->setFocus();
    controller.begin(QStringLiteral("a"));
    controller.advance();
    auto *callout = qobject_cast<TourCallout *>(overlay->card());
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), callout->primaryButton());
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(overlay->isAncestorOf(focus)) << "tab " << i << " left the tour";
        visited << static_cast<QAbstractButton *>(focus)->text();
    }
    EXPECT_EQ(visited,
              (QStringList{QStringLiteral("Skip tour"), QStringLiteral("Back"), QStringLiteral("Next"),
                           QStringLiteral("Skip tour")}));
    // A step on: the new card's Next holds the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(controller.run()->index, 0);
    EXPECT_EQ(QApplication::focusWidget(), qobject_cast<TourIntroCard *>(overlay->card())->primaryButton());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(controller.run());
    EXPECT_EQ(QApplication::focusWidget(), sidebarRow);
}

// Each step hands the focus to its primary button, the one thing a screen reader reads of the step: the
// step's words are said with it.
TEST_F(TourOverlayTest, EachStepsTipIsReadWithTheButtonThatTakesTheFocus)
{
    QApplication::setActiveWindow(&window);
    controller.begin(QStringLiteral("a"));
    controller.advance();
    int steps = 0;
    while (auto *callout = qobject_cast<TourCallout *>(overlay->card())) {
        ++steps;
        ASSERT_EQ(QApplication::focusWidget(), callout->primaryButton()) << "step " << steps;
        QTextDocument message;
        message.setHtml(callout->findChild<QLabel *>(QStringLiteral("tourMessage"))->text());
        const QString said
            = QAccessible::queryAccessibleInterface(callout->primaryButton())->text(QAccessible::Description);
        EXPECT_TRUE(said.contains(text("tourTitle"))) << "step " << steps << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(message.toPlainText().simplified().left(40)))
            << "step " << steps << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(text("tourProgress").toLower())) << "step " << steps;
        const int before = controller.run()->index;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        if (!controller.run() || controller.run()->index == before)
            break;
    }
    EXPECT_GE(steps, 2);
}

TEST_F(TourOverlayTest, ASpotlightCutsOutTheAnchorAndPlacesItsCallout)
{
    anchors.mark(TourAnchor::navOndi, sidebarRow);
    controller.begin(QStringLiteral("a"));
    controller.advance();
    ASSERT_TRUE(overlay->hole());
    EXPECT_EQ(*overlay->hole(), TourSpotlightGeometry::hole(QRectF(sidebarRow->geometry()), overlay->rect()));
    EXPECT_EQ(overlay->holeRadius(), 10);
    EXPECT_EQ(text("tourProgress"), QStringLiteral("2 OF 8"));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Skip tour"), QStringLiteral("Back"), QStringLiteral("Next")}));
    const QPointF centre
        = TourSpotlightGeometry::calloutPosition(*overlay->hole(), window.size(), Placement::trailing, 320, 80);
    EXPECT_EQ(overlay->card()->width(), 320);
    EXPECT_NEAR(overlay->card()->geometry().center().x(), centre.x(), 1);
    EXPECT_NEAR(overlay->card()->geometry().center().y(), centre.y(), 1);
}

TEST_F(TourOverlayTest, TheSpotlightsOutlineIsDashedNotASecondFocusRing)
{
    // The focus ring is a solid line round the focused control; the lit control's outline must not read
    // as another one.
    anchors.mark(TourAnchor::navOndi, sidebarRow);
    controller.begin(QStringLiteral("a"));
    controller.advance();
    ASSERT_TRUE(overlay->hole());
    const QImage shot = overlay->grab().toImage();
    const QRectF ring = TourSpotlightGeometry::ring(*overlay->hole(), 0, overlay->rect());
    const int y = qRound(ring.bottom());
    const QColor stroke = AppColor::accent();
    const auto onStroke = [&](int x) {
        const QColor pixel = shot.pixelColor(x, y);
        return std::abs(pixel.red() - stroke.red()) < 40 && std::abs(pixel.green() - stroke.green()) < 40
            && std::abs(pixel.blue() - stroke.blue()) < 40;
    };
    int drawn = 0;
    int gaps = 0;
    for (int x = qRound(ring.left() + ring.height() / 2); x < qRound(ring.right() - ring.height() / 2); ++x)
        ++(onStroke(x) ? drawn : gaps);
    EXPECT_GT(drawn, 0) << "no outline along the bottom edge at y " << y;
    EXPECT_GT(gaps, 0) << "a solid outline, like the focus ring";
}

TEST_F(TourOverlayTest, AnAnchorOffScreenShowsTheCalloutCentredOverAFullDim)
{
    controller.begin(QStringLiteral("a"));
    controller.advance(); // nothing marked navOndi
    EXPECT_FALSE(overlay->hole());
    EXPECT_LE(overlay->card()->width(), 340);
    EXPECT_NEAR(overlay->card()->geometry().center().x(), window.rect().center().x(), 1);
    EXPECT_EQ(text("tourProgress"), QStringLiteral("2 OF 8"));
    QTest::keyClick(overlay, Qt::Key_Return);
    EXPECT_EQ(controller.run()->index, 2);
}

TEST_F(TourOverlayTest, TheLastStepFinishesAndOffersNoSkip)
{
    controller.begin(QStringLiteral("a"));
    for (int i = 0; i < 7; ++i)
        controller.advance();
    EXPECT_EQ(text("tourProgress"), QStringLiteral("8 OF 8"));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Back"), QStringLiteral("Finish")}));
    EXPECT_TRUE(text("tourMessage").contains(QStringLiteral("<b>Right Alt</b>")));
}

TEST_F(TourOverlayTest, ClicksOnTheDimAndTheHighlightedControlDoNothing)
{
    int clicks = 0;
    QObject::connect(sidebarRow, &QPushButton::clicked, [&clicks] { ++clicks; });
    anchors.mark(TourAnchor::navOndi, sidebarRow);
    controller.begin(QStringLiteral("a"));
    controller.advance();
    // Through the window, so each press goes to whatever widget is on top at that point.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, sidebarRow->geometry().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(900, 800));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(controller.run()->index, 1);
}

TEST_F(TourOverlayTest, TheLaterOfTwoAnchorsWinsWhileItIsShown)
{
    auto *second = new QPushButton(QStringLiteral("Also Ondi"), &window);
    second->setGeometry(400, 300, 100, 40);
    second->show();
    anchors.mark(TourAnchor::navOndi, sidebarRow);
    anchors.mark(TourAnchor::navOndi, second);
    EXPECT_EQ(anchors.frame(TourAnchor::navOndi, *overlay), QRectF(400, 300, 100, 40));
    second->hide();
    EXPECT_EQ(anchors.frame(TourAnchor::navOndi, *overlay), QRectF(sidebarRow->geometry()));
    delete second;
    EXPECT_EQ(anchors.frame(TourAnchor::navOndi, *overlay), QRectF(sidebarRow->geometry()));
}

class TourOverlayMotionTest : public TourOverlayTest
{
protected:
    TourOverlayMotionTest()
    {
        catchupRow = new QPushButton(QStringLiteral("Catch-up"), &window);
        catchupRow->setGeometry(0, 300, 200, 32);
        catchupRow->show();
        anchors.mark(TourAnchor::navOndi, sidebarRow);
        anchors.mark(TourAnchor::navCatchup, catchupRow);
    }

    QVariantAnimation *animation(const char *name) const
    {
        return overlay->findChild<QVariantAnimation *>(QString::fromLatin1(name));
    }
    // Every transition of the overlay at its end.
    void settle()
    {
        for (auto *transition : overlay->findChildren<QVariantAnimation *>()) {
            const QString name = transition->objectName();
            if (transition->state() == QAbstractAnimation::Running
                && (name == u"tourOverlayFade" || name == u"tourStepMotion" || name == u"tourCardFade"))
                transition->setCurrentTime(transition->duration());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static qreal opacity(QWidget *widget)
    {
        const auto *fade = widget->findChild<OpacityFade *>(QString(), Qt::FindDirectChildrenOnly);
        return fade ? fade->opacity() : 1.0;
    }

    test::ScopedTransitions playing{true};
    QPushButton *catchupRow = nullptr;
};

TEST_F(TourOverlayMotionTest, TheOverlayFadesInWithARunAndOutWhenItEnds)
{
    const struct
    {
        const char *row;
        std::function<void(MainTourController &)> end;
    } rows[] = {
        {"skipped from the welcome card", [](MainTourController &tour) { tour.skip(); }},
        {"skipped at a spotlight",
         [](MainTourController &tour) {
             tour.advance();
             tour.skip();
         }},
        {"finished at the last step",
         [](MainTourController &tour) {
             while (tour.isRunning())
                 tour.advance();
         }},
    };
    QVariantAnimation *fade = animation("tourOverlayFade");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->duration(), 200);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        controller.begin(QStringLiteral("a"));
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
        EXPECT_EQ(opacity(overlay), 0.0);
        settle();
        EXPECT_EQ(opacity(overlay), 1.0);

        row.end(controller);
        EXPECT_FALSE(controller.run());
        EXPECT_TRUE(overlay->isVisible()) << "fading out";
        EXPECT_TRUE(overlay->card()) << "the last step stays drawn";
        EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        settle();
        EXPECT_FALSE(overlay->isVisible());
        EXPECT_FALSE(overlay->card());
        EXPECT_FALSE(overlay->hole());
    }
}

TEST_F(TourOverlayMotionTest, ARunStartedWhileTheOverlayFadesOutTurnsItBack)
{
    controller.begin(QStringLiteral("a"));
    settle();
    controller.skip();
    QVariantAnimation *fade = animation("tourOverlayFade");
    fade->setCurrentTime(fade->duration() / 2);
    const qreal halfWay = opacity(overlay);
    EXPECT_GT(halfWay, 0.0);
    EXPECT_LT(halfWay, 1.0);

    controller.begin(QStringLiteral("a"));
    EXPECT_EQ(opacity(overlay), halfWay);
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    settle();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(opacity(overlay), 1.0);
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Show me around"), QStringLiteral("Skip tour")}));
}

TEST_F(TourOverlayMotionTest, AStepChangeMovesTheSpotlightAndItsCalloutToTheNewAnchor)
{
    controller.begin(QStringLiteral("a"));
    controller.advance();
    settle();
    const QRectF from = *overlay->hole();
    const QRect cardFrom = overlay->card()->geometry();

    controller.advance();
    const QRectF to = TourSpotlightGeometry::hole(QRectF(catchupRow->geometry()), overlay->rect());
    EXPECT_EQ(overlay->hole(), to) << "where it goes is known at once";
    EXPECT_EQ(overlay->drawnHole(), from) << "and it starts where it was";
    EXPECT_EQ(overlay->card()->geometry().topLeft(), cardFrom.topLeft());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(overlay->findChildren<TourCallout *>().size(), 1) << "one callout, moving";

    QVariantAnimation *motion = animation("tourStepMotion");
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->duration(), 200);
    motion->setCurrentTime(motion->duration() / 2);
    ASSERT_TRUE(overlay->drawnHole());
    EXPECT_GT(overlay->drawnHole()->y(), from.y());
    EXPECT_LT(overlay->drawnHole()->y(), to.y());
    EXPECT_GT(overlay->card()->y(), cardFrom.y());

    settle();
    EXPECT_EQ(overlay->drawnHole(), to);
    const QPointF centre = TourSpotlightGeometry::calloutPosition(to, window.size(), Placement::trailing, 320, 80);
    EXPECT_NEAR(overlay->card()->geometry().center().x(), centre.x(), 1);
    EXPECT_NEAR(overlay->card()->geometry().center().y(), centre.y(), 1);
    EXPECT_EQ(text("tourProgress"), QStringLiteral("3 OF 8"));
}

TEST_F(TourOverlayMotionTest, TheWelcomeCardFadesIntoTheFirstSpotlightAndBack)
{
    controller.begin(QStringLiteral("a"));
    settle();
    QPointer<QWidget> welcome = overlay->card();
    ASSERT_TRUE(qobject_cast<TourIntroCard *>(welcome));
    const QRectF spot = TourSpotlightGeometry::hole(QRectF(sidebarRow->geometry()), overlay->rect());

    controller.advance();
    ASSERT_TRUE(qobject_cast<TourCallout *>(overlay->card()));
    EXPECT_EQ(opacity(overlay->card()), 0.0);
    ASSERT_TRUE(welcome) << "the welcome card fades out under the callout";
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_TRUE(welcome->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(overlay->drawnHole()) << "the cut-out opens from closed";
    QVariantAnimation *motion = animation("tourStepMotion");
    motion->setCurrentTime(motion->duration() / 2);
    EXPECT_EQ(overlay->drawnHole(), spot) << "opening in place";
    settle();
    EXPECT_FALSE(welcome);
    EXPECT_EQ(opacity(overlay->card()), 1.0);
    EXPECT_EQ(overlay->drawnHole(), spot);

    // Back to the welcome card: the cut-out closes where it is and the callout fades out.
    QPointer<QWidget> callout = overlay->card();
    controller.back();
    ASSERT_TRUE(qobject_cast<TourIntroCard *>(overlay->card()));
    EXPECT_FALSE(overlay->hole());
    EXPECT_EQ(overlay->drawnHole(), spot);
    motion->setCurrentTime(motion->duration() / 2);
    EXPECT_EQ(overlay->drawnHole(), spot);
    ASSERT_TRUE(callout);
    settle();
    EXPECT_FALSE(overlay->drawnHole());
    EXPECT_FALSE(callout);
    EXPECT_EQ(opacity(overlay->card()), 1.0);
    EXPECT_EQ(overlay->findChildren<TourIntroCard *>().size(), 1);
}

TEST(TourOverlay, AStepStartedBeforeTheWindowShowsFindsItsAnchorOnceShown)
{
    test::ScopedTempDefaults defaults;
    MainTourController controller(&defaults.store(), {});
    TourAnchors anchors;
    QWidget window;
    window.resize(800, 600);
    auto *row = new QPushButton(QStringLiteral("Ondi"), &window);
    row->setGeometry(10, 40, 200, 32);
    anchors.mark(TourAnchor::navOndi, row);
    auto *overlay = MainTourOverlay::install(&window, controller, anchors);
    controller.begin(QStringLiteral("a"));
    controller.advance();
    EXPECT_FALSE(overlay->hole());

    window.show();
    ASSERT_TRUE(test::processEventsUntil([overlay] { return overlay->hole().has_value(); }));
    EXPECT_EQ(*overlay->hole(), QRectF(6, 34, 212, 44)) << "kept inside the window for its outline";
    EXPECT_EQ(overlay->findChildren<TourCallout *>().size(), 1);
}

} // namespace
} // namespace quillstead
