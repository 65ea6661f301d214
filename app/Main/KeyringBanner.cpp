#include "app/Main/KeyringBanner.h"

#include "app/Main/BannerStrip.h"
#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Services/Account/KeyringCopy.h"
#include "ui/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillstead {

KeyringBanner::KeyringBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("keyringBanner"));
    QHBoxLayout *row = BannerStrip::row(this);
    BannerStrip::addIcon(row, this, QStringLiteral("lock.fill"));
    const BannerStrip::Texts texts = BannerStrip::addTexts(row, this, QStringLiteral("keyringBanner"));
    m_title = texts.title;
    m_body = texts.body;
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
    BannerStrip::setFolded(this, !m_showing);
}

void KeyringBanner::paintEvent(QPaintEvent *)
{
    if (!m_showing)
        return;
    BannerStrip::paint(this);
}

} // namespace quillstead
