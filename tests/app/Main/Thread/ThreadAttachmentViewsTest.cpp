/*
 * Exercises the widgets that show files and long texts in a chat thread: Drive chips, the image
 * lightbox, attachment previews and expandable text. Previews get their file, metadata and
 * thumbnails through an AttachmentSource, which the Attachments fixture backs with a temporary
 * folder and two switches a test can flip. Loading and placing happen asynchronously, so tests
 * wait on a condition with processEventsUntil before they look up child widgets by object name.
 * Anything that would leave the application goes to a RecordingOpener installed for the length of
 * a scope, and the tests compare the URLs it collected.
 */
#include "app/Main/Thread/AttachmentMedia.h"
#include "app/Main/Thread/AttachmentPreview.h"
#include "app/Main/Thread/DriveFileChip.h"
#include "app/Main/Thread/ExpandableText.h"
#include "app/Main/Thread/ImageLightbox.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Images/ThumbnailDecoder.h"
#include "tests/app/Main/Thread/RecordingOpener.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tools/gallery/fixtures/DesignFixtures.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/ThumbnailImage.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillstead;

namespace {

// Builds a reference with a fixed id and name, so a test spells out just what matters to it. The
// googleDoc flag is set apart from the MIME type, which lets a test combine a Google type with a
// false flag.
DriveFileRef drive(const QString &mime, std::optional<QString> link = std::nullopt, bool googleDoc = false,
                   std::optional<qint64> size = std::nullopt)
{
    return DriveFileRef{QStringLiteral("id-1"), QStringLiteral("Plan"), mime, link, std::nullopt, size, googleDoc};
}

TEST(DriveFileChip, IconAndTintFollowTheType)
{
    // Text/csv in the last row gets the plain document icon, not the spreadsheet's, so holding
    // tabular data is not what selects "tablecells".
    const std::pair<const char *, DriveChipIcon> cases[] = {
        {"application/vnd.google-apps.document", {"doc.richtext", ChannelColor::bg(ThreadChannel::email)}},
        {"application/vnd.google-apps.spreadsheet", {"tablecells", AppColor::good()}},
        {"application/vnd.google-apps.presentation", {"rectangle.on.rectangle", AppColor::warnFg()}},
        {"application/vnd.google-apps.folder", {"folder.fill", CardHue::calendar()}},
        {"application/pdf", {"doc.fill", AppColor::dangerFg()}},
        {"image/png", {"photo", AppColor::fgSoft()}},
        {"video/mp4", {"film", AppColor::fgSoft()}},
        {"audio/mpeg", {"waveform", AppColor::fgSoft()}},
        {"text/csv", {"doc", AppColor::fgSoft()}},
    };
    for (const auto &[mime, icon] : cases)
        EXPECT_EQ(driveChipIcon(QLatin1String(mime)), icon) << mime;
}

TEST(DriveFileChip, MenuOffersOpenOnlyForWebLinksAndExportsForGoogleDocs)
{
    // Items holds the texts of the top menu and exports those of its submenus, flattened into one
    // list.
    struct Case
    {
        const char *name;
        DriveFileRef ref;
        QStringList items;
        QStringList exports;
    };
    // The two spreadsheet rows differ in the googleDoc flag: with it the attach entry opens a
    // submenu of three formats, without it the entry is plain and exports is empty. The javascript
    // link in the last row must produce no "Open in Drive".
    const Case cases[] = {
        {"doc with link",
         drive(QStringLiteral("application/vnd.google-apps.document"), QStringLiteral("https://d.test/1"), true),
         {QStringLiteral("Open in Drive"), QStringLiteral("Attach to next message as\u2026")},
         {QStringLiteral("PDF"), QStringLiteral("Word (.docx)"), QStringLiteral("Plain text")}},
        {"sheet marked google",
         drive(QStringLiteral("application/vnd.google-apps.spreadsheet"), std::nullopt, true),
         {QStringLiteral("Attach to next message as\u2026")},
         {QStringLiteral("PDF"), QStringLiteral("CSV"), QStringLiteral("Excel (.xlsx)")}},
        {"slides",
         drive(QStringLiteral("application/vnd.google-apps.presentation"), std::nullopt, true),
         {QStringLiteral("Attach to next message as\u2026")},
         {QStringLiteral("PDF")}},
        {"sheet not marked google",
         drive(QStringLiteral("application/vnd.google-apps.spreadsheet")),
         {QStringLiteral("Attach to next message")},
         {}},
        {"script link",
         drive(QStringLiteral("application/pdf"), QStringLiteral("javascript:alert(1)")),
         {QStringLiteral("Attach to next message")},
         {}},
    };
    for (const Case &c : cases) {
        DriveFileChip chip(c.ref);
        // The caller owns the menu. It lives to the end of the loop body, so its actions and
        // submenus stay valid while their texts are read.
        std::unique_ptr<QMenu> menu = chip.makeContextMenu();
        QStringList items;
        QStringList exports;
        for (QAction *action : menu->actions()) {
            items.append(action->text());
            // Only an entry that opens a submenu has a menu of its own; for a plain entry this is
            // null.
            if (action->menu())
                for (QAction *sub : action->menu()->actions())
                    exports.append(sub->text());
        }
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(exports, c.exports) << c.name;
    }
}

TEST(DriveFileChip, AClickOpensOnlyAWebLink)
{
    test::RecordingOpener opener;
    SharedInstance<ExternalOpener>::ScopedOverride installed(&opener);
    // Four links give four clicks but one expected URL. A local file, a script and a text without
    // a scheme must each be dropped, and comparing the whole list would also reveal an extra
    // opening.
    for (const char *link : {"https://drive.test/f", "file:///etc/passwd", "javascript:alert(1)", "not a url"}) {
        DriveFileChip chip(drive(QStringLiteral("application/pdf"), QString::fromUtf8(link)));
        // The chip is never shown or laid out, so it is given its own preferred size before the
        // click, which QTest aims at the widget's centre.
        chip.resize(chip.sizeHint());
        QTest::mouseClick(&chip, Qt::LeftButton);
    }
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://drive.test/f"))});
}

// The size, set apart from "Google Drive" by a dot, only for a positive size.
TEST(DriveFileChip, SizeCaptionOnlyForAPositiveSize)
{
    // An unknown, a zero and a negative size are treated alike. The labels must not exist at all,
    // which is stricter than being hidden.
    for (const std::optional<qint64> size :
         {std::optional<qint64>(), std::optional<qint64>(0), std::optional<qint64>(-3)}) {
        DriveFileChip chip(drive(QStringLiteral("application/pdf"), std::nullopt, false, size));
        EXPECT_EQ(chip.findChild<QLabel *>(QStringLiteral("driveChipSize")), nullptr);
        EXPECT_EQ(chip.findChild<QLabel *>(QStringLiteral("driveChipCaptionDot")), nullptr);
    }
    // 2048 bytes divided by 1024 gives the "2.0 KB" expected below.
    DriveFileChip sized(drive(QStringLiteral("application/pdf"), std::nullopt, false, 2048));
    const auto *size = sized.findChild<QLabel *>(QStringLiteral("driveChipSize"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), QStringLiteral("2.0 KB"));
    const auto *dot = sized.findChild<QLabel *>(QStringLiteral("driveChipCaptionDot"));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->text(), QStringLiteral("\u00B7"));
}

// Counts the downloads started. It lives at namespace scope because the coroutine below has no
// captures, so a test sets it to 0 before relying on it.
int downloads = 0;
// The answer the latest download is waiting for. Each new download replaces it, so complete() must
// be called before another one starts or the earlier can no longer be answered from here.
std::optional<Completion<std::optional<QString>>> pendingDownload;

// A free coroutine (a capturing lambda coroutine must not be called where it is made) that waits
// until the test answers it.
QCoro::Task<std::optional<QString>> scriptedDownload(DriveFileRef, std::optional<QString>)
{
    ++downloads;
    Completion<std::optional<QString>> answer;
    // The stored copy refers to the same pending answer as the local one: completing it from the
    // test resumes the wait below. The result is an error text, or nullopt for success.
    pendingDownload = answer;
    co_return co_await answer.wait();
}

TEST(DriveFileChip, AttachIsUnavailableAndRunsOnceAtATime)
{
    // Without a downloader the chip must still finish an attach and report an error, rather than
    // stay silent or busy.
    DriveFileChip unavailable(drive(QStringLiteral("application/pdf")));
    QSignalSpy finished(&unavailable, &DriveFileChip::attachFinished);
    unavailable.attach(std::nullopt);
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() == 1; }));
    ASSERT_TRUE(unavailable.attachError().has_value());
    EXPECT_TRUE(unavailable.attachError()->startsWith(QStringLiteral("Couldn't attach: ")));
    EXPECT_EQ(unavailable.toolTip(), *unavailable.attachError());

    downloads = 0;
    DriveFileChip chip(drive(QStringLiteral("application/pdf")), scriptedDownload);
    QSignalSpy done(&chip, &DriveFileChip::attachFinished);
    chip.attach(std::nullopt);
    // Called while the first attach is still waiting for its answer. It must start nothing, so
    // downloads stays at 1.
    chip.attach(std::nullopt);
    EXPECT_TRUE(chip.isAttaching());
    // While it runs the chip shows a turning spinner: a small busy bar drew a filled square that read as
    // a stop button.
    auto *spinner = chip.findChild<ActivitySpinner *>();
    ASSERT_TRUE(spinner);
    // The chip itself is never shown, so isVisible() would be false for its children in any case.
    // isVisibleTo asks whether the spinner would appear if the chip did.
    EXPECT_TRUE(spinner->isVisibleTo(&chip));
    EXPECT_FALSE(chip.findChild<QProgressBar *>());
    EXPECT_EQ(downloads, 1) << "a second choice while one runs is ignored";
    // Answering with a text means failure, and the text is appended to "Couldn't attach: " in the
    // tooltip.
    pendingDownload->complete(QStringLiteral("no token"));
    ASSERT_TRUE(test::processEventsUntil([&] { return done.count() == 1; }));
    EXPECT_FALSE(spinner->isVisibleTo(&chip));
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Couldn't attach: no token"));
    // After a failure the chip accepts a new attach. The download starts within this call and
    // renews pendingDownload, so the next line answers the new request. Its nullopt means success,
    // and the tooltip returns to the idle text, clearing the error.
    chip.attach(QStringLiteral("application/pdf"));
    pendingDownload->complete(std::nullopt);
    ASSERT_TRUE(test::processEventsUntil([&] { return done.count() == 2; }));
    EXPECT_EQ(chip.toolTip(), DriveFileChip::idleTooltip);
}

TEST(LightboxGeometry, FitsTheLongerSideAndNeverEnlarges)
{
    // The longer side is brought down to 1600 and the other follows: 4000 x 1000 is scaled by 0.4
    // to 1600 x 400, and 900 x 3000 becomes 480 x 1600. A picture that already fits keeps its
    // size, and one with an empty side gets the full square instead of a division by zero.
    EXPECT_EQ(LightboxGeometry::displaySize(QSize(4000, 1000)), QSize(1600, 400));
    EXPECT_EQ(LightboxGeometry::displaySize(QSize(900, 3000)), QSize(480, 1600));
    EXPECT_EQ(LightboxGeometry::displaySize(QSize(100, 100)), QSize(100, 100));
    EXPECT_EQ(LightboxGeometry::displaySize(QSize(0, 100)), QSize(1600, 1600));
    // The pixel budget is the side times the screen's scale, held between 1 and 4096: 1600 at
    // scale 3 would be 4800 and is cut to 4096. A scale of 0 counts as 1, and a negative side
    // gives 1.
    EXPECT_EQ(LightboxGeometry::maxPixelSize(1600, 2), 3200);
    EXPECT_EQ(LightboxGeometry::maxPixelSize(1600, 3), 4096);
    EXPECT_EQ(LightboxGeometry::maxPixelSize(1600, 0), 1600);
    EXPECT_EQ(LightboxGeometry::maxPixelSize(-1, 2), 1);
}

// Puts an overlay in a shown window and makes real picture files for it. Most tests ask for a
// picture through ImageLightbox::present, which names no overlay, and then watch how this one
// responds.
class Lightbox : public ::testing::Test
{
protected:
    test::TempDir dir;
    QWidget window;
    // Owned by the window as its parent, so it is not deleted here. The window has to be declared
    // first.
    ImageLightboxOverlay *overlay = new ImageLightboxOverlay(&window);

    // Writes a PNG of the given size into the temporary folder and returns its file URL. A second
    // call with the same name replaces the file.
    QUrl image(const char *name, QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        const QString path = dir.filePath(QLatin1String(name));
        picture.save(path, "PNG");
        return QUrl::fromLocalFile(path);
    }
    void SetUp() override
    {
        window.resize(1200, 900);
        window.show();
    }
};

// The viewer covers the window and holds the focus: a screen reader hears a dialog, not a bare container.
TEST_F(Lightbox, ReadsAsADialogNamedForWhatItIs)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(overlay);
    EXPECT_EQ(node->role(), QAccessible::Dialog);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Image viewer"));
}

TEST_F(Lightbox, TheLatestRequestWinsAndCloseDropsALoad)
{
    // The large picture is requested first, so its load may well end after that of the small one.
    // That late result must not replace the newer request.
    const QUrl first = image("a.png", QSize(3000, 2000));
    const QUrl second = image("b.png", QSize(40, 30));
    ImageLightbox::present(first);
    ImageLightbox::present(second);
    ASSERT_TRUE(test::processEventsUntil([&] { return overlay->isVisible(); }));
    // The small picture is already visible here. The pause gives a late result for the first
    // request time to arrive before the checks.
    QTest::qWait(50);
    EXPECT_EQ(overlay->imageUrl(), second);
    EXPECT_EQ(overlay->naturalSize(), QSize(40, 30));
    EXPECT_LE(overlay->imageRect().width(), 40) << "a small image is not enlarged";

    // The spy is made after the first showing, so a count of 0 means that asking again for the
    // visible picture showed nothing anew.
    QSignalSpy shown(overlay, &ImageLightboxOverlay::shown);
    ImageLightbox::present(second);
    QTest::qWait(30);
    EXPECT_EQ(shown.count(), 0) << "the image on screen is not loaded again";

    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
    // The request is still loading when close() is called, and the wait then gives the load time
    // to finish. A load that was not dropped would open the viewer again by itself.
    ImageLightbox::present(first);
    overlay->close();
    QTest::qWait(200);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(Lightbox, OpenInImageViewerHandsTheFileOnAndABrokenFileShowsNothing)
{
    test::RecordingOpener opener;
    SharedInstance<ExternalOpener>::ScopedOverride installed(&opener);
    // No file is written under this name, so the load must fail. The empty requestedUrl below
    // marks its end; if the failed URL were kept, a repeated request could pass for one already
    // under way.
    const QUrl broken = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png")));
    ImageLightbox::present(broken);
    EXPECT_TRUE(test::processEventsUntil([&] { return overlay->requestedUrl().isEmpty(); }))
        << "the same file can be asked for again";
    EXPECT_FALSE(overlay->isVisible());

    const QUrl picture = image("c.png", QSize(200, 100));
    ImageLightbox::present(picture);
    ASSERT_TRUE(test::processEventsUntil([&] { return overlay->isVisible(); }));
    QPushButton *open = nullptr;
    // The button is identified by its accessible name, so changing that wording breaks this lookup
    // as well as what a screen reader says.
    for (QPushButton *button : overlay->findChildren<QPushButton *>())
        if (button->accessibleName() == QStringLiteral("Open in Image Viewer"))
            open = button;
    ASSERT_NE(open, nullptr);
    open->click();
    EXPECT_EQ(opener.opened, QList<QUrl>{picture});
    // Handing the picture to another program leaves the lightbox open.
    EXPECT_TRUE(overlay->isVisible());
}

TEST_F(Lightbox, ImagesComeThroughTheEmbeddersLoaderAtTheLightboxBudget)
{
    struct Asked
    {
        QString path;
        int pixels = 0;
    };
    // Static, so that the loader can reach it without a capture: captures live in the lambda
    // object, not in the coroutine's frame, and could be gone when the coroutine resumes. It
    // outlasts the test body, hence the clear().
    static std::vector<Asked> asked;
    asked.clear();
    // The returned picture has 300 x 200 pixels but claims an original of 3000 x 2000. With the
    // two sizes apart, the last check can tell which one the overlay took.
    const ThumbnailLoader loader = [](QString path, int pixels) -> QCoro::Task<std::optional<Thumbnail>> {
        asked.push_back({path, pixels});
        QImage picture(QSize(300, 200), QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        co_return Thumbnail{picture, QSizeF(3000, 2000)};
    };
    QWidget content;
    content.resize(1000, 800);
    content.show();
    // A child on the stack, declared after its parent, so it is destroyed first and the parent
    // does not try to delete it.
    ImageLightboxOverlay own(&content, loader);
    // The file does not exist, so the overlay becoming visible shows that its picture came from
    // the loader and not from disk.
    const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("never-written.png")));
    own.request(url);
    ASSERT_TRUE(test::processEventsUntil([&] { return own.isVisible(); }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().path, url.toLocalFile());
    // The budget depends on the screen: 1600 at a device pixel ratio of 1, 3200 at 2.
    EXPECT_EQ(asked.front().pixels, LightboxGeometry::maxPixelSize(1600, own.devicePixelRatioF()));
    EXPECT_EQ(own.naturalSize(), QSize(3000, 2000)) << "the frame follows the file's own size, not the thumbnail's";
}

// Backs previews with files in a temporary folder. The metadata and the fail switch are single
// values shared by all file ids, so a test sets them before it creates the preview that should see
// them.
class Attachments : public ::testing::Test
{
protected:
    test::TempDir dir;
    QString cacheDir = dir.filePath(QStringLiteral("attachments"));
    std::optional<ChatAttachmentMeta> meta;
    bool fail = false;

    // The lambdas read fail and meta through this each time they are called, so a test can change
    // the outcome of a later fetch. For the same reason a source must not outlive the fixture.
    AttachmentSource source()
    {
        return AttachmentSource{
            [this](QString fileId) -> QCoro::Task<std::optional<QString>> {
                if (fail)
                    co_return std::nullopt;
                // The path is returned whether or not a file was cached under it; a test calls
                // cache() first when the content matters.
                co_return QDir(cacheDir).filePath(fileId);
            },
            [this](QString) { return meta; },
            AttachmentFiles::copiesFolder(cacheDir),
        };
    }
    // The file is stored under its bare id with no suffix, so its name tells nothing about its
    // type. Writing the same id again replaces the content.
    void cache(const QString &fileId, const QByteArray &bytes)
    {
        QDir().mkpath(cacheDir);
        QFile file(QDir(cacheDir).filePath(fileId));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    // Also sets the shared metadata, replacing what a test had set before. The byte size of 100 is
    // nominal and does not follow the file.
    void cacheImage(const QString &fileId, QSize size, const QString &filename)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QDir().mkpath(cacheDir);
        // The format is named because the file id has no suffix from which Qt could work it out.
        picture.save(QDir(cacheDir).filePath(fileId), "PNG");
        meta = ChatAttachmentMeta{QStringLiteral("image/png"), 100, filename};
    }
};

TEST_F(Attachments, LoadingBecomesReadyWithANamedCopy)
{
    cache(QStringLiteral("f1"), "%PDF-1.4");
    // The filename has no suffix. The local copy gets .pdf from the MIME type and lies in a folder
    // named after the file id, which gives the ending /f1/report.pdf.
    meta = ChatAttachmentMeta{QStringLiteral("application/pdf"), 8, QStringLiteral("report")};
    AttachmentPreview preview(QStringLiteral("f1"), source());
    ASSERT_TRUE(test::processEventsUntil([&] { return preview.state() == AttachmentPreview::State::ready; }));
    EXPECT_TRUE(preview.localPath().endsWith(QStringLiteral("/f1/report.pdf")));
    // A separate wait, because the ready state does not mean that the save button has been created
    // yet.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return preview.findChild<QWidget *>(QStringLiteral("attachmentSave")) != nullptr; }));
    EXPECT_EQ(preview.findChild<QWidget *>(QStringLiteral("attachmentSave"))->accessibleName(),
              QStringLiteral("Save\u2026"));

    test::RecordingOpener opener;
    SharedInstance<ExternalOpener>::ScopedOverride installed(&opener);
    preview.open();
    // Other programs are handed the named copy, not the cached file whose name is a bare id.
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(preview.localPath())});
}

TEST_F(Attachments, AnImageOpensInTheLightbox)
{
    cacheImage(QStringLiteral("img"), QSize(20, 10), QStringLiteral("shot"));
    AttachmentPreview preview(QStringLiteral("img"), source());
    ASSERT_TRUE(test::processEventsUntil([&] { return preview.state() == AttachmentPreview::State::ready; }));
    // The fixture has no overlay, so the request is caught at the signal that ImageLightbox emits
    // for it.
    QSignalSpy requested(&ImageLightbox::shared(), &ImageLightbox::presentRequested);
    preview.open();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.first().first().toUrl(), QUrl::fromLocalFile(preview.localPath()));
    EXPECT_TRUE(preview.localPath().endsWith(QStringLiteral("shot.png")));
}

TEST_F(Attachments, AShownImageEndsOnItsPictureNotTheSpinner)
{
    cacheImage(QStringLiteral("photo"), QSize(960, 640), QStringLiteral("whiteboard"));
    QWidget window;
    auto *preview = new AttachmentPreview(QStringLiteral("photo"), source(), &window);
    window.resize(660, 500);
    window.show();
    // The image widget is looked up anew on each pass because it may not exist yet. Any state but
    // loading ends the wait, so a failed picture shows up in the check below instead of as a
    // timeout.
    ASSERT_TRUE(test::processEventsUntil([&] {
        auto *image = preview->findChild<ThumbnailImage *>(QStringLiteral("attachmentImage"));
        return image && image->state() != ThumbnailImage::State::loading;
    }));
    auto *image = preview->findChild<ThumbnailImage *>(QStringLiteral("attachmentImage"));
    EXPECT_EQ(image->state(), ThumbnailImage::State::shown);
}

// Over a picture the save button lies inside its corner on a ground of its own, so a dark (or here, red)
// picture cannot swallow the glyph.
TEST_F(Attachments, TheSaveButtonOverAPictureHasItsOwnGround)
{
    cacheImage(QStringLiteral("photo"), QSize(960, 640), QStringLiteral("whiteboard"));
    QWidget window;
    auto *preview = new AttachmentPreview(QStringLiteral("photo"), source(), &window);
    window.resize(660, 500);
    window.show();
    ASSERT_TRUE(test::processEventsUntil([&] {
        auto *image = preview->findChild<ThumbnailImage *>(QStringLiteral("attachmentImage"));
        return image && image->state() == ThumbnailImage::State::shown;
    }));
    QTest::qWait(5); // the queued placing of the save button
    const auto *image = preview->findChild<ThumbnailImage *>(QStringLiteral("attachmentImage"));
    const auto *save = preview->findChild<QWidget *>(QStringLiteral("attachmentSave"));
    ASSERT_NE(save, nullptr);
    // Covers the picture as drawn, from the widget's top left corner with pictureSize, which may
    // be smaller than the widget. Both rectangles are in the preview's coordinates so that they
    // can be compared.
    const QRect picture(image->mapTo(preview, QPoint()), image->pictureSize()->toSize());
    const QRect saveArea(save->mapTo(preview, QPoint()), save->size());
    EXPECT_TRUE(picture.adjusted(2, 2, -2, -2).contains(saveArea)) << "inside the picture's corner, clear of its edge";
    const QImage shot = preview->grab().toImage();
    // The grabbed image is in device pixels while widget geometry is in logical ones, so the
    // sample point is multiplied by this. At a ratio of 2, a point at (100, 20) is read at (200,
    // 40).
    const qreal ratio = shot.devicePixelRatio();
    // Beside the glyph, inside the button: the button's ground, not the picture.
    const QColor beside = shot.pixelColor(QPointF(saveArea.center().x(), saveArea.top() + 3).toPoint() * ratio);
    EXPECT_NE(beside, QColor(Qt::red)) << "the glyph has no ground of its own";
}

TEST_F(Attachments, AFailedFetchShowsADimmedChipWithoutSave)
{
    // The fetch returns nullopt, and meta is left unset, so the chip has neither a file nor a name
    // to show.
    fail = true;
    AttachmentPreview preview(QStringLiteral("f2"), source());
    ASSERT_TRUE(test::processEventsUntil([&] { return preview.state() == AttachmentPreview::State::failed; }));
    QTest::qWait(10);
    QWidget *chip = preview.findChild<QWidget *>(QStringLiteral("attachmentFileChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->property("dimmed").toBool());
    // There is no local file to save, so the button must not exist.
    EXPECT_EQ(preview.findChild<QWidget *>(QStringLiteral("attachmentSave")), nullptr);
    EXPECT_EQ(preview.displayName(), QStringLiteral("Attachment")) << "no metadata: the fallback name";
    // It says it failed, and Retry fetches it again.
    const auto *failure = preview.findChild<QLabel *>(QStringLiteral("attachmentFailure"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->text().contains(QStringLiteral("Couldn't load")));
    auto *retry = preview.findChild<QAbstractButton *>(QStringLiteral("attachmentRetry"));
    ASSERT_TRUE(retry);
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_FALSE(retry->accessibleName().isEmpty());
    // Both changes come before the click, because the fetch that Retry starts reads the switch and
    // then the file. The preview must go from failed to ready without being rebuilt.
    fail = false;
    cache(QStringLiteral("f2"), "now here");
    retry->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return preview.state() == AttachmentPreview::State::ready; }));
}

TEST_F(Attachments, AChipWithoutASizeCentresItsNameBesideTheIcon)
{
    // A file that arrived with nothing known of it: no size, so no empty line under the name.
    cache(QStringLiteral("bare"), "bytes");
    AttachmentPreview preview(QStringLiteral("bare"), source());
    preview.show();
    ASSERT_TRUE(test::processEventsUntil([&] {
        return preview.state() == AttachmentPreview::State::ready
            && preview.findChild<QWidget *>(QStringLiteral("attachmentFileChip"));
    }));
    QTest::qWait(5);
    const auto *name = preview.findChild<QLabel *>(QStringLiteral("attachmentName"));
    const auto *icon = preview.findChild<QLabel *>(QStringLiteral("attachmentIcon"));
    ASSERT_TRUE(name && icon);
    const auto *size = preview.findChild<QLabel *>(QStringLiteral("attachmentSize"));
    // Either form is accepted: no size label at all, or one that is hidden.
    EXPECT_FALSE(size && size->isVisibleTo(&preview));
    // The line height is used to find where the text sits inside a label that may be taller. For a
    // label at y 10 with height 40 and a line height of 16, centred text spans 22 to 37 with its
    // middle at 29, whereas text at the top would have it at 17.
    const QFontMetrics metrics(name->font());
    const QRect nameArea(name->mapTo(&preview, QPoint()), name->size());
    const QRect iconArea(icon->mapTo(&preview, QPoint()), icon->size());
    // Where the text's ink sits, whatever height the label was given.
    const int inkMiddle
        = QStyle::alignedRect(Qt::LeftToRight, name->alignment(), QSize(nameArea.width(), metrics.height()), nameArea)
              .center()
              .y();
    EXPECT_NEAR(inkMiddle, iconArea.center().y(), 2);
}

TEST_F(Attachments, AFileChipShowsATypeIconAndKeepsTheSaveButtonOffItsText)
{
    // A desktop without an icon theme, as under a bare X server: the chip still shows its type.
    const QStringList themePaths = QIcon::themeSearchPaths();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    const QString theme = QIcon::themeName();
    // Icon paths and theme belong to the whole process. The guard puts them back even when a
    // failed ASSERT returns early, so later tests keep their icons.
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(themePaths);
        QIcon::setFallbackSearchPaths(fallbackPaths);
        QIcon::setThemeName(theme);
    });
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("no-such-theme"));

    const struct
    {
        const char *name;
        bool fails;
    } rows[] = {{"a file that arrived", false}, {"a failed fetch", true}};
    cache(QStringLiteral("zip"), "PK\x03\x04 not much of an archive");
    // The long filename makes the text press towards the save button. The size is nominal and much
    // larger than the bytes written.
    meta = ChatAttachmentMeta{QStringLiteral("application/zip"), 48213,
                              QStringLiteral("quarterly-review-with-appendices.zip")};
    for (const auto &row : rows) {
        fail = row.fails;
        AttachmentPreview preview(QStringLiteral("zip"), source());
        preview.show();
        // Failure is an end state too, so the wait accepts anything but loading and then needs the
        // chip to exist.
        ASSERT_TRUE(test::processEventsUntil([&] {
            return preview.state() != AttachmentPreview::State::loading
                && preview.findChild<QWidget *>(QStringLiteral("attachmentFileChip"));
        })) << row.name;
        QTest::qWait(5); // the queued placing of the save button
        const auto *icon = preview.findChild<QLabel *>(QStringLiteral("attachmentIcon"));
        ASSERT_NE(icon, nullptr) << row.name;
        EXPECT_FALSE(icon->pixmap().isNull()) << row.name;
        const auto *save = preview.findChild<QWidget *>(QStringLiteral("attachmentSave"));
        // The save button must be there for the file that arrived and missing for the failed one.
        ASSERT_EQ(save != nullptr, !row.fails) << row.name;
        // The checks after this compare positions with the button, which the failed row does not
        // have.
        if (!save)
            continue;
        const QRect saveArea(save->mapTo(&preview, QPoint()), save->size());
        for (const char *text : {"attachmentName", "attachmentSize"}) {
            const auto *label = preview.findChild<QLabel *>(QLatin1String(text));
            ASSERT_NE(label, nullptr) << row.name << ", " << text;
            const QRect textArea(label->mapTo(&preview, QPoint()), label->size());
            EXPECT_FALSE(saveArea.intersects(textArea)) << row.name << ", " << text << ": the save button lies over it";
        }
        const auto *chip = preview.findChild<QWidget *>(QStringLiteral("attachmentFileChip"));
        const QRect chipArea(chip->mapTo(&preview, QPoint()), chip->size());
        EXPECT_TRUE(chipArea.contains(saveArea)) << row.name << ": the save button lies over the chip's corner";
        EXPECT_NEAR(saveArea.center().y(), chipArea.center().y(), 1) << row.name << ": centred on the chip's row";
    }
}

// What the preview showed while the file was fetched goes when the fetch ends, as it ends.
TEST_F(Attachments, ThePlaceholderLeavesWithTheFetch)
{
    cache(QStringLiteral("t2"), "a short note\n");
    const struct
    {
        const char *name;
        bool fails;
        AttachmentPreview::State state;
    } rows[]
        = {{"failed", true, AttachmentPreview::State::failed}, {"a text file", false, AttachmentPreview::State::ready}};
    for (const auto &row : rows) {
        fail = row.fails;
        meta = ChatAttachmentMeta{QStringLiteral("text/plain"), 13, QStringLiteral("notes.txt")};
        AttachmentPreview preview(QStringLiteral("t2"), source());
        preview.resize(420, 200);
        preview.show();
        ASSERT_TRUE(test::processEventsUntil([&] { return preview.state() == row.state; })) << row.name;
        // One round of events, not a timed wait: a placeholder that lingers after the state has
        // changed would still be counted below.
        QApplication::processEvents();
        QStringList shown;
        // Looks at direct children alone, since the content has nested widgets of its own. Exactly
        // one may be visible in either end state, and the names of those found are printed on
        // failure.
        for (const QWidget *child : preview.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                shown << child->objectName();
        }
        EXPECT_EQ(shown.size(), 1) << row.name << ": " << qPrintable(shown.join(u','));
    }
}

TEST_F(Attachments, ATextFileShowsItsSnippetAndTheTruncationLine)
{
    QByteArray lines;
    // Sixty lines of five bytes make a file of just 300 bytes, so it is the number of lines that
    // causes the cut.
    for (int i = 0; i < 60; ++i)
        lines += "line\n";
    cache(QStringLiteral("t1"), lines);
    meta = ChatAttachmentMeta{QStringLiteral("text/plain"), lines.size(), QStringLiteral("notes")};
    AttachmentPreview preview(QStringLiteral("t1"), source());
    ASSERT_TRUE(test::processEventsUntil([&] {
        auto *more = preview.findChild<QLabel *>(QStringLiteral("attachmentTruncated"));
        // The preview is never shown, so isVisible() would stay false. isHidden() tells whether
        // the label itself was hidden.
        return more && !more->isHidden();
    }));
    // 49 line breaks mean that 50 of the 60 lines are shown.
    EXPECT_EQ(preview.findChild<QLabel *>(QStringLiteral("attachmentSnippet"))->text().count(u'\n'), 49);
}

TEST_F(Attachments, APdfShowsOnePageAndOneThatDoesNotOpenAnEmptyPage)
{
    // The PDF writer opens its file itself rather than through cache(), so the folder has to be
    // made first.
    QDir().mkpath(cacheDir);
    {
        // The inner scope completes the file before a preview reads it: the painter, declared
        // last, is destroyed first and ends the document, then the writer goes.
        QPdfWriter writer(QDir(cacheDir).filePath(QStringLiteral("good")));
        QPainter page(&writer);
        page.drawText(QPoint(100, 100), QStringLiteral("Page one"));
        writer.newPage();
        page.drawText(QPoint(100, 100), QStringLiteral("Page two"));
    }
    // The bytes start like a PDF but hold no document, so the type looks right and the failure
    // comes when the file is opened.
    cache(QStringLiteral("bad"), "%PDF-1.4 and nothing else");
    const struct
    {
        const char *name;
        const char *fileId;
        int pages;
    } rows[] = {{"a document of two pages", "good", 2}, {"bytes that are no document", "bad", 0}};
    for (const auto &row : rows) {
        // Both rows are declared as PDF, so both get a page view; the damaged one reports 0 pages.
        meta = ChatAttachmentMeta{QStringLiteral("application/pdf"), 900, QStringLiteral("Report")};
        AttachmentPreview preview(QString::fromLatin1(row.fileId), source());
        preview.show();
        ASSERT_TRUE(test::processEventsUntil([&] { return preview.findChild<PdfPagePreview *>() != nullptr; }))
            << row.name;
        const auto *pdf = preview.findChild<PdfPagePreview *>();
        EXPECT_EQ(pdf->pageCount(), row.pages) << row.name;
        EXPECT_TRUE(pdf->showsOnePageAtATime()) << row.name;
        EXPECT_FALSE(pdf->pageView()->accessibleName().isEmpty()) << row.name;
        const QWidget *frame = preview.findChild<QWidget *>(QStringLiteral("attachmentMediaFrame"));
        ASSERT_NE(frame, nullptr) << row.name;
        // The frame has the same size for both rows, so a document that does not open takes as
        // much room as one that does.
        EXPECT_EQ(frame->size(), QSize(360, 400)) << row.name;
        const auto *caption = preview.findChild<QLabel *>(QStringLiteral("attachmentCaption"));
        ASSERT_NE(caption, nullptr) << row.name;
        EXPECT_EQ(caption->text(), QStringLiteral("Report")) << row.name;
        EXPECT_GT(caption->mapTo(&preview, QPoint()).y(), frame->mapTo(&preview, QPoint()).y())
            << "the caption is under the page";
    }
}

TEST_F(Attachments, MediaGetsAPlayerOnlyWhereTheMachineCanDecode)
{
    // A machine without a decoding backend shows the video as a file chip; one with a backend shows the
    // player. Neither makes a player it cannot use.
    const bool decodes = VideoPreview::backendAvailable();
    // The bytes are no video although the metadata says so. A backend can therefore accept the
    // type and then refuse the content, which the checks below allow for.
    cache(QStringLiteral("v1"), "these bytes are not a video");
    meta = ChatAttachmentMeta{QStringLiteral("video/mp4"), 27, QStringLiteral("demo.mp4")};
    AttachmentPreview video(QStringLiteral("v1"), source());
    video.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return video.state() == AttachmentPreview::State::ready; }));
    // Time for a backend to refuse the file and for the preview to fall back to the chip.
    QTest::qWait(20);
    if (decodes) {
        const QWidget *frame = video.findChild<QWidget *>(QStringLiteral("attachmentMediaFrame"));
        ASSERT_TRUE(frame != nullptr || video.findChild<QWidget *>(QStringLiteral("attachmentFileChip")) != nullptr)
            << "a player, or the chip once the backend refused the file";
        // The frame is missing when the backend has already refused the bytes, and then the chip's
        // text is what gets checked.
        if (frame) {
            EXPECT_EQ(frame->size(), QSize(420, 236));
            EXPECT_FALSE(
                frame->findChild<QWidget *>(QStringLiteral("attachmentVideoPlay"))->accessibleName().isEmpty());
        }
    } else {
        EXPECT_NE(video.findChild<QWidget *>(QStringLiteral("attachmentFileChip")), nullptr);
        EXPECT_EQ(video.findChild<VideoPreview *>(), nullptr);
    }
    // A clip shown as a chip says it cannot be played here, so it never reads as a plain file.
    if (const auto *chip = video.findChild<QWidget *>(QStringLiteral("attachmentFileChip"))) {
        EXPECT_TRUE(chip->findChild<QLabel *>(QStringLiteral("attachmentSize"))
                        ->text()
                        .contains(QStringLiteral("can't play here")));
    }
    EXPECT_NE(video.findChild<QWidget *>(QStringLiteral("attachmentSave")), nullptr) << "the file can still be saved";
    test::RecordingOpener opener;
    SharedInstance<ExternalOpener>::ScopedOverride installed(&opener);
    // A video goes to the external opener even where a player exists, and as the local copy.
    video.open();
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(video.localPath())});
}

TEST_F(Attachments, AMemoPlaysFromARoundControlOrSaysWhyItCannot)
{
    // Where the machine decodes, a memo it reads gets the accent's round Play; one it cannot read says so
    // beside its size, as a clip does, instead of a Play that does nothing.
    const bool decodes = VideoPreview::backendAvailable();
    // One file holds a real, silent recording and the other bytes that cannot be decoded. Both
    // share the metadata below, so any difference between the previews comes from the content.
    cache(QStringLiteral("a1"), fixtures::silentWave());
    cache(QStringLiteral("a2"), "these bytes are not audio");
    meta = ChatAttachmentMeta{QStringLiteral("audio/mpeg"), 25, QStringLiteral("memo.mp3")};
    AttachmentPreview memo(QStringLiteral("a1"), source());
    AttachmentPreview damaged(QStringLiteral("a2"), source());
    memo.show();
    damaged.show();
    // Gives an empty text while the label does not exist yet, so it can be called inside the wait.
    const auto sizeText = [](const AttachmentPreview &preview) {
        const auto *size = preview.findChild<QLabel *>(QStringLiteral("attachmentSize"));
        return size ? size->text() : QString();
    };
    const QString cantPlay = QStringLiteral("can't play here, save it to listen");
    // With a backend, the damage is found out only by trying to decode, possibly after the ready
    // state, so the wait includes the text that reports it.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return memo.state() == AttachmentPreview::State::ready && damaged.state() == AttachmentPreview::State::ready
            && (!decodes || sizeText(damaged).contains(cantPlay));
    }));
    // Leaves time for the good memo to be turned down as well, which would add the same text to
    // its size line.
    QTest::qWait(50);
    const auto *name = memo.findChild<QLabel *>(QStringLiteral("attachmentName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("memo.mp3"));
    EXPECT_TRUE(sizeText(damaged).contains(cantPlay));
    EXPECT_EQ(damaged.findChild<QWidget *>(QStringLiteral("attachmentPlay")), nullptr);
    // Without a backend the good recording gets no Play either, and the drawing checks below have
    // nothing to look at.
    if (!decodes) {
        EXPECT_EQ(memo.findChild<QWidget *>(QStringLiteral("attachmentPlay")), nullptr);
        return;
    }
    EXPECT_FALSE(sizeText(memo).contains(cantPlay));
    auto *play = memo.findChild<QToolButton *>(QStringLiteral("attachmentPlay"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->accessibleName(), QStringLiteral("Play"));
    // Two points tell a disc from a square. In a button of 40 x 40, (20, 36) is 16 from the centre
    // and inside the disc, below the glyph, while the corner (0, 0) lies outside it.
    const QImage drawn = memo.grab().toImage();
    const QPoint corner = play->mapTo(&memo, QPoint());
    EXPECT_EQ(drawn.pixelColor(corner + QPoint(play->width() / 2, play->height() * 9 / 10)).rgb(),
              AppColor::accent().rgb());
    EXPECT_NE(drawn.pixelColor(corner).rgb(), AppColor::accent().rgb()) << "round, not a square";
}

TEST_F(Attachments, ImagesComeThroughTheEmbeddersThumbnailsAndFallBackToTheChip)
{
    // Static for the sake of the loader, a coroutine lambda that captures nothing. It reads
    // decodes when it is called, so each row sets that before making its preview.
    static std::vector<int> budgets;
    static bool decodes = true;
    budgets.clear();
    const ThumbnailLoader loader = [](QString, int pixels) -> QCoro::Task<std::optional<Thumbnail>> {
        budgets.push_back(pixels);
        if (!decodes)
            co_return std::nullopt;
        QImage picture(QSize(1240, 620), QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        co_return Thumbnail{picture, QSizeF(4000, 2000)};
    };
    cache(QStringLiteral("img"), "whatever the loader makes of it");
    meta = ChatAttachmentMeta{QStringLiteral("image/png"), 100, QStringLiteral("shot")};
    const struct
    {
        const char *name;
        bool decodes;
    } rows[] = {{"decoded", true}, {"not decodable", false}};
    for (const auto &row : rows) {
        decodes = row.decodes;
        // The fixture's source leaves thumbnails unset, so the loader is added to a copy of it for
        // this test.
        AttachmentSource withThumbnails = source();
        withThumbnails.thumbnails = loader;
        AttachmentPreview preview(QStringLiteral("img"), withThumbnails);
        preview.show();
        ASSERT_TRUE(test::processEventsUntil([&] {
            const auto *image = preview.findChild<ThumbnailImage *>();
            return image && image->state() != ThumbnailImage::State::loading;
        })) << row.name;
        const auto *image = preview.findChild<ThumbnailImage *>();
        // The pixels asked for follow from a side of 620 and the screen's ratio, not from the size
        // of the file.
        EXPECT_EQ(image->lastRequestedPixels(), ThumbnailDecoder::maxPixelSize(620, image->devicePixelRatioF()))
            << row.name;
        if (row.decodes) {
            // A drawn size must exist and stay within 620 on its longer side. The thumbnail has
            // 1240 x 620 pixels, so it has to be scaled down, which gives 620 x 310 if it fills
            // that side.
            ASSERT_TRUE(image->pictureSize()) << row.name;
            EXPECT_LE(std::max(image->pictureSize()->width(), image->pictureSize()->height()), 620) << row.name;
        } else {
            EXPECT_EQ(image->state(), ThumbnailImage::State::failed) << row.name;
            // The chip is looked for inside the image widget, which stays in place and holds it as
            // its fallback.
            EXPECT_NE(image->findChild<QWidget *>(QStringLiteral("attachmentFileChip")), nullptr) << row.name;
        }
    }
    // Makes sure the loader was really called, so the checks above are not about pictures from
    // elsewhere.
    EXPECT_FALSE(budgets.empty());
}

// A collapsed text that is cut off ends its last shown line in an ellipsis, for a long paragraph and for
// a paragraph that fits its lines whole with more paragraphs after it; expanded it shows every word.
TEST(ExpandableText, ACutOffTextEndsInAnEllipsis)
{
    QString paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += QStringLiteral("word%1 ").arg(i);
    const struct
    {
        const char *name;
        QString text;
    } rows[] = {{"one long paragraph", paragraph.trimmed()},
                {"short paragraphs", QStringLiteral("First line\nSecond line\nThird line\nFourth line")}};
    for (const auto &row : rows) {
        ExpandableText text(row.text, 2, AppFont::geist(13), Qt::black);
        text.resize(200, 400);
        text.show();
        // Whether the text is cut off depends on the width it gets, so layout and resize events
        // have to run before isTruncated() is asked.
        QApplication::processEvents();
        ASSERT_TRUE(text.isTruncated()) << row.name;
        const auto *body = text.findChild<QLabel *>(QStringLiteral("expandableTextBody"));
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->text().endsWith(QChar(0x2026))) << row.name << ": " << qPrintable(body->text());
        // The text set on the label is the shortened one, and at this width it must need no more
        // height than the label has; the extra pixel allows for rounding.
        EXPECT_LE(body->heightForWidth(body->width()), body->height() + 1)
            << row.name << ": the shortened text fits the collapsed lines";
        text.toggleButton()->click();
        QApplication::processEvents();
        // The full text comes back unchanged, line breaks included and without the ellipsis.
        EXPECT_EQ(body->text(), row.text) << row.name;
    }
}

TEST(ExpandableText, TheButtonShowsOnlyWhenTheTextIsCutOff)
{
    const QFont font = AppFont::geist(13);
    ExpandableText shortText(QStringLiteral("fits"), 3, font, Qt::black);
    shortText.resize(300, 200);
    shortText.show();
    QApplication::processEvents();
    EXPECT_FALSE(shortText.toggleButton()->isVisible());

    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("word%1 ").arg(i);
    ExpandableText text(longText, 2, font, Qt::black);
    text.resize(200, 400);
    text.show();
    QApplication::processEvents();
    ASSERT_TRUE(text.isTruncated());
    EXPECT_TRUE(text.toggleButton()->isVisible());
    EXPECT_EQ(text.toggleButton()->text(), QStringLiteral("Expand"));
    EXPECT_EQ(text.toggleButton()->accessibleDescription(), QStringLiteral("Shows the full text"));
    text.toggleButton()->click();
    EXPECT_EQ(text.toggleButton()->text(), QStringLiteral("Collapse"));
    EXPECT_TRUE(text.isExpanded());
    // At this width the long text fits into two lines, so nothing would be cut off any more. The
    // button has to stay even so, or an expanded text could not be collapsed.
    text.resize(5000, 400);
    QApplication::processEvents();
    EXPECT_TRUE(text.toggleButton()->isVisible()) << "Collapse stays while expanded";
    // Collapsing at the new width measures the text again; it fits, and the button goes.
    text.toggleButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(text.toggleButton()->isVisible()) << "wide enough to fit: no button while collapsed";
}

} // namespace

// The save button lies in a row's trailing corner: what the row says (a text file's caption with a short
// name and one longer than the snippet is wide, a voice memo's name, size and player) stays clear of it.
TEST_F(Attachments, ARowsTextKeepsClearOfTheSaveButton)
{
    // The parts are object names that must exist for the row, each checked against the save
    // button. The first two are also checked against each other, so every row needs at least two.
    const struct
    {
        const char *id;
        QByteArray bytes;
        ChatAttachmentMeta meta;
        std::vector<const char *> parts;
    } rows[] = {
        {"t3",
         "a short note\n",
         {QStringLiteral("text/plain"), 4200, QStringLiteral("notes.txt")},
         {"attachmentCaption", "attachmentSize"}},
        {"t3",
         "a short note\n",
         {QStringLiteral("text/plain"), 4200,
          QStringLiteral("minutes-of-the-quarterly-planning-meeting-with-every-appendix.txt")},
         {"attachmentCaption", "attachmentSize"}},
        {"a2",
         fixtures::silentWave(),
         {QStringLiteral("audio/mpeg"), 930000, QStringLiteral("Voice memo.mp3")},
         VideoPreview::backendAvailable()
             ? std::vector<const char *>{"attachmentName", "attachmentSize", "attachmentPlay"}
             : std::vector<const char *>{"attachmentName", "attachmentSize"}},
        // Its size line grows by why it can't play.
        {"a3",
         "these bytes are not audio",
         {QStringLiteral("audio/mpeg"), 930000, QStringLiteral("Voice memo.mp3")},
         {"attachmentName", "attachmentSize"}},
    };
    for (const auto &row : rows) {
        const QString name = row.meta.filename.value_or(QString());
        // The first two rows share an id. The file is simply written again, and each preview is
        // gone before the next row starts.
        cache(QLatin1String(row.id), row.bytes);
        meta = row.meta;
        AttachmentPreview preview(QLatin1String(row.id), source());
        preview.show();
        // Audio that does not begin with the RIFF mark of a WAV file is the damaged kind. Its size
        // line grows when the reason is added, so the wait includes that text; measuring earlier
        // would test the short line.
        const bool damagedAudio
            = row.meta.mimeType.startsWith(QLatin1String("audio/")) && !row.bytes.startsWith("RIFF");
        ASSERT_TRUE(test::processEventsUntil([&] {
            const auto *size = preview.findChild<QLabel *>(QStringLiteral("attachmentSize"));
            return preview.findChild<QWidget *>(QStringLiteral("attachmentSave"))
                && (!damagedAudio || (size && size->text().contains(QStringLiteral("can't play"))));
        })) << qPrintable(name);
        QTest::qWait(5); // the queued placing of the save button
        // A missing widget gives a null rectangle, which intersects nothing and would pass the
        // overlap check unnoticed. That is why each part is first required to have an area.
        const auto area = [&](const char *objectName) {
            const auto *widget = preview.findChild<QWidget *>(QLatin1String(objectName));
            return widget ? QRect(widget->mapTo(&preview, QPoint()), widget->size()) : QRect();
        };
        const QRect save = area("attachmentSave");
        for (const char *part : row.parts) {
            ASSERT_FALSE(area(part).isEmpty()) << qPrintable(name) << ", " << part;
            EXPECT_FALSE(save.intersects(area(part))) << qPrintable(name) << ", " << part << ": under the save button";
        }
        // The first two parts must not overlap each other either, for instance a long caption
        // running into the size beside it.
        EXPECT_FALSE(area(row.parts[0]).intersects(area(row.parts[1]))) << qPrintable(name);
    }
}
