/*
 * Builds the widgets of the provisioning screen once and then redraws them from a single state
 * value. The constructor lays out the column and keeps pointers to the parts that change;
 * setState() stores a new state and calls render(), which derives texts, colours and visibility
 * from it. Whether an error is set decides most of the picture: it marks the wait as stopped, and
 * timedOut then only tells which kind of stop it was. The two buttons change nothing here and are
 * passed on as signals.
 */
#include "app/Onboarding/ProvisioningView.h"

#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/RowPlacement.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingLook.h"
#include "app/Onboarding/OnboardingScaffold.h"
#include "app/Onboarding/OnboardingViewParts.h"
#include "app/Onboarding/ProvisioningRules.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// How a pill reads: the rules' three states, and the step a stopped wait stopped at.
enum class PillLook { done, current, waiting, failed, timedOut };

// Adds the stop to the rules' answer. Only the current pill can change its look: with an error and
// timedOut set it becomes timedOut, with an error alone failed, while the pills around it stay
// done or waiting.
PillLook pillLook(int index, const ProvisioningViewState &state)
{
    using S = ProvisioningRules::PillState;
    const S rule = ProvisioningRules::pillState(index, state.activeIdx);
    if (rule != S::current)
        return rule == S::done ? PillLook::done : PillLook::waiting;
    // The error is tested first, so a timedOut flag without an error has no effect.
    if (!state.error)
        return PillLook::current;
    return state.timedOut ? PillLook::timedOut : PillLook::failed;
}

// Index must be valid in ProvisioningCopy::pills, which is read without a check. render() keeps to
// this because the constructor makes one label for each entry.
void stylePill(QLabel *pill, int index, PillLook look)
{
    using L = PillLook;
    const bool stopped = look == L::failed || look == L::timedOut;
    const QColor fill = look == L::current ? OnbColor::accentSoft() : OnbColor::bgElev();
    const QColor text = look == L::current ? OnbColor::accentInk()
        : stopped                          ? OnbColor::errorRed()
        : look == L::done                  ? OnbColor::fgSoft()
                                           : OnbColor::muted();
    const QColor border = look == L::current ? QColor(Qt::transparent)
        : stopped                            ? OnbColor::errorRed()
                                             : OnbColor::hairline();
    const QColor markerFill = look == L::done ? OnbColor::successGreen()
        : look == L::current                  ? OnbColor::accent()
        : stopped                             ? OnbColor::errorRed()
                                              : OnbColor::hairlineStrong();
    // White on the light grey disc of a step to come would not be read.
    const QColor markerInk = look == L::waiting ? OnbColor::fgSoft() : QColor(Qt::white);
    // A current or waiting pill shows its place counted from one: index 2 gives "3".
    const QString marker = look == L::done ? QStringLiteral("✓")
        : look == L::failed                ? QStringLiteral("✕")
        : look == L::timedOut              ? QStringLiteral("!")
                                           : QString::number(index + 1);
    const QString &label = ProvisioningCopy::pills[index];
    // The label is escaped because the pill shows rich text. All five values go into one arg()
    // call, which fills them in a single pass, so a percent sign with a digit inside a label is
    // not taken for a placeholder.
    pill->setText(
        QStringLiteral("<span style=\"background:%1; color:%2; font-family:'%3'; font-size:9pt;\">&nbsp;%4&nbsp;"
                       "</span>&nbsp;&nbsp;%5")
            .arg(markerFill.name(), markerInk.name(), OnbFont::mono(9).family(), marker, label.toHtmlEscaped()));
    // Fill and border are written with their alpha. The transparent border of the current pill
    // becomes #00000000; the plain name() would give #000000, a solid black line.
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 13px; "
                                       "padding: 6px 12px; }")
                            .arg(fill.name(QColor::HexArgb), text.name(), border.name(QColor::HexArgb)));
    // A screen reader gets the plain label, without the markup and the marker. The stop is added
    // in words, since it is otherwise told only by colour and sign.
    pill->setAccessibleName(look == L::failed         ? label + ProvisioningCopy::pillFailed
                                : look == L::timedOut ? label + ProvisioningCopy::pillTimedOut
                                                      : label);
    // Indexed by the enum's value, so the names must stay in the order of PillLook: failed is 3
    // and picks the fourth. A new look needs its name here too, or the read runs past the end.
    static const char *const names[] = {"done", "current", "waiting", "failed", "timedOut"};
    pill->setProperty("pillState", QString::fromLatin1(names[int(look)]));
}

} // namespace

// Texts that depend on the state start empty or with a first value here and are filled by the
// render() call at the end, which needs all the member widgets to exist.
ProvisioningView::ProvisioningView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("provisioningScreen"));
    // Created without a parent and handed to the OnbWindow below, once the items have been added.
    auto *scaffold = new OnbScreenScaffold(false);
    scaffold->scrollView()->setAccessibleName(ProvisioningCopy::windowTitle);
    m_orbit = new OnboardingPulseOrbit;
    scaffold->addItem(m_orbit);

    auto *heading = new QWidget;
    auto *headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    headingColumn->setSpacing(8);
    m_headline
        = new CenteredHeadline(ProvisioningCopy::headline, ProvisioningCopy::headlineItalic, std::nullopt, 34, heading);
    headingColumn->addLayout(placedRow(m_headline));
    m_status = new CenteredSubtitle(QString(), heading);
    m_status->setObjectName(QStringLiteral("provisioningStatus"));
    headingColumn->addLayout(placedRow(m_status));
    // A stopped wait says why where "hang tight" stood, not only below the fold.
    m_error
        = textLabel(QString(), OnbFont::sans(13), OnbColor::errorRed(), QStringLiteral("provisioningError"), heading);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignHCenter);
    headingColumn->addLayout(placedRow(m_error));
    scaffold->addItem(heading);

    auto *pills = new QWidget;
    auto *pillRow = new QHBoxLayout(pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(8);
    pillRow->addStretch();
    // Runs until there are as many labels as texts, so a pill added to ProvisioningCopy::pills
    // gets its label without a change here.
    while (m_pills.size() < ProvisioningCopy::pills.size()) {
        auto *pill = new QLabel(pills);
        pill->setObjectName(QStringLiteral("provisioningPill"));
        pill->setTextFormat(Qt::RichText);
        pill->setFont(OnbFont::sans(12));
        m_pills << pill;
        pillRow->addWidget(pill);
    }
    pillRow->addStretch();
    scaffold->addItem(pills);

    QWidget *tip = OnboardingViewParts::tipCard(QStringLiteral("provisioningTip"), 14, nullptr);
    // The cast is not checked at run time: it relies on tipCard() laying out its card with a
    // QHBoxLayout.
    auto *tipRow = static_cast<QHBoxLayout *>(tip->layout());
    tipRow->addWidget(OnboardingViewParts::iconTile(QStringLiteral("sparkle"), 14, tip), 0, Qt::AlignTop);
    auto *tipColumn = new QVBoxLayout;
    tipColumn->setSpacing(4);
    QFont tipLabelFont = OnbFont::mono(10.5);
    tipLabelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    tipColumn->addWidget(textLabel(ProvisioningCopy::tipLabel, tipLabelFont, OnbColor::muted(),
                                   QStringLiteral("provisioningTipLabel"), tip));
    m_tip = new QLabel(tip);
    m_tip->setObjectName(QStringLiteral("provisioningTipText"));
    m_tip->setTextFormat(Qt::RichText);
    m_tip->setWordWrap(true);
    m_tip->setFont(OnbFont::sans(13.5));
    tipColumn->addWidget(m_tip);
    tipRow->addLayout(tipColumn, 1);
    scaffold->addItem(tip);
    m_tipCard = tip;

    QFont clockFont = OnbFont::mono(10.5);
    clockFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    m_clock = textLabel(QString(), clockFont, OnbColor::muted2(), QStringLiteral("provisioningClock"), nullptr);
    m_clock->setAlignment(Qt::AlignHCenter);
    scaffold->addItem(m_clock);

    // Holds only the two buttons. The error's text is a label of its own under the headline, so
    // render() has to show and hide both.
    m_errorBox = new QWidget;
    auto *errorLayout = new QVBoxLayout(m_errorBox);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    m_retry = new OnbButton(ProvisioningCopy::retry, OnbButton::Style::primary, true, m_errorBox);
    m_retry->setObjectName(QStringLiteral("provisioningRetry"));
    m_support = new OnbButton(ProvisioningCopy::contactSupport, OnbButton::Style::ghost, true, m_errorBox);
    m_support->setObjectName(QStringLiteral("provisioningContactSupport"));
    buttons->addWidget(m_retry);
    buttons->addWidget(m_support);
    buttons->addStretch();
    errorLayout->addLayout(buttons);
    scaffold->addItem(m_errorBox);
    connect(m_retry, &QAbstractButton::clicked, this, &ProvisioningView::retryRequested);
    connect(m_support, &QAbstractButton::clicked, this, &ProvisioningView::contactSupportRequested);

    // render() sets the progress again from m_state.stepCount, so a flow with another number of
    // steps corrects the count given here.
    m_window = new OnbWindow(OnboardingCoordinator::displayNumber(OnboardingCoordinator::Step::provisioning), 5,
                             ProvisioningCopy::windowTitle, scaffold, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_window);
    // Set directly and not through setState(), which returns early for a state equal to the stored
    // one. The other fields keep the struct's defaults until the owner sends its first state.
    m_state.statusText = ProvisioningCopy::settingUp;
    render();
}

// An equal state costs nothing, so the owner may call this on every signal. A state that differs
// in one field, even just the elapsed seconds, redraws everything.
void ProvisioningView::setState(const ProvisioningViewState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    render();
}

void ProvisioningView::render()
{
    m_window->setProgress(OnboardingCoordinator::displayNumber(OnboardingCoordinator::Step::provisioning),
                          m_state.stepCount);
    // Both headline flags are tied to the error, so at most one of them is true: an error with
    // timedOut gives false and true, an error alone true and false, and no error false for both.
    const bool stopped = m_state.error.has_value();
    const ProvisioningRules::Headline said
        = ProvisioningRules::headline(stopped && !m_state.timedOut, stopped && m_state.timedOut, m_state.activeIdx);
    m_headline->setWords(said.head, said.italic);
    m_status->setText(m_state.statusText);
    m_status->setVisible(!stopped);
    m_orbit->setPulsing(!stopped);
    // "While you wait" and the estimate have nothing left to wait for once the wait stopped or is over.
    const bool waiting = !stopped && !ProvisioningRules::isReady(m_state.activeIdx);
    m_tipCard->setVisible(waiting);
    for (int index = 0; index < m_pills.size(); ++index)
        stylePill(m_pills[index], index, pillLook(index, m_state));
    // The key's name and the texts around it are escaped, since the label reads rich text; a key
    // named "<" would otherwise be taken for the start of a tag.
    m_tip->setText(
        QStringLiteral(
            "<span style=\"color:%1\">%2<span style=\"font-family:'%3'; font-size:11pt;\">%4</span>%5</span>")
            .arg(OnbColor::fgSoft().name(), ProvisioningCopy::tipBefore.toHtmlEscaped(), OnbFont::mono(11).family(),
                 m_state.assistantKeyLabel.toHtmlEscaped(), ProvisioningCopy::tipAfter.toHtmlEscaped()));
    // The same sentence without markup or escapes, so that it is read out as plain words.
    m_tip->setAccessibleName(ProvisioningCopy::tipBefore + m_state.assistantKeyLabel + ProvisioningCopy::tipAfter);
    QString clock = ProvisioningCopy::elapsedPrefix + ProvisioningRules::clockText(m_state.elapsed);
    // Once the wait is over or stopped, the line keeps the elapsed time and loses just the
    // separator and the estimate.
    if (waiting)
        clock
            += QStringLiteral("   ") + ProvisioningCopy::separator + QStringLiteral("   ") + ProvisioningCopy::estimate;
    // The capitals are made here, on the joined line, so the texts themselves can stay in normal
    // case.
    m_clock->setText(clock.toUpper());
    m_errorBox->setVisible(stopped);
    // This matters only with an error: a button inside the hidden box stays unseen even when it is
    // set visible.
    m_support->setVisible(m_state.canContactSupport);
    m_error->setVisible(stopped);
    m_error->setText(m_state.error.value_or(QString()));
}

} // namespace quillstead
