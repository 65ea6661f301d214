#include "app/Main/Thread/AttachmentPreview.h"
#include "app/Main/Thread/DriveFileChip.h"
#include "app/Main/Thread/ExpandableText.h"
#include "app/Main/Thread/ImageLightbox.h"
#include "app/Main/Thread/LinkPreviewCard.h"
#include "app/Main/Thread/MarkdownMessageView.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/LinkPreview/LinkMetadataCache.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/DesignFixtures.h"
#include "tools/gallery/fixtures/NeverEnding.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

// One text serves both the wide and the narrow entry, so it holds the cases that depend on width:
// a table with left, centred and right columns, a nested list, and an address with no spaces to
// break at.
const QString markdownReply = QStringLiteral(
    "# Launch plan\n"
    "Here is where things stand for **Thursday**, with the `deploy` step last.\n\n"
    "## Steps\n"
    "1. Freeze the branch\n"
    "2. Run the *full* suite\n"
    "   - on both machines\n"
    "3. ~~Email the list~~ Post in the channel\n\n"
    "> Keep the old build around until Friday.\n\n"
    "```\n./scripts/release --channel stable\n```\n\n"
    "| Step | Owner | Minutes |\n"
    "|:-----|:-----:|--------:|\n"
    "| Freeze | Sam | 5 |\n"
    "| Suite | Priya | 40 |\n"
    "| Deploy | Lee | 12 |\n\n"
    "---\n"
    "Notes: "
    "https://docs.quillstead.test/releases/2026/december/launch-checklist-with-a-very-long-address-that-wraps\n");

// A drawn picture stands in for a photo: a ground with a round sun.
QImage drawnPicture(QSize size, const QColor &ground, const QColor &sun)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    // The sun is sized from the height and placed from both sides. At 960 by 640 it is 256 across
    // with its corner at (576, 96), so it ends at 832. In a square picture it just touches the
    // right edge, since 0.6 + 0.4 = 1; a picture taller than wide would cut it off.
    const qreal diameter = size.height() * 0.4;
    painter.drawEllipse(QRectF(size.width() * 0.6, size.height() * 0.15, diameter, diameter));
    return image;
}

MarkdownMessageView *markdown(const QString &text)
{
    auto *view = new MarkdownMessageView;
    view->setContent(text, AppFont::geist(14), AppColor::fg(), AppColor::accent());
    return view;
}

// Pages of the stand-in site: one with a picture and an icon, one with a title only, one unreachable.
const QUrl richPage(QStringLiteral("https://pages.quillstead.test/launch"));
// Compared by exact address in fixturePage, so a changed path here needs no other edit, while an
// address typed out elsewhere would have to match it in full.
const QUrl titleOnlyPage(QStringLiteral("https://pages.quillstead.test/notes"));
const QUrl unreachablePage(QStringLiteral("https://unreachable.quillstead.test/lost"));
const QUrl pagePicture(QStringLiteral("https://pages.quillstead.test/og.png"));
const QUrl pageIcon(QStringLiteral("https://pages.quillstead.test/icon.png"));

// Answers from the address alone and without waiting, so a preview gets the same result on each
// run.
QCoro::Task<std::optional<LinkMetadata>> fixturePage(QUrl url, CancellationToken)
{
    if (url == richPage)
        co_return LinkMetadata{url, QStringLiteral("Launch checklist — Quillstead"), pagePicture, pageIcon};
    if (url == titleOnlyPage)
        co_return LinkMetadata{url, QStringLiteral("Release notes"), {}, {}};
    // unreachablePage is not tested for by name: it ends here like any address other than the two
    // above.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QImage>> fixturePicture(QUrl url, int maxPixels)
{
    // Any address but the icon's gets the wide picture, so this function never reports a missing
    // one.
    const bool icon = url == pageIcon;
    const QImage image = icon ? drawnPicture(QSize(64, 64), AppColor::accent(), AppColor::paper())
                              : drawnPicture(QSize(1200, 630), CardHue::browser(), CardHue::reminder());
    // The box is cut to the picture's own size first, so the picture is shrunk when needed but
    // never enlarged. With maxPixels 600 the wide picture goes from 1200 by 630 to 600 by 315;
    // with 2000 it stays as it is.
    co_return image.scaled(QSize(maxPixels, maxPixels).boundedTo(image.size()), Qt::KeepAspectRatio);
}

void installFixturePages()
{
    static LinkMetadataCache cache(&fixturePage); // lives as long as the gallery
    // The shared instance is given a pointer, so the cache has to be static. It is set for good
    // rather than for a scope, because the preview cards are built long after registration.
    SharedInstance<LinkMetadataCache>::set(&cache);
}

// The photo the attachment entries show, and the picture its lightbox opens.
QImage whiteboardPicture()
{
    return drawnPicture(QSize(960, 640), CardHue::browser(), CardHue::reminder());
}

// The cached files the attachment entries show, written once into a folder that lives as long as the
// gallery.
class AttachmentFixtures
{
public:
    // The first call creates the folder and writes the files; later calls reuse them. The
    // temporary folder is removed when this static is destroyed at exit.
    static AttachmentFixtures &shared()
    {
        static AttachmentFixtures fixtures;
        return fixtures;
    }

    // Builds the callbacks an attachment card uses to get its file and its metadata. They capture
    // nothing and go through shared(), so they do not depend on the source object that carries
    // them. With neverAnswers the file request stays open, while the metadata is still available.
    AttachmentSource source(bool neverAnswers = false)
    {
        AttachmentSource source;
        if (neverAnswers) {
            source.ensureCached = [](QString) -> QCoro::Task<std::optional<QString>> {
                co_await fixtures::neverEnding();
                co_return std::nullopt;
            };
        } else {
            source.ensureCached = [](QString fileId) -> QCoro::Task<std::optional<QString>> {
                const QString path = shared().path(fileId);
                // A file that is not there gives nullopt, which is how "gone" fails: it has
                // metadata below, but the constructor writes no file for it.
                if (!QFile::exists(path))
                    co_return std::nullopt;
                co_return path;
            };
        }
        source.meta = [](QString fileId) -> std::optional<ChatAttachmentMeta> {
            // The sizes are what the card is told, not what is on disk: "clip" claims 4800000
            // bytes, and its file holds 18. Editing a file's content therefore does not change the
            // size shown.
            const QHash<QString, ChatAttachmentMeta> metas{
                {QStringLiteral("photo"), {QStringLiteral("image/png"), 184320, QStringLiteral("whiteboard.png")}},
                {QStringLiteral("report"),
                 {QStringLiteral("application/pdf"), 52000, QStringLiteral("Quarterly report")}},
                {QStringLiteral("clip"), {QStringLiteral("video/mp4"), 4800000, QStringLiteral("demo.mp4")}},
                {QStringLiteral("memo"), {QStringLiteral("audio/mpeg"), 930000, QStringLiteral("Voice memo.mp3")}},
                {QStringLiteral("memo-damaged"),
                 {QStringLiteral("audio/mpeg"), 410000, QStringLiteral("Call recording.mp3")}},
                {QStringLiteral("notes"), {QStringLiteral("text/plain"), 4200, QStringLiteral("notes.txt")}},
                {QStringLiteral("bundle"), {QStringLiteral("application/zip"), 2400000, QStringLiteral("assets.zip")}},
                {QStringLiteral("gone"), {QStringLiteral("application/pdf"), 1000, QStringLiteral("Contract.pdf")}},
            };
            const auto found = metas.constFind(fileId);
            // "unknown" ends here: the reverse of "gone", it has a file but no metadata.
            if (found == metas.constEnd())
                return std::nullopt;
            return *found;
        };
        source.copiesRoot = AttachmentFiles::copiesFolder(m_cache);
        return source;
    }

private:
    AttachmentFixtures()
        : m_cache(m_root.filePath(QStringLiteral("attachments")))
    {
        // Needed before any write, because filePath only composes a name and neither QImage nor
        // QFile creates missing folders.
        QDir().mkpath(m_cache);
        // The format is named because the file is called just "photo". Without a suffix, Qt could
        // not tell which format to write.
        whiteboardPicture().save(path(QStringLiteral("photo")), "PNG");

        QPdfWriter pdf(path(QStringLiteral("report")));
        // Set before the painter starts, since that is when the first page is laid out. The
        // rectangles below are fractions of the page's width and height, so they follow the page
        // size.
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter page(&pdf);
        QFont title = AppFont::geist(28, QFont::DemiBold);
        page.setFont(title);
        page.drawText(QRect(0, 0, pdf.width(), pdf.height() / 6), Qt::AlignCenter, QStringLiteral("Quarterly report"));
        page.fillRect(QRect(pdf.width() / 8, pdf.height() / 4, pdf.width() * 3 / 4, pdf.height() / 3),
                      CardHue::calendar());
        // Ends the painting so that the document is completed here, before any card can open it.
        page.end();

        // Not a playable video: what a clip looks like when the media framework cannot play it.
        write(QStringLiteral("clip"), QByteArray("not really a video"));
        // Real sound data for "memo" and plain text for "memo-damaged", so the same kind of card
        // can be seen both with a file that plays and with one that cannot.
        write(QStringLiteral("memo"), fixtures::silentWave());
        write(QStringLiteral("memo-damaged"), QByteArray("not really audio"));
        QByteArray lines;
        // Sixty short lines, enough for the text preview to cut the file off.
        for (int i = 1; i <= 60; ++i)
            lines += "Line " + QByteArray::number(i) + " of the meeting notes\n";
        write(QStringLiteral("notes"), lines);
        write(QStringLiteral("bundle"), QByteArray("PK\x03\x04", 4));
        write(QStringLiteral("unknown"), QByteArray("no metadata was stored for this one"));
    }

    // The file id is the whole file name, with no suffix, so the kind of file has to come from the
    // metadata.
    QString path(const QString &fileId) const { return QDir(m_cache).filePath(fileId); }
    void write(const QString &fileId, const QByteArray &bytes) const
    {
        QFile file(path(fileId));
        // If the file cannot be opened nothing is written, and the card for that id then shows its
        // failed state.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    // Must stay declared before m_cache: members are initialized in this order, and the cache path
    // is built from the folder's name.
    QTemporaryDir m_root;
    QString m_cache;
};

std::unique_ptr<QWidget> attachment(const char *fileId, bool neverAnswers = false)
{
    return framed(
        new AttachmentPreview(QString::fromLatin1(fileId), AttachmentFixtures::shared().source(neverAnswers)));
}

// The display name is read as UTF-8, so it may hold any characters. The id and the type are read
// as Latin-1.
DriveFileRef driveFile(const char *id, const char *name, const char *mime, std::optional<qint64> size, bool google)
{
    return DriveFileRef{QString::fromLatin1(id),
                        QString::fromUtf8(name),
                        QString::fromLatin1(mime),
                        QStringLiteral("https://drive.quillstead.test/file/") + QString::fromLatin1(id),
                        std::nullopt,
                        size,
                        google};
}

// The first three are Google's own document types and carry no size; the last two are uploaded
// files that have one. The "attaching" entry uses the first, so it should stay a Google document.
QList<DriveFileRef> driveFiles()
{
    return {driveFile("d1", "Launch plan", "application/vnd.google-apps.document", std::nullopt, true),
            driveFile("d2", "Budget 2027", "application/vnd.google-apps.spreadsheet", std::nullopt, true),
            driveFile("d3", "Board deck", "application/vnd.google-apps.presentation", std::nullopt, true),
            driveFile("d4", "Signed contract.pdf", "application/pdf", 482133, false),
            driveFile("d5", "Team photo.jpg", "image/jpeg", 2300000, false)};
}

QCoro::Task<std::optional<QString>> attachNeverEnds(DriveFileRef, std::optional<QString>)
{
    // Holds the chip in its attaching state. The co_return after it gives the coroutine a proper
    // end but is not reached.
    co_await fixtures::neverEnding();
    co_return std::nullopt;
}

QCoro::Task<std::optional<Thumbnail>> lightboxPicture(QString, int maxPixels)
{
    // The same picture as the thumbnail it opens from.
    const QImage image = whiteboardPicture();
    // The picture may be shrunk, but the size beside it is always that of the original. With
    // maxPixels 480 the image is 480 by 320, and the size still says 960 by 640.
    co_return Thumbnail{image.scaled(QSize(maxPixels, maxPixels).boundedTo(image.size()), Qt::KeepAspectRatio),
                        QSizeF(image.size())};
}

// The main window's content under the lightbox: a few lines of a conversation.
std::unique_ptr<QWidget> lightboxOver(bool showing)
{
    auto content = std::make_unique<QWidget>();
    // A window of a common size: the lightbox opens the picture well beyond its thumbnail (at most 620
    // across).
    content->setMinimumSize(1100, 760);
    setGround(content.get(), AppColor::paper());
    auto *layout = new QVBoxLayout(content.get());
    layout->addWidget(markdown(QStringLiteral("Here is the whiteboard from this morning.")));
    // The thumbnail the lightbox opens from.
    layout->addWidget(new AttachmentPreview(QStringLiteral("photo"), AttachmentFixtures::shared().source(false)), 0,
                      Qt::AlignLeft);
    layout->addStretch(1);
    // Made after the layout is filled and not added to it, so it can cover the content instead of
    // taking a row. The content is its parent and outlives this function.
    auto *overlay = new ImageLightboxOverlay(content.get(), &lightboxPicture);
    // The address only triggers the overlay. It does not choose the picture, because
    // lightboxPicture ignores its first argument. Without the request the overlay exists but stays
    // hidden, which is the "hidden" entry.
    if (showing)
        overlay->request(QUrl::fromLocalFile(QStringLiteral("/gallery/whiteboard.png")));
    return content;
}

} // namespace

void registerMessageTextViews(GalleryRegistry &registry)
{
    installFixturePages();

    registry.add(QStringLiteral("markdown"), QStringLiteral("blocks"), 560,
                 [] { return framed(markdown(markdownReply)); });
    registry.add(QStringLiteral("markdown"), QStringLiteral("narrow"), 260,
                 [] { return framed(markdown(markdownReply)); });
    registry.add(QStringLiteral("markdown"), QStringLiteral("plain-line"), 360,
                 [] { return framed(markdown(QStringLiteral("Done — the invite went out to all four of you."))); });
    registry.add(QStringLiteral("markdown"), QStringLiteral("empty"), 360, [] { return framed(markdown(QString())); });

    registry.add(QStringLiteral("link-preview"), QStringLiteral("rich-with-picture"), 520,
                 [] { return framed(new LinkPreviewCard(richPage, &fixturePicture)); });
    registry.add(QStringLiteral("link-preview"), QStringLiteral("title-only"), 520,
                 [] { return framed(new LinkPreviewCard(titleOnlyPage, &fixturePicture)); });
    registry.add(QStringLiteral("link-preview"), QStringLiteral("unreachable"), 520,
                 [] { return framed(new LinkPreviewCard(unreachablePage, &fixturePicture)); });
    registry.add(QStringLiteral("link-preview"), QStringLiteral("narrow"), 240,
                 [] { return framed(new LinkPreviewCard(richPage, &fixturePicture)); });

    const QString prompt = QStringLiteral(
        "Every weekday at 8:00, read the overnight mail from the three biggest customers, summarize what each "
        "asked for, flag anything that mentions renewal, pricing or a deadline this week, and draft a short "
        "reply for each one that I can review before nine.");
    // The same prompt and the same limit of 2 are used collapsed and expanded, so the two entries
    // differ only in that state. The "fits" entry keeps the limit but uses a text too short to
    // need it.
    registry.add(QStringLiteral("expandable-text"), QStringLiteral("collapsed"), 360,
                 [prompt] { return framed(new ExpandableText(prompt, 2, AppFont::geist(13), AppColor::fgSoft())); });
    registry.add(QStringLiteral("expandable-text"), QStringLiteral("expanded"), 360, [prompt] {
        auto *text = new ExpandableText(prompt, 2, AppFont::geist(13), AppColor::fgSoft());
        text->setExpanded(true);
        return framed(text);
    });
    registry.add(QStringLiteral("expandable-text"), QStringLiteral("fits"), 360, [] {
        return framed(
            new ExpandableText(QStringLiteral("Check the calendar."), 2, AppFont::geist(13), AppColor::fgSoft()));
    });

    // The photo's file exists, but the source never answers, so this shows waiting and not
    // failure.
    registry.add(QStringLiteral("attachment"), QStringLiteral("loading"), 420,
                 [] { return attachment("photo", true); });
    registry.add(QStringLiteral("attachment"), QStringLiteral("failed"), 420, [] { return attachment("gone"); });
    registry.add(QStringLiteral("attachment"), QStringLiteral("image"), 660, [] { return attachment("photo"); });
    registry.add(QStringLiteral("attachment"), QStringLiteral("pdf"), 420, [] {
        std::unique_ptr<QWidget> view = attachment("report");
        // The view has to be shown to be laid out and to render its page, but no window should
        // appear. This attribute allows the one without the other, and must be set before show().
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(420, 480);
        view->show();
        // The PDF view renders its page on a thread of its own: drawn once the page has ink.
        const auto pageDrawn = [&view] {
            // Looked up again on each pass, because the PDF view may not have been created yet.
            auto *page = view->findChild<QWidget *>(QStringLiteral("attachmentPdfView"));
            if (!page)
                return false;
            const QImage shot = page->grab().toImage();
            // Checks every fourth pixel in both directions, a sixteenth of the picture, and stops
            // at the first dark enough one. A value of 160 or more counts as blank, so an empty
            // page or a pale background does not end the wait.
            for (int y = 0; y < shot.height(); y += 4)
                for (int x = 0; x < shot.width(); x += 4)
                    if (qGray(shot.pixel(x, y)) < 160)
                        return true;
            return false;
        };
        // The page arrives through events on this thread, so they have to be processed while
        // waiting. After 3000 milliseconds the view is returned as it is, so a page that never
        // renders delays the gallery but does not hang it.
        const QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired() && !pageDrawn())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return view;
    });
    registry.add(QStringLiteral("attachment"), QStringLiteral("video-unplayable"), 460, [] {
        std::unique_ptr<QWidget> view = attachment("clip");
        // The media framework reports a clip it cannot read a moment after opening it: drawn after that.
        const QDeadlineTimer deadline(3000);
        // Asks whether the player would be visible within this view. The view itself has not been
        // shown, so a plain isVisible() would be false from the start.
        const auto playerShown = [&view] {
            const auto *video = view->findChild<QWidget *>(QStringLiteral("attachmentVideo"));
            return video && video->isVisibleTo(view.get());
        };
        // Waits while the player is missing or still showing, and ends once it exists and has been
        // hidden. Testing only for "not shown" would end the loop at once, before the player had
        // been created.
        while (!deadline.hasExpired()
               && (playerShown() || !view->findChild<QWidget *>(QStringLiteral("attachmentVideo"))))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return view;
    });
    registry.add(QStringLiteral("attachment"), QStringLiteral("audio"), 420, [] { return attachment("memo"); });
    registry.add(QStringLiteral("attachment"), QStringLiteral("audio-unplayable"), 420, [] {
        std::unique_ptr<QWidget> view = attachment("memo-damaged");
        // Drawn once the media framework has said it cannot read the file.
        const QDeadlineTimer deadline(3000);
        // Recognizes the failure by the words in the size label. If the card's wording changes,
        // this must change too, or the loop runs for the full three seconds before the entry is
        // drawn.
        const auto sayingWhy = [&view] {
            const auto *size = view->findChild<QLabel *>(QStringLiteral("attachmentSize"));
            return size && size->text().contains(QStringLiteral("can't play"));
        };
        while (!deadline.hasExpired() && !sayingWhy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return view;
    });
    registry.add(QStringLiteral("attachment"), QStringLiteral("text-truncated"), 520,
                 [] { return attachment("notes"); });
    registry.add(QStringLiteral("attachment"), QStringLiteral("file-chip"), 420, [] { return attachment("bundle"); });
    registry.add(QStringLiteral("attachment"), QStringLiteral("no-metadata"), 420,
                 [] { return attachment("unknown"); });

    registry.add(QStringLiteral("drive-chips"), QStringLiteral("kinds"), 420,
                 [] { return framed(new DriveFileChipFlow(driveFiles())); });
    // The attach call is made before framing and its task never completes, so the chip is caught
    // halfway.
    registry.add(QStringLiteral("drive-chips"), QStringLiteral("attaching"), 420, [] {
        auto *chip = new DriveFileChip(driveFiles().constFirst(), &attachNeverEnds);
        chip->attach(QStringLiteral("application/pdf"));
        return framed(chip);
    });

    // The width equals the minimum width set in lightboxOver, so the content is not squeezed. Both
    // entries build the same content and differ only in whether a picture is requested.
    registry.add(QStringLiteral("lightbox"), QStringLiteral("shown"), 1100, [] { return lightboxOver(true); });
    registry.add(QStringLiteral("lightbox"), QStringLiteral("hidden"), 1100, [] { return lightboxOver(false); });
}

} // namespace quillstead::gallery
