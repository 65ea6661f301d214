/*
 * Decides whether the privacy notice is due and draws its card. The model functions hold the rule
 * and the settings key; the banner keeps its own copy of the seen version and works out its
 * visibility from that and the onboarding flag. Closing the card, or opening the policy
 * successfully, marks the current version as seen and emits acknowledged(). The banner writes no
 * settings itself, so its owner has to store the version.
 */
#include "app/Main/LegalNotice.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Services/Config/Defaults.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace {

const QString baseKey = QStringLiteral("legal.notice.seenVersion");

} // namespace

QString LegalNoticeModel::seenVersionKey(const std::optional<QString> &sub)
{
    // For an account id "abc" the key ends in ".abc", so one account's acknowledgement does not
    // silence the notice for another.
    return sub ? baseKey + u'.' + *sub : baseKey;
}

void LegalNoticeModel::acknowledgeAtOnboarding(const std::optional<QString> &version, const std::optional<QString> &sub,
                                               Defaults &defaults)
{
    // Returning here keeps an earlier stored version from being overwritten with nothing.
    if (!version || version->isEmpty())
        return;
    // Stores the version that was agreed to, not currentVersion: if the two differ, the notice
    // still comes after onboarding.
    defaults.set(seenVersionKey(sub), *version);
}

bool LegalNoticeModel::shouldShow(bool didCompleteOnboarding, const QString &seenVersion)
{
    // Any difference counts, since the versions are not ordered: nothing stored shows the notice,
    // and so does a version that would sort after the current one.
    return didCompleteOnboarding && seenVersion != currentVersion;
}

// The address is fixed here for the banner's life, so whether there is a Review button never
// changes later. An empty opener is replaced, so review() can call m_opener without testing it.
LegalNoticeBanner::LegalNoticeBanner(bool didCompleteOnboarding, QString seenVersion, std::optional<QUrl> policyURL,
                                     Opener opener, QWidget *parent)
    : QWidget(parent)
    , m_didCompleteOnboarding(didCompleteOnboarding)
    , m_seenVersion(std::move(seenVersion))
    , m_policyURL(std::move(policyURL))
    , m_opener(opener ? std::move(opener) : Opener(&SupportLinks::open))
{
    setObjectName(QStringLiteral("legalNotice"));
    // This is the width of the whole widget: with 10 of shadow room on either side the card itself
    // is 320 wide. The room is 6 above and 14 below, as the shadow drops by 4.
    setFixedWidth(cardWidth);
    auto *outer = new QVBoxLayout(this);
    // Room for the card's shadow inside the widget: an effect draws only within its widget's
    // parent, so at the edge it was cut square.
    outer->setContentsMargins(shadowRoom);
    auto *card = new RoundedPanel(Qt::white, 10, AppColor::hairline(), this); // parent: this
    card->setObjectName(QStringLiteral("legalNoticeCard"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    // The alpha comes to 45: 0.18 * 255 is 45.9 and the cast cuts it off.
    shadow->setColor(QColor(0, 0, 0, int(0.18 * 255)));
    shadow->setBlurRadius(shadowBlur);
    shadow->setOffset(0, shadowDrop);
    card->setGraphicsEffect(shadow);
    outer->addWidget(card);

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(
        new GlyphIcon(std::nullopt, QStringLiteral("doc.text.fill"), 14, QFont::DemiBold, AppColor::accent(), card), 0,
        Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    column->addWidget(textLabel(QStringLiteral("We've updated our Privacy Policy"), AppFont::geist(13, QFont::Medium),
                                AppColor::fg(), QStringLiteral("legalNoticeTitle"), card));
    QLabel *body = textLabel(QStringLiteral("By continuing to use Ondi, you agree to the updated Privacy Policy."),
                             AppFont::geist(12), AppColor::muted(), QStringLiteral("legalNoticeBody"), card);
    body->setWordWrap(true);
    column->addWidget(body);
    if (m_policyURL) {
        column->addSpacing(6);
        auto *reviewButton = new AccentPillButton(QStringLiteral("Review"), AppFont::geist(12, QFont::DemiBold),
                                                  QMargins(12, 5, 12, 5), card);
        reviewButton->setObjectName(QStringLiteral("legalNoticeReview"));
        connect(reviewButton, &QAbstractButton::clicked, this, &LegalNoticeBanner::review);
        column->addWidget(reviewButton, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
    auto *close = new GlyphButton({QStringLiteral("xmark"), 11, AppColor::muted()}, 18, card);
    close->setObjectName(QStringLiteral("legalNoticeDismiss"));
    close->setAccessibleName(QStringLiteral("Dismiss"));
    connect(close, &QAbstractButton::clicked, this, &LegalNoticeBanner::dismiss);
    row->addWidget(close, 0, Qt::AlignTop);
    refreshVisibility();
}

void LegalNoticeBanner::setDidCompleteOnboarding(bool done)
{
    m_didCompleteOnboarding = done;
    refreshVisibility();
}

bool LegalNoticeBanner::isShowing() const
{
    return LegalNoticeModel::shouldShow(m_didCompleteOnboarding, m_seenVersion);
}

void LegalNoticeBanner::review()
{
    // When the opener returns false the card stays and nothing is recorded, so the person can try
    // again.
    if (m_policyURL && m_opener(*m_policyURL))
        dismiss();
}

void LegalNoticeBanner::dismiss()
{
    // The seen version changes first because refreshVisibility() reads it through isShowing(). The
    // signal goes out last, when the card is already hidden and its state is final.
    m_seenVersion = LegalNoticeModel::currentVersion;
    refreshVisibility();
    Q_EMIT acknowledged(m_seenVersion);
}

void LegalNoticeBanner::refreshVisibility()
{
    // A top-level card (gallery, tests) is shown by its owner.
    if (!isShowing())
        hide();
    else if (parentWidget())
        show();
}

} // namespace quillstead
