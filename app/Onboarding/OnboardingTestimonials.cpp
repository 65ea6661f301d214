/*
 * Draws the onboarding testimonial cards and fetches the portraits shown on them. The cards take
 * their words from a fixed roster and their portraits from a photo cache, which prefetchAll fills
 * in the background. Each stored photo makes the cache signal, and the avatars repaint, changing
 * from initials on a gradient to the picture. A card is therefore complete before its photo
 * arrives, or if it fails to. Building a card starts no download; prefetchAll has to be called for
 * that.
 */
#include "app/Onboarding/OnboardingTestimonials.h"

#include "app/Onboarding/OnboardingLook.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Images/ThumbnailDecoder.h"
#include "ui/ColourContrast.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStaticText>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

namespace OnbTestimonialRoster {

// The second text in each row is an exact piece of the first, including case and punctuation.
// buildQuote searches for it literally, so a quote edited without its highlight is shown in one
// plain style.
const QList<OnbTestimonial> &all()
{
    static const QList<OnbTestimonial> roster{
        {QStringLiteral("I stopped dreading Monday mornings. Ondi has my week sorted before I open my laptop."),
         QStringLiteral("sorted before I open my laptop"), QStringLiteral("Maren Holt"),
         QStringLiteral("Head of Operations, Brightfold Labs"), QStringLiteral("MH"), 34, 12},
        {QStringLiteral("It drafts replies that sound like me on a good day. My inbox finally feels finite."),
         QStringLiteral("sound like me on a good day"), QStringLiteral("Tobias Wren"),
         QStringLiteral("Founder, Quarry & Vine"), QStringLiteral("TW"), 72, 15},
        {QStringLiteral("I talk, it types, and the follow-ups actually go out. That alone paid for itself."),
         QStringLiteral("the follow-ups actually go out"), QStringLiteral("Ines Calder"),
         QStringLiteral("Account Director, Northmere Studio"), QStringLiteral("IC"), 110, 23},
        {QStringLiteral("Our standups got shorter because Ondi already knows what moved yesterday."),
         QStringLiteral("already knows what moved yesterday"), QStringLiteral("Dario Fenn"),
         QStringLiteral("Engineering Lead, Lumen Pike"), QStringLiteral("DF"), 150, 33},
        {QStringLiteral("Scheduling across four time zones used to take my afternoons. Now it takes a sentence."),
         QStringLiteral("Now it takes a sentence."), QStringLiteral("Saoirse Lind"),
         QStringLiteral("Chief of Staff, Harrow Bay"), QStringLiteral("SL"), 190, 41},
        {QStringLiteral("It remembers the small things clients mention, so I never walk into a call cold."),
         QStringLiteral("never walk into a call cold"), QStringLiteral("Kwame Osei-Hart"),
         QStringLiteral("Partner, Tallow & Reed"), QStringLiteral("KO"), 228, 47},
        {QStringLiteral("Hold a key, say what you need, done. It's the first assistant I didn't have to learn."),
         QStringLiteral("didn't have to learn"), QStringLiteral("Petra Solvang"),
         QStringLiteral("Product Designer, Emberline"), QStringLiteral("PS"), 265, 52},
        {QStringLiteral("I get a calm summary of everything I missed instead of two hundred notifications."),
         QStringLiteral("a calm summary of everything I missed"), QStringLiteral("Julian Achterberg"),
         QStringLiteral("Managing Editor, The Loam Review"), QStringLiteral("JA"), 305, 58},
    };
    return roster;
}

} // namespace OnbTestimonialRoster

// ---- TestimonialPhotoCache

namespace {

// The arguments are taken by value because the coroutine goes on after the caller's statement has
// ended, when references could dangle. The weak pointer lets the cache be destroyed during a
// download. A missing address, a failed reply or unreadable bytes still reach done, with a null
// image, so the caller's count goes down for them too.
QCoro::Task<void> fetchPhoto(QPointer<TestimonialPhotoCache> cache, std::optional<QUrl> url, int photoID,
                             std::function<void(QPointer<TestimonialPhotoCache>, int, QImage)> done)
{
    QImage image;
    if (url) {
        HttpRequest request;
        request.url = *url;
        request.maxBodyBytes = TestimonialPhotoCache::maxPhotoBytes;
        const HttpResponse response = co_await HttpClient::send(std::move(request));
        // A successful status is not enough: a body over the limit is dropped without being
        // decoded.
        if (response.isSuccess() && !response.bodyTooLarge)
            image = TestimonialPhotoCache::decode(response.body);
    }
    done(cache, photoID, image);
}

} // namespace

TestimonialPhotoCache::TestimonialPhotoCache(QString avatarBase, QObject *parent)
    : QObject(parent)
    , m_avatarBase(std::move(avatarBase))
{
}

// The setting is read once, on the first call, so a later change to it is not picked up. Without a
// setting there is no address to build, and prefetchAll finishes at once.
TestimonialPhotoCache &TestimonialPhotoCache::shared()
{
    static TestimonialPhotoCache cache(
        AppConfig::shared().raw(QStringLiteral("AVATAR_BASE_URL")).value_or(QString()).trimmed());
    return cache;
}

// With no base address photoURL gives nothing, so this cache makes no requests and its avatars
// keep their initials.
TestimonialPhotoCache &TestimonialPhotoCache::offline()
{
    static TestimonialPhotoCache cache{QString()};
    return cache;
}

// Returns no address for a blank or placeholder base, or for a result that is not a full address.
// Trailing slashes are dropped first, so a base ending in two slashes and photo 12 still give one
// path ending in /200?img=12.
std::optional<QUrl> TestimonialPhotoCache::photoURL(const QString &avatarBase, int photoID)
{
    const QString base = avatarBase.trimmed();
    if (base.isEmpty() || AppConfig::isPlaceholder(base))
        return std::nullopt;
    QString text = base;
    while (text.endsWith(u'/'))
        text.chop(1);
    const QUrl url(text + QStringLiteral("/200?img=") + QString::number(photoID), QUrl::StrictMode);
    // A base without a scheme can still parse as a valid relative address, so scheme and host are
    // tested separately.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Returns a null image when the size cannot be read from the data or the decoding fails; the
// prefetch callback stores nothing in that case.
QImage TestimonialPhotoCache::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize natural = reader.size();
    if (!natural.isValid())
        return {};
    // Within the decode bounds: a portrait is drawn at 52 points at most, so 200 pixels a side suffice.
    const int bound = ThumbnailDecoder::clampedPixelSize(photoPixels);
    // The smaller size must be set before read(), so that the full picture need not be handed back
    // first. With a bound of 200, an 800 by 400 picture comes out as 200 by 100, while one already
    // within the bound keeps its size.
    if (natural.width() > bound || natural.height() > bound)
        reader.setScaledSize(natural.scaled(bound, bound, Qt::KeepAspectRatio));
    return reader.read();
}

// Works once per cache: a second call does nothing, even with another list. Testimonials without a
// usable address are left out of the count, and the same photo number listed twice is fetched
// twice.
void TestimonialPhotoCache::prefetchAll(const QList<OnbTestimonial> &testimonials)
{
    if (m_started)
        return;
    m_started = true;
    QList<std::pair<int, std::optional<QUrl>>> fetches;
    for (const OnbTestimonial &testimonial : testimonials) {
        if (const auto url = photoURL(m_avatarBase, testimonial.photoID))
            fetches.append({testimonial.photoID, url});
    }
    // The total is set before any fetch starts, since a coroutine can finish before detach
    // returns. Counting up inside the loop could reach zero after the first photo and announce the
    // end too early.
    m_pending = int(fetches.size());
    if (m_pending == 0) {
        // With nothing to fetch, the signal goes out inside this call, so a listener has to be
        // connected beforehand to receive it.
        m_allLoaded = true;
        Q_EMIT allLoadedChanged();
        return;
    }
    for (const auto &[photoID, url] : fetches) {
        detach(fetchPhoto(QPointer<TestimonialPhotoCache>(this), url, photoID,
                          [](QPointer<TestimonialPhotoCache> cache, int id, QImage image) {
                              if (!cache)
                                  return;
                              // The photo is stored before it is counted, so the last one is
                              // already in the cache when allLoadedChanged goes out.
                              if (!image.isNull())
                                  cache->store(id, image);
                              cache->finishOne();
                          }),
               "TestimonialPhotoCache.fetch");
    }
}

void TestimonialPhotoCache::store(int photoID, const QImage &image)
{
    m_photos.insert(photoID, image);
    // The signal does not say which photo came, so each connected avatar repaints and looks up its
    // own.
    Q_EMIT photosChanged();
}

// Failed fetches count as well, so all loaded means that each fetch has ended, not that each photo
// exists. With 8 fetches the first seven calls leave 7 down to 1 and return; the eighth reaches 0
// and signals.
void TestimonialPhotoCache::finishOne()
{
    if (--m_pending > 0 || m_allLoaded)
        return;
    m_allLoaded = true;
    Q_EMIT allLoadedChanged();
}

// ---- PersonAvatar

PersonAvatar::PersonAvatar(TestimonialPhotoCache &cache, const OnbTestimonial &testimonial, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_cache(cache)
    , m_testimonial(testimonial)
    , m_size(size)
{
    // The widget's side loses any fraction of the size, while painting goes on using the size as
    // given.
    setFixedSize(int(size), int(size));
    // update has several overloads, so the one without arguments is picked by name. Qt drops the
    // connection when either object is destroyed.
    connect(&cache, &TestimonialPhotoCache::photosChanged, this, qOverload<>(&QWidget::update));
}

// The second colour is deeper and lies 20 degrees back on the hue circle, stopping at 0 instead of
// wrapping round. Hue 34 gives 34 and 14; hue 10 gives 10 and 0.
std::pair<QColor, QColor> PersonAvatar::gradient(double hue)
{
    const auto hsb = [](double degrees, double saturation, double brightness) {
        // Qt takes the hue as a fraction of the circle, so 90 degrees becomes 0.25, and the clamp
        // keeps it within 0 to 1.
        return QColor::fromHsvF(float(std::clamp(degrees, 0.0, 360.0) / 360.0), float(saturation), float(brightness));
    };
    return {hsb(hue, 0.45, 0.78), hsb(std::max(hue - 20, 0.0), 0.5, 0.5)};
}

void PersonAvatar::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

// Asks the cache each time, so the answer can change from false to true while the avatar is on
// screen.
bool PersonAvatar::showsPhoto() const
{
    return m_cache.photos().contains(m_testimonial.photoID);
}

// Paints the gradient, then the photo or the initials, all clipped to the circle, and last the
// ring. The gradient is drawn under a photo too, where it shows through transparent parts.
void PersonAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(0, 0, m_size, m_size);
    QPainterPath circle;
    circle.addEllipse(frame);
    painter.setClipPath(circle);
    const auto photo = m_cache.photos().constFind(m_testimonial.photoID);
    const bool initials = photo == m_cache.photos().constEnd();
    // Fading matters for the initials: at full strength they are white on a darkened gradient,
    // below it they are dark on the plain one.
    const bool faded = m_opacity < 1;
    // White initials need a darker gradient than the warm hues give (AA); a photo covers it.
    const auto [a, b] = initials && !faded ? darkenedAgainst(Qt::white, gradient(m_testimonial.hue), 4.5)
                                           : gradient(m_testimonial.hue);
    QLinearGradient fill(frame.topLeft(), frame.bottomRight());
    fill.setColorAt(0, a);
    fill.setColorAt(1, b);
    painter.fillRect(frame, fill);
    if (!initials) {
        // Fill the square, keeping the aspect ratio: the excess is cropped.
        const QSizeF scaled = QSizeF(photo->size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        // Centres the enlarged picture and leaves the clip to cut the overhang. For a 52 avatar, a
        // 200 by 100 photo scales to 104 by 52 and starts at 26 - 52 = -26, so 26 is lost on
        // either side.
        const QRectF target(frame.center().x() - scaled.width() / 2, frame.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, *photo);
    } else {
        QColor ink(Qt::white);
        if (faded) {
            // White would melt into a faded portrait. Like the faded card's words, the initials are drawn
            // whole instead, in the portrait's own deeper hue, as dark as they need to read on its deeper end.
            const QColor deepest = blended(OnbColor::bgElev(), b, m_opacity);
            // The gradient has been painted at m_opacity over the card, so contrast is measured
            // against that mixture and not against b itself. The helper works on a pair of
            // colours; b is given twice and one result is used.
            ink = darkenedAgainst(deepest, {b, b}, 4.5).first;
            // Only the initials are drawn at full strength; the avatar's opacity is put back after
            // them, so that the ring fades with the portrait.
            painter.setOpacity(1);
        }
        painter.setPen(ink);
        // The letters grow with the avatar: about 9.5 for a size of 28 and 17.7 for 52.
        painter.setFont(OnbFont::sans(m_size * 0.34, QFont::DemiBold));
        painter.drawText(frame, Qt::AlignCenter, m_testimonial.initials);
        painter.setOpacity(m_opacity);
    }
    // The clip follows the same circle as the ring and would interfere with its smoothed outer
    // edge, so it is lifted first.
    painter.setClipping(false);
    QColor ring(Qt::white);
    ring.setAlphaF(0.18);
    painter.setPen(QPen(ring, 1));
    painter.setBrush(Qt::NoBrush);
    // Half of the 1 wide pen falls outside the path, so the path is drawn in by 0.5 to keep the
    // ring inside the widget.
    painter.drawEllipse(frame.adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- cards

namespace {

// One line of runs, cut with an ellipsis where the width runs out; the whole text stays its accessible name.
// The cut is worked out once per width, not at every paint.
class ElidedRuns final : public QWidget
{
public:
    ElidedRuns(QList<OnbTextRun> runs, const QColor &colour, const QString &name)
        : m_runs(std::move(runs))
        , m_colour(colour)
    {
        setObjectName(name);
        QString whole;
        for (const OnbTextRun &run : m_runs)
            whole += run.text;
        setAccessibleName(whole);
        // The layout may give this widget any width, whatever its hint says; the height stays at
        // the hint.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    // The size of the whole line uncut: the widths of the runs added up and the height of the
    // tallest.
    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        for (const OnbTextRun &run : m_runs) {
            const QFontMetrics metrics(run.font);
            width += metrics.horizontalAdvance(run.text);
            height = std::max(height, metrics.height());
        }
        return {width, height};
    }
    // A minimum width of 1 keeps a long quote from forcing its card wider.
    QSize minimumSizeHint() const override { return {1, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The width is the only thing that can make the pieces stale, because the runs stay as
        // they were constructed. m_cutWidth starts at -1, which no widget's width equals, so the
        // first paint makes the cut.
        if (m_cutWidth != width())
            cut();
        QPainter painter(this);
        for (const Piece &piece : std::as_const(m_pieces)) {
            const OnbTextRun &run = m_runs.at(piece.run);
            painter.setFont(run.font);
            // A run without a colour of its own takes the one given for the line.
            painter.setPen(run.colour.value_or(m_colour));
            painter.drawStaticText(piece.at, piece.text);
        }
    }

private:
    // Shaped once: a static text keeps its glyphs' places from paint to paint.
    struct Piece
    {
        // Position in m_runs, from which the font and colour are read at paint time.
        qsizetype run;
        QPointF at;
        QStaticText text;
    };

    // Gives each run the room left by those before it and stops at the first one that does not
    // fit. In a width of 200, a first run of 80 leaves 120; a second run of 150 is shortened to
    // fit 120, and anything after it is left out.
    void cut()
    {
        m_cutWidth = width();
        m_pieces.clear();
        // Taken over the whole list, including runs that may be cut away, so the baseline does not
        // move when the width changes. With a highest ascent of 14, a run with an ascent of 11 is
        // placed 3 lower.
        int ascent = 0;
        for (const OnbTextRun &run : std::as_const(m_runs))
            ascent = std::max(ascent, QFontMetrics(run.font).ascent());
        int x = 0;
        for (qsizetype index = 0; index < m_runs.size(); ++index) {
            const OnbTextRun &run = m_runs.at(index);
            const QFontMetrics metrics(run.font);
            const int room = width() - x;
            if (room <= 0)
                break;
            const QString shown = metrics.elidedText(run.text, Qt::ElideRight, room);
            QStaticText text(shown);
            // Otherwise QStaticText guesses the format, and text that looks like markup would not
            // be drawn as written.
            text.setTextFormat(Qt::PlainText);
            // Prepared with the font that paintEvent sets, since drawing with another font would
            // make the text lay itself out again.
            text.prepare(QTransform(), run.font);
            // Static text is placed by its top; the runs share one baseline.
            m_pieces.append({index, QPointF(x, ascent - metrics.ascent()), text});
            // A shortened run has used up the line, so nothing may follow its ellipsis.
            if (shown != run.text)
                break;
            x += metrics.horizontalAdvance(run.text);
        }
    }

    QList<OnbTextRun> m_runs;
    QColor m_colour;
    int m_cutWidth = -1;
    QList<Piece> m_pieces;
};

// The label has no parent yet; it gets one through the layout it is added to. Plain format shows
// the text as written instead of letting QLabel look for markup.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &colour, const QString &name)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The frame is drawn in by half a pixel so that the 1 wide outline lies fully inside the card. The
// opacity covers fill and outline alike, but no child widget, which is why the small card sets its
// avatar's opacity separately.
void paintCard(QWidget &card, qreal radius, const QColor &outline, qreal opacity = 1)
{
    QPainter painter(&card);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(card.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(OnbColor::bgElev());
    painter.drawRoundedRect(frame, radius, radius);
}

} // namespace

// Uses the shared cache; the other constructor takes a given one, such as the offline cache.
MiniTestimonialCard::MiniTestimonialCard(const OnbTestimonial &testimonial, bool faded, QWidget *parent)
    : MiniTestimonialCard(TestimonialPhotoCache::shared(), testimonial, faded, parent)
{
}

MiniTestimonialCard::MiniTestimonialCard(TestimonialPhotoCache &cache, const OnbTestimonial &testimonial, bool faded,
                                         QWidget *parent)
    : QWidget(parent)
    , m_faded(faded)
{
    setObjectName(QStringLiteral("miniTestimonialCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *avatar = new PersonAvatar(cache, testimonial, 28, this);
    // The card's own paint uses the same value, so portrait and background fade together.
    avatar->setOpacity(opacity());
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    // Both lines stay one line each, cut with an ellipsis. A faded card's words are drawn whole in the
    // lighter grey rather than at its opacity, which would leave them short of 4.5:1.
    const QColor words = faded ? OnbColor::muted() : OnbColor::fgSoft();
    texts->addWidget(
        new ElidedRuns({{testimonial.quote, OnbFont::sans(13), std::nullopt}}, words, QStringLiteral("quote")));
    // Name and role are two runs of one line, so a narrow card shortens the role first and touches
    // the name only when the name alone does not fit.
    texts->addWidget(new ElidedRuns({{testimonial.name, OnbFont::mono(11), words},
                                     {QStringLiteral(" · ") + testimonial.role, OnbFont::mono(11), OnbColor::muted2()}},
                                    words, QStringLiteral("byline")));
    row->addLayout(texts, 1);
    // Read as one sentence for the card, even where the visible lines are cut.
    setAccessibleName(testimonial.name + QStringLiteral(": ") + testimonial.quote);
}

void MiniTestimonialCard::paintEvent(QPaintEvent *)
{
    paintCard(*this, 10, OnbColor::hairline(), opacity());
}

// Splits the quote round the first occurrence of the highlight; joined together, the runs give the
// quote back unchanged. A highlight of 10 characters at position 25 in a quote of 40 gives runs of
// 25, 10 and 5. At the very start or end the empty run is left out, and a missing, empty or
// unmatched highlight leaves a single plain run.
QList<OnbTextRun> MainTestimonialCard::buildQuote(const OnbTestimonial &testimonial)
{
    const QFont sans = OnbFont::sans(17);
    const QFont serif = OnbFont::serifItalic(17);
    const qsizetype at = testimonial.highlight && !testimonial.highlight->isEmpty()
        ? testimonial.quote.indexOf(*testimonial.highlight, 0, Qt::CaseSensitive)
        : -1;
    if (at < 0)
        return {{testimonial.quote, sans, OnbColor::fgSoft()}};
    const qsizetype length = testimonial.highlight->size();
    QList<OnbTextRun> runs;
    if (at > 0)
        runs.append({testimonial.quote.left(at), sans, OnbColor::fgSoft()});
    runs.append({testimonial.quote.mid(at, length), serif, OnbColor::accentInk()});
    if (at + length < testimonial.quote.size())
        runs.append({testimonial.quote.mid(at + length), sans, OnbColor::fgSoft()});
    return runs;
}

MainTestimonialCard::MainTestimonialCard(const OnbTestimonial &testimonial, QWidget *parent)
    : MainTestimonialCard(TestimonialPhotoCache::shared(), testimonial, parent)
{
}

MainTestimonialCard::MainTestimonialCard(TestimonialPhotoCache &cache, const OnbTestimonial &testimonial,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainTestimonialCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new PersonAvatar(cache, testimonial, 52, this));
    auto *who = new QVBoxLayout;
    who->setSpacing(3);
    who->addWidget(
        plainLabel(testimonial.name, OnbFont::sans(16, QFont::DemiBold), OnbColor::fg(), QStringLiteral("name")));
    who->addWidget(plainLabel(testimonial.role, OnbFont::mono(12), OnbColor::muted(), QStringLiteral("role")));
    header->addLayout(who);
    // Takes up the spare width, which pushes the rating to the right edge.
    header->addStretch(1);
    QFont stars = AppFont::system(13);
    stars.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    header->addWidget(plainLabel(QStringLiteral("★★★★★"), stars, OnbColor::accent(), QStringLiteral("rating")));
    column->addLayout(header);
    // The quotation marks are runs of their own, so buildQuote and the accessible name work with
    // the bare quote.
    QList<OnbTextRun> runs{{QStringLiteral("“ "), OnbFont::serifItalic(17), OnbColor::accentInk()}};
    runs.append(buildQuote(testimonial));
    runs.append({QStringLiteral(" ”"), OnbFont::serifItalic(17), OnbColor::accentInk()});
    auto *quote = new QLabel(this);
    quote->setObjectName(QStringLiteral("quote"));
    quote->setTextFormat(Qt::RichText);
    quote->setWordWrap(true);
    // Rich text is needed to mix two fonts in one wrapping label; onbRunsHtml escapes each run, so
    // the quote's characters are not taken for markup.
    quote->setText(onbRunsHtml(runs));
    column->addWidget(quote);
    setAccessibleName(testimonial.name + QStringLiteral(": ") + testimonial.quote);
    new SoftShadowUnder(this, shadowLook()); // parent: this card's parent, also a later one
}

SoftShadowLook MainTestimonialCard::shadowLook()
{
    // The column clips, and the small cards sit 18 points away on either side and cover what falls
    // under them: a shadow cast further is cut into a flat band with a hard edge. This one fades out
    // within the gap, starting right at the card's edge.
    return {.radius = 16, .blur = 14, .offset = QPoint(0, 3), .colour = QColor(0, 0, 0, 46)};
}

void MainTestimonialCard::paintEvent(QPaintEvent *)
{
    // The corner radius of 16 is the same as in shadowLook; if only one changed, the shadow would
    // no longer follow the card's corners.
    paintCard(*this, 16, OnbColor::hairlineStrong());
}

} // namespace quillstead
