/*
 * Builds a popup once, in its constructor, from the thread and the current time: a header with the
 * mute status, a row for each mute choice and a sound switch. Whether the thread is muted at that
 * moment decides the bell, the status and the rows, and they are not refreshed while it is open.
 * It stores nothing itself: a choice leaves as a signal, and the listener has to act on it.
 */
#include "app/Main/Thread/NotificationSettingsPopover.h"

#include "app/Main/Thread/NotificationMuteRules.h"
#include "core/Services/Async/Clock.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/PopoverAccessible.h"
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolTextButton.h"
#include "ui/TextLabel.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

NotificationSettingsPopover::NotificationSettingsPopover(const ChatSession &thread, QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_thread(thread)
{
    setObjectName(QStringLiteral("notificationSettingsPopover"));
    PopoverAccessible::present(*this, QStringLiteral("Notifications"), true);
    // Closing also deletes the popover, so a pointer kept to it must not be used after a mute
    // choice.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(popoverWidth);
    setGround(this, AppColor::bgElev());

    // One instant serves the mute test, the status and the new ends, so they cannot disagree when
    // an end is about to pass.
    const QDateTime now = Clock::shared().now();
    const bool muted = NotificationMuteRules::isMuted(thread, now);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);

    auto *header = new QWidget(this); // parent: this
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 6, 14, 6);
    headerRow->setSpacing(8);
    headerRow->addWidget(textLabel(SymbolGlyphs::text(muted ? u"bell.slash.fill" : u"bell.fill"),
                                   SymbolGlyphs::font(12), muted ? AppColor::muted2() : AppColor::accentInk(),
                                   QStringLiteral("popoverBell"), header));
    headerRow->addWidget(textLabel(QStringLiteral("Notifications"), AppFont::geist(12.5, QFont::Medium), AppColor::fg(),
                                   QStringLiteral("popoverTitle"), header));
    headerRow->addStretch();
    // Made even when the thread is not muted, just hidden, so statusText() has a label to ask.
    m_status = textLabel(NotificationMuteRules::statusText(thread, now).value_or(QString()), AppFont::geistMono(10),
                         AppColor::muted2(), QStringLiteral("popoverStatus"), header);
    m_status->setVisible(muted);
    headerRow->addWidget(m_status);
    layout->addWidget(header);

    auto divider = [this, layout](int margin) {
        auto *line = new QFrame(this); // parent: this
        line->setFixedHeight(1);
        setGround(line, AppColor::hairline());
        layout->addSpacing(margin);
        layout->addWidget(line);
        layout->addSpacing(margin);
    };
    divider(0);

    struct Choice
    {
        const char16_t *icon;
        QString label;
        // No end means unmute; it reaches the listener as an empty optional.
        std::optional<QDateTime> end;
        bool accent;
    };
    QList<Choice> choices;
    // A muted thread is offered only "Unmute"; to choose another end it has to be unmuted first.
    if (muted)
        choices.append({u"bell.fill", QStringLiteral("Unmute"), std::nullopt, true});
    else
        choices = {
            {u"moon.zzz", QStringLiteral("Mute for 1 hour"), now.addSecs(3600), false},
            {u"sunrise", QStringLiteral("Mute until tomorrow"), NotificationMuteRules::tomorrowMorning(now), false},
            {u"bell.slash", QStringLiteral("Mute forever"), NotificationMuteRules::forever(), false},
        };
    for (const Choice &choice : choices) {
        const QColor colour = choice.accent ? AppColor::accentInk() : AppColor::fgSoft();
        auto *row = new SymbolTextButton(
            {QString::fromUtf16(choice.icon), 12, AppFont::geist(12.5), QString(), 9, colour, 8}, this);
        row->setText(choice.label);
        row->setObjectName(QStringLiteral("muteChoice"));
        row->setContentsMargins(14, 6, 14, 6);
        // Copied for the lambda, since the list of choices is gone by the time a row is clicked.
        const std::optional<QDateTime> end = choice.end;
        connect(row, &QAbstractButton::clicked, this, [this, end] {
            // The signal goes out before the close, because closing sets off the deletion.
            Q_EMIT muteChosen(end);
            close();
        });
        layout->addWidget(row);
        m_rows.append(row);
    }
    divider(2);

    m_sound = new QCheckBox(QStringLiteral("Play sound"), this);
    m_sound->setObjectName(QStringLiteral("playSound"));
    m_sound->setFont(AppFont::geist(12.5));
    // Set before the connection below, so showing the stored state does not emit soundChosen.
    m_sound->setChecked(thread.notificationSoundOn());
    m_sound->setContentsMargins(14, 6, 14, 6);
    connect(m_sound, &QCheckBox::toggled, this, [this](bool on) { Q_EMIT soundChosen(on); });
    auto *soundRow = new QWidget(this); // parent: this
    auto *soundLayout = new QHBoxLayout(soundRow);
    soundLayout->setContentsMargins(14, 6, 14, 6);
    soundLayout->addWidget(m_sound);
    layout->addWidget(soundRow);
}

void NotificationSettingsPopover::focusFirstChoice()
{
    if (!m_rows.isEmpty())
        m_rows.first()->setFocus(Qt::PopupFocusReason);
}

QStringList NotificationSettingsPopover::muteChoices() const
{
    QStringList labels;
    // The rows are stored as plain widgets; the cast holds because only SymbolTextButton rows are
    // appended.
    for (QWidget *row : m_rows)
        labels << static_cast<QAbstractButton *>(row)->text();
    return labels;
}

void NotificationSettingsPopover::choose(const QString &label)
{
    for (QWidget *row : m_rows) {
        auto *button = static_cast<QAbstractButton *>(row);
        if (button->text() == label) {
            // A real click, so it takes the same path as the user: signal, then close. A label
            // that no row has does nothing.
            button->click();
            return;
        }
    }
}

QString NotificationSettingsPopover::statusText() const
{
    // isHidden() reads the label's own flag, so the answer is right even before the popover is on
    // screen.
    return m_status->isHidden() ? QString() : m_status->text();
}

} // namespace quillstead
