#include "app/Main/KeyringBanner.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Services/Account/KeyringCopy.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

KeyringBanner::KeyringBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("keyringBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 9); // the hairline takes the last pixel
    row->setSpacing(10);
    row->addWidget(
        new GlyphIcon(std::nullopt, QStringLiteral("lock.fill"), 14, QFont::DemiBold, AppColor::badgeWaitFg(), this));
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    m_title = textLabel(QString(), AppFont::geist(13, QFont::Medium), AppColor::fg(),
                        QStringLiteral("keyringBannerTitle"), this);
    m_body = textLabel(QString(), AppFont::geist(12), AppColor::muted(), QStringLiteral("keyringBannerBody"), this);
    m_body->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_body);
    row->addLayout(column, 1);
    m_tryAgain = new AccentPillButton(KeyringCopy::tryAgain, AppFont::geist(12, QFont::DemiBold),
                                      QMargins(12, 5, 12, 5), this);
    m_tryAgain->setObjectName(QStringLiteral("keyringTryAgain"));
    m_tryAgain->setAccessibleName(KeyringCopy::tryAgain);
    m_dismiss = new GlyphButton({QStringLiteral("xmark"), 11, AppColor::muted()}, 18, this);
    m_dismiss->setObjectName(QStringLiteral("keyringDismiss"));
    m_dismiss->setAccessibleName(KeyringCopy::dismiss);
    row->addWidget(m_tryAgain);
    row->addWidget(m_dismiss);

    connect(m_tryAgain, &QAbstractButton::clicked, this, &KeyringBanner::tryAgainRequested);
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        m_dismissedCondition = m_condition;
        refresh();
    });
    refresh();
}

void KeyringBanner::setCondition(KeychainCondition condition)
{
    m_condition = condition;
    refresh();
}

void KeyringBanner::refresh()
{
    const QString body = KeyringCopy::body(m_condition);
    m_showing = !body.isEmpty() && m_condition != m_dismissedCondition;
    // Without a face the labels hold no words: a label at no height is still read out by a screen reader.
    m_title->setText(m_showing ? KeyringCopy::notRemembered : QString());
    m_body->setText(m_showing ? body : QString());
    m_title->setVisible(m_showing);
    m_body->setVisible(m_showing);
    m_tryAgain->setVisible(m_showing && KeyringCopy::offersTryAgain(m_condition));
    m_dismiss->setVisible(m_showing);
    if (m_showing) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setFixedHeight(0);
    }
    updateGeometry();
    update();
}

void KeyringBanner::paintEvent(QPaintEvent *)
{
    if (!m_showing)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::badgeWaitBg());
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::hairline());
}

} // namespace quillstead
