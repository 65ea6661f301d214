/*
 * Checks that fadeChrome dims the parts of a view that carry no words and leaves the words at full
 * strength. One row of widgets goes through three passes, at 0.6, 0.4 and 1.0, and the outcome is
 * read from the graphics effect a widget holds afterwards. The passes share the widgets, so the
 * later ones also check that an earlier fade is replaced and then taken off.
 */
#include "ui/ChromeFade.h"
#include "ui/LineLimitedText.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Sees only the widget's own effect: none, or one of another class such as a shadow, counts as
// 1.0.
qreal opacityOf(const QWidget &widget)
{
    const auto *fade = qobject_cast<const QGraphicsOpacityEffect *>(widget.graphicsEffect());
    return fade ? fade->opacity() : 1.0;
}

TEST(ChromeFadeTest, TheChromeFadesAndTheWordsKeepTheirColour)
{
    QWidget view;
    auto *row = new QHBoxLayout(&view);
    auto *icon = new QWidget;
    auto *words = new QLabel(QStringLiteral("Morning brief"));
    auto *button = new QPushButton;
    auto *buttonWords = new QLabel(QStringLiteral("Run"), button);
    auto *picture = new QLabel;
    picture->setPixmap(QPixmap(8, 8));
    auto *painted = new LineLimitedText;
    painted->setText(QStringLiteral("Every weekday at 9:00"));
    auto *wordsButton = new QPushButton(QStringLiteral("Add another account"));
    auto *iconButton = new QPushButton;
    auto *shadowed = new QWidget;
    auto *shadow = new QGraphicsDropShadowEffect(shadowed);
    shadowed->setGraphicsEffect(shadow);
    for (QWidget *widget :
         std::initializer_list<QWidget *>{icon, words, button, picture, painted, wordsButton, iconButton, shadowed})
        row->addWidget(widget);

    fadeChrome(view, 0.6);
    EXPECT_DOUBLE_EQ(opacityOf(*icon), 0.6);
    EXPECT_DOUBLE_EQ(opacityOf(*words), 1.0);
    // Tests for no effect at all, since an effect on the button would also dim the label drawn
    // inside it.
    EXPECT_EQ(button->graphicsEffect(), nullptr) << "a widget with words inside is not faded as a whole";
    EXPECT_DOUBLE_EQ(opacityOf(*buttonWords), 1.0);
    EXPECT_DOUBLE_EQ(opacityOf(*picture), 0.6) << "a label's picture is chrome";
    EXPECT_DOUBLE_EQ(opacityOf(*painted), 1.0) << "a text drawn by its own view is words";
    EXPECT_DOUBLE_EQ(opacityOf(*wordsButton), 1.0) << "a button's own words are words";
    EXPECT_DOUBLE_EQ(opacityOf(*iconButton), 0.6) << "a button without words is chrome";
    EXPECT_EQ(shadowed->graphicsEffect(), shadow) << "an effect of the view's own stays";
    EXPECT_DOUBLE_EQ(opacityOf(view), 1.0);

    fadeChrome(view, 0.4);
    EXPECT_DOUBLE_EQ(opacityOf(*icon), 0.4);
    fadeChrome(view, 1.0);
    // Full strength removes the effect instead of leaving one at 1.0, which opacityOf could not
    // tell apart.
    EXPECT_EQ(icon->graphicsEffect(), nullptr);
    EXPECT_EQ(shadowed->graphicsEffect(), shadow);
}

} // namespace
} // namespace quillstead
