#pragma once

#include "core/Services/LinkPreview/LinkMetadata.h"
#include "ui/RoundedPanel.h"

#include <QUrl>
#include <QWidget>

class QLabel;

namespace quillstead {

// A card under a message for one web link: the bare address at first, the page's title and site
// once the shared LinkMetadataCache has them (a failed fetch leaves the address). A click opens the
// link when it is http or https; the pointer over it is a pointing hand.
class LinkPreviewCard : public RoundedPanel
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 480;

    explicit LinkPreviewCard(const QUrl &url, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    bool isRich() const { return m_rich; }
    void showMetadata(const LinkMetadata &metadata);

Q_SIGNALS:
    void becameRich();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QUrl m_url;
    bool m_rich = false;
    QLabel *m_title;
    QLabel *m_site;
};

} // namespace quillstead
