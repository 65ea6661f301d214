#include "app/Onboarding/WelcomeSignInView.h"

#include "app/Onboarding/OnboardingBrandMarks.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingLook.h"
#include "app/Onboarding/SignInRules.h"
#include "app/Onboarding/TestimonialColumnView.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "ui/FirstFocus.h"
#include "ui/ScreenTitle.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillstead {

WelcomeSignInView::WelcomeSignInView(TestimonialPhotoCache &photos, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signInScreen"));
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(56, 32, 56, 32);
    row->setSpacing(56);

    auto *column = new QWidget(content);
    column->setObjectName(QStringLiteral("signInColumn"));
    column->setMaximumWidth(420);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    QFont titleFont = OnbFont::sans(40, QFont::Medium);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    QLabel *title = textLabel(SignInCopy::title, titleFont, OnbColor::fg(), QStringLiteral("signInTitle"), column);
    ScreenTitle::mark(*title);
    layout->addWidget(title);
    QLabel *subtitle = textLabel(SignInCopy::subtitle, OnbFont::sans(15), OnbColor::muted(),
                                 QStringLiteral("signInSubtitle"), column);
    subtitle->setWordWrap(true);
    subtitle->setMaximumWidth(360);
    m_subtitle = subtitle;
    layout->addWidget(subtitle);

    auto *primary = new OnbButton(SignInCopy::continueWithGoogle, OnbButton::Style::primary, true, column);
    primary->setLeading(new GoogleGLogo(16));
    primary->setObjectName(QStringLiteral("signInPrimary"));
    primary->setFullWidth(true);
    primary->setMaximumWidth(320);
    m_primary = primary;
    layout->addWidget(m_primary);
    connect(m_primary, &QAbstractButton::clicked, this, &WelcomeSignInView::primaryClicked);
    // The screen's one main action takes the keyboard first: space or Return signs in.
    FirstFocus::mark(*m_primary);

    auto *link = new OnbTextLink(SignInCopy::signInWithSSO, column);
    link->setObjectName(QStringLiteral("signInSSOLink"));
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
    m_continue = new OnbButton(SignInCopy::continueLabel, OnbButton::Style::ghost, false, m_ssoRow);
    m_continue->setObjectName(QStringLiteral("signInContinue"));
    // A field as tall as its button, in the text face, its text clear of the rounded edge.
    m_workEmail->setFont(OnbFont::sans(14));
    m_workEmail->setTextMargins(10, 0, 10, 0);
    m_workEmail->setFixedHeight(m_continue->sizeHint().height());
    ssoRow->addWidget(m_continue);
    layout->addWidget(m_ssoRow);
    connect(m_workEmail, &QLineEdit::textEdited, this, &WelcomeSignInView::workEmailEdited);
    connect(m_workEmail, &QLineEdit::returnPressed, this, &WelcomeSignInView::continueClicked);
    connect(m_continue, &QAbstractButton::clicked, this, &WelcomeSignInView::continueClicked);

    auto *agree = new AgreeLine(SignInCopy::agreePrefix, column);
    agree->setObjectName(QStringLiteral("signInAgreeLine"));
    agree->setMaximumWidth(320);
    layout->addWidget(agree);

    m_linkBox = new QWidget(column);
    m_linkBox->setMaximumWidth(320);
    auto *linkBox = new QVBoxLayout(m_linkBox);
    linkBox->setContentsMargins(0, 0, 0, 0);
    linkBox->setSpacing(8);
    m_linkNotice
        = textLabel(QString(), OnbFont::sans(12), OnbColor::fg(), QStringLiteral("signInLinkNotice"), m_linkBox);
    m_linkNotice->setWordWrap(true);
    linkBox->addWidget(m_linkNotice);
    auto *linkRow = new QHBoxLayout;
    linkRow->setSpacing(8);
    // Read-only but selectable, so the link can be copied by hand or read out.
    m_link = new QLineEdit(m_linkBox);
    m_link->setObjectName(QStringLiteral("signInLink"));
    m_link->setAccessibleName(SignInCopy::signInLink);
    m_link->setReadOnly(true);
    m_link->setFont(OnbFont::sans(12));
    m_link->setTextMargins(6, 0, 6, 0);
    linkRow->addWidget(m_link, 1);
    auto *copy = new OnbButton(SignInCopy::copyLink, OnbButton::Style::ghost, false, m_linkBox);
    copy->setObjectName(QStringLiteral("signInCopyLink"));
    copy->setAccessibleName(SignInCopy::copyLinkName);
    m_link->setFixedHeight(copy->sizeHint().height());
    linkRow->addWidget(copy);
    linkBox->addLayout(linkRow);
    layout->addWidget(m_linkBox);
    connect(copy, &QAbstractButton::clicked, this, &WelcomeSignInView::copyLinkClicked);

    m_error = textLabel(QString(), OnbFont::sans(12), OnbColor::errorRed(), QStringLiteral("signInError"), column);
    m_error->setWordWrap(true);
    layout->addSpacing(4);
    layout->addWidget(m_error);
    m_support = new OnbButton(SignInCopy::contactSupport, OnbButton::Style::ghost, false, column);
    m_support->setObjectName(QStringLiteral("signInContactSupport"));
    layout->addWidget(m_support, 0, Qt::AlignLeft);
    connect(m_support, &QAbstractButton::clicked, this, &WelcomeSignInView::contactSupportClicked);
    // The column takes the row's full height and centres its rows itself: centred by the row, its
    // wrapping lines were measured short and every row was squeezed.
    row->addWidget(column, 1);

    m_testimonials = new TestimonialColumnView(photos, OnbTestimonialRoster::all(), content);
    row->addWidget(m_testimonials);

    m_window = new OnbWindow(OnboardingCoordinator::displayNumber(OnboardingCoordinator::Step::signIn), 5,
                             SignInCopy::windowTitle, content, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_window);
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
    m_window->setProgress(OnboardingCoordinator::displayNumber(OnboardingCoordinator::Step::signIn), m_state.stepCount);
    static_cast<OnbButton *>(m_primary)->setTitle(m_state.primaryTitle);
    m_primary->setAccessibleName(m_state.primaryTitle);
    m_subtitle->setText(m_state.dictationOnly ? SignInCopy::dictationSubtitle : SignInCopy::subtitle);
    m_ssoLink->setVisible(!m_state.showSSO);
    m_ssoRow->setVisible(m_state.showSSO);
    m_continue->setEnabled(m_state.continueEnabled);
    m_linkBox->setVisible(!m_state.signInLink.isEmpty());
    m_linkNotice->setText(m_state.linkNotice);
    if (m_link->text() != m_state.signInLink) {
        m_link->setText(m_state.signInLink);
        m_link->setCursorPosition(0); // the link's start, its host, in view
    }
    m_error->setVisible(m_state.error.has_value());
    m_error->setText(m_state.error.value_or(QString()));
    m_support->setVisible(m_state.error.has_value() && m_state.canContactSupport);
    m_testimonials->setCycle(m_state.cycle);
}

} // namespace quillstead
