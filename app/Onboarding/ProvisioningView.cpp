#include "app/Onboarding/ProvisioningView.h"

#include "app/Onboarding/OnboardingViewParts.h"
#include "app/Onboarding/ProvisioningRules.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

ProvisioningView::ProvisioningView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("provisioningScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stepCounter = OnboardingViewParts::windowHeader(ProvisioningCopy::windowTitle, outer, this);

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(18);
    layout->setContentsMargins(56, 28, 56, 32);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(new OnboardingPulseOrbit(column), 0, Qt::AlignHCenter);

    layout->addWidget(OnboardingViewParts::centeredHeadline(ProvisioningCopy::headline,
                                                            ProvisioningCopy::headlineItalic, 34, column));
    m_status = OnboardingViewParts::centeredSubtitle(QString(), column);
    m_status->setObjectName(QStringLiteral("provisioningStatus"));
    layout->addWidget(m_status);

    auto *pillRow = new QHBoxLayout;
    pillRow->setSpacing(8);
    pillRow->addStretch();
    for (const QString &label : ProvisioningCopy::pills) {
        auto *pill = new QLabel(column);
        pill->setObjectName(QStringLiteral("provisioningPill"));
        pill->setFont(AppFont::geist(12));
        pill->setAccessibleName(label);
        m_pills << pill;
        pillRow->addWidget(pill);
    }
    pillRow->addStretch();
    layout->addLayout(pillRow);

    auto *tip = OnboardingViewParts::tipCard(QStringLiteral("provisioningTip"), column);
    auto *tipColumn = new QVBoxLayout;
    tipColumn->setSpacing(4);
    tipColumn->addWidget(textLabel(ProvisioningCopy::tipLabel, OnboardingViewParts::mono(10.5), AppColor::muted(),
                                   QStringLiteral("provisioningTipLabel"), tip));
    m_tip = textLabel(QString(), AppFont::geist(13.5), AppColor::fgSoft(), QStringLiteral("provisioningTipText"), tip);
    m_tip->setWordWrap(true);
    tipColumn->addWidget(m_tip);
    static_cast<QHBoxLayout *>(tip->layout())->addLayout(tipColumn, 1);
    layout->addWidget(tip, 0, Qt::AlignHCenter);

    m_clock = textLabel(QString(), OnboardingViewParts::mono(10.5), AppColor::muted2(),
                        QStringLiteral("provisioningClock"), column);
    m_clock->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_clock);

    m_errorBox = new QWidget(column);
    auto *errorLayout = new QVBoxLayout(m_errorBox);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    m_error = textLabel(QString(), AppFont::geist(13), AppColor::dangerFg(), QStringLiteral("provisioningError"),
                        m_errorBox);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignHCenter);
    errorLayout->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    m_retry
        = OnboardingViewParts::button(ProvisioningCopy::retry, true, QStringLiteral("provisioningRetry"), m_errorBox);
    m_support = OnboardingViewParts::button(ProvisioningCopy::contactSupport, false,
                                            QStringLiteral("provisioningContactSupport"), m_errorBox);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_support);
    buttons->addStretch();
    errorLayout->addLayout(buttons);
    layout->addWidget(m_errorBox);
    connect(m_retry, &QAbstractButton::clicked, this, &ProvisioningView::retryRequested);
    connect(m_support, &QAbstractButton::clicked, this, &ProvisioningView::contactSupportRequested);

    outer->addWidget(OnboardingViewParts::scrolling(column, this), 1);
    m_state.statusText = ProvisioningCopy::settingUp;
    render();
}

void ProvisioningView::setState(const ProvisioningViewState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    render();
}

void ProvisioningView::render()
{
    m_stepCounter->setText(OnboardingViewParts::stepText(5, m_state.stepCount));
    m_status->setText(m_state.statusText);
    for (int index = 0; index < m_pills.size(); ++index) {
        const auto pill = ProvisioningRules::pillState(index, m_state.activeIdx);
        QLabel *label = m_pills[index];
        const QString marker
            = pill == ProvisioningRules::PillState::done ? QStringLiteral("✓") : QString::number(index + 1);
        label->setText(marker + QStringLiteral("  ") + ProvisioningCopy::pills[index]);
        label->setProperty("pillState",
                           pill == ProvisioningRules::PillState::done          ? QStringLiteral("done")
                               : pill == ProvisioningRules::PillState::current ? QStringLiteral("current")
                                                                               : QStringLiteral("waiting"));
        OnboardingViewParts::stylePill(label, pill);
    }
    m_tip->setText(ProvisioningCopy::tipBefore + m_state.hotkeyLabel + ProvisioningCopy::tipAfter);
    m_clock->setText((ProvisioningCopy::elapsedPrefix + ProvisioningRules::clockText(m_state.elapsed)
                      + QStringLiteral("   ") + ProvisioningCopy::separator + QStringLiteral("   ")
                      + ProvisioningCopy::estimate)
                         .toUpper());
    m_errorBox->setVisible(m_state.error.has_value());
    m_error->setText(m_state.error.value_or(QString()));
}

} // namespace quillstead
