#include "app/Onboarding/WelcomeSignInView.h"

#include "app/Onboarding/OnboardingViewParts.h"
#include "app/Onboarding/SignInRules.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

WelcomeSignInView::WelcomeSignInView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signInScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stepCounter = OnboardingViewParts::windowHeader(SignInCopy::windowTitle, outer, this);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(56, 32, 56, 32);
    row->setSpacing(56);
    outer->addLayout(row, 1);

    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("signInColumn"));
    column->setMaximumWidth(420);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    QFont titleFont = AppFont::geist(40, QFont::Medium);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    layout->addWidget(textLabel(SignInCopy::title, titleFont, AppColor::fg(), QStringLiteral("signInTitle"), column));
    QLabel *subtitle = textLabel(SignInCopy::subtitle, AppFont::geist(15), AppColor::muted(),
                                 QStringLiteral("signInSubtitle"), column);
    subtitle->setWordWrap(true);
    subtitle->setMaximumWidth(360);
    layout->addWidget(subtitle);

    m_primary
        = OnboardingViewParts::button(SignInCopy::continueWithGoogle, true, QStringLiteral("signInPrimary"), column);
    m_primary->setMaximumWidth(320);
    layout->addWidget(m_primary);
    connect(m_primary, &QAbstractButton::clicked, this, &WelcomeSignInView::primaryClicked);

    auto *link = new QPushButton(SignInCopy::signInWithSSO, column);
    link->setObjectName(QStringLiteral("signInSSOLink"));
    link->setAccessibleName(SignInCopy::signInWithSSO);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(AppFont::geist(13));
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 0; }")
                            .arg(AppColor::muted().name()));
    m_ssoLink = link;
    layout->addWidget(m_ssoLink, 0, Qt::AlignLeft);
    connect(m_ssoLink, &QAbstractButton::clicked, this, &WelcomeSignInView::ssoRequested);

    m_ssoRow = new QWidget(column);
    m_ssoRow->setMaximumWidth(320);
    auto *ssoRow = new QHBoxLayout(m_ssoRow);
    ssoRow->setContentsMargins(0, 0, 0, 0);
    ssoRow->setSpacing(8);
    m_workEmail = new QLineEdit(m_ssoRow);
    m_workEmail->setObjectName(QStringLiteral("signInWorkEmail"));
    m_workEmail->setAccessibleName(SignInCopy::workEmail);
    m_workEmail->setPlaceholderText(SignInCopy::workEmail);
    m_workEmail->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    ssoRow->addWidget(m_workEmail, 1);
    m_continue
        = OnboardingViewParts::button(SignInCopy::continueLabel, false, QStringLiteral("signInContinue"), m_ssoRow);
    ssoRow->addWidget(m_continue);
    layout->addWidget(m_ssoRow);
    connect(m_workEmail, &QLineEdit::textEdited, this, &WelcomeSignInView::workEmailEdited);
    connect(m_workEmail, &QLineEdit::returnPressed, this, &WelcomeSignInView::continueClicked);
    connect(m_continue, &QAbstractButton::clicked, this, &WelcomeSignInView::continueClicked);

    auto *agree = new QLabel(
        SupportLinks::toHtml(SupportLinks::agreeText(SignInCopy::agreePrefix, SupportLinks::webBase())), column);
    agree->setObjectName(QStringLiteral("signInAgreeLine"));
    agree->setTextFormat(Qt::RichText);
    agree->setOpenExternalLinks(true);
    agree->setWordWrap(true);
    agree->setMaximumWidth(320);
    agree->setFont(AppFont::geist(12));
    layout->addWidget(agree);

    m_error = textLabel(QString(), AppFont::geist(12), AppColor::dangerFg(), QStringLiteral("signInError"), column);
    m_error->setWordWrap(true);
    layout->addSpacing(4);
    layout->addWidget(m_error);
    m_support = OnboardingViewParts::button(SignInCopy::contactSupport, false, QStringLiteral("signInContactSupport"),
                                            column);
    layout->addWidget(m_support, 0, Qt::AlignLeft);
    connect(m_support, &QAbstractButton::clicked, this, &WelcomeSignInView::contactSupportClicked);
    row->addWidget(column, 1, Qt::AlignVCenter);

    m_testimonials = new QWidget(this);
    m_testimonials->setObjectName(QStringLiteral("testimonialColumn"));
    m_testimonials->setFixedWidth(520);
    auto *testimonials = new QVBoxLayout(m_testimonials);
    testimonials->addStretch();
    QLabel *badge = textLabel(SignInCopy::stars + QStringLiteral("  ") + SignInCopy::operatorsBadge.toUpper(),
                              OnboardingViewParts::mono(10.5), AppColor::muted(), QStringLiteral("testimonialBadge"),
                              m_testimonials);
    testimonials->addWidget(badge, 0, Qt::AlignHCenter | Qt::AlignBottom);
    row->addWidget(m_testimonials);

    m_state.primaryTitle = SignInCopy::continueWithGoogle;
    render();
}

void WelcomeSignInView::setState(const WelcomeSignInViewState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    render();
}

void WelcomeSignInView::render()
{
    m_stepCounter->setText(OnboardingViewParts::stepText(1, m_state.stepCount));
    m_primary->setText(m_state.primaryTitle);
    m_primary->setAccessibleName(m_state.primaryTitle);
    m_ssoLink->setVisible(!m_state.showSSO);
    m_ssoRow->setVisible(m_state.showSSO);
    m_continue->setEnabled(m_state.continueEnabled);
    m_error->setVisible(m_state.error.has_value());
    m_error->setText(m_state.error.value_or(QString()));
    m_support->setVisible(m_state.error.has_value());
}

} // namespace quillstead
