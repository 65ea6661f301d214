/*
 * Renders stock Qt widgets under the application's style and checks the pixels and sizes that
 * result. Most tests show a widget, let pending layout and paint events run, grab it into an image
 * and compare chosen points or colour counts with the design tokens. Sample points lie clear of
 * text and rounded corners, so they depend on the fixed sizes the tests set. Other tests draw two
 * widgets that differ in one property and expect the same picture, or compare heights and text
 * indents within one row.
 */
#include "ui/AppAppearance.h"
#include "ui/DesignTokens.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillstead {
namespace {

// Whether anything but the ground is drawn: the bar is grabbed over a ground of its own.
int inkedPixels(QScrollBar &bar)
{
    // Every pixel that differs from the palette's Window colour counts as ink, so the caller has
    // to make the bar fill its background with that colour.
    const QImage image = bar.grab().toImage();
    const QRgb ground = bar.palette().color(QPalette::Window).rgb();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != ground;
    }
    return inked;
}

// The test main installs the application's style.
TEST(AppScrollBar, DrawsOnlyAThinThumbAndNothingWhenThereIsNothingToScroll)
{
    QScrollBar bar(Qt::Vertical);
    // Puts the Window colour under the bar, which inkedPixels takes as the ground.
    bar.setAutoFillBackground(true);
    bar.resize(bar.sizeHint().width(), 200);
    EXPECT_LE(bar.sizeHint().width(), 10) << "thin, as the app's own bars";

    // An empty range means that the content fits; the style must then leave the bar blank although
    // it is shown.
    bar.setRange(0, 0);
    bar.show();
    EXPECT_EQ(inkedPixels(bar), 0) << "nothing scrolls: no groove, no arrows, no thumb";

    // A range of 400 and a page of 200 stand for content 600 long, of which a third is in view.
    bar.setRange(0, 400);
    bar.setPageStep(200);
    EXPECT_GT(inkedPixels(bar), 0) << "the thumb shows";

    // The option is filled by hand because the bar's own initStyleOption is protected. The value
    // is still 0, so the thumb is expected at the very top.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    option.sliderPosition = bar.value();
    const QStyle *style = bar.style();
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).isEmpty())
        << "no arrow buttons";
    const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    // The groove takes the full 200 pixels as there are no arrow buttons: 200 * 200 / 600 is 66,
    // give or take 2 for rounding.
    EXPECT_NEAR(thumb.height(), 200 / 3, 2) << "a page of three";
    EXPECT_EQ(thumb.top(), 0);
}

// The colours a widget draws, as a set of counts.
QHash<QRgb, int> coloursOf(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        // The alpha is forced to opaque so that the keys match QColor::rgb(), which has full
        // alpha. A colour that was not drawn is absent and reads as 0 through value().
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    return counts;
}

TEST(AppFields, StockFieldsAndCheckBoxesDrawFromTheTokens)
{
    QLineEdit field;
    field.resize(200, 36);
    field.show();
    const QImage drawn = field.grab().toImage();
    // The middle of an empty 200 by 36 field, where neither text nor edge is drawn.
    EXPECT_EQ(drawn.pixelColor(100, 18), AppColor::soft()) << "the field's ground is the soft token";
    // Both points are in the top row; the corner differs from the middle only if the edge curves
    // away from it.
    EXPECT_NE(drawn.pixelColor(0, 0), drawn.pixelColor(100, 0)) << "its corners are rounded";
    // The cursor of an empty field stands where its text would begin, so its position measures the
    // indent.
    EXPECT_GE(field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), 8)
        << "its text is clear of the rounded edge";

    // These boxes have no parent, so the loop deletes them itself. The point (80, 5) lies just
    // under the top edge, above the text.
    for (QWidget *box : std::initializer_list<QWidget *>{new QComboBox, new QSpinBox}) {
        box->resize(160, 34);
        box->show();
        EXPECT_EQ(box->grab().toImage().pixelColor(80, 5), AppColor::soft()) << box->metaObject()->className();
        delete box;
    }

    QCheckBox check(QStringLiteral("Remind me"));
    check.setChecked(true);
    check.resize(160, 24);
    check.show();
    // A count is used instead of one point, so the test does not depend on where in the widget the
    // box is placed.
    EXPECT_GT(coloursOf(check).value(AppColor::accent().rgb()), 20) << "a checked box is filled in the accent";

    QPushButton choice(QStringLiteral("Every hour"));
    choice.setCheckable(true);
    choice.setChecked(true);
    choice.resize(120, 30);
    choice.show();
    // 6 pixels in at half the height is inside the button but left of its centred words. The same
    // point is read again once it is unchecked.
    EXPECT_EQ(choice.grab().toImage().pixelColor(6, 15), AppColor::accentSoft()) << "a chosen button is tinted";
    choice.setChecked(false);
    EXPECT_EQ(choice.grab().toImage().pixelColor(6, 15), AppColor::paper()) << "and a plain one is paper";
}

TEST(AppFields, AFieldStandsAsTallAsTheButtonsBesideIt)
{
    // Line edits and push buttons have a fixed vertical size policy, so the layout does not
    // stretch them to match: equal heights must come from the size hints the style gives.
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *field = new QLineEdit;
    // A small font would make a lower field if the height followed the text alone, so this is the
    // case where the minimum height matters.
    field->setFont(AppFont::geistMono(12)); // the small face of the vault's fields
    auto *button = new QPushButton(QStringLiteral("Save login"));
    layout->addWidget(field);
    layout->addWidget(button);
    row.show();
    QCoreApplication::processEvents();
    EXPECT_GE(field->height(), AppAppearance::controlHeight);
    EXPECT_EQ(field->height(), button->height());

    QLineEdit bare;
    bare.setFrame(false);
    EXPECT_LT(bare.sizeHint().height(), AppAppearance::controlHeight) << "a frameless field lies on its view's field";
}

// The first column from the leading edge with dark ink in the middle rows: where the words begin.
int firstInkColumn(QWidget &widget)
{
    // Only the middle half of the rows is searched, which leaves out the top and bottom edges: at
    // a height of 36 these are rows 9 to 26. The left edge is still crossed, so it has to be
    // lighter than the threshold of 140. Returns -1 when there is no dark pixel.
    const QImage image = widget.grab().toImage();
    for (int x = 0; x < image.width(); ++x) {
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            if (qGray(image.pixel(x, y)) < 140)
                return x;
        }
    }
    return -1;
}

// Pickers sit beside line edits in the forms: the same height, their words as far in from the edge.
TEST(AppFields, ComboAndSpinBoxesStandAndIndentAsALineEditDoes)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *field = new QLineEdit(QStringLiteral("Jan"));
    auto *combo = new QComboBox;
    combo->addItem(QStringLiteral("Jan"));
    // With this format the text begins with "Jan" in an English locale, as in the other two boxes,
    // so the first inked column belongs to the same letter in all of them.
    auto *when = new QDateTimeEdit(QDateTime(QDate(2026, 1, 15), QTime(16, 40)));
    when->setDisplayFormat(QStringLiteral("MMM d"));
    auto *button = new QPushButton(QStringLiteral("Add"));
    for (QWidget *widget : std::initializer_list<QWidget *>{field, combo, when, button}) {
        widget->setFocusPolicy(Qt::NoFocus); // no focus ring among the ink
        layout->addWidget(widget);
    }
    row.show();
    QCoreApplication::processEvents();
    const int fieldWords = firstInkColumn(*field);
    // Stops on -1, where no ink was found, and on 0, where the ink touches the edge; neither is a
    // usable measure for the other boxes.
    ASSERT_GT(fieldWords, 0);
    for (QWidget *box : std::initializer_list<QWidget *>{combo, when}) {
        const char *kind = box->metaObject()->className();
        EXPECT_EQ(box->height(), button->height()) << kind;
        // One pixel of slack is allowed towards the edge. Words that begin further in than the
        // field's also pass.
        EXPECT_GE(firstInkColumn(*box), fieldWords - 1) << kind << ": words against the rounded edge";
    }
}

TEST(AppFields, AnEditableTextAreaIsTheSameFieldAsALineEdit)
{
    QPlainTextEdit area;
    area.resize(200, 80);
    area.show();
    QCoreApplication::processEvents();
    // The area is empty, so its centre at (100, 40) shows the ground alone.
    const QImage drawn = area.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(100, 40), AppColor::soft()) << "the soft ground, not a white box";
    EXPECT_NE(drawn.pixelColor(0, 0), drawn.pixelColor(100, 0)) << "its corners are rounded";

    QPlainTextEdit shown;
    // Being read-only is the one difference from the area above, so it alone must take the field's
    // ground away.
    shown.setReadOnly(true);
    shown.resize(200, 80);
    shown.show();
    QCoreApplication::processEvents();
    EXPECT_NE(shown.grab().toImage().pixelColor(100, 40), AppColor::soft()) << "a text only read is not a field";
}

// A disclosure says open or closed by its arrow, never as a pressed grey box.
TEST(AppToolButtons, AnOpenDisclosureDrawsNoPressedBox)
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    std::vector<QToolButton *> disclosures;
    for (const bool open : {false, true}) {
        auto *button = new QToolButton;
        button->setText(QStringLiteral("Has 2FA code?"));
        button->setCheckable(true);
        button->setAutoRaise(true);
        // Both buttons keep the same arrow here, though a real disclosure would turn it. The
        // checked state is then the only difference, and equal pictures prove that it is not
        // drawn.
        button->setArrowType(Qt::RightArrow);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setChecked(open);
        // The same size for both, since images of different sizes never compare equal.
        button->setFixedSize(140, 26);
        row->addWidget(button);
        disclosures.push_back(button);
    }
    host.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(disclosures[1]->grab().toImage(), disclosures[0]->grab().toImage());
}

TEST(AppButtons, TheDefaultButtonIsThePrimaryOneFilledInTheAccent)
{
    QDialog dialog;
    auto *row = new QHBoxLayout(&dialog);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    // In a dialog an auto-default button becomes the default while it has the focus. Cancel must
    // not take that role from Save, or the colours below would be swapped.
    cancel->setAutoDefault(false);
    auto *save = new QPushButton(QStringLiteral("Save login"));
    save->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(save);
    dialog.resize(300, 60);
    dialog.show();
    QCoreApplication::processEvents();

    // Half the height and 6 pixels in: inside the fill, clear of the rounded corners and of the
    // words.
    const int middle = save->height() / 2;
    EXPECT_EQ(save->grab().toImage().pixelColor(6, middle), AppColor::accent()) << "the default is filled";
    // Only pure white pixels count; the blended edges of the letters do not.
    EXPECT_GT(coloursOf(*save).value(qRgb(255, 255, 255)), 20) << "with white words";
    EXPECT_EQ(coloursOf(*save).value(AppColor::fg().rgb()), 0) << "not the dark words of a plain button";
    EXPECT_EQ(cancel->grab().toImage().pixelColor(6, middle), AppColor::paper()) << "the others stay paper";

    save->setEnabled(false);
    const QColor off = save->grab().toImage().pixelColor(6, middle);
    EXPECT_NE(off, AppColor::accent()) << "a default that cannot be pressed does not look ready";
    // Yet it stays the same button, faded as a card's primary is, not a plain one that turns violet.
    EXPECT_NE(off, AppColor::paper());
    // Hue runs from 0 to 1, so 0.05 is 18 degrees. A colour without hue gives -1, so a neutral
    // grey fails here as well.
    EXPECT_NEAR(off.hueF(), AppColor::accent().hueF(), 0.05) << "a pale accent";

    // Its words keep the colour the sheet gives them, which may not stand out from the accent.
    save->setEnabled(true);
    // The button is enabled again before this, so a ground other than the accent is due to the
    // sheet and not to the faded disabled look.
    save->setStyleSheet(QStringLiteral("QPushButton { color: #14122a; }"));
    EXPECT_NE(save->grab().toImage().pixelColor(6, middle), AppColor::accent())
        << "a default with a style sheet of its own is drawn as its sheet says";
    // The style's own decision is asked too: a default button is not primary once it has a sheet
    // of its own.
    EXPECT_FALSE(AppAppearance::drawsAsPrimary(*save));
}

// A tool button that opens a menu carries its own mark ("⋯", a chevron): the style adds no arrow of its
// own, so it draws as the same button without a menu does.
TEST(AppToolButtons, AButtonThatOpensAMenuDrawsNoStockArrow)
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    QMenu menu;
    menu.addAction(QStringLiteral("Rename"));
    std::vector<QToolButton *> buttons;
    for (const bool withMenu : {false, true}) {
        auto *button = new QToolButton;
        button->setText(QStringLiteral("me@google.example"));
        button->setFixedSize(180, 28);
        if (withMenu) {
            // The button does not take ownership of the menu, which stays with the test.
            button->setMenu(&menu);
            button->setPopupMode(QToolButton::InstantPopup);
        }
        row->addWidget(button);
        buttons.push_back(button);
    }
    host.show();
    QCoreApplication::processEvents();
    // Text and fixed size are the same, so any mark added for the menu would make the images
    // differ.
    EXPECT_EQ(buttons[1]->grab().toImage(), buttons[0]->grab().toImage());
}

TEST(AppComboBox, ItsPopupIsPaperWithAHairlineEdgeAndTheCurrentItemTinted)
{
    QComboBox box;
    // Filling an empty box makes its first item the current one, so there is one tinted row to
    // find in the popup.
    box.addItems({QStringLiteral("One-time"), QStringLiteral("Every day"), QStringLiteral("Every week")});
    box.resize(160, 32);
    box.show();
    box.showPopup();
    QCoreApplication::processEvents();
    // The list is shown in a window of its own. That window is grabbed, not the box, so the frame
    // around the list is measured as well.
    QWidget *popup = box.view()->window();
    ASSERT_NE(popup, &box);
    const QHash<QRgb, int> colours = coloursOf(*popup);
    EXPECT_EQ(colours.value(AppColor::accent().rgb()), 0) << "no item is filled in the full accent";
    // A threshold well above a few stray pixels: the tint has to cover a row, not just an edge.
    EXPECT_GT(colours.value(AppColor::accentSoft().rgb()), 200) << "the current item is tinted";
    EXPECT_GT(colours.value(AppColor::paper().rgb()), colours.value(AppColor::bgElev().rgb()))
        << "the list lies on paper";
    const QImage drawn = popup->grab().toImage();
    // The outermost left pixel at half the height, away from the corners. It must be no darker
    // than the palette's Mid colour and yet not white.
    const int edge = qGray(drawn.pixel(0, drawn.height() / 2));
    EXPECT_GE(edge, qGray(AppAppearance::lightPalette().color(QPalette::Mid).rgb())) << "its edge is a hairline";
    EXPECT_LT(edge, 255) << "and still shows";
    box.hidePopup();
}

TEST(AppRules, AStockRuleIsAHairlineNotAHeavyBlackLine)
{
    for (const QFrame::Shape shape : {QFrame::HLine, QFrame::VLine}) {
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, Qt::white);
        host.setPalette(palette);
        auto *rule = new QFrame(&host);
        rule->setFrameShape(shape);
        // The rule gets 3 pixels across its length, more than a hairline needs, so a style that
        // filled its whole thickness darkly would show.
        rule->setGeometry(0, 0, shape == QFrame::HLine ? 100 : 3, shape == QFrame::HLine ? 3 : 100);
        host.resize(100, 100);
        host.show();
        const QImage image = host.grab().toImage();
        // Starts at white, so a rule that is not drawn at all would pass the check on darkness;
        // the count of inked pixels is there to catch that.
        int darkest = 255;
        int inked = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
                inked += image.pixel(x, y) != qRgb(255, 255, 255);
            }
        }
        EXPECT_GE(darkest, qGray(AppAppearance::lightPalette().color(QPalette::Mid).rgb())) << shape;
        EXPECT_GT(inked, 0) << shape << ": the rule still shows";
    }
}

} // namespace
} // namespace quillstead
