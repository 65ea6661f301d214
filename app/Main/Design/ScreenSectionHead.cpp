#include "app/Main/Design/ScreenSectionHead.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/TintedPill.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

ScreenSectionHead::ScreenSectionHead(const QString &symbol, qreal symbolSize, const QString &title,
                                     const QString &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("screenSectionHead"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(12);
    // A tile, not a button: it takes no clicks.
    auto *tile = new GlyphButton({symbol, symbolSize, AppColor::accentInk(), TintedPill::withAlpha(AppColor::accent(), 0.16), 8},
                                 32, this);
    tile->setObjectName(QStringLiteral("sectionHeadTile"));
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->setFocusPolicy(Qt::NoFocus);
    tile->setAccessibleName(title);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = textLabel(title, AppFont::geist(15, QFont::DemiBold), AppColor::fg(), QStringLiteral("sectionHeadTitle"), this);
    m_subtitle = textLabel(subtitle, AppFont::geist(11), AppColor::muted(), QStringLiteral("sectionHeadSubtitle"), this);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts);
    row->addStretch(1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    }
}

void ScreenSectionHead::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

void ScreenSectionHead::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::hairline());
}

} // namespace quillstead
