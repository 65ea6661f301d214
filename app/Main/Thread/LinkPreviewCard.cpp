#include "app/Main/Thread/LinkPreviewCard.h"

#include "app/Main/Thread/ExternalOpener.h"
#include "app/Main/Thread/ThreadViewParts.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/LinkPreview/LinkMetadataCache.h"
#include "ui/DesignTokens.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quillstead {

LinkPreviewCard::LinkPreviewCard(const QUrl &url, QWidget *parent)
    : RoundedPanel(AppColor::soft(), 8, AppColor::hairline(), parent)
    , m_url(url)
    , m_title(styledLabel(url.toString(), AppFont::geist(13, QFont::Medium), AppColor::fg(), this,
                          QStringLiteral("linkPreviewTitle")))
    , m_site(styledLabel(url.host(), AppFont::geistMono(10), AppColor::muted2(), this, QStringLiteral("linkPreviewSite")))
{
    setObjectName(QStringLiteral("linkPreviewCard"));
    setCursor(Qt::PointingHandCursor);
    setMaximumWidth(maxWidth);
    setAccessibleName(url.toString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(2);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_site);

    if (const auto known = SharedInstance<LinkMetadataCache>::get().cached(url)) {
        showMetadata(*known);
        return;
    }
    QCoro::connect(SharedInstance<LinkMetadataCache>::get().metadata(url), this,
                   [this](const std::optional<LinkMetadata> &metadata) {
                       if (metadata)
                           showMetadata(*metadata);
                   });
}

void LinkPreviewCard::showMetadata(const LinkMetadata &metadata)
{
    if (m_rich)
        return;
    m_rich = true;
    if (!metadata.title.isEmpty())
        m_title->setText(metadata.title);
    setAccessibleName(metadata.title.isEmpty() ? m_url.toString() : metadata.title);
    updateGeometry();
    Q_EMIT becameRich();
}

void LinkPreviewCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ExternalOpener::openWebLink(m_url);
}

} // namespace quillstead
