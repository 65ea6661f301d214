/*
 * Collects a title, a time, a repeat rule and a channel, and hands them to the creation callback
 * given by the owner. Edits to the title, repeat or channel go through refresh(), which derives
 * the checked segment, the caveat and the Add button from the current values. submit() takes a
 * snapshot of the fields, marks the form busy and starts a detached coroutine that awaits the
 * callback. The form may be destroyed during that wait, so the coroutine works on its own copies
 * and returns to the form only through a guarded pointer.
 */
#include "app/Main/Reminders/NewReminderForm.h"

#include "app/Main/Design/TintedPill.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/DateTexts.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

namespace {

namespace Rules = ReminderViewRules;
using TintedPill::css;

// The fixed width makes the controls of all rows start at the same x, 64 for the label plus 10 of
// row spacing.
QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    QLabel *label = textLabel(text, AppFont::geist(11, QFont::DemiBold), AppColor::muted(), {}, parent);
    label->setFixedWidth(64);
    return label;
}

} // namespace

// Builds the rows from top to bottom. refresh() uses the segments, the caveat and the Add button
// together, so nothing may trigger it until all of them exist.
NewReminderForm::NewReminderForm(std::function<void()> onCancel, Create onCreate, QWidget *parent)
    : QFrame(parent)
    , m_onCancel(std::move(onCancel))
    , m_onCreate(std::move(onCreate))
    , m_channel(Reminders::Channel::appleReminders)
{
    setObjectName(QStringLiteral("newReminderForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(textLabel(QStringLiteral("New reminder"), AppFont::geist(13, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("newReminderHeading"), this));

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("newReminderTitle"));
    m_title->setAccessibleName(QStringLiteral("What to be reminded of"));
    m_title->setPlaceholderText(QStringLiteral("Remind me to\u2026"));
    m_title->setFont(AppFont::geist(13));
    m_title->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 10px; }")
            .arg(css(AppColor::soft())));
    column->addWidget(m_title);

    auto *whenRow = new QHBoxLayout;
    whenRow->setSpacing(10);
    whenRow->addWidget(fieldLabel(QStringLiteral("When"), this));
    const QDateTime now = Clock::shared().now();
    // Starts one hour ahead: opened at 14:20, it offers 15:20. The minimum below comes from the
    // same reading of the clock, so the default cannot fall under it.
    m_when = new QDateTimeEdit(now.addSecs(3600).toLocalTime(), this);
    m_when->setObjectName(QStringLiteral("newReminderWhen"));
    m_when->setAccessibleName(QStringLiteral("When"));
    m_when->setCalendarPopup(true);
    m_when->setMinimumDateTime(now.toLocalTime());
    m_when->setDisplayFormat(DateTexts::mediumDateTimeFormat(QLocale()));
    whenRow->addWidget(m_when);
    whenRow->addStretch(1);
    column->addLayout(whenRow);

    auto *repeatRow = new QHBoxLayout;
    repeatRow->setSpacing(10);
    repeatRow->addWidget(fieldLabel(QStringLiteral("Repeat"), this));
    m_repeat = new QComboBox(this);
    m_repeat->setObjectName(QStringLiteral("newReminderRepeat"));
    m_repeat->setAccessibleName(QStringLiteral("Repeat"));
    // The menu text is for display only; the raw value stored as item data is what recurrence()
    // and setRecurrence() go by.
    for (Rules::Recurrence recurrence : Rules::recurrences())
        m_repeat->addItem(Rules::menuText(recurrence), Rules::rawValue(recurrence));
    // Connected after the items are added, since the first item moves the current index from -1 to
    // 0 and would call refresh() before the caveat and the Add button are built.
    connect(m_repeat, &QComboBox::currentIndexChanged, this, &NewReminderForm::refresh);
    repeatRow->addWidget(m_repeat);
    repeatRow->addStretch(1);
    column->addLayout(repeatRow);

    auto *channelRow = new QHBoxLayout;
    channelRow->setSpacing(10);
    channelRow->addWidget(fieldLabel(QStringLiteral("Notify via"), this));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (const auto &[label, value] : Rules::formChannels()) {
        auto *segment = new QPushButton(label, this);
        segment->setObjectName(QStringLiteral("newReminderChannel_") + value);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setProperty("channel", value);
        const QString channel = value;
        // Listens to clicked, not toggled: refresh() calls setChecked, which emits no clicked, so
        // the two do not call each other in a loop.
        connect(segment, &QPushButton::clicked, this, [this, channel] { setChannel(channel); });
        segments->addWidget(segment);
        m_segments.append(segment);
    }
    channelRow->addLayout(segments);
    channelRow->addStretch(1);
    column->addLayout(channelRow);

    m_caveatRow = new QWidget(this);
    m_caveatRow->setObjectName(QStringLiteral("newReminderCaveatRow"));
    auto *caveat = new QHBoxLayout(m_caveatRow);
    // 74 is the label width of 64 plus the spacing of 10, which lines the caveat up with the
    // controls above it.
    caveat->setContentsMargins(74, 0, 0, 0);
    caveat->setSpacing(6);
    QLabel *info
        = textLabel(SymbolGlyphs::text(u"info.circle"), SymbolGlyphs::font(10), AppColor::muted2(), {}, m_caveatRow);
    info->setContentsMargins(0, 2, 0, 0);
    caveat->addWidget(info, 0, Qt::AlignTop);
    m_caveat = textLabel({}, AppFont::geist(11), AppColor::muted(), QStringLiteral("newReminderCaveat"), m_caveatRow);
    m_caveat->setWordWrap(true);
    caveat->addWidget(m_caveat, 1);
    column->addWidget(m_caveatRow);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("newReminderCancel"));
    m_cancel->setFlat(true);
    m_cancel->setAutoDefault(false);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(css(AppColor::muted())));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    m_add = new QPushButton(QStringLiteral("Add reminder"), this);
    m_add->setObjectName(QStringLiteral("newReminderAdd"));
    m_add->setAutoDefault(false);
    m_add->setFont(AppFont::geist(12, QFont::DemiBold));
    m_add->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 14px; "
                       "padding: 8px 14px; } QPushButton:disabled { background: %2; }")
            .arg(css(AppColor::accent()), css(AppColor::faded(AppColor::accent(), 0.4))));
    connect(m_add, &QPushButton::clicked, this, &NewReminderForm::submit);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    connect(m_title, &QLineEdit::textChanged, this, &NewReminderForm::refresh);
    // The first pass checks the segment of the starting channel, shows or hides the caveat and
    // disables Add, as the title is still empty.
    refresh();
}

// The value is not checked against the offered channels; one without a segment is kept and simply
// leaves every segment unchecked.
void NewReminderForm::setChannel(const QString &channel)
{
    m_channel = channel;
    refresh();
}

// Falls back to no repeat when the combo box has no current item or its data is not a known raw
// value.
ReminderViewRules::Recurrence NewReminderForm::recurrence() const
{
    return Rules::recurrenceFromRaw(m_repeat->currentData().toString()).value_or(Rules::Recurrence::none);
}

// A value missing from the list gives index -1, which clears the selection, and recurrence() then
// answers none.
void NewReminderForm::setRecurrence(ReminderViewRules::Recurrence recurrence)
{
    m_repeat->setCurrentIndex(m_repeat->findData(Rules::rawValue(recurrence)));
}

// The field shows local time and the callers get UTC: 15:00 in a zone two hours ahead becomes
// 13:00.
QDateTime NewReminderForm::fireDate() const
{
    return m_when->dateTime().toUTC();
}

std::optional<QString> NewReminderForm::channelCaveat() const
{
    return Rules::channelCaveat(m_channel, recurrence());
}

QPushButton *NewReminderForm::channelSegment(const QString &channel) const
{
    for (QPushButton *segment : m_segments)
        if (segment->property("channel").toString() == channel)
            return segment;
    return nullptr;
}

void NewReminderForm::refresh()
{
    // A click on the segment already chosen has just unchecked it, as checkable buttons toggle
    // themselves. Setting every segment from m_channel checks it again and leaves exactly the
    // matching one on.
    for (QPushButton *segment : m_segments)
        segment->setChecked(segment->property("channel").toString() == m_channel);
    const std::optional<QString> caveat = channelCaveat();
    m_caveat->setText(caveat.value_or(QString()));
    m_caveatRow->setVisible(caveat.has_value());
    // A title of spaces counts as empty, and a creation under way keeps the button off, so typing
    // meanwhile does not enable it.
    m_add->setEnabled(!m_title->text().trimmed().isEmpty() && !m_creating);
}

// Does nothing for a blank title, a creation already under way or a missing callback, whatever
// state the button is in.
void NewReminderForm::submit()
{
    const QString title = m_title->text().trimmed();
    if (title.isEmpty() || m_creating || !m_onCreate)
        return;
    const Rules::Recurrence chosen = recurrence();
    const std::optional<QString> cron = Rules::createCron(m_channel, chosen, fireDate(), QTimeZone::systemTimeZone());
    // Set before the coroutine is started: a QCoro task runs as soon as it is called, so a
    // callback that ends at once reaches finishCreate() before submit() goes on. Setting the flag
    // afterwards would leave Add disabled for good.
    m_creating = true;
    refresh();
    detach(runCreate(QPointer<NewReminderForm>(this), m_onCreate, title, fireDate(), cron, m_channel,
                     Rules::rawValue(chosen)),
           "NewReminderForm.create");
}

// Takes everything by value, because the frame lives on after submit() has returned and perhaps
// after the form is gone. A successful creation is recorded in the analytics even then; a failed
// one records nothing.
QCoro::Task<void> NewReminderForm::runCreate(QPointer<NewReminderForm> form, Create create, QString title,
                                             QDateTime fireDate, std::optional<QString> cron, QString channel,
                                             QString recurrence)
{
    const bool created = co_await create(title, fireDate, cron, channel);
    if (created)
        Analytics::shared().capture(QStringLiteral("reminder_created"),
                                    {{QStringLiteral("recurrence"), recurrence}, {QStringLiteral("channel"), channel}});
    // The owner removes the form on success; a form still here takes presses again.
    if (form)
        form->finishCreate();
}

// Keeps the fields as they are, so after a failure the user can press Add again without retyping.
void NewReminderForm::finishCreate()
{
    m_creating = false;
    refresh();
}

void NewReminderForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel of inset puts the centre of the 1 px pen on pixel centres: at a width of 300
    // the outline runs from 0.5 to 299.5 and is neither blurred nor cut off at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(AppColor::hairline(), 1));
    painter.drawPath(path);
}

} // namespace quillstead
