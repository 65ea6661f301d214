#include "app/Onboarding/WaitlistView.h"

#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/RowPlacement.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingLook.h"
#include "app/Onboarding/OnboardingScaffold.h"
#include "app/Onboarding/OnboardingViewParts.h"
#include "app/Onboarding/WaitlistRules.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "ui/BrandMark.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QVBoxLayout *centredColumn(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return layout;
}

} // namespace

WaitlistView::WaitlistView(bool reduceMotion, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("waitlistScreen"));
    auto *column = new QWidget;
    auto *layout = centredColumn(column, 22);
    layout->setContentsMargins(56, 36, 56, 32);
    m_headline = new CenteredHeadline(QString(), QString(), std::nullopt, 34, column);
    m_headline->setObjectName(QStringLiteral("waitlistHeadline"));
    layout->addLayout(placedRow(m_headline));

    // Waiting.
    m_waiting = new QWidget(column);
    auto *waiting = centredColumn(m_waiting, 22);
    m_positionCard = new QWidget(m_waiting);
    m_positionCard->setObjectName(QStringLiteral("waitlistPositionCard"));
    m_positionCard->setAttribute(Qt::WA_StyledBackground);
    m_positionCard->setStyleSheet(QStringLiteral("#waitlistPositionCard { background: %1; border: 1px solid %2; "
                                                 "border-radius: 18px; }")
                                      .arg(OnbColor::soft().name(), OnbColor::hairline().name()));
    auto *card = new QHBoxLayout(m_positionCard);
    card->setContentsMargins(28, 14, 28, 14);
    card->setSpacing(12);
    QFont digits = OnbFont::sans(64, QFont::Medium);
    digits.setStyleHint(QFont::Monospace);
    digits.setLetterSpacing(QFont::AbsoluteSpacing, -2);
    m_position
        = textLabel(QString(), digits, OnbColor::accentInk(), QStringLiteral("waitlistPosition"), m_positionCard);
    m_total
        = textLabel(QString(), OnbFont::sans(17), OnbColor::muted(), QStringLiteral("waitlistTotal"), m_positionCard);
    card->addWidget(m_position, 0, Qt::AlignBaseline);
    card->addWidget(m_total, 0, Qt::AlignBaseline);
    waiting->addWidget(m_positionCard, 0, Qt::AlignHCenter);
    m_brandMark = new BrandMark(64, true, true, m_waiting);
    m_brandMark->setContentsMargins(0, 6, 0, 6);
    waiting->addWidget(m_brandMark, 0, Qt::AlignHCenter);
    m_paragraph = OnboardingViewParts::paragraph(QString(), QStringLiteral("waitlistParagraph"), m_waiting);
    waiting->addLayout(placedRow(m_paragraph));

    auto *rail = new QHBoxLayout;
    rail->setSpacing(8);
    rail->addStretch();
    rail->addWidget(new OnboardingPulseDot(!reduceMotion, m_waiting), 0, Qt::AlignVCenter);
    QFont railFont = OnbFont::mono(10.5);
    railFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    m_rail = textLabel(QString(), railFont, OnbColor::muted2(), QStringLiteral("waitlistRail"), m_waiting);
    rail->addWidget(m_rail, 0, Qt::AlignVCenter);
    rail->addStretch();
    waiting->addLayout(rail);

    QWidget *note = OnboardingViewParts::tipCard(QStringLiteral("waitlistDictationNote"), 13, m_waiting);
    static_cast<QHBoxLayout *>(note->layout())
        ->addWidget(OnboardingViewParts::iconTile(QStringLiteral("mic.fill"), 13, note), 0, Qt::AlignTop);
    auto *noteText = new QVBoxLayout;
    noteText->setSpacing(3);
    noteText->addWidget(textLabel(WaitlistCopy::dictationTitle, OnbFont::sans(13.5, QFont::DemiBold), OnbColor::fg(),
                                  QStringLiteral("waitlistDictationTitle"), note));
    QLabel *body = textLabel(WaitlistCopy::dictationBody, OnbFont::sans(12.5), OnbColor::muted(),
                             QStringLiteral("waitlistDictationBody"), note);
    body->setWordWrap(true);
    noteText->addWidget(body);
    static_cast<QHBoxLayout *>(note->layout())->addLayout(noteText, 1);
    waiting->addLayout(placedRow(note));
    auto *dictation = new OnbButton(WaitlistCopy::useDictation, OnbButton::Style::primary, true, m_waiting);
    dictation->setObjectName(QStringLiteral("waitlistUseDictation"));
    waiting->addSpacing(4);
    waiting->addWidget(dictation, 0, Qt::AlignHCenter);
    connect(dictation, &QAbstractButton::clicked, this, &WaitlistView::useDictationRequested);
    layout->addWidget(m_waiting);

    // Admitted.
    m_admitted = new QWidget(column);
    auto *admitted = centredColumn(m_admitted, 22);
    QFont pillFont = OnbFont::sans(28, QFont::Medium);
    pillFont.setStyleHint(QFont::Monospace);
    pillFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    m_claimPill
        = textLabel(QString(), pillFont, OnbColor::accentInk(), QStringLiteral("waitlistClaimWindow"), m_admitted);
    m_claimPill->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 26px; padding: 12px 26px; }")
                                   .arg(OnbColor::accentSoft().name(QColor::HexArgb)));
    admitted->addWidget(m_claimPill, 0, Qt::AlignHCenter);
    admitted->addLayout(placedRow(OnboardingViewParts::paragraph(
        WaitlistCopy::admittedParagraph, QStringLiteral("waitlistAdmittedParagraph"), m_admitted)));
    auto *claim = new OnbButton(WaitlistCopy::claim, OnbButton::Style::primary, true, m_admitted);
    claim->setObjectName(QStringLiteral("waitlistClaim"));
    admitted->addSpacing(4);
    admitted->addWidget(claim, 0, Qt::AlignHCenter);
    connect(claim, &QAbstractButton::clicked, this, &WaitlistView::claimRequested);
    layout->addWidget(m_admitted);

    auto *scroll = new AppScrollView(ScrollerChrome::automatic, column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAccessibleName(WaitlistCopy::titleWaiting);
    m_window = new OnbWindow(OnboardingCoordinator::displayNumber(OnboardingCoordinator::Step::waitlist), 5,
                             WaitlistCopy::titleWaiting, scroll, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_window);
    render();
}

void WaitlistView::setState(const WaitlistViewState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    render();
}

void WaitlistView::render()
{
    const bool admitted = WaitlistRules::isAdmitted(m_state.capacity);
    m_window->setTitle(admitted ? WaitlistCopy::titleAdmitted : WaitlistCopy::titleWaiting);
    m_window->setProgress(OnboardingCoordinator::displayNumber(OnboardingCoordinator::Step::waitlist),
                          m_state.stepCount);
    m_waiting->setVisible(!admitted);
    m_admitted->setVisible(admitted);
    if (admitted) {
        OnboardingViewParts::setHeadline(m_headline, WaitlistCopy::admittedHead, WaitlistCopy::admittedItalic, 34);
        m_claimPill->setVisible(m_state.claimWindowText.has_value());
        m_claimPill->setText(m_state.claimWindowText.value_or(QString()));
        return;
    }
    const WaitlistRules::Headline headline = WaitlistRules::headline(m_state.capacity);
    OnboardingViewParts::setHeadline(m_headline, headline.head, headline.italic, 34);
    const std::optional<qint64> position = WaitlistRules::cardPosition(m_state.capacity);
    m_positionCard->setVisible(position.has_value());
    m_brandMark->setVisible(!position);
    if (position) {
        m_position->setText(QStringLiteral("#%1").arg(*position));
        const std::optional<QString> total = CapacitySnapshot::totalLabel(position, m_state.capacity->total);
        m_total->setVisible(total.has_value());
        m_total->setText(total.value_or(QString()));
    }
    m_paragraph->setText(WaitlistCopy::waitingParagraph(m_state.email));
    m_rail->setText((WaitlistCopy::checking + QStringLiteral("  ") + WaitlistCopy::middleDot + QStringLiteral("  ")
                     + m_state.railLabel)
                        .toUpper());
}

} // namespace quillstead
