/*
 * Draws a site's icon, or its first letter until one is there, from a cache shared by the whole
 * process. A widget asks the cache at its first paint; a miss starts a download and returns
 * nothing, and the loaded signal later makes the widgets of that site ask again. The cache also
 * remembers sites without an icon, so they are not fetched repeatedly. Changing the address rule
 * empties the cache and raises a generation number, by which late answers to earlier requests are
 * recognised and dropped.
 */
#include "app/Settings/Panels/VaultFavicon.h"

#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Services/Async/Async.h"
#include "core/Services/LinkPreview/LinkMetadataFetcher.h"
#include "ui/DesignTokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace quillstead {

namespace {

constexpr qreal cornerRadius = 6;

// Holds the cache by QPointer because `done` uses it through a bare pointer: the callback may run
// only if the cache still exists.
QCoro::Task<void> fetchInto(QPointer<VaultFaviconCache> cache, QString site, QUrl url,
                            std::function<void(const QString &, QImage)> done)
{
    const std::optional<QByteArray> bytes = co_await LinkMetadataFetcher::fetchIcon(url);
    if (!cache)
        co_return;
    // Stays null both when the download gave nothing and when the bytes are not a readable image;
    // the cache treats the two alike.
    QImage image;
    if (bytes)
        image.loadFromData(*bytes);
    done(site, image);
}

} // namespace

VaultFaviconCache::VaultFaviconCache()
    : m_address(&VaultFaviconCache::iconAddress)
{
}

VaultFaviconCache &VaultFaviconCache::shared()
{
    static VaultFaviconCache *cache = new VaultFaviconCache; // lives as long as the process
    return *cache;
}

std::optional<QUrl> VaultFaviconCache::iconAddress(const QString &site)
{
    // Anything the vault would not store as it is could smuggle a path, port or user into the address.
    if (site.isEmpty() || VaultRequestPlan::normalizeSite(site) != site)
        return std::nullopt;
    return QUrl(QStringLiteral("https://") + site + QStringLiteral("/favicon.ico"));
}

void VaultFaviconCache::setAddress(Address address)
{
    m_address = std::move(address);
    m_icons.clear();
    m_fetching.clear();
    ++m_generation;
}

// Tells three cases apart: no entry means not known yet, a null image means known to have no icon,
// and anything else is the icon. Only the first can start a fetch, and only if none is running for
// the site.
std::optional<QImage> VaultFaviconCache::icon(const QString &site)
{
    const auto found = m_icons.constFind(site);
    if (found != m_icons.constEnd())
        return found->isNull() ? std::nullopt : std::optional<QImage>(*found);
    if (!m_fetching.contains(site))
        fetch(site);
    return std::nullopt;
}

void VaultFaviconCache::fetch(const QString &site)
{
    const std::optional<QUrl> url = m_address(site);
    if (!url) {
        // Remembered as having no icon, so the address is not worked out again at the next
        // request.
        m_icons.insert(site, QImage());
        return;
    }
    // Marked before the task starts, since the callback that removes the mark could run before
    // detach() returns.
    m_fetching.insert(site);
    const quint64 generation = m_generation;
    detach(fetchInto(this, site, *url,
                     [this, generation](const QString &fetched, QImage image) {
                         // A stale answer must leave m_fetching alone too: the site may have been
                         // requested again under the new address.
                         if (generation != m_generation)
                             return;
                         m_fetching.remove(fetched);
                         // Stored before the signal goes out, because the widgets answer it by
                         // calling icon(); finding no entry, that would start another fetch.
                         m_icons.insert(fetched, image);
                         if (!image.isNull())
                             Q_EMIT loaded(fetched);
                     }),
           "VaultFavicon.fetch");
}

VaultFavicon::VaultFavicon(QString site, QWidget *parent)
    : QWidget(parent)
    , m_site(std::move(site))
{
    setFixedSize(side, side);
    setAccessibleName(m_site);
    // Connected at construction, ahead of the first request, so no answer can be missed. The
    // signal reaches the widgets of all sites, hence the comparison.
    connect(&VaultFaviconCache::shared(), &VaultFaviconCache::loaded, this, [this](const QString &loaded) {
        if (loaded != m_site)
            return;
        m_icon = VaultFaviconCache::shared().icon(m_site).value_or(QImage());
        update();
    });
}

QString VaultFavicon::monogram(const QString &site)
{
    return site.isEmpty() ? QString() : site.left(1).toUpper();
}

void VaultFavicon::paintEvent(QPaintEvent *)
{
    // Asked on the first paint: rows scrolled out of sight load nothing.
    if (!m_asked) {
        // Later paints reuse m_icon; an icon that arrives afterwards comes in through the loaded
        // signal.
        m_asked = true;
        m_icon = VaultFaviconCache::shared().icon(m_site).value_or(QImage());
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    if (!m_icon.isNull()) {
        // Fits the icon inside the box without distortion and centres it. In a box 24 square, an
        // icon of 64 by 32 becomes 24 by 12 and is drawn 6 from the top.
        const QSize fitted = m_icon.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_icon);
    } else {
        painter.fillPath(shape, AppColor::soft());
        painter.setFont(AppFont::geistMono(12));
        painter.setPen(AppColor::muted());
        painter.drawText(box, Qt::AlignCenter, monogram(m_site));
    }
    // The outline is drawn unclipped, or its outer edge would be cut by the same curve. Moving it
    // in by 0.5 keeps the whole width of the 1-wide pen inside the widget.
    painter.setClipping(false);
    painter.setPen(QPen(AppColor::hairline(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

} // namespace quillstead
