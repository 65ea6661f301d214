/*
 * Registers the shared design pieces: brand mark, mail bodies and threads, rich components,
 * thumbnails, avatars, channel marks, glyphs and the scroll view. The mail thread states come from
 * handing the same view different fetchers, which answer, fail with a status or never return.
 * Thumbnails work alike, with a decoder passed in by the entry. Small helpers build the options,
 * rows and results that entries have in common, and framed() wraps the finished widget. Several
 * entries repeat the same content at a smaller size to show how it wraps.
 */
#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/AvatarView.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/ChannelMark.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/DesignFixtures.h"
#include "tools/gallery/fixtures/NeverEnding.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/MailRichBodyView.h"
#include "ui/MailThreadView.h"
#include "ui/RichComponentsView.h"
#include "ui/ThumbnailImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

// The same thread, account, text and accent colour for every mail entry; only fullEmail changes.
// onReconnect is left unset, and the reauth entry fills it in on its own copy.
MailThreadView::Options threadOptions(bool fullEmail)
{
    return {MailThreadProvider::gmail,
            QStringLiteral("thread-1"),
            QStringLiteral("sam@quillstead.test"),
            QStringLiteral("Thursday works for me. Can you send the deck before then?"),
            AppColor::accent(),
            fullEmail};
}

std::unique_ptr<QWidget> thread(bool fullEmail, MailThreadFetcher fetcher)
{
    return framed(new MailThreadView(threadOptions(fullEmail), std::move(fetcher)));
}

// Takes the live thread and swaps its source, so the result is well formed apart from the point
// being shown. With keepMessages false it becomes an answer that arrived but has nothing in it,
// which is different from a fetch that failed.
MailThreadFetchResult withSource(const char *source, bool keepMessages)
{
    MailThreadFetchResult result = fixtures::liveThread();
    result.source = QString::fromLatin1(source);
    if (!keepMessages)
        result.messages.clear();
    return result;
}

// Lays out widgets side by side, each centred vertically, so marks of 32, 36 and 40 share a middle
// line. Adding an item to the layout makes the strip its parent, so items are passed in without
// one and are deleted with the strip.
QWidget *row(const QList<QWidget *> &items)
{
    auto *strip = new QWidget;
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget *item : items)
        layout->addWidget(item, 0, Qt::AlignVCenter);
    // Takes the leftover width, which keeps the items together at the start and stops them from
    // spreading across the frame.
    layout->addStretch(1);
    return strip;
}

// Passed to ThumbnailImage as a function and not as a widget, so a label is made just when one is
// wanted. Each call returns a new label without a parent.
QWidget *fallbackLabel()
{
    auto *label = new QLabel(QStringLiteral("photo.jpg could not be shown"));
    label->setObjectName(QStringLiteral("fallback"));
    return label;
}

// A decoder that ignores the path and finishes without waiting. The picture is sized from the
// request: for 240 pixels it is 240 by 160, the same 3:2 shape as the 1200 by 800 reported as the
// original size.
QCoro::Task<std::optional<Thumbnail>> decodedPicture(QString, int pixels)
{
    // A drawn picture stands in for a decoded file.
    QImage image(pixels, pixels * 2 / 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(CardHue::browser());
    QPainter painter(&image);
    painter.setBrush(CardHue::reminder());
    painter.setPen(Qt::NoPen);
    // Placed by fractions so that it scales with the image. At 240 by 160 it starts at 144, 24 and
    // measures 72 by 48, in the upper right part.
    painter.drawEllipse(QRectF(image.width() * 0.6, image.height() * 0.15, image.height() * 0.3, image.height() * 0.3));
    co_return Thumbnail{image, QSizeF(1200, 800)};
}

// A decoder that never finishes, so the thumbnail stays in its loading state. The nullopt is never
// returned and serves to complete the coroutine.
QCoro::Task<std::optional<Thumbnail>> neverDecoded(QString, int)
{
    co_await fixtures::neverEnding();
    co_return std::nullopt;
}

// Written out by hand, so a channel added to ThreadChannel must also be added here before it
// appears in the every-channel entry.
const QList<ThreadChannel> allChannels{ThreadChannel::assistant, ThreadChannel::slack,  ThreadChannel::imessage,
                                       ThreadChannel::email,     ThreadChannel::sms,    ThreadChannel::outlook,
                                       ThreadChannel::teams,     ThreadChannel::linear, ThreadChannel::notion,
                                       ThreadChannel::project};

} // namespace

void registerDesignViews(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("brand-mark"), QStringLiteral("default"), 80, [] { return framed(new BrandMark()); });
    registry.add(QStringLiteral("brand-mark"), QStringLiteral("flat-44"), 80,
                 [] { return framed(new BrandMark(44, true, false)); });

    registry.add(QStringLiteral("mail-rich-body"), QStringLiteral("links"), 420, [] {
        auto *body = new MailRichBodyView;
        body->setContent(fixtures::richParagraphs(), AppColor::accent(), AppColor::fgSoft());
        return framed(body);
    });
    // The same content and colours as the links entry at 200 in place of 420, so any difference
    // between the two comes from wrapping.
    registry.add(QStringLiteral("mail-rich-body"), QStringLiteral("narrow"), 200, [] {
        auto *body = new MailRichBodyView;
        body->setContent(fixtures::richParagraphs(), AppColor::accent(), AppColor::fgSoft());
        return framed(body);
    });
    registry.add(QStringLiteral("mail-rich-body"), QStringLiteral("empty"), 300, [] {
        auto *body = new MailRichBodyView;
        body->setContent({}, AppColor::accent(), AppColor::fgSoft());
        return framed(body);
    });

    registry.add(QStringLiteral("mail-thread"), QStringLiteral("loading"), 420,
                 [] { return thread(false, fixtures::neverAnswering()); });
    registry.add(QStringLiteral("mail-thread"), QStringLiteral("live"), 420,
                 [] { return thread(false, fixtures::answering(fixtures::liveThread())); });
    registry.add(QStringLiteral("mail-thread"), QStringLiteral("full-email"), 420,
                 [] { return thread(true, fixtures::answering(fixtures::liveThread())); });
    // The full-email form at 220, as the longest text puts the most strain on a small width.
    registry.add(QStringLiteral("mail-thread"), QStringLiteral("narrow"), 220,
                 [] { return thread(true, fixtures::answering(fixtures::liveThread())); });
    registry.add(QStringLiteral("mail-thread"), QStringLiteral("reauth-fallback"), 420, [] {
        // Hosted where the account can be reconnected, as the app hosts it.
        MailThreadView::Options options = threadOptions(false);
        // An empty handler is enough: what counts is that one is present, so the view has a way to
        // reconnect to offer.
        options.onReconnect = [](MailThreadProvider) {};
        // The messages are kept, so this is a fetch that still has text to show even though the
        // account needs signing in again.
        return framed(new MailThreadView(options, fixtures::answering(withSource("reauth_required", true))));
    });
    // The source is still live but there are no messages, so the view has to deal with a
    // successful answer that is empty.
    registry.add(QStringLiteral("mail-thread"), QStringLiteral("live-empty"), 420,
                 [] { return thread(false, fixtures::answering(withSource("live", false))); });
    // A 404 and a 500 are registered apart because a thread that no longer exists is a different
    // case from a server that failed.
    registry.add(QStringLiteral("mail-thread"), QStringLiteral("not-found-404"), 420,
                 [] { return thread(false, fixtures::failingWithStatus(404)); });
    registry.add(QStringLiteral("mail-thread"), QStringLiteral("error-500"), 420,
                 [] { return thread(false, fixtures::failingWithStatus(500)); });

    registry.add(QStringLiteral("mail-thread-disclosure"), QStringLiteral("collapsed"), 420, [] {
        return framed(new MailThreadDisclosureRow(threadOptions(false), fixtures::answering(fixtures::liveThread())));
    });
    registry.add(QStringLiteral("mail-thread-disclosure"), QStringLiteral("expanded"), 420, [] {
        // The final true starts the row opened; the collapsed entry leaves it to the default.
        return framed(
            new MailThreadDisclosureRow(threadOptions(false), fixtures::answering(fixtures::liveThread()), true));
    });

    registry.add(QStringLiteral("rich-components"), QStringLiteral("all-blocks"), 460, [] {
        // The last argument decides whether maps are offered: false here and true in the next
        // entry, with the same components in both. pictureFor supplies the pictures, so none has
        // to be fetched.
        return framed(new RichComponentsView(fixtures::richComponents(), &fixtures::pictureFor, false));
    });
    registry.add(QStringLiteral("rich-components"), QStringLiteral("maps-offered"), 460, [] {
        return framed(new RichComponentsView(fixtures::richComponents(), &fixtures::pictureFor, true));
    });
    registry.add(QStringLiteral("rich-components"), QStringLiteral("narrow"), 240, [] {
        return framed(new RichComponentsView(fixtures::richComponents(), &fixtures::pictureFor, true));
    });
    registry.add(QStringLiteral("rich-components"), QStringLiteral("empty"), 300,
                 [] { return framed(new RichComponentsView({}, &fixtures::pictureFor, false)); });

    // Each factory below captures this by value, since the local is gone once registration
    // returns. In the loading and shown entries the file need not exist, because the decoders
    // given there ignore the path.
    const QUrl photo = QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg"));
    registry.add(QStringLiteral("thumbnail"), QStringLiteral("loading"), 300,
                 [photo] { return framed(new ThumbnailImage(photo, 240, &fallbackLabel, &neverDecoded)); });
    registry.add(QStringLiteral("thumbnail"), QStringLiteral("shown"), 300,
                 [photo] { return framed(new ThumbnailImage(photo, 240, &fallbackLabel, &decodedPicture)); });
    // No decoder is passed, so the thumbnail uses its default and the outcome depends on the disk:
    // the fallback label shows as long as /tmp/photo.jpg is not a picture that can be read.
    registry.add(QStringLiteral("thumbnail"), QStringLiteral("fallback"), 300,
                 [photo] { return framed(new ThumbnailImage(photo, 240, &fallbackLabel)); });

    registry.add(QStringLiteral("avatar"), QStringLiteral("people-and-assistant"), 360, [] {
        // Covers the cases a name can bring: two words, one word in lower case, and only spaces
        // with no channel, where no initial can be taken. The last avatar has the flag set to true
        // and is the assistant.
        return framed(
            row({new AvatarView(QStringLiteral("Priya Raman"), ThreadChannel::slack, 40, false, AppColor::paper()),
                 new AvatarView(QStringLiteral("lee"), ThreadChannel::email, 36, false, AppColor::paper()),
                 new AvatarView(QStringLiteral("  "), std::nullopt, 32, false, AppColor::paper()),
                 new AvatarView(QStringLiteral("Ondi"), ThreadChannel::imessage, 40, true, AppColor::paper())}));
    });
    registry.add(QStringLiteral("channel-mark"), QStringLiteral("every-channel"), 360, [] {
        QList<QWidget *> marks;
        for (const ThreadChannel channel : allChannels)
            marks.append(new ChannelMark(channel, 24));
        return framed(row(marks));
    });
    registry.add(QStringLiteral("glyph-icon"), QStringLiteral("symbols-and-brands"), 360, [] {
        QList<QWidget *> icons;
        // These are symbol names, passed with nullopt as the brand. The two icons after the loop
        // do the reverse and give a brand with an empty symbol name.
        for (const char *symbol : {"sparkles", "envelope.fill", "calendar.badge.clock", "lightbulb.max.fill",
                                   "chart.bar.fill", "text.quote"})
            icons.append(new GlyphIcon(std::nullopt, QString::fromLatin1(symbol), 18, QFont::Normal, AppColor::fg()));
        icons.append(new GlyphIcon(BrandGlyph::linear, QString(), 18, QFont::Normal, LinearBrand::nordicGray()));
        icons.append(new GlyphIcon(BrandGlyph::attio, QString(), 18, QFont::Normal, AppColor::fg()));
        return framed(row(icons));
    });
    registry.add(QStringLiteral("app-scroll-view"), QStringLiteral("dark-chrome"), 300, [] {
        // The long text is used twice so that it is taller than the 160 allowed below; without the
        // overflow there would be nothing to scroll.
        auto *content = new QLabel(fixtures::longBody() + u'\n' + fixtures::longBody());
        content->setWordWrap(true);
        QPalette palette = content->palette();
        // QLabel draws its text with WindowText. It is switched to the side foreground because the
        // ground below uses the side background, on which the normal text colour could be hard to
        // read.
        palette.setColor(QPalette::WindowText, AppColor::sideFg());
        content->setPalette(palette);
        auto *scroll = new AppScrollView(ScrollerChrome::dark, content);
        scroll->setAccessibleName(QStringLiteral("Scrolling text"));
        scroll->setFixedHeight(160);
        auto *ground = new QWidget;
        // The scroll view sits on a ground of its own, so the dark scroller chrome is seen against
        // the colour it is meant for and not against the frame.
        setGround(ground, AppColor::sideBg());
        auto *layout = new QVBoxLayout(ground);
        layout->addWidget(scroll);
        return framed(ground);
    });
}

} // namespace quillstead::gallery
