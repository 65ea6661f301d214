/*
 * Decides which of two messages the strip shows, or none, and switches one set of prebuilt widgets
 * to match. Inputs arrive through setState and the dismiss button; both store their values and
 * call refreshFace, which asks the pure function faceFor and applies its answer to icons, buttons,
 * texts and height. The other two buttons only emit signals, so the work they ask for is left to
 * whoever connects to them.
 */
#include "app/Main/AccessibilityBanner.h"

#include "app/Main/BannerStrip.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/GlyphButton.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

namespace {

const QString warningTitle = QStringLiteral("Dictation can't type — assistive technologies are off for Ondi.");
const QString warningBody = QStringLiteral(
    "Turn them on in your desktop's Accessibility settings. If they already show on, switch them off and on once.");
const QString relaunchTitle = QStringLiteral("Ondi needs to relaunch to finish turning this on");
const QString relaunchBody
    = QStringLiteral("This computer only lets Ondi type into other apps after a restart once assistive technologies "
                     "are switched on.");

} // namespace

// The order of the tests matters. Before onboarding is complete nothing shows, whatever the
// permission. Once access is granted only needsRelaunch counts, so a relaunch prompt appears even
// if the warning was dismissed earlier. Any status other than granted, unknown included, gives the
// warning unless it was dismissed.
AccessibilityBanner::Face AccessibilityBanner::faceFor(bool didCompleteOnboarding,
                                                       PermissionsService::Status accessibility, bool needsRelaunch,
                                                       bool dismissed)
{
    if (!didCompleteOnboarding)
        return Face::none;
    if (accessibility == PermissionsService::Status::granted)
        return needsRelaunch ? Face::relaunch : Face::none;
    return dismissed ? Face::none : Face::warning;
}

AccessibilityBanner::AccessibilityBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accessibilityBanner"));
    QHBoxLayout *row = BannerStrip::row(this);
    // Widgets for both faces share the row from the start; a box layout gives hidden ones no room,
    // so switching faces needs no rebuilding.
    m_warningIcon = BannerStrip::addIcon(row, this, QStringLiteral("exclamationmark.triangle.fill"));
    m_relaunchIcon = BannerStrip::addIcon(row, this, QStringLiteral("arrow.clockwise.circle.fill"));
    const BannerStrip::Texts texts = BannerStrip::addTexts(row, this, QStringLiteral("accessibilityBanner"));
    m_title = texts.title;
    m_body = texts.body;
    const QFont buttonFont = AppFont::geist(12, QFont::DemiBold);
    m_turnOn = new AccentPillButton(QStringLiteral("Turn it on"), buttonFont, QMargins(12, 5, 12, 5), this);
    m_turnOn->setObjectName(QStringLiteral("accessibilityTurnOn"));
    m_relaunch = new AccentPillButton(QStringLiteral("Relaunch"), buttonFont, QMargins(12, 5, 12, 5), this);
    m_relaunch->setObjectName(QStringLiteral("accessibilityRelaunch"));
    m_dismiss = new GlyphButton({QStringLiteral("xmark"), 11, AppColor::muted()}, 18, this);
    m_dismiss->setObjectName(QStringLiteral("accessibilityDismiss"));
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    row->addWidget(m_turnOn);
    row->addWidget(m_relaunch);
    row->addWidget(m_dismiss);

    connect(m_turnOn, &QAbstractButton::clicked, this, &AccessibilityBanner::turnOnRequested);
    connect(m_relaunch, &QAbstractButton::clicked, this, &AccessibilityBanner::relaunchRequested);
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        // Nothing here sets this back to false, so the warning stays away for the life of this
        // banner, even if access is granted and later lost again.
        m_dismissed = true;
        refreshFace();
    });
    // This has to come last: refreshFace uses every widget made above. With the default inputs it
    // folds the strip until setState reports a completed onboarding.
    refreshFace();
}

void AccessibilityBanner::setState(bool didCompleteOnboarding, PermissionsService::Status accessibility,
                                   bool needsRelaunch)
{
    // The three inputs are stored before the single refresh, so no face is worked out from a mix
    // of old and new values.
    m_didCompleteOnboarding = didCompleteOnboarding;
    m_accessibility = accessibility;
    m_needsRelaunch = needsRelaunch;
    refreshFace();
}

void AccessibilityBanner::refreshFace()
{
    m_face = faceFor(m_didCompleteOnboarding, m_accessibility, m_needsRelaunch, m_dismissed);
    const bool warning = m_face == Face::warning;
    const bool relaunch = m_face == Face::relaunch;
    m_warningIcon->setVisible(warning);
    m_turnOn->setVisible(warning);
    // Only the warning can be dismissed; the relaunch prompt has no close button, in line with
    // faceFor, which ignores the dismissal there.
    m_dismiss->setVisible(warning);
    m_relaunchIcon->setVisible(relaunch);
    m_relaunch->setVisible(relaunch);
    // Without a face the labels hold no words: a label at no height is still read out by a screen reader.
    m_title->setText(warning ? warningTitle : relaunch ? relaunchTitle : QString());
    m_body->setText(warning ? warningBody : relaunch ? relaunchBody : QString());
    m_title->setVisible(m_face != Face::none);
    m_body->setVisible(m_face != Face::none);
    // Without a face the strip takes no space, so the content below moves up.
    BannerStrip::setFolded(this, m_face == Face::none);
}

void AccessibilityBanner::paintEvent(QPaintEvent *)
{
    if (m_face != Face::none)
        BannerStrip::paint(this);
}

} // namespace quillstead
