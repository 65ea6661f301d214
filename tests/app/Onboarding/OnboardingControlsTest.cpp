#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/ChipFlow.h"
#include "app/Onboarding/OnboardingLook.h"
#include "ui/FirstFocus.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;

TEST(OnbButton, EachStyleHasItsTextFillAndOutline)
{
    struct Row
    {
        const char *name;
        OnbButton::Style style;
        QColor text;
        QColor fill;
        std::optional<QColor> outline;
    };
    const std::vector<Row> rows{
        // One primary colour across the application: the accent.
        {"primary", OnbButton::Style::primary, Qt::white, OnbColor::accent(), std::nullopt},
        {"accent", OnbButton::Style::accent, Qt::white, OnbColor::accent(), std::nullopt},
        {"ghost", OnbButton::Style::ghost, OnbColor::fgSoft(), OnbColor::bgElev(), OnbColor::hairlineStrong()},
        {"tertiary", OnbButton::Style::tertiary, OnbColor::muted(), Qt::transparent, std::nullopt},
    };
    for (const Row &row : rows) {
        const OnbButton::Colours colours = OnbButton::colours(row.style);
        EXPECT_EQ(colours.text, row.text) << row.name;
        EXPECT_EQ(colours.fill.rgba(), QColor(row.fill).rgba()) << row.name;
        EXPECT_EQ(colours.outline, row.outline) << row.name;
        OnbButton button(QStringLiteral("Continue"), row.style);
        // The role the label draws its text with, not only the one set.
        const QLabel *title = button.titleLabel();
        EXPECT_EQ(title->palette().color(title->foregroundRole()), row.text) << row.name;
        EXPECT_EQ(button.accessibleName(), QStringLiteral("Continue")) << row.name;
    }
}

TEST(OnbButton, BigAndNormalDifferInTypeAndPadding)
{
    for (const bool big : {false, true}) {
        OnbButton button(QStringLiteral("Continue"), OnbButton::Style::primary, big);
        const QMargins padding = big ? QMargins(28, 14, 28, 14) : QMargins(22, 11, 22, 11);
        EXPECT_EQ(button.titleLabel()->font(), OnbFont::sans(big ? 15 : 14, QFont::Medium)) << big;
        const QSize title = button.titleLabel()->sizeHint();
        EXPECT_EQ(
            button.sizeHint(),
            QSize(title.width() + padding.left() + padding.right(), title.height() + padding.top() + padding.bottom()))
            << big;
    }
}

TEST(OnbButton, FullWidthSpansItsContainerWithTheTitleCentredAndViewsBesideIt)
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    auto *button = new OnbButton(QStringLiteral("Continue with Google"), OnbButton::Style::ghost, false, &host);
    auto *leading = new QWidget;
    leading->setFixedSize(16, 16);
    auto *trailing = new QWidget;
    trailing->setFixedSize(10, 10);
    button->setLeading(leading);
    button->setTrailing(trailing);
    button->setFullWidth(true);
    row->addWidget(button);
    host.resize(600, 80);
    host.show();
    QApplication::processEvents();

    EXPECT_EQ(button->width(), 600);
    const QRect title = button->titleLabel()->geometry();
    EXPECT_LT(leading->geometry().right(), title.left());
    EXPECT_EQ(title.left() - leading->geometry().right() - 1, 8);
    EXPECT_EQ(trailing->geometry().left() - title.right() - 1, 8);
    const int contentCentre = (leading->geometry().left() + trailing->geometry().right()) / 2;
    EXPECT_NEAR(contentCentre, 300, 1);
}

TEST(OnbButton, ADisabledButtonTakesNoClick)
{
    OnbButton button(QStringLiteral("Continue"), OnbButton::Style::accent);
    button.resize(button.sizeHint());
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(OnbHelpLink, TheKeyboardReachesAndPressesItButAScreenDoesNotStartOnIt)
{
    QWidget screen;
    auto *column = new QHBoxLayout(&screen);
    auto *help = new OnbHelpLink(QStringLiteral("support@example.com"), &screen);
    auto *main = new OnbButton(QStringLiteral("Continue"), OnbButton::Style::primary, true, &screen);
    column->addWidget(help);
    column->addWidget(main);
    screen.show();
    QApplication::setActiveWindow(&screen);
    EXPECT_EQ(FirstFocus::of(screen), main) << "the help link comes first on the chain but is passed over";
    FirstFocus::enter(screen);
    QTest::keyClick(main, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), help) << "on the Tab chain";
    QSignalSpy pressed(help, &QAbstractButton::clicked);
    QTest::keyClick(help, Qt::Key_Space);
    EXPECT_EQ(pressed.size(), 1);
}

TEST(OnbHelpLink, NamesTheAddressOrOnlyAsks)
{
    const struct
    {
        const char *name;
        std::optional<QString> address;
        QString text;
    } rows[] = {
        {"with an address", QStringLiteral("support@example.com"),
         QStringLiteral("Need help? Email support@example.com")},
        {"without one", std::nullopt, QStringLiteral("Need help?")},
    };
    for (const auto &row : rows) {
        OnbHelpLink link(row.address);
        EXPECT_EQ(link.text(), row.text) << row.name;
        EXPECT_EQ(link.accessibleName(), row.text) << row.name;
    }
}

TEST(OnbHelpLink, HoverTurnsItAccentAndUnderlinedAndLeavingUndoesIt)
{
    OnbHelpLink link(QStringLiteral("support@example.com"));
    EXPECT_EQ(link.text(), QStringLiteral("Need help? Email support@example.com"));
    EXPECT_EQ(link.toolTip(), QStringLiteral("Help & feedback"));
    EXPECT_EQ(link.currentColour(), OnbColor::muted());
    EXPECT_FALSE(link.currentFont().underline());

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.hovering());
    EXPECT_EQ(link.currentColour(), OnbColor::accent());
    EXPECT_TRUE(link.currentFont().underline());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_EQ(link.currentColour(), OnbColor::muted());
    EXPECT_FALSE(link.currentFont().underline());
}

TEST(OnbControls, TrustLineHasADotBetweenEachPairOfItems)
{
    const std::vector<std::pair<QStringList, int>> rows{
        {{}, 0}, {{QStringLiteral("SOC 2")}, 0}, {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2}};
    for (const auto &[items, dots] : rows) {
        TrustLine line(items);
        EXPECT_EQ(line.dotCount(), dots) << items.join(u',').toStdString();
        EXPECT_EQ(line.findChildren<QLabel *>().size(), items.size());
    }
}

TEST(OnbControls, WaveformBarsStayBetweenFourAndTwelveAndZeroBarsIsAnEmptyRow)
{
    for (int i = 0; i < 8; ++i) {
        for (const double t : {0.0, 0.13, 1.7, 123456.789}) {
            const qreal h = WaveformBars::barHeight(i, t);
            EXPECT_GE(h, 4.0);
            EXPECT_LE(h, 12.0);
        }
    }
    EXPECT_DOUBLE_EQ(WaveformBars::barHeight(0, 0), 4.0);
    EXPECT_EQ(WaveformBars(0).size(), QSize(0, 12));
    EXPECT_EQ(WaveformBars(8).size(), QSize(8 * 2 + 7 * 2, 12));
    EXPECT_EQ(WaveformBars(-3).bars(), 0);

    WaveformBars bars(8);
    bars.show();
    EXPECT_TRUE(bars.running());
    bars.hide();
    EXPECT_FALSE(bars.running());
}

TEST(OnbControls, LiveDotBreathesOnlyWhileShown)
{
    LiveDot dot(8);
    EXPECT_EQ(dot.size(), QSize(8, 8));
    EXPECT_FALSE(dot.animating());
    dot.show();
    EXPECT_TRUE(dot.animating());
    dot.hide();
    EXPECT_FALSE(dot.animating());
}

TEST(OnbControls, AgreeLineLinksBothPhrasesAndEndsWithAFullStop)
{
    AgreeLine linked(QStringLiteral("By continuing you agree to the"), QStringLiteral("https://q.example"));
    EXPECT_TRUE(linked.text().contains(QStringLiteral("href=\"https://q.example/")));
    EXPECT_TRUE(linked.text().endsWith(QStringLiteral("Privacy Policy</a>.")));
    EXPECT_TRUE(linked.openExternalLinks());

    AgreeLine plain(QStringLiteral("By continuing you agree to the"), QString());
    EXPECT_FALSE(plain.text().contains(QStringLiteral("href")));
    EXPECT_TRUE(plain.text().endsWith(QStringLiteral("Privacy Policy.")));
}

TEST(ChipFlow, MeasuresTheWidestRowWithoutTrailingSpacing)
{
    const QList<QSizeF> chips{{60, 30}, {80, 30}, {40, 34}};
    struct Row
    {
        const char *name;
        std::optional<qreal> proposal;
        QSizeF size;
    };
    const std::vector<Row> rows{
        {"unbounded: one row, chips and gaps", std::nullopt, {60 + 8 + 80 + 8 + 40, 34}},
        {"roomy proposal: the row, not the proposal", 1000, {196, 34}},
        {"two rows", 150, {148, 30 + 8 + 34}},
        {"narrower than a chip: one per row at its own width", 10, {10, 30 + 8 + 30 + 8 + 34}},
        {"exactly fits", 196, {196, 34}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ChipFlowMath::measure(chips, 8, row.proposal), row.size) << row.name;
    EXPECT_EQ(ChipFlowMath::measure({}, 8, 300), QSizeF(0, 0));
}

TEST(ChipFlow, PlacesChipsInLeftAlignedRows)
{
    QWidget host;
    auto *flow = new ChipFlow(&host, 8);
    QList<QWidget *> chips;
    for (int width : {60, 80, 40}) {
        auto *chip = new QWidget;
        chip->setFixedSize(width, 30);
        flow->addWidget(chip);
        chips.append(chip);
    }
    EXPECT_EQ(flow->sizeHint(), QSize(196, 30));
    flow->setGeometry(QRect(0, 0, 150, 200));
    EXPECT_EQ(chips[0]->geometry(), QRect(0, 0, 60, 30));
    EXPECT_EQ(chips[1]->geometry(), QRect(68, 0, 80, 30));
    EXPECT_EQ(chips[2]->geometry(), QRect(0, 38, 40, 30));
    EXPECT_EQ(flow->heightForWidth(150), 68);
}
