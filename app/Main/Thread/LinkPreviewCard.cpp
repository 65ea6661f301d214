/*
 * Shows a web link as a card that starts with the bare address and is filled in at most once with
 * the page's metadata. The constructor takes the metadata from the shared cache when it is there
 * and otherwise waits for a fetch; both ways lead to showMetadata(), which sets the title and
 * starts loading the picture and the icon. Each image arrives on its own and is announced
 * separately. Mouse, keyboard and accessibility actions all end in open().
 */
#include "app/Main/Thread/LinkPreviewCard.h"

#include "app/Main/Thread/ThreadViewParts.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/LinkPreview/LinkMetadataCache.h"
#include "core/Services/LinkPreview/ShownLink.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

// Gives assistive technology a press action that runs the same open() as a click; other actions
// stay with the base class.
class LinkPreviewAccessible : public QAccessibleWidget
{
public:
    explicit LinkPreviewAccessible(LinkPreviewCard *card)
        : QAccessibleWidget(card, QAccessible::Link)
    {
    }
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<LinkPreviewCard *>(widget())->open();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Returning null leaves the object to the other accessibility factories. The widget check comes
// before the cast because Qt may pass a null or non-widget object.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("quillstead::LinkPreviewCard") && object && object->isWidgetType())
        return new LinkPreviewAccessible(static_cast<LinkPreviewCard *>(object));
    return nullptr;
}

} // namespace

// A picture at its fitted size that narrows with the card, keeping its aspect.
class LinkPreviewCard::Picture : public QWidget
{
public:
    explicit Picture(QWidget *parent)
        : QWidget(parent)
    {
        // Its height follows its width: a fixed one would hold a narrowed card at the full picture's height.
        QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Hidden until a picture arrives, so that an empty one takes no room in the layout.
        hide();
    }

    void setPicture(QImage image, QSize fitted)
    {
        m_image = std::move(image);
        m_fitted = fitted;
        // The size hint has just changed, so the layout must ask again before the picture can get
        // its space.
        updateGeometry();
        show();
        update();
    }
    bool isEmpty() const { return m_image.isNull(); }

    QSize sizeHint() const override { return m_fitted; }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    bool hasHeightForWidth() const override { return m_fitted.width() > 0; }
    // At or above the fitted width the height stays at its full value; below it the height shrinks
    // in proportion. A picture fitted to 440 by 220 gets a height of 110 at width 220. The zero
    // check also guards the division.
    int heightForWidth(int width) const override
    {
        if (m_fitted.width() <= 0)
            return 0;
        return width >= m_fitted.width() ? m_fitted.height()
                                         : int(std::lround(qreal(m_fitted.height()) * width / m_fitted.width()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fitted again to the widget's present size, so the aspect holds even when the layout
        // gives a size other than the one asked for.
        const QSize shown = m_fitted.scaled(size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(0, 0), shown), m_image);
    }

private:
    QImage m_image;
    QSize m_fitted;
};

LinkPreviewCard::LinkPreviewCard(const QUrl &url, LinkImageLoader images, QWidget *parent)
    : RoundedPanel(AppColor::soft(), 8, AppColor::hairline(), parent)
    , m_url(url)
    , m_images(std::move(images))
    , m_image(new Picture(this))
    , m_title(textLabel(ShownLink::withoutTracking(url), AppFont::geist(13, QFont::Medium), AppColor::fg(),
                        QStringLiteral("linkPreviewTitle"), this))
    , m_icon(new Picture(this))
    , m_site(textLabel(url.host(), AppFont::geistMono(10), AppColor::muted2(), QStringLiteral("linkPreviewSite"), this))
{
    // The static's initialiser runs once per process, with the first card, so later cards do not
    // install the factory again.
    static const bool registered = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);
    setObjectName(QStringLiteral("linkPreviewCard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMaximumWidth(maxWidth);
    setAccessibleName(ShownLink::withoutTracking(url));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(2);
    m_image->setObjectName(QStringLiteral("linkPreviewImage"));
    // A picture held short by its height bound sits in the middle, not against one side.
    layout->addWidget(m_image, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    auto *siteRow = new QHBoxLayout;
    siteRow->setSpacing(6);
    m_icon->setObjectName(QStringLiteral("linkPreviewIcon"));
    siteRow->addWidget(m_icon);
    siteRow->addWidget(m_site, 1);
    layout->addLayout(siteRow);

    // With cached metadata becameRich is emitted inside the constructor, before a caller can
    // connect to it; a caller has to check isRich() as well.
    if (const auto known = SharedInstance<LinkMetadataCache>::get().cached(url)) {
        showMetadata(*known);
        return;
    }
    // Passing the card as context drops the callback if the card is destroyed before the fetch
    // ends.
    QCoro::connect(SharedInstance<LinkMetadataCache>::get().metadata(url), this,
                   [this](const std::optional<LinkMetadata> &metadata) {
                       if (metadata)
                           showMetadata(*metadata);
                   });
}

bool LinkPreviewCard::hasImage() const
{
    return !m_image->isEmpty();
}

bool LinkPreviewCard::hasIcon() const
{
    return !m_icon->isEmpty();
}

void LinkPreviewCard::showMetadata(const LinkMetadata &metadata)
{
    // Only the first metadata counts; later calls change nothing and emit nothing.
    if (m_rich)
        return;
    m_rich = true;
    if (!metadata.title.isEmpty())
        m_title->setText(metadata.title);
    setAccessibleName(metadata.title.isEmpty() ? ShownLink::withoutTracking(m_url) : metadata.title);
    // The picture may fill the card's inner width: 480 less the margins of 12 on either side
    // leaves 456, with a height of up to 220.
    const QMargins margins = layout()->contentsMargins();
    loadPicture(metadata.imageUrl, m_image, QSize(maxWidth - margins.left() - margins.right(), maxImageHeight));
    loadPicture(metadata.iconUrl, m_icon, QSize(iconSize, iconSize));
    updateGeometry();
    Q_EMIT becameRich();
}

void LinkPreviewCard::loadPicture(const QUrl &source, Picture *target, QSize bound)
{
    if (!m_images || source.isEmpty())
        return;
    const qreal scale = devicePixelRatioF();
    // The loader takes one limit for the longer side, in device pixels. A bound of 456 by 220 at
    // scale 2 asks for 912.
    const int pixels = int(std::ceil(std::max(bound.width(), bound.height()) * scale));
    // The target is a child of the card and the callback is tied to the card, so the raw pointer
    // is valid whenever the callback runs.
    QCoro::connect(m_images(source, pixels), this, [this, target, bound, scale](const std::optional<QImage> &image) {
        if (!image || image->isNull())
            return;
        // Fitted inside the bound, never enlarged.
        QSize fitted = (QSizeF(image->size()) / scale).toSize();
        // The division by the scale turned device pixels into layout units. A 912 by 912 image at
        // scale 2 becomes 456 by 456, is too tall for 220 and ends up 220 by 220.
        if (fitted.width() > bound.width() || fitted.height() > bound.height())
            fitted = fitted.scaled(bound, Qt::KeepAspectRatio);
        target->setPicture(*image, fitted);
        updateGeometry();
        Q_EMIT imageShown();
    });
}

// The parameters are taken by value because the coroutine still needs them after it suspends.
// Missing bytes and a failed decode both give an empty result.
QCoro::Task<std::optional<QImage>> LinkPreviewCard::fetchWebImage(QUrl image, int maxPixels)
{
    const std::optional<QByteArray> bytes = co_await SharedInstance<LinkMetadataCache>::get().picture(image);
    if (!bytes)
        co_return std::nullopt;
    std::optional<Thumbnail> decoded = co_await decodeThumbnailData(*bytes, maxPixels);
    if (!decoded)
        co_return std::nullopt;
    co_return std::move(decoded->image);
}

void LinkPreviewCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the card, so dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

void LinkPreviewCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key opens the link once. Its repeats are still accepted, so they do not travel on
        // to the parent widget.
        if (!event->isAutoRepeat())
            open();
        event->accept();
        return;
    default:
        RoundedPanel::keyPressEvent(event);
    }
}

void LinkPreviewCard::open()
{
    ExternalOpener::openWebLink(m_url);
}

} // namespace quillstead
