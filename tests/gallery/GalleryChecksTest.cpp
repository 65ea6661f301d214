/*
 * Tests the gallery's widget checks by building small views and comparing what a check reports
 * with what the view was made to contain. A fixture pairs a builder with an expected piece of
 * text; expectFindings shows it offscreen through shown, runs one check on it and wants either
 * silence or exactly one finding. Sound and faulty views often differ in a single detail, so a
 * check that reports too much fails as surely as one that misses. Two tests step outside that
 * loop: one looks at what a check leaves behind, the other reads the panel table directly.
 */
#include "tools/gallery/GalleryChecks.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Team/InvitePanelParts.h"
#include "app/Main/Thread/ExpandableText.h"
#include "ui/CoversSiblings.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/Logotype.h"
#include "ui/SymbolGlyphs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillstead::gallery {
namespace {

// A fixture view on an opaque ground, shown offscreen at a fixed size as the gallery shows its entries.
struct Fixture
{
    // Goes into the trace of a failure, because the fixtures of a test share one loop and one set
    // of assertions and could not be told apart without it.
    const char *name;
    // Runs before the root has its size and before it is shown, so it gives children a fixed
    // geometry or installs a layout, and cannot rely on the root's width or height.
    std::function<void(QWidget &root)> build;
    // Empty: the sound twin, no finding. Otherwise a piece of the one finding's text.
    QString fault;
};

// Builds the view first and shows it last: children that nobody hid become visible along with the
// root, while one that the fixture hid stays hidden. The caller owns the root and, through it, the
// widgets parented to it, so pointers into the view hold only as long as the returned root does.
std::unique_ptr<QWidget> shown(const Fixture &fixture)
{
    auto root = std::make_unique<QWidget>();
    // An opaque fill gives ink and text a known ground to be compared with. The white Window
    // colour is inherited by children, which is why the scrim, the card and the dark or tinted
    // panels below set a Window colour of their own.
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);
    fixture.build(*root);
    // Has to come before show: the widget then counts as visible, is laid out and can be rendered,
    // yet no window appears on the screen.
    root->setAttribute(Qt::WA_DontShowOnScreen);
    root->resize(300, 200);
    root->show();
    // Lets events that are already posted, such as layout requests, be handled, so that a check
    // measures the final geometry.
    QCoreApplication::processEvents();
    return root;
}

// Builds a fresh root for each fixture and destroys it at the end of the round, so no widget,
// palette or effect carries over into the next case. The check is a plain function pointer and
// therefore cannot capture anything from the test that passes it.
void expectFindings(const std::vector<Fixture> &fixtures, GalleryFindings (*check)(QWidget &))
{
    for (const Fixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const std::unique_ptr<QWidget> root = shown(fixture);
        const GalleryFindings findings = check(*root);
        if (fixture.fault.isEmpty()) {
            // This failure is not fatal: each unexpected finding is listed with its widget, and
            // the loop goes on with the next fixture.
            for (const GalleryFinding &finding : findings)
                ADD_FAILURE() << "unexpected: " << qPrintable(finding.widget) << ": " << qPrintable(finding.what);
            continue;
        }
        // A wrong count leaves this function at once, because front() below needs an element; the
        // fixtures after it are then not run. Asking for exactly one also catches a fault that is
        // reported twice, for instance once for a box and once more for the child inside it.
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_TRUE(findings.front().what.contains(fixture.fault)) << qPrintable(findings.front().what);
    }
}

// Hands a new widget to its parent, which owns it from then on, and returns it in its own type, so
// that a call can go straight on with setPixmap, setDefault or hide. It does not call show, since
// shown does that for the whole tree.
template <typename T>
T *placed(QWidget &root, T *widget, QRect geometry)
{
    // The parent comes first, so that the geometry is taken in the parent's coordinates: a card
    // placed at 0, 0 in the scrim starts at the scrim's corner and not at the screen's.
    widget->setParent(&root);
    widget->setGeometry(geometry);
    return widget;
}

// Draws the symbol as label text in whatever font and colour the caller passes, so that a fixture
// can spoil one of the two and leave the other sound. The colour goes into WindowText, the role a
// label takes its words' colour from.
QLabel *symbolLabel(QWidget &root, const QString &symbol, QFont font, QColor colour)
{
    auto *label = placed(root, new QLabel(SymbolGlyphs::text(symbol)), {10, 10, 24, 24});
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Makes a solid 16 by 16 picture. Filled with Qt::transparent it is still a pixmap and not a null
// one, so a label or button does have a picture set and nevertheless shows nothing.
QPixmap filled(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return pixmap;
}

// A translucent cover over the whole view that takes its clicks, as a modal sheet's.
QWidget *scrim(QWidget &root)
{
    // 300 by 200 is the size shown gives the root, and the two have to change together for the
    // cover to stay complete. A later sibling lies above earlier ones, so a fixture calls this
    // after placing what should be beneath.
    auto *cover = placed(root, new QWidget, {0, 0, 300, 200});
    cover->setAutoFillBackground(true);
    QPalette palette = cover->palette();
    // An alpha of 140 out of 255 lets about 45 percent of the view through: white beneath it turns
    // into roughly (126, 125, 138). What lies under the scrim is dimmed, not hidden.
    palette.setColor(QPalette::Window, QColor(20, 18, 42, 140));
    cover->setPalette(palette);
    return cover;
}

// A white card the cover holds up in its top-left corner, as the tour's callout.
void cardOnScrim(QWidget &root)
{
    // A child of the scrim and not of the root, so it is drawn above the dimming. It covers x 0 to
    // 120 and y 0 to 80 of the view, and the fixtures choose their symbols' positions by that
    // rectangle.
    auto *card = placed(*scrim(root), new QWidget, {0, 0, 120, 80});
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, Qt::white);
    card->setPalette(palette);
}

// Ink here means pixels that differ from what surrounds them, not the mere fact that something was
// drawn. The fixtures go through glyph buttons, labels in the symbol font, tool button icons and
// label pictures, and then through symbols that are partly or wholly covered.
TEST(GalleryChecksTest, EverySymbolAndIconShownDrawsInk)
{
    expectFindings(
        {
            {"glyph button",
             [](QWidget &root) {
                 placed(root, new GlyphButton({QStringLiteral("xmark"), 14, Qt::black}, 24), {10, 10, 24, 24});
             }},
            {"glyph button of a name the table lacks",
             [](QWidget &root) {
                 // The button itself is sound and only its symbol's name is unknown, so the
                 // finding is expected to quote that name; it is what a maintainer needs to search
                 // for.
                 placed(root, new GlyphButton({QStringLiteral("no.such.symbol"), 14, Qt::black}, 24), {10, 10, 24, 24});
             },
             QStringLiteral("\"no.such.symbol\" draws no ink")},
            {"glyph drawn in its own fill's colour",
             [](QWidget &root) {
                 // Symbol and fill are both blue, so the symbol is painted but no pixel of it
                 // stands out from the fill around it.
                 placed(root, new GlyphButton({QStringLiteral("xmark"), 14, Qt::blue, Qt::blue, 6}, 24),
                        {10, 10, 24, 24});
             },
             QStringLiteral("\"xmark\" draws no ink")},
            {"glyph drawn clear on purpose (a state without it)",
             [](QWidget &root) {
                 // Unlike the blue pair above, the symbol's colour is fully transparent. That is
                 // read as a chosen state, such as an unchecked mark, and has to pass although no
                 // ink shows either.
                 placed(root, new GlyphButton({QStringLiteral("checkmark"), 14, Qt::transparent, Qt::green, 11}, 22),
                        {10, 10, 22, 22});
             }},
            // Its top edge shows; its symbol shows when scrolled to, and is judged there.
            {"glyph scrolled partly out of view",
             [](QWidget &root) {
                 auto *scroll = placed(root, new QScrollArea, {0, 0, 200, 60});
                 auto *content = new QWidget;
                 // The content is 400 high in an area of 60, so it scrolls. The button below spans
                 // y 54 to 78, which leaves at most 6 of its 24 rows in view; judged by those rows
                 // alone it could seem to have no ink.
                 content->resize(180, 400);
                 (new GlyphButton({QStringLiteral("xmark"), 14, Qt::black}, 24, content))->move(10, 54);
                 scroll->setWidget(content);
             }},
            {"symbol-font label",
             [](QWidget &root) { symbolLabel(root, QStringLiteral("xmark"), SymbolGlyphs::font(14), Qt::black); }},
            // The font option that once blanked every symbol of the application.
            {"symbol-font label asked to skip shaping",
             [](QWidget &root) {
                 QFont font = SymbolGlyphs::font(14);
                 // PreferNoShaping skips the shaping that turns characters into ligatures, and
                 // NoFontMerging keeps Qt from fetching a missing glyph from another font. The
                 // name, size and colour are those of the sound fixture before it, so the strategy
                 // alone makes the difference.
                 font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::NoFontMerging));
                 symbolLabel(root, QStringLiteral("xmark"), font, Qt::black);
             },
             QStringLiteral("its symbol draws no ink")},
            {"symbol-font label in the ground's colour",
             [](QWidget &root) { symbolLabel(root, QStringLiteral("xmark"), SymbolGlyphs::font(14), Qt::white); },
             QStringLiteral("its symbol draws no ink")},
            {"tool button with a symbol icon",
             [](QWidget &root) {
                 auto *button = placed(root, new QToolButton, {10, 10, 28, 28});
                 button->setIcon(SymbolGlyphs::icon(u"gear", 14, Qt::black));
                 button->setAccessibleName(QStringLiteral("Settings"));
             }},
            {"tool button with a clear icon",
             [](QWidget &root) {
                 auto *button = placed(root, new QToolButton, {10, 10, 28, 28});
                 // The button has an icon, unlike a button that was never given one, but each of
                 // its pixels is clear.
                 button->setIcon(QIcon(filled(Qt::transparent)));
             },
             QStringLiteral("its icon draws no ink")},
            {"label with a picture",
             [](QWidget &root) {
                 placed(root, new QLabel, {10, 10, 16, 16})->setPixmap(filled(Qt::red));
             }},
            {"label with a clear picture",
             [](QWidget &root) {
                 placed(root, new QLabel, {10, 10, 16, 16})->setPixmap(filled(Qt::transparent));
             },
             QStringLiteral("its picture draws no ink")},
            // Hidden there on purpose; the dimmed view around the card shows and is judged.
            {"symbol under the card a scrim holds up",
             [](QWidget &root) {
                 // This button spans 10 to 34 both ways, and the gear moved to 40, 20 ends at 64,
                 // 44. Both lie wholly under the card of 120 by 80, so no part of them is left to
                 // judge.
                 placed(root, new GlyphButton({QStringLiteral("xmark"), 14, Qt::black}, 24), {10, 10, 24, 24});
                 symbolLabel(root, QStringLiteral("gear"), SymbolGlyphs::font(14), Qt::black)->move(40, 20);
                 cardOnScrim(root);
             }},
            {"symbol under a scrim beside its card, in its own fill's colour",
             [](QWidget &root) {
                 // At 200, 120 the button is clear of the card and merely dimmed by the scrim, so
                 // its blue on blue still has to be reported.
                 placed(root, new GlyphButton({QStringLiteral("xmark"), 14, Qt::blue, Qt::blue, 6}, 24),
                        {200, 120, 24, 24});
                 cardOnScrim(root);
             },
             QStringLiteral("\"xmark\" draws no ink")},
        },
        symbolsWithoutInk);
}

// Plain ASCII, which is what lets the fixtures convert it with fromLatin1.
constexpr auto longText = "A sentence long enough to need several lines in a narrow column of the view";

// Makes a label that wraps at its width and starts at its top edge, so that a height too small for
// the text cuts lines off at the bottom. The caller's rectangle decides the case: at 120 by 18
// only the first line has room.
QLabel *wrapped(QWidget &root, QRect geometry)
{
    auto *label = placed(root, new QLabel(QString::fromLatin1(longText)), geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// What counts is the part of a text that can be seen, and that depends on more than the label: its
// own size, the clipping of its container and whether a scroll area can bring the rest into view.
// Cut texts therefore stand beside the same or similar ones that are elided, given their height,
// hidden or scrollable.
TEST(GalleryChecksTest, NoTextIsCutWithoutAnEllipsis)
{
    expectFindings(
        {
            {"one line wider than its label",
             [](QWidget &root) {
                 placed(root, new QLabel(QStringLiteral("Connect the tools your work already lives in")),
                        {10, 10, 80, 20});
             },
             QStringLiteral("cut without an ellipsis")},
            {"the same line elided to the label's width",
             [](QWidget &root) {
                 auto *label = placed(root, new QLabel, {10, 10, 80, 20});
                 // Measured with the label's own font and the same 80 pixels as its geometry, so
                 // that the elided text fits. With another font or width the ellipsis itself could
                 // be cut.
                 label->setText(label->fontMetrics().elidedText(
                     QStringLiteral("Connect the tools your work already lives in"), Qt::ElideRight, 80));
             }},
            {"wrapped text held to one line",
             [](QWidget &root) {
                 wrapped(root, {10, 10, 120, 18});
             },
             QStringLiteral("cut without an ellipsis")},
            {"wrapped text given its height",
             [](QWidget &root) {
                 QLabel *label = wrapped(root, {10, 10, 120, 18});
                 // The 18 pixels were only a starting value. heightForWidth answers for the
                 // wrapped lines at the width the label keeps, so the two 120s have to agree.
                 label->resize(120, label->heightForWidth(120));
             }},
            // Its ellipsis is part of the text, not a sign of the cut: the label shows its first line.
            {"wrapped text ending in an ellipsis held to one line",
             [](QWidget &root) {
                 wrapped(root, {10, 10, 120, 18})->setText(QString::fromLatin1(longText) + u'…');
             },
             QStringLiteral("cut without an ellipsis")},
            {"rich text held to one line",
             [](QWidget &root) {
                 // The words sit in markup here, so the room they need is that of the rendered
                 // text and not of the string with its tags.
                 QLabel *label = wrapped(root, {10, 10, 120, 18});
                 label->setText(QStringLiteral("Spinning up your <i>private AI assistant, a sentence long</i>"));
                 label->setTextFormat(Qt::RichText);
             },
             QStringLiteral("cut without an ellipsis")},
            {"a zero-height label with text",
             [](QWidget &root) {
                 // The label is 200 wide and 0 high, yet the expected wording is 0×0: an area with
                 // no height shows nothing, whatever its width.
                 placed(root, new QLabel(QStringLiteral("Has a dog called Pixel")), {10, 10, 200, 0});
             },
             QStringLiteral("has 0×0")},
            {"a label whose container is too short for it",
             [](QWidget &root) {
                 // The label inside is 20 high, but this box clips its children at 10. Looking at
                 // the label's size alone would find nothing wrong; the cut shows only when the
                 // parents' rectangles are taken into account.
                 auto *box = placed(root, new QWidget, {10, 10, 200, 10});
                 new QLabel(QStringLiteral("Audio never leaves your device."), box);
                 box->findChild<QLabel *>()->setGeometry(0, 0, 200, 20);
             },
             QStringLiteral("cut without an ellipsis")},
            {"a hidden label too small for its text",
             [](QWidget &root) {
                 // The text is far too long for 20 by 5 pixels, so being hidden is the sole reason
                 // for the silence expected here.
                 placed(root, new QLabel(QString::fromLatin1(longText)), {10, 10, 20, 5})->hide();
             }},
            {"a label in a scroll area, below what shows",
             [](QWidget &root) {
                 // The label starts at y 300 while at most 60 pixels show, so none of it is in
                 // view. It passes because scrolling reaches it, which the short box two fixtures
                 // earlier does not offer.
                 auto *scroll = placed(root, new QScrollArea, {0, 0, 200, 60});
                 auto *content = new QWidget;
                 content->resize(180, 400);
                 (new QLabel(QStringLiteral("Further down the page"), content))->setGeometry(0, 300, 180, 20);
                 scroll->setWidget(content);
             }},
            {"line-limited text at its height",
             [](QWidget &root) {
                 auto *text = placed(root, new LineLimitedText, {10, 10, 120, 10});
                 text->setText(QString::fromLatin1(longText));
                 text->setMaximumLines(2);
                 // The height is asked for after the text and the limit of two lines are set, so
                 // that it answers for both. The next fixture keeps the text and the limit but
                 // stays 1 pixel high.
                 text->resize(120, text->heightForWidth(120));
             }},
            {"line-limited text squeezed to a hairline",
             [](QWidget &root) {
                 auto *text = placed(root, new LineLimitedText, {10, 10, 120, 1});
                 text->setText(QString::fromLatin1(longText));
                 text->setMaximumLines(2);
             },
             QStringLiteral("cut without an ellipsis")},
            {"a label that elides itself in the middle",
             [](QWidget &root) {
                 placed(root,
                        new MiddleElidedLabel(QStringLiteral("https://quillstead.example/invite/a-long-code"), QFont(),
                                              Qt::black, QStringLiteral("link")),
                        {10, 10, 80, 20});
             }},
            {"text held to its first line under an \"Expand\" button",
             [](QWidget &root) {
                 // With a limit of one line most of the text is left out, but a control offers the
                 // rest, so this is not a cut in the sense of the check.
                 placed(root, new ExpandableText(QString::fromLatin1(longText), 1, QFont(), Qt::black),
                        {10, 10, 120, 60});
             }},
            {"a check box squeezed to a sliver",
             [](QWidget &root) {
                 placed(root, new QCheckBox(QStringLiteral("Play sound")), {10, 10, 120, 4});
             },
             QStringLiteral("cut without an ellipsis")},
            {"a check box with room for its text",
             [](QWidget &root) {
                 auto *box = placed(root, new QCheckBox(QStringLiteral("Play sound")), {10, 10, 120, 4});
                 // Starts from the same 4 pixel sliver as the fixture before and grows to the size
                 // the style asks for, so that the height is the deciding difference.
                 box->resize(box->sizeHint());
             }},
        },
        cutTexts);
}

// A menu filled as it opens, as the sidebar's account menu is.
void buttonWithMenu(QWidget &root, const QString &item)
{
    // The menu has no items until aboutToShow is sent, so a check that merely lists its actions
    // finds nothing; it has to set off the signal first. Clearing before adding keeps a second
    // opening from doubling the item. The button is made the menu's parent because setMenu does
    // not take ownership.
    auto *button = placed(root, new QToolButton, {10, 10, 28, 28});
    auto *menu = new QMenu(button);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, item] {
        menu->clear();
        menu->addAction(item);
    });
    button->setMenu(menu);
}

// Qt reads a single & as the mark of a shortcut for the character after it and does not draw the &
// itself. In "Help & feedback" that character is the space, so the words appear with an underlined
// space, which the findings write as "Help _feedback". A doubled && draws one &, and is the sound
// form for controls that read marks.
TEST(GalleryChecksTest, NoLoneAmpersandShowsAsAShortcutMark)
{
    expectFindings(
        {
            {"push button",
             [](QWidget &root) {
                 placed(root, new QPushButton(QStringLiteral("Help & feedback")), {10, 10, 150, 30});
             },
             QStringLiteral("shows as \"Help _feedback\"")},
            {"push button with the mark doubled",
             [](QWidget &root) {
                 placed(root, new QPushButton(QStringLiteral("Help && feedback")), {10, 10, 150, 30});
             }},
            {"check box",
             [](QWidget &root) {
                 placed(root, new QCheckBox(QStringLiteral("Use screen for names & context")), {10, 10, 250, 30});
             },
             QStringLiteral("\"Use screen for names _context\"")},
            {"label with a buddy",
             [](QWidget &root) {
                 // A label treats & as a mark only when it has a buddy to pass the focus to. The
                 // next fixture has the same words and no buddy, and draws them as written.
                 auto *label = placed(root, new QLabel(QStringLiteral("Save & close")), {10, 10, 150, 20});
                 label->setBuddy(placed(root, new QPushButton(QStringLiteral("Go")), {10, 40, 60, 30}));
             },
             QStringLiteral("\"Save _close\"")},
            {"label without a buddy draws it as written",
             [](QWidget &root) {
                 placed(root, new QLabel(QStringLiteral("Save & close")), {10, 10, 150, 20});
             }},
            {"the project's painted button draws it as written",
             [](QWidget &root) {
                 placed(root, new PlainTextButton(QStringLiteral("Help & feedback"), {QFont(), Qt::black}),
                        {10, 10, 150, 30});
             }},
            {"menu item filled as the menu opens",
             [](QWidget &root) { buttonWithMenu(root, QStringLiteral("Help & feedback")); },
             QStringLiteral("\"Help _feedback\"")},
            {"menu item with the mark doubled",
             [](QWidget &root) { buttonWithMenu(root, QStringLiteral("Help && feedback")); }},
            {"tab",
             [](QWidget &root) {
                 // A tab's text belongs to the bar and not to a widget of its own, so it has to be
                 // read from the bar tab by tab.
                 auto *tabs = placed(root, new QTabBar, {10, 10, 250, 30});
                 tabs->addTab(QStringLiteral("Calendars & reminders"));
             },
             QStringLiteral("\"Calendars _reminders\"")},
        },
        loneAmpersands);
}

// A key's name can reach a person by several ways, so the fixtures place it in a text, a
// placeholder, an accessible name, a tool tip and a tab. Some expected pieces quote the key,
// others name the place it was found in; together they hold both halves of the message.
TEST(GalleryChecksTest, NoTextNamesAMacKey)
{
    expectFindings(
        {
            {"a label with the option glyph",
             [](QWidget &root) {
                 placed(root, new QLabel(QStringLiteral("Hold Right ⌥ to talk")), {10, 10, 200, 20});
             },
             QStringLiteral("(\"⌥\")")},
            {"a label with the Linux key",
             [](QWidget &root) {
                 placed(root, new QLabel(QStringLiteral("Hold Right Alt to talk")), {10, 10, 200, 20});
             }},
            {"a label naming the key in Mac words",
             [](QWidget &root) {
                 placed(root, new QLabel(QStringLiteral("Hold Right Option")), {10, 10, 200, 20});
             },
             QStringLiteral("(\"Right Option\")")},
            {"options and commands in a sentence are no keys",
             [](QWidget &root) {
                 // Both words appear here in their ordinary sense. The names that do count
                 // elsewhere in this test come with a side, as in "Right Option", or are joined to
                 // another key, as in "Command+K".
                 placed(root, new QLabel(QStringLiteral("Options for this command")), {10, 10, 200, 20});
             }},
            {"a button with a Mac combo",
             [](QWidget &root) {
                 placed(root, new QPushButton(QStringLiteral("Use Command+K")), {10, 10, 150, 30});
             },
             QStringLiteral("its text")},
            {"a button with a Linux combo",
             [](QWidget &root) {
                 placed(root, new QPushButton(QStringLiteral("Use Super+F5")), {10, 10, 150, 30});
             }},
            {"a placeholder",
             [](QWidget &root) {
                 placed(root, new QLineEdit, {10, 10, 200, 30})
                     ->setPlaceholderText(QStringLiteral("Hold ⌘ to dictate"));
             },
             QStringLiteral("its placeholder")},
            {"a painted view speaks its key by its accessible name",
             [](QWidget &root) {
                 // A plain widget has no text property, so the accessible name is the one place
                 // where its key can be read.
                 placed(root, new QWidget, {10, 10, 40, 40})->setAccessibleName(QStringLiteral("⌃⌘S"));
             },
             QStringLiteral("its accessible name")},
            {"a tool tip",
             [](QWidget &root) {
                 placed(root, new QPushButton(QStringLiteral("Mic")), {10, 10, 60, 30})
                     ->setToolTip(QStringLiteral("Or hold Cmd+M"));
             },
             QStringLiteral("its tool tip")},
            {"a tab",
             [](QWidget &root) {
                 placed(root, new QTabBar, {10, 10, 250, 30})->addTab(QStringLiteral("Left Option"));
             },
             QStringLiteral("its tab")},
            {"a hidden label is not seen",
             [](QWidget &root) {
                 placed(root, new QLabel(QStringLiteral("Right ⌥")), {10, 10, 200, 20})->hide();
             }},
        },
        macKeyNames);
}

// Covers strings that are correct but written for machines: cron schedules, ISO stamps, zone ids,
// tokens, configuration keys. Several have a twin that says the same in words, and "3 of 12 · 8:00
// AM" shows that numbers in a row are not yet a schedule, whereas "0 8 * * 1-5" has the five
// fields of one.
TEST(GalleryChecksTest, NoWrittenTextShowsRawDataOrDevelopersWords)
{
    // Turns a text into a builder for a one-label view. It captures the pointer and not a copy,
    // which holds because the callers pass string literals. The conversion is from UTF-8, since
    // one of them contains a middle dot.
    const auto label = [](const char *text) {
        return [text](QWidget &root) { placed(root, new QLabel(QString::fromUtf8(text)), {10, 10, 400, 20}); };
    };
    expectFindings(
        {
            {"a schedule in words", label("Every weekday at 8:00 AM (Berlin time)")},
            {"a cron chip", label("0 8 * * 1-5"), QStringLiteral("a cron schedule")},
            {"a cron in a sentence", label("schedule 0 * * * *"), QStringLiteral("a cron schedule")},
            {"a count and a time are no cron", label("3 of 12 · 8:00 AM")},
            {"a last run as the server wrote it", label("last run 2026-03-04T07:00:02.118Z"),
             QStringLiteral("an ISO time stamp")},
            {"a date in words", label("Last run Mar 4, 2026, 7:00 AM")},
            {"a zone id", label("Europe/Berlin"), QStringLiteral("a time zone id")},
            {"a set-aside file", label("Kept: ~/schedule.json.damaged-20261228T091500Z"),
             QStringLiteral("a stamped file name")},
            {"a booking link's token", label("Pick a time: https://x.io/book?token=a7Fq"), QStringLiteral("token")},
            {"a configuration key", label("set MESSAGES_DATABASE_PATH and restart"),
             QStringLiteral("a configuration key")},
            {"a phone place", label("like an iPhone signature"), QStringLiteral("a Mac or phone place")},
            {"a tool tip",
             [](QWidget &root) {
                 placed(root, new QPushButton(QStringLiteral("Job")), {10, 10, 60, 30})
                     ->setToolTip(QStringLiteral("0 9 * * *"));
             },
             QStringLiteral("its tool tip")},
            {"what an input holds is the person's",
             [](QWidget &root) {
                 // The text is the edit's content and would be a finding in a label. The next
                 // fixture puts a schedule into the placeholder instead, and there it counts,
                 // because the view supplies a placeholder itself.
                 placed(root, new QLineEdit(QStringLiteral("0 9 * * 1-5")), {10, 10, 200, 30});
             }},
            {"an input's placeholder is the view's",
             [](QWidget &root) {
                 placed(root, new QLineEdit, {10, 10, 200, 30})->setPlaceholderText(QStringLiteral("0 9 * * *"));
             },
             QStringLiteral("its placeholder")},
        },
        rawTexts);
}

// The check has to weigh the texts of a view against each other: a claim passes alone, a refusal
// passes alone, and only the two together are a finding. The expected piece comes from the claim's
// side, either that the hotkeys work or that there is a key to hold.
TEST(GalleryChecksTest, NoViewSaysTheHotkeysWorkAndThatTheyDoNot)
{
    // Returns the label so that a fixture can hide it. Rows at y 10 and y 40 are 20 high and so do
    // not touch.
    const auto row = [](QWidget &root, const QString &text, int y) {
        return placed(root, new QLabel(text), {10, y, 280, 20});
    };
    // The fixtures capture these strings and the row helper by reference. That holds because they
    // are built and run inside expectFindings, before this function returns.
    const QString works = QStringLiteral("So the hotkey works in every app, not just this one.");
    const QString refused = QStringLiteral("Your desktop refused the hotkeys");
    expectFindings(
        {
            {"a row that says they work above a notice that they don't",
             [&](QWidget &root) {
                 row(root, works, 10);
                 row(root, refused, 40);
             },
             QStringLiteral("says the hotkeys work")},
            {"a key saved as active everywhere beside one that can't reach Ondi",
             [&](QWidget &root) {
                 // The claim does not mention hotkeys and the refusal names a single key, so
                 // matching the exact sentences of the first fixture would not be enough.
                 row(root, QStringLiteral("Saved · active everywhere"), 10);
                 row(root, QStringLiteral("Right Super can't reach Ondi here"), 40);
             },
             QStringLiteral("active everywhere")},
            {"the claim alone", [&](QWidget &root) { row(root, works, 10); }},
            {"the notice alone", [&](QWidget &root) { row(root, refused, 10); }},
            {"a hidden notice is not seen",
             [&](QWidget &root) {
                 // The texts are those of the first fixture, which is a finding; hiding the notice
                 // leaves the claim on its own.
                 row(root, works, 10);
                 row(root, refused, 40)->hide();
             }},
            {"a key to hold beside a refusal",
             [&](QWidget &root) {
                 row(root, QStringLiteral("Hold Right Alt anywhere and say what you need"), 10);
                 row(root, refused, 40);
             },
             QStringLiteral("hold a key")},
            {"a key to hold, in the tour's bold, on a desktop without hotkeys",
             [&](QWidget &root) {
                 // Asterisks stand between "Hold" and the key here, and a span with a style
                 // attribute in the next fixture. The key has to be recognised through either kind
                 // of markup.
                 row(root, QStringLiteral("Hold **F9** to dictate into any app."), 10);
                 row(root, QStringLiteral("Hotkeys can't reach Ondi on this desktop"), 40);
             },
             QStringLiteral("hold a key")},
            {"a key in a styled span",
             [&](QWidget &root) {
                 row(root, QStringLiteral("Hold <span style=\"font-weight:600\">Right Alt</span>, say what you need"),
                     10);
                 row(root, refused, 40);
             },
             QStringLiteral("hold a key")},
            {"the footer's lone Hold before its keycap, with no key assigned",
             [&](QWidget &root) {
                 // The text ends after "Hold" because the key would be drawn by a separate keycap,
                 // and the lone word still counts as an instruction. "Hold to talk." in the last
                 // fixture goes on without naming a key and has to pass.
                 row(root, QStringLiteral("Hold"), 10);
                 row(root, QStringLiteral("Your desktop hasn't set a key for Ondi yet"), 40);
             },
             QStringLiteral("hold a key")},
            {"another key to hold beside one that never fires",
             [&](QWidget &root) {
                 // The advice names F9 and the refusal names Right Alt, so the two can both be
                 // true. The refusals in the fixtures above name no key and thus contradict any
                 // key a person is told to hold.
                 row(root, QStringLiteral("Hold F9 anywhere to ask."), 10);
                 row(root, QStringLiteral("Right Alt can't reach Ondi here"), 40);
             }},
            {"the refusal's own sentence says what to hold once allowed",
             [&](QWidget &root) {
                 // Refusal and advice share one label. The advice is then a condition within the
                 // notice, not a second text that contradicts it.
                 row(root, refused + QStringLiteral(" — allow Ondi in its Shortcuts settings. Then hold F9"), 10);
             }},
            {"a step's heading is no key to hold",
             [&](QWidget &root) {
                 row(root, QStringLiteral("Hold to talk."), 10);
                 row(root, refused, 40);
             }},
        },
        keysSaidToWorkAndNot);
}

// Fades a widget together with its children; the widget owns the effect. The palette does not
// change: the text colour #14122a at 0.35 on white comes out near (173, 172, 180), a little over
// 2:1, although the palette still names the dark colour. A contrast check has to include the fade
// to see that.
void fade(QWidget &widget, qreal opacity)
{
    auto *effect = new QGraphicsOpacityEffect(&widget);
    effect->setOpacity(opacity);
    widget.setGraphicsEffect(effect);
}

// Makes a label with one colour, size and weight, the three things the contrast limit depends on.
// Sizes are in pixels, so they do not vary with the screen's resolution; a fraction is dropped,
// 13.7 becoming 13. The parent may be any filled widget, which then serves as the ground.
QLabel *coloured(QWidget &root, const QString &words, QColor colour, qreal pixels, QFont::Weight weight = QFont::Normal)
{
    auto *label = placed(root, new QLabel(words), {10, 10, 280, 40});
    QFont font = label->font();
    font.setPixelSize(int(pixels));
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    // Without a colour group, setColor changes the active, inactive and disabled groups alike. A
    // label that is disabled later therefore keeps this colour instead of the style's grey.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// WCAG AA asks for 4.5:1, and for 3:1 when text is large: from 18 points, which is 24 pixels, or
// in bold from 14 points, about 18.7 pixels. The grey of 3.45:1 sits between the two limits, so it
// passes at 24 pixels and at 19 in Bold, and fails at 18 and at 19 in DemiBold, whose weight of
// 600 is below Bold's 700.
TEST(GalleryChecksTest, EveryTextStandsOutFromItsGroundAsWcagAaAsks)
{
    const QColor oldGrey(0x9c, 0x9a, 0xb2);       // 2.7:1 on white
    const QColor threeAndAHalf(0x8a, 0x8a, 0x8a); // 3.45:1 on white
    expectFindings(
        {
            {"the old light grey on white",
             [&](QWidget &root) { coloured(root, QStringLiteral("Synced"), oldGrey, 13); },
             QStringLiteral("needs 4.5:1")},
            {"the muted token on white",
             [](QWidget &root) { coloured(root, QStringLiteral("Synced"), AppColor::muted(), 13); }},
            {"the light grey token on white",
             [](QWidget &root) { coloured(root, QStringLiteral("Synced"), AppColor::muted2(), 11); }},
            {"the side grey on the sidebar",
             [](QWidget &root) {
                 // The label's parent is this tinted panel, so its ground is the sidebar's colour
                 // and not the white of the root behind it.
                 auto *side = placed(root, new QWidget, {0, 0, 300, 200});
                 side->setAutoFillBackground(true);
                 QPalette palette = side->palette();
                 palette.setColor(QPalette::Window, AppColor::sideBg());
                 side->setPalette(palette);
                 coloured(*side, QStringLiteral("Earlier"), AppColor::sideMuted2(), 11);
             }},
            {"large text at 3:1", [&](QWidget &root) { coloured(root, QStringLiteral("Hi"), threeAndAHalf, 24); }},
            {"bold text of 14 points at 3:1",
             [&](QWidget &root) { coloured(root, QStringLiteral("Hi"), threeAndAHalf, 19, QFont::Bold); }},
            {"semi-bold text of 14 points at 3:1 is not bold enough to count as large",
             [&](QWidget &root) { coloured(root, QStringLiteral("Hi"), threeAndAHalf, 19, QFont::DemiBold); },
             QStringLiteral("needs 4.5:1")},
            {"body text at 3:1", [&](QWidget &root) { coloured(root, QStringLiteral("Hi"), threeAndAHalf, 18); },
             QStringLiteral("needs 4.5:1")},
            {"a faded label",
             [](QWidget &root) { fade(*coloured(root, QStringLiteral("Discarded"), AppColor::fg(), 13), 0.35); },
             QStringLiteral("needs 4.5:1")},
            {"a rich-text span in its own grey",
             [](QWidget &root) {
                 // The palette holds the dark text colour and passes; only the span carries the
                 // light grey. The colours inside the markup have to be read as well.
                 coloured(root, QStringLiteral("Due <span style=\"color:#9c9ab2\">in 5h</span>"), AppColor::fg(), 13);
             },
             QStringLiteral("needs 4.5:1")},
            {"white words on a pill their own span draws are read on the pill",
             [](QWidget &root) {
                 // The span brings its own ground. White on #4b2fb8 has a contrast of about 8.8:1,
                 // while the same white compared with the label's white surroundings would have
                 // 1:1 and give a false finding.
                 coloured(
                     root,
                     QStringLiteral("<span style=\"background-color:#4b2fb8; color:#ffffff\">&nbsp;Ready&nbsp;</span>"),
                     AppColor::fg(), 13);
             }},
            {"a symbol is no text",
             [&](QWidget &root) { symbolLabel(root, QStringLiteral("checkmark"), SymbolGlyphs::font(14), oldGrey); }},
            {"a label scrolled out of sight is read where it is seen",
             [&](QWidget &root) {
                 auto *area = placed(root, new QScrollArea, {0, 0, 300, 200});
                 auto *content = new QWidget;
                 content->setFixedSize(280, 600);
                 // The panel begins at y 400 and the area shows at most the first 200 pixels, so
                 // "Retry" is out of sight. Its colour has to be compared with this dark panel, on
                 // which a person will meet it, and not with whatever shows in the viewport now.
                 auto *dark = placed(*content, new QWidget, {0, 400, 280, 100});
                 dark->setAutoFillBackground(true);
                 QPalette palette = dark->palette();
                 palette.setColor(QPalette::Window, AppColor::fg());
                 dark->setPalette(palette);
                 coloured(*dark, QStringLiteral("Retry"), AppColor::bgElev(), 14);
                 area->setWidget(content);
             }},
            {"a text under a modal scrim is not in use",
             [&](QWidget &root) {
                 coloured(root, QStringLiteral("Ask Ondi anything"), AppColor::muted(), 13);
                 // Placed after the label and therefore above it. The cover takes the clicks of
                 // the whole view, so the words beneath are not in use until it goes.
                 scrim(root);
             }},
            {"a separator dot is decoration",
             [&](QWidget &root) { coloured(root, QStringLiteral(" · "), oldGrey, 13); }},
            {"a brand's letter in its own colour is a logotype",
             [](QWidget &root) { markLogotype(*coloured(root, QStringLiteral("G"), QColor(66, 133, 244), 16)); }},
            {"a label greyed by disabling it alone is still read",
             [&](QWidget &root) { coloured(root, QStringLiteral("Not now"), oldGrey, 13)->setEnabled(false); },
             QStringLiteral("needs 4.5:1")},
            {"the text of a disabled control is exempt",
             [&](QWidget &root) {
                 // Disabling this parent disables the label inside it, and the text of an unusable
                 // control is exempt. In the fixture before, the label alone is disabled; it
                 // belongs to no control, so its words are still meant to be read.
                 auto *control = placed(root, new QWidget, {0, 0, 300, 60});
                 coloured(*control, QStringLiteral("Send"), oldGrey, 13);
                 control->setEnabled(false);
             }},
        },
        lowContrastTexts);
}

// A widget whose words are drawn in the palette role given, in a colour of the test's.
template <typename T>
T *inks(QWidget &root, T *widget, QPalette::ColorRole role, QColor colour, QRect geometry = {10, 10, 200, 32})
{
    // The palette is read after the widget has its parent, so that it includes what is inherited,
    // and then a single role is replaced. Which role matters depends on the widget: a push button
    // draws its words in ButtonText, a check box in WindowText, a line edit in Text or
    // PlaceholderText.
    placed(root, widget, geometry);
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    return widget;
}

// The list creates and owns one item per string, in the order given, so item(1) is the second
// string.
QListWidget *listOf(QWidget &root, const QStringList &items)
{
    auto *list = placed(root, new QListWidget, {10, 10, 200, 120});
    list->addItems(items);
    return list;
}

// Stock controls keep their words in different properties and draw them in different palette
// roles, so the same grey of 2.7:1 is put into one role after another. Sound twins use the text
// colour or a token, and further fixtures hold the exemptions.
TEST(GalleryChecksTest, EveryStockControlsTextStandsOutFromItsGround)
{
    const QColor oldGrey(0x9c, 0x9a, 0xb2); // 2.7:1 on white
    expectFindings(
        {
            {"a push button's words in the light grey",
             [&](QWidget &root) {
                 inks(root, new QPushButton(QStringLiteral("Forget")), QPalette::ButtonText, oldGrey);
             },
             QStringLiteral("needs 4.5:1")},
            {"a push button in the text colour",
             [](QWidget &root) {
                 inks(root, new QPushButton(QStringLiteral("Forget")), QPalette::ButtonText, AppColor::fg());
             }},
            {"the default button's white words on the accent it is filled with",
             [](QWidget &root) {
                 // ButtonText is set to the dark text colour, which on the accent would reach only
                 // about 2.1:1. No finding is expected because a default button draws white words
                 // there, so the role's colour must not be taken at its word.
                 inks(root, new QPushButton(QStringLiteral("Save login")), QPalette::ButtonText, AppColor::fg())
                     ->setDefault(true);
             }},
            {"a disabled push button is exempt",
             [&](QWidget &root) {
                 // The colours are those of the first fixture, which is a finding; being disabled
                 // makes the difference.
                 inks(root, new QPushButton(QStringLiteral("Forget")), QPalette::ButtonText, oldGrey)
                     ->setEnabled(false);
             }},
            {"a check box's words in the light grey",
             [&](QWidget &root) {
                 inks(root, new QCheckBox(QStringLiteral("Remind me")), QPalette::WindowText, oldGrey);
             },
             QStringLiteral("needs 4.5:1")},
            {"a line edit's placeholder in the light grey",
             [&](QWidget &root) {
                 inks(root, new QLineEdit, QPalette::PlaceholderText, oldGrey)
                     ->setPlaceholderText(QStringLiteral("Remind me to…"));
             },
             QStringLiteral("its placeholder")},
            {"a line edit's placeholder in the light grey token",
             [](QWidget &root) {
                 inks(root, new QLineEdit, QPalette::PlaceholderText, AppColor::muted2())
                     ->setPlaceholderText(QStringLiteral("Remind me to…"));
             }},
            {"a placeholder hidden by what is typed is not read",
             [&](QWidget &root) {
                 // A line edit draws its placeholder only while it is empty. Once it holds text
                 // the grey role is still set but never shown, and the typed words use the
                 // untouched Text role.
                 auto *edit = inks(root, new QLineEdit, QPalette::PlaceholderText, oldGrey);
                 edit->setPlaceholderText(QStringLiteral("Remind me to…"));
                 edit->setText(QStringLiteral("Call the dentist"));
             }},
            {"what is typed in a line edit, in the light grey",
             [&](QWidget &root) {
                 inks(root, new QLineEdit(QStringLiteral("Call the dentist")), QPalette::Text, oldGrey);
             },
             QStringLiteral("needs 4.5:1")},
            {"a text edit's placeholder in the light grey",
             [&](QWidget &root) {
                 inks(root, new QTextEdit, QPalette::PlaceholderText, oldGrey, {10, 10, 200, 80})
                     ->setPlaceholderText(QStringLiteral("What should Ondi remember?"));
             },
             QStringLiteral("its placeholder")},
            {"a combo box's current item in the light grey",
             [&](QWidget &root) {
                 // The first item added to an empty combo box becomes the current one, so there
                 // are words to read without choosing an index.
                 inks(root, new QComboBox, QPalette::Text, oldGrey)->addItem(QStringLiteral("One-time"));
             },
             QStringLiteral("needs 4.5:1")},
            {"a combo box in the text colour",
             [](QWidget &root) {
                 placed(root, new QComboBox, {10, 10, 200, 32})->addItem(QStringLiteral("One-time"));
             }},
            {"a list's items",
             [](QWidget &root) {
                 listOf(root, {QStringLiteral("One-time"), QStringLiteral("Every day")});
             }},
            {"a list's item in its own light grey",
             [&](QWidget &root) {
                 // Only the second item gets a foreground, which takes precedence over the list's
                 // palette. The expected piece quotes "Every day", so a finding about the first
                 // item would fail the test.
                 listOf(root, {QStringLiteral("One-time"), QStringLiteral("Every day")})
                     ->item(1)
                     ->setForeground(oldGrey);
             },
             QStringLiteral("\"Every day\"")},
        },
        lowContrastTexts);
}

// A view that paints itself, as the project's own buttons and text views do.
class Paints : public QWidget
{
public:
    using Painting = std::function<void(QPainter &painter, const QRect &area)>;
    // Takes the function over and calls it on each repaint. It must not be empty, and whatever it
    // captures has to live as long as the widget.
    explicit Paints(Painting painting)
        : m_painting(std::move(painting))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A painter opened on a widget starts with that widget's font and full opacity, so a
        // painting sets only what it wants to differ.
        QPainter painter(this);
        m_painting(painter, rect());
    }

private:
    Painting m_painting;
};

// Moves the painting into a new view and places it. The default rectangle suits a line of words;
// the gradient and scrolling fixtures pass their own.
Paints *painting(QWidget &root, Paints::Painting painting, QRect geometry = {10, 10, 200, 32})
{
    return placed(root, new Paints(std::move(painting)), geometry);
}

// Words painted in a colour at a painter's opacity, on the ground under the view.
Paints::Painting words(const QString &text, QColor colour, qreal opacity = 1.0)
{
    // Captures copies, since the function runs long after this call has returned. It does not
    // restore the painter's font, opacity or pen, so whatever is painted after it would inherit
    // them; the fixture with a pill fills the pill first.
    return [text, colour, opacity](QPainter &painter, const QRect &area) {
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        // Weakens the pen's colour without changing it: the text colour at 0.3 on white looks like
        // about (185, 184, 191), close to 2:1, while the pen still holds #14122a.
        painter.setOpacity(opacity);
        painter.setPen(colour);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    };
}

// Words drawn in paintEvent are in no text property and their colour is in no palette, so both can
// be learned only from the painting. The first expected piece holds the words, the text colour and
// the ground together, which shows that all three are found.
TEST(GalleryChecksTest, EveryTextAViewPaintsItselfStandsOutFromItsGround)
{
    const QColor oldGrey(0x9c, 0x9a, 0xb2); // 2.7:1 on white
    expectFindings(
        {
            {"painted words in the light grey, named with their view",
             [&](QWidget &root) { painting(root, words(QStringLiteral("Due in 5h"), oldGrey)); },
             QStringLiteral("\"Due in 5h\": text #9c9ab2 on #ffffff")},
            {"painted words in the text colour",
             [](QWidget &root) { painting(root, words(QStringLiteral("Due in 5h"), AppColor::fg())); }},
            {"painted words at the painter's half opacity",
             [](QWidget &root) { painting(root, words(QStringLiteral("Due in 5h"), AppColor::fg(), 0.3)); },
             QStringLiteral("needs 4.5:1")},
            {"painted words under a fade",
             [](QWidget &root) {
                 // The fade is on the holder and the words are painted by its child, whose own
                 // painter works at full opacity. The effects of the ancestors have to be counted
                 // too.
                 auto *holder = placed(root, new QWidget, {0, 0, 300, 100});
                 painting(*holder, words(QStringLiteral("Discarded"), AppColor::fg()));
                 fade(*holder, 0.35);
             },
             QStringLiteral("needs 4.5:1")},
            {"white words on the pill the view paints under them",
             [](QWidget &root) {
                 // The order matters: filled after the words, the pill would cover them. White is
                 // then read against the accent and not against the white root.
                 painting(root, [](QPainter &painter, const QRect &area) {
                     painter.fillRect(area, AppColor::accent());
                     words(QStringLiteral("Ready"), Qt::white)(painter, area);
                 });
             }},
            {"light words on a gradient are read on the gradient, not on their own glyphs",
             [](QWidget &root) {
                 painting(root,
                          [](QPainter &painter, const QRect &area) {
                              // The ground runs from (42, 39, 69) to (20, 18, 42), against which
                              // the light words reach about 12:1 to 15:1. At 26 pixels in the
                              // heaviest weight the letters fill much of the 60 by 40 area, so
                              // taking the commonest or average colour as the ground could pick up
                              // the glyphs themselves.
                              QLinearGradient fill(area.topLeft(), area.bottomLeft());
                              fill.setColorAt(0, QColor(42, 39, 69));
                              fill.setColorAt(1, QColor(20, 18, 42));
                              painter.fillRect(area, fill);
                              QFont font = painter.font();
                              font.setPixelSize(26);
                              font.setWeight(QFont::Black);
                              painter.setFont(font);
                              painter.setPen(QColor(236, 234, 246));
                              painter.drawText(area, Qt::AlignCenter, QStringLiteral("Alt"));
                          },
                          {10, 10, 60, 40});
             }},
            {"the light grey on a dark pill of its own is read on the pill",
             [&](QWidget &root) {
                 // The same grey that has 2.7:1 on white has about 6.7:1 on this dark fill, so the
                 // result depends on the ground the button paints for itself.
                 placed(root, new PlainTextButton(QStringLiteral("Claim it"), {QFont(), oldGrey, AppColor::fg()}),
                        {10, 10, 120, 32});
             }},
            {"navy on the violet pill the project's button paints",
             [](QWidget &root) {
                 // #14122a on #4b2fb8 is about 2.1:1, although the dark colour would pass easily
                 // on the white around the button. The expected piece names both colours to show
                 // that the pill was taken as the ground.
                 placed(root,
                        new PlainTextButton(QStringLiteral("Claim it"), {QFont(), AppColor::fg(), AppColor::accent()}),
                        {10, 10, 120, 32});
             },
             QStringLiteral("\"Claim it\": text #14122a on #4b2fb8")},
            {"the project's button in the light grey",
             [&](QWidget &root) {
                 placed(root, new PlainTextButton(QStringLiteral("Not now"), {QFont(), oldGrey}), {10, 10, 120, 32});
             },
             QStringLiteral("needs 4.5:1")},
            {"the project's button disabled is exempt",
             [&](QWidget &root) {
                 placed(root, new PlainTextButton(QStringLiteral("Not now"), {QFont(), oldGrey}), {10, 10, 120, 32})
                     ->setEnabled(false);
             }},
            {"a painted symbol is no text",
             [&](QWidget &root) {
                 // The light grey would be a finding for words. A symbol drawn through the symbol
                 // font may reach the painter as text as well, and must not be counted as such.
                 painting(root, [&](QPainter &painter, const QRect &area) {
                     SymbolGlyphs::draw(painter, area, QStringLiteral("checkmark"), 14, oldGrey);
                 });
             }},
            {"painted punctuation alone is decoration",
             [&](QWidget &root) { painting(root, words(QStringLiteral(" · "), oldGrey)); }},
            {"words painted clear are meant to be unseen",
             [](QWidget &root) { painting(root, words(QStringLiteral("Copied"), Qt::transparent)); }},
            {"painted words under a modal scrim are not in use",
             [&](QWidget &root) {
                 painting(root, words(QStringLiteral("Due in 5h"), oldGrey));
                 // Covers the painted view completely, as in the label's case above, so the grey
                 // words beneath are exempt.
                 scrim(root);
             }},
            {"painted words scrolled out of sight are not read",
             [&](QWidget &root) {
                 auto *area = placed(root, new QScrollArea, {0, 0, 300, 100});
                 auto *content = new QWidget;
                 content->setFixedSize(280, 600);
                 // The words begin at y 120 and the area is 100 high, so no part of them is
                 // visible at the present scroll position.
                 painting(*content, words(QStringLiteral("Due in 5h"), oldGrey), {10, 120, 200, 32});
                 area->setWidget(content);
             }},
            {"a stock widget no palette reading covers is read as it paints",
             [&](QWidget &root) {
                 // Serves as an example of a stock widget that is read through its painting. The
                 // colour still comes from the palette, but the words are expected to be found
                 // where the bar draws them.
                 inks(root, new QTabBar, QPalette::WindowText, oldGrey, {10, 10, 250, 30})
                     ->addTab(QStringLiteral("Upcoming"));
             },
             QStringLiteral("\"Upcoming\"")},
            {"a brand's letter painted in its own colour is a logotype",
             [](QWidget &root) { markLogotype(*painting(root, words(QStringLiteral("G"), QColor(66, 133, 244)))); }},
            {"a label's words are read once, from its palette",
             [&](QWidget &root) { coloured(root, QStringLiteral("Synced"), oldGrey, 13); },
             QStringLiteral("text #9c9ab2 on #ffffff")},
        },
        lowContrastTexts);
}

// A check must leave the view as it found it, since the same view may be shown or checked again
// afterwards. This test ignores the findings and looks only at the effect.
TEST(GalleryChecksTest, ReadingPaintedTextLeavesTheViewsFadesOn)
{
    QWidget *holder = nullptr;
    // The builder runs inside shown, so holder is set by the time the call returns. It points into
    // the tree that root owns and is valid as long as root is.
    const std::unique_ptr<QWidget> root
        = shown({"a faded painted view", [&](QWidget &view) {
                     holder = placed(view, new QWidget, {0, 0, 300, 100});
                     painting(*holder, words(QStringLiteral("Discarded"), AppColor::fg()));
                     fade(*holder, 0.35);
                 }});
    lowContrastTexts(*root);
    // The effect must still be installed before it can be asked whether it is enabled; a null
    // pointer ends the test here instead of being followed below.
    ASSERT_NE(holder->graphicsEffect(), nullptr);
    EXPECT_TRUE(holder->graphicsEffect()->isEnabled());
}

// The label has no parent yet. The placed helper or the layout it is added to gives it one, and
// with it an owner.
QLabel *text(const QString &words)
{
    return new QLabel(words);
}

// Two rectangles that intersect are not yet a fault. The fixtures set real collisions beside the
// allowed ones: a shared grid cell, a widget that lets clicks through, a cover over the whole
// parent, a declared badge, a hidden sibling and a container that draws nothing itself.
TEST(GalleryChecksTest, NoTwoSiblingsOverlapUnlessOneFloatsByDesign)
{
    expectFindings(
        {
            {"two labels side by side in a layout",
             [](QWidget &root) {
                 auto *row = new QHBoxLayout(&root);
                 row->addWidget(text(QStringLiteral("Contract.pdf")));
                 row->addWidget(text(QStringLiteral("1.0 kB")));
             }},
            {"two widgets a layout draws over each other",
             [](QWidget &root) {
                 auto *row = new QHBoxLayout(&root);
                 row->addWidget(text(QStringLiteral("Contract.pdf")));
                 // Negative spacing pulls the second label 60 pixels back over the first, so here
                 // it is the layout itself that produces the overlap.
                 row->addSpacing(-60);
                 row->addWidget(text(QStringLiteral("1.0 kB")));
             },
             QStringLiteral("in their layout")},
            {"two widgets put in one grid cell",
             [](QWidget &root) {
                 auto *grid = new QGridLayout(&root);
                 // Both labels are put in row 0, column 0. Sharing a cell has to be asked for
                 // explicitly, so it is taken as intended.
                 grid->addWidget(text(QStringLiteral("Contract.pdf")), 0, 0);
                 grid->addWidget(text(QStringLiteral("NEW")), 0, 0, Qt::AlignRight | Qt::AlignTop);
             }},
            {"a link placed over a title's text",
             [](QWidget &root) {
                 // The title's box spans x 0 to 280 and the link 150 to 250, and the next fixture
                 // uses the same boxes. What separates the two is how far the drawn words reach:
                 // "Sign in" ends before the link begins.
                 placed(root, text(QStringLiteral("A very long screen title that runs on")), {0, 0, 280, 20});
                 placed(root, new PlainTextButton(QStringLiteral("Need help?"), {QFont(), Qt::black}),
                        {150, 0, 100, 20});
             },
             QStringLiteral("runs under")},
            {"a link placed beside a short title",
             [](QWidget &root) {
                 placed(root, text(QStringLiteral("Sign in")), {0, 0, 280, 20})->setAlignment(Qt::AlignLeft);
                 placed(root, new PlainTextButton(QStringLiteral("Need help?"), {QFont(), Qt::black}),
                        {150, 0, 100, 20});
             }},
            {"a placeholder left over a chip, both with a name",
             [](QWidget &root) {
                 auto *placeholder = placed(root, new QWidget, {0, 0, 100, 30});
                 // Passing the widget to the layout's constructor installs the layout, so layout()
                 // on the next line returns it. The placeholder spans x 0 to 100 and the chip 20
                 // to 150, which gives them 80 pixels in common.
                 new QHBoxLayout(placeholder);
                 placeholder->layout()->addWidget(text(QStringLiteral("Contract.pdf")));
                 auto *chip = placed(root, new QWidget, {20, 0, 130, 40});
                 new QHBoxLayout(chip);
                 chip->layout()->addWidget(text(QStringLiteral("Contract.pdf")));
             },
             QStringLiteral("overlap")},
            {"a fade that lets clicks through",
             [](QWidget &root) {
                 placed(root, text(QStringLiteral("Book the meeting")), {0, 0, 200, 20});
                 // The attribute is what exempts this label: it covers the last 50 pixels of the
                 // text's box, but clicks go through to what is beneath.
                 placed(root, new QLabel, {150, 0, 50, 20})->setAttribute(Qt::WA_TransparentForMouseEvents);
             }},
            {"a scrim over the whole parent",
             [](QWidget &root) {
                 placed(root, text(QStringLiteral("Ask Ondi anything")), {0, 0, 200, 20});
                 // 300 by 200 fills the whole root. Covering everything is what marks a scrim; the
                 // chip further up covers only a part of its sibling and is a finding.
                 placed(root, new QWidget, {0, 0, 300, 200})->setAutoFillBackground(true);
             }},
            {"a badge declared to cover its siblings",
             [](QWidget &root) {
                 placed(root, text(QStringLiteral("Contract.pdf")), {0, 0, 200, 20});
                 auto *badge = placed(root, new QPushButton(QStringLiteral("!")), {10, 0, 20, 20});
                 // The button lies fully within the text's box and takes clicks, so without this
                 // mark nothing would tell it from an accident.
                 markCoversSiblings(*badge);
             }},
            // The container draws nothing: only what it holds covers (here nothing of the text).
            {"a bare container over a text, holding a badge beside it",
             [](QWidget &root) {
                 placed(root, text(QStringLiteral("Maren Holt")), {0, 0, 200, 20})->setAlignment(Qt::AlignLeft);
                 // The layer's rectangle contains the whole text, but its badge occupies y 60 to
                 // 90 and the text y 0 to 20. Only the badge draws anything, so the two do not
                 // meet.
                 auto *layer = placed(root, new QWidget, {0, 0, 280, 100});
                 placed(*layer, new QPushButton(QStringLiteral("Badge")), {150, 60, 100, 30});
             }},
            {"a hidden sibling over a text",
             [](QWidget &root) {
                 placed(root, text(QStringLiteral("Contract.pdf")), {0, 0, 200, 20});
                 placed(root, new QPushButton(QStringLiteral("Save")), {10, 0, 60, 20})->hide();
             }},
        },
        overlappingSiblings);
}

// A view without a layout that lays out its own lines: the narrower, the taller.
class WrappingBlock : public QWidget
{
public:
    // Without a layout QWidget answers no here, so a view that measures itself has to override
    // this together with heightForWidth.
    bool hasHeightForWidth() const override { return true; }
    // At a width of 80 this gives 4000 / 80 = 50, at 200 it gives 20. The lower bound of 1 keeps a
    // width of zero from dividing by zero and yields 4000.
    int heightForWidth(int width) const override { return 4000 / std::max(width, 1); }
};

// A box that needs 120 px: a child with that minimum in a layout of its own.
QWidget *tallBox()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    // The style's margins would be added to the child's minimum; without them the box needs
    // exactly the 120 pixels that a fixture below expects to read.
    column->setContentsMargins(0, 0, 0, 0);
    auto *keys = new QWidget;
    keys->setMinimumHeight(120);
    column->addWidget(keys);
    return box;
}

// A minimum that comes from a layout does not stop a child widget from being given a smaller
// geometry by hand. The check has to compare the actual height with what the layout or
// heightForWidth asks for.
TEST(GalleryChecksTest, NoWidgetIsDrawnShorterThanItsLayoutNeeds)
{
    expectFindings(
        {
            {"a box a layout gives its height", [](QWidget &root) { (new QVBoxLayout(&root))->addWidget(tallBox()); }},
            {"a box placed by hand at the height it had before it grew",
             [](QWidget &root) {
                 // 60 pixels are given where the layout inside needs 120, and the finding has to
                 // state the needed height.
                 placed(root, tallBox(), {0, 0, 300, 60});
             },
             QStringLiteral("needs at least 120")},
            // Only the outermost: the child inside is squeezed because its box is.
            {"a box squeezed inside a squeezed box",
             [](QWidget &root) {
                 // The outer box gets 40 pixels and its layout hands the inner one even less, so
                 // both are too short while a single finding is expected. No number is named,
                 // because this layout keeps the style's margins, which add to the 120.
                 auto *outer = placed(root, new QWidget, {0, 0, 300, 40});
                 (new QVBoxLayout(outer))->addWidget(tallBox());
             },
             QStringLiteral("needs at least")},
            {"a view that measures itself, drawn shorter than its height for its width",
             [](QWidget &root) {
                 // At a width of 80 the block asks for 50 pixels and gets 10.
                 placed(root, new WrappingBlock, {0, 0, 80, 10});
             },
             QStringLiteral("squeezed")},
            {"a content taller than its scroll area, which scrolls to it",
             [](QWidget &root) {
                 auto *area = placed(root, new QScrollArea, {0, 0, 300, 60});
                 // Lets the area fit its content to the viewport, but not below the content's
                 // minimum. The box thus keeps its 120 pixels inside an area of 60, and the area
                 // scrolls instead of squeezing it.
                 area->setWidgetResizable(true);
                 area->setWidget(tallBox());
             }},
        },
        squeezedWidgets);
}

// The smallest panel that shows something. Its signature is the one the panel table stores, which
// is why it takes a context it does not use; the parent it is given owns the result.
QWidget *labelPanel(const SettingsPanelContext &, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    (new QVBoxLayout(panel))->addWidget(text(QStringLiteral("Launch at login")));
    return panel;
}

// A default button may look plain only while it cannot be pressed. The fixtures vary the sheet,
// the default flag and the enabled state around the one faulty case, a default whose own sheet
// replaces the primary look.
TEST(GalleryChecksTest, EveryDefaultButtonIsDrawnAsThePrimary)
{
    const auto defaultButton = [](QWidget &root, const QString &sheet) {
        auto *button = placed(root, new QPushButton(QStringLiteral("Save helper")), {10, 10, 120, 32});
        button->setDefault(true);
        // An empty sheet leaves the drawing to the style, so the first fixture shows the primary
        // look untouched.
        button->setStyleSheet(sheet);
        return button;
    };
    expectFindings(
        {
            {"a default button in the style's primary look",
             [defaultButton](QWidget &root) { defaultButton(root, QString()); }, QString()},
            {"a plain button beside it, with a sheet of its own",
             [](QWidget &root) {
                 // Not a default button, so a sheet of its own is allowed.
                 placed(root, new QPushButton(QStringLiteral("Cancel")), {10, 10, 80, 32})
                     ->setStyleSheet(QStringLiteral("QPushButton { color: #2a2745; }"));
             },
             QString()},
            {"a default that cannot be pressed yet",
             [defaultButton](QWidget &root) {
                 // The sheet has the same near-black background as the faulty fixture below; being
                 // disabled is what exempts it.
                 defaultButton(root, QStringLiteral("QPushButton { background: #14122a; }"))->setEnabled(false);
             },
             QString()},
            {"a default drawn near-black by its sheet",
             [defaultButton](QWidget &root) {
                 defaultButton(root, QStringLiteral("QPushButton { background: #14122a; color: white; }"));
             },
             QStringLiteral("not as the primary")},
        },
        defaultButtonsNotPrimary);
}

// Tells two kinds of emptiness apart by the expected wording: a tab for which the table has no
// entry, and a tab whose entry yields a widget without content.
TEST(GalleryChecksTest, EverySettingsSheetShowsAPanelWithContent)
{
    // Returns a builder that opens the sheet on the general tab with the given table. The table is
    // captured by value because the builder runs later, when the argument is gone.
    const auto sheetWith = [](SettingsPanelTable table) {
        return [table](QWidget &root) {
            (new QVBoxLayout(&root))
                ->addWidget(new SettingsSheet({SettingsTab::general, MemoryViewSource::settings}, table));
        };
    };
    expectFindings(
        {
            {"a tab with a panel", sheetWith({{SettingsTab::general, labelPanel}})},
            {"a tab without one", sheetWith({}), QStringLiteral("shows the empty page")},
            {"a tab whose panel shows nothing",
             sheetWith({{SettingsTab::general,
                         [](const SettingsPanelContext &, QWidget *parent) { return new QWidget(parent); }}}),
             QStringLiteral("shows nothing")},
        },
        emptySettingsPanels);
}

// Checks the table without building a view. A full table gives no finding; the same table short of
// one entry gives exactly one, so the finding follows from the missing entry alone.
TEST(GalleryChecksTest, EveryTabOfTheSheetHasAPanelInTheTable)
{
    SettingsPanelTable table;
    for (const SettingsTab tab : SettingsTabs::all())
        table[tab] = labelPanel;
    EXPECT_TRUE(tabsWithoutPanel(table).empty());

    // Erased and not set to null, so the tab is absent from the table as a forgotten one would be.
    table.erase(SettingsTab::reminders);
    const GalleryFindings findings = tabsWithoutPanel(table);
    // Has to stop the test on a wrong count, because the next line reads the first finding and
    // expects the tab's title in it.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_TRUE(findings.front().what.contains(SettingsTabs::title(SettingsTab::reminders)));
}

} // namespace
} // namespace quillstead::gallery
