/*
 * The tests run link preview cards over a metadata cache fed by a scripted page coroutine, and
 * over a scripted image loader that records each request in one shared list. The fixture puts that
 * cache in place as the shared instance for the length of a test and empties the list beforehand.
 * Metadata and pictures reach a card while events run, so a test first waits for the card to
 * become rich or to have its image, then checks loads, shown sizes, refitting, focus,
 * accessibility and opening.
 */
#include "app/Main/Thread/LinkPreviewCard.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/LinkPreview/LinkMetadataCache.h"
#include "tests/app/Main/Thread/RecordingOpener.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QUrl withPicture(QStringLiteral("https://site.test/with-picture"));
const QUrl withSmallPicture(QStringLiteral("https://site.test/small-picture"));
const QUrl titleOnly(QStringLiteral("https://site.test/title-only"));
const QUrl unreachable(QStringLiteral("https://site.test/unreachable"));
const QUrl picture(QStringLiteral("https://site.test/og.png"));
const QUrl smallPicture(QStringLiteral("https://site.test/small.png"));
const QUrl icon(QStringLiteral("https://site.test/icon.png"));
const QUrl brokenPicture(QStringLiteral("https://site.test/broken.png"));
const QUrl withBrokenPicture(QStringLiteral("https://site.test/broken-picture"));

// Answers by exact URL, and an address it does not list gets no metadata, which is how
// `unreachable` fails. The fields are the link, its title, its picture and its icon; of these
// pages `withPicture` alone names both images.
QCoro::Task<std::optional<LinkMetadata>> pages(QUrl url, CancellationToken)
{
    if (url == withPicture)
        co_return LinkMetadata{url, QStringLiteral("Launch"), picture, icon};
    if (url == withSmallPicture)
        co_return LinkMetadata{url, QStringLiteral("Small"), smallPicture, {}};
    if (url == withBrokenPicture)
        co_return LinkMetadata{url, QStringLiteral("Broken"), brokenPicture, {}};
    if (url == titleOnly)
        co_return LinkMetadata{url, QStringLiteral("Notes"), {}, {}};
    co_return std::nullopt;
}

// One list shared by the free coroutine below and the test bodies. It outlives a test, so it must
// be emptied before loads are compared.
std::vector<std::pair<QUrl, int>> &asked()
{
    static std::vector<std::pair<QUrl, int>> list;
    return list;
}

QCoro::Task<std::optional<QImage>> pictures(QUrl url, int maxPixels)
{
    // Recorded before the outcome is decided, so a picture that fails to load still counts as
    // asked for.
    asked().emplace_back(url, maxPixels);
    if (url == brokenPicture)
        co_return std::nullopt;
    QImage image(url == picture ? QSize(1200, 630) : url == icon ? QSize(64, 64) : QSize(40, 20), QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    co_return image;
}

class LinkCards : public ::testing::Test
{
protected:
    // Declared before the override that points at it: members are destroyed in reverse, so the
    // override is gone before the cache is.
    LinkMetadataCache cache{&pages};
    SharedInstance<LinkMetadataCache>::ScopedOverride installed{&cache};

    void SetUp() override { asked().clear(); }
    // Gives an empty size both for a missing child and for a hidden one. Visibility is asked
    // relative to the card, so the state of the card's own window does not matter.
    static QSize shownSize(const LinkPreviewCard &card, const char *name)
    {
        const auto *picture = card.findChild<QWidget *>(QLatin1String(name));
        return picture && picture->isVisibleTo(&card) ? picture->size() : QSize();
    }
};

TEST_F(LinkCards, PictureAndIconComeThroughTheEmbeddersLoaderFittedToTheCard)
{
    // The large picture is bounded by 456 by 220. At full height 1200 by 630 becomes 220 * 1200 /
    // 630 = 419 wide, which fits, so 419 by 220 is expected. The 40 by 20 picture is already
    // inside the bound and keeps its size.
    const struct
    {
        const char *name;
        QUrl link;
        bool passLoader;
        QList<QUrl> loads;
        QSize image; // empty: none shown
        QSize icon;
    } rows[] = {
        {"picture and icon",
         withPicture,
         true,
         {picture, icon},
         QSize(1200, 630).scaled(456, 220, Qt::KeepAspectRatio),
         QSize(16, 16)},
        {"a small picture is not enlarged", withSmallPicture, true, {smallPicture}, QSize(40, 20), QSize()},
        {"a picture that does not load leaves the text", withBrokenPicture, true, {brokenPicture}, QSize(), QSize()},
        {"a page without picture loads nothing", titleOnly, true, {}, QSize(), QSize()},
        {"an unreachable page keeps its address and loads nothing", unreachable, true, {}, QSize(), QSize()},
        {"no loader: text only", withPicture, false, {}, QSize(), QSize()},
    };
    for (const auto &row : rows) {
        asked().clear();
        LinkPreviewCard card(row.link, row.passLoader ? LinkImageLoader(&pictures) : LinkImageLoader());
        card.resize(LinkPreviewCard::maxWidth, 300);
        card.show();
        // The result is not asserted, because the unreachable page never turns rich and its row
        // runs to the limit. For rows without loads the wait ends as soon as the title has
        // arrived.
        test::processEventsUntil([&] { return asked().size() >= size_t(row.loads.size()) && card.isRich(); }, 1000);
        // Requests are recorded before their images come back, so a little more time lets the
        // images reach the card. It also lets an unexpected extra load show up in the list.
        QTest::qWait(20);
        QList<QUrl> loads;
        for (const auto &[url, pixels] : asked()) {
            loads.append(url);
            EXPECT_GT(pixels, 0) << row.name;
        }
        // List equality also fixes the order: the picture is asked for before the icon.
        EXPECT_EQ(loads, row.loads) << row.name;
        EXPECT_EQ(card.hasImage(), !row.image.isEmpty()) << row.name;
        EXPECT_EQ(card.hasIcon(), !row.icon.isEmpty()) << row.name;
        if (!row.image.isEmpty()) {
            EXPECT_EQ(shownSize(card, "linkPreviewImage"), row.image) << row.name;
        }
        if (!row.icon.isEmpty()) {
            EXPECT_EQ(shownSize(card, "linkPreviewIcon"), row.icon) << row.name;
        }
        EXPECT_EQ(card.isRich(), row.link != unreachable) << row.name;
    }
}

TEST_F(LinkCards, ANarrowCardNarrowsItsPictureAndKeepsItsShape)
{
    LinkPreviewCard card(withPicture, &pictures);
    card.resize(LinkPreviewCard::maxWidth, 400);
    card.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return card.hasImage(); }));
    const QSize wide = QSize(1200, 630).scaled(456, 220, Qt::KeepAspectRatio);
    // A widget without a height for its width reports -1, hence the fallback to a fixed height.
    card.resize(200, card.heightForWidth(200) > 0 ? card.heightForWidth(200) : 400);
    QApplication::processEvents();
    const QWidget *picture = card.findChild<QWidget *>(QStringLiteral("linkPreviewImage"));
    ASSERT_NE(picture, nullptr);
    // 24 pixels of the card's width are kept clear of the picture, leaving at most 176. At that
    // width the height should be about 220 * 176 / 419 = 92, with one pixel allowed for rounding.
    EXPECT_LE(picture->width(), 200 - 24);
    EXPECT_NEAR(picture->height(), qreal(wide.height()) * picture->width() / wide.width(), 1.0);
    EXPECT_GE(card.height(), picture->y() + picture->height()) << "the card grows around its picture";
    // Nothing holds a narrow card at the wide picture's height.
    EXPECT_LE(card.minimumSizeHint().height(), card.heightForWidth(200));
    // A picture its height bound keeps narrower than the card is centred in it.
    card.resize(LinkPreviewCard::maxWidth, card.heightForWidth(LinkPreviewCard::maxWidth));
    QApplication::processEvents();
    // Widening the card again brings back the full 419, so narrowing must not lose the larger
    // picture.
    EXPECT_EQ(picture->width(), wide.width());
    EXPECT_NEAR(picture->x() + picture->width() / 2.0, card.width() / 2.0, 1.0);
}

} // namespace

// Reached by Tab after the control before it, read as a link of the page's title, and opened by
// Return or Space as a click opens it.
TEST_F(LinkCards, TheKeyboardReachesAndOpensTheCardAsALinkOfItsTitle)
{
    // The recorder and its override come before the window, so they are still there when the
    // window and its card are destroyed.
    test::RecordingOpener opener;
    SharedInstance<ExternalOpener>::ScopedOverride opens(&opener);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"), &window);
    auto *card = new LinkPreviewCard(titleOnly, {}, &window);
    column->addWidget(before);
    column->addWidget(card);
    ASSERT_TRUE(test::showActive(window));
    // The accessible name checked below comes from the page's metadata, so the card has to be rich
    // first.
    ASSERT_TRUE(test::processEventsUntil([&] { return card->isRich(); }));

    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Notes"));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    QTest::keyClick(card, Qt::Key_Return);
    QTest::keyClick(card, Qt::Key_Space);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::mouseClick(card, Qt::LeftButton);
    // Four entries for four ways in: Return, Space, the accessible press and the mouse click, each
    // opening the link exactly once.
    EXPECT_EQ(opener.opened, QList<QUrl>(4, titleOnly));
}
