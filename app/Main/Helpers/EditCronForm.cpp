/*
 * Builds the edit sheet once in the constructor and afterwards derives its visible state in
 * `render`, which runs after edits to the fields, after the store reports a change and around a
 * request. Save and reset take the same path: check, raise a flag, start a detached coroutine that
 * awaits the store, and come back through `finish`, which lowers the flag and either keeps an
 * error text or emits `saved`. The form and the store are held by QPointer along that path,
 * because either may be destroyed while a request is under way. The cron field holds the schedule
 * being edited; the preset chips just write into it.
 */
#include "app/Main/Helpers/EditCronForm.h"

#include "app/Main/Design/CardButton.h"
#include "app/Main/Helpers/HelperPills.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "core/Actions/Reminders/CronFormat.h"
#include "core/Services/Async/Async.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/FlowLayout.h"
#include "ui/RoundedPanel.h"
#include "ui/SheetForm.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Fallbacks for `finish`, used when the store is gone or left no message of its own.
const QString saveFailedText = QStringLiteral("Couldn't save changes.");
const QString resetFailedText = QStringLiteral("Couldn't reset to default.");

QLabel *fieldCaption(const QString &text, const QString &name, QWidget *parent)
{
    return captionLabel(text, 10, 0.4, AppColor::muted(), name, parent);
}

// The widget type becomes the selector, so the padding and background don't spread to the
// placeholder label that `field` puts inside the input. The first `arg` call fills %1 to %4 in one
// pass, and the second fills the %5 that is left.
QString inputStyle(const char *type, const QFont &font)
{
    return QStringLiteral(
               "%1 { background: %2; border: none; border-radius: 6px; padding: 8px; color: %3; font-family: \"%4\"; "
               "font-size: %5pt; }")
        .arg(QLatin1String(type), AppColor::softer().name(), AppColor::fg().name(), font.family())
        .arg(font.pointSizeF());
}

// The caption over an input that shows a grey placeholder while the input is empty.
QWidget *field(const QString &title, const QString &placeholder, QWidget *input, const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent); // parent: the form
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldCaption(title, name + QStringLiteral("Caption"), box));
    // The name and prompt inputs are created without a parent; from here the box owns them.
    input->setParent(box);
    input->setAccessibleName(title);
    column->addWidget(input);
    // The hint is a direct child of the input, which is how `showPlaceholder` finds it again.
    QLabel *hint
        = textLabel(placeholder, AppFont::geist(13), AppColor::muted2(), name + QStringLiteral("Placeholder"), input);
    // Clicks on the hint must reach the input below it, or the grey text would block placing the
    // cursor.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Placed by hand, as no layout manages the inside of the input; the offset lies slightly
    // within its 8 px padding.
    hint->move(12, 10);
    return box;
}

// Relies on the hint being the one QLabel directly under the input: another label added there
// could be toggled in its place. An input without a label is left as it is.
void showPlaceholder(QWidget *input, bool empty)
{
    if (auto *hint = input->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        hint->setVisible(empty);
}

// Takes its arguments by value because they must live in the coroutine frame: the locals of `save`
// are gone by the time the store answers. A store that is already destroyed counts as a failed
// save.
QCoro::Task<void> saveJob(QPointer<EditCronForm> form, QPointer<ScheduledStore> store, QString id, QString name,
                          QString prompt, QString cron, QString timezone, std::function<void(bool)> done)
{
    bool saved = false;
    if (store)
        saved = co_await store->update(id, name, prompt, cron, timezone);
    // Checked after the await, since the sheet may have been closed meanwhile. `done` dereferences
    // the form without a check of its own, so it must not run once the form is gone.
    if (form)
        done(saved);
}

// Same rules as `saveJob`: arguments by value, a missing store means failure, and `done` is
// skipped once the form is gone.
QCoro::Task<void> resetJob(QPointer<EditCronForm> form, QPointer<ScheduledStore> store, QString id, QString timezone,
                           std::function<void(bool)> done)
{
    bool restored = false;
    if (store)
        restored = co_await store->reset(id, timezone);
    if (form)
        done(restored);
}

FramedSymbolButton *actionButton(const QString &text, const QString &symbol, const QFont &font, const QColor &colour,
                                 PillShape shape, QMargins padding, const QString &name, QWidget *parent)
{
    auto *button = new FramedSymbolButton(
        {.leadingSymbol = symbol, .leadingSize = 11, .textFont = font, .colour = colour, .spacing = 6},
        std::move(shape), padding, parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// Built on the first call and kept for the life of the process, so the labels keep the locale and
// system time zone of that moment.
const QList<EditCronForm::Preset> &EditCronForm::presets()
{
    // Labelled by the describer every other view of a schedule uses, so a chip reads as its row.
    static const QList<Preset> list = [] {
        QList<Preset> made;
        for (const char *cron : {"0 7 * * *", "0 9 * * 1-5", "0 * * * *", "0 16 * * 5"}) {
            const QString expression = QString::fromLatin1(cron);
            made.append({CronFormat::humanize(expression, {}, QLocale(), QTimeZone::systemTimeZone()), expression});
        }
        return made;
    }();
    return list;
}

// Counts pieces without checking what is in them: "0 9 * * 1-5" gives five and passes, and so does
// "a b c d e", while "0 9 * *" gives four and fails. Doubled, leading and trailing blanks are
// ignored.
bool EditCronForm::hasFiveFields(const QString &cron)
{
    return cron.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() == 5;
}

// Creates all widgets before connecting the signals and calling `render`, which reads the fields,
// chips, labels and buttons without null checks, except for the reset button. A new widget used by
// `render` has to be created before that point too.
EditCronForm::EditCronForm(CronJob job, ScheduledStore &store, QWidget *parent)
    : QWidget(parent)
    , m_job(std::move(job))
    , m_store(&store)
{
    setObjectName(QStringLiteral("editCronForm"));
    setAccessibleName(QStringLiteral("Edit helper"));
    QVBoxLayout *column = frameSheetForm(this);

    auto *header = new QHBoxLayout;
    header->addWidget(textLabel(QStringLiteral("Edit helper"), AppFont::geist(15, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("editCronTitle"), this));
    header->addStretch(1);
    auto *close = actionButton(QString(), QStringLiteral("xmark"), AppFont::geist(11, QFont::DemiBold),
                               AppColor::muted(), {}, QMargins(6, 6, 6, 6), QStringLiteral("editCronClose"), this);
    // The button has no text, so `actionButton` gave it an empty accessible name; this supplies
    // one for screen readers.
    close->setAccessibleName(QStringLiteral("Close"));
    // Keeps the icon out of the tab order; Cancel offers the same signal to keyboard users.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QAbstractButton::clicked, this, &EditCronForm::cancelled);
    header->addWidget(close);
    column->addLayout(header);

    m_name = new QLineEdit(m_job.name);
    m_name->setObjectName(QStringLiteral("editCronName"));
    m_name->setStyleSheet(inputStyle("QLineEdit", AppFont::geist(13)));
    column->addWidget(field(QStringLiteral("Name"), QStringLiteral("e.g. daily-news-briefing"), m_name,
                            QStringLiteral("editCronNameField"), this));
    m_prompt = new QPlainTextEdit(m_job.prompt);
    m_prompt->setObjectName(QStringLiteral("editCronPrompt"));
    m_prompt->setStyleSheet(inputStyle("QPlainTextEdit", AppFont::geist(13)));
    m_prompt->setMinimumHeight(160);
    m_prompt->setMaximumHeight(320);
    column->addWidget(field(QStringLiteral("What it runs"),
                            QStringLiteral("The instructions this helper follows each time it fires\u2026"), m_prompt,
                            QStringLiteral("editCronPromptField"), this));

    QColor scheduleFill = AppColor::softer();
    scheduleFill.setAlphaF(0.6);
    auto *schedule = new RoundedPanel(scheduleFill, 8, AppColor::hairlineStrong(), this);
    schedule->setObjectName(QStringLiteral("editCronSchedule"));
    auto *scheduleColumn = new QVBoxLayout(schedule);
    scheduleColumn->setContentsMargins(10, 10, 10, 10);
    scheduleColumn->setSpacing(8);
    scheduleColumn->addWidget(
        fieldCaption(QStringLiteral("Schedule"), QStringLiteral("editCronScheduleCaption"), schedule));
    // Wraps, so the chips (whole phrases) never widen the sheet past its width.
    auto *chipsHost = new QWidget(schedule);
    auto *chips = new FlowLayout(chipsHost, 6, 6);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const Preset &preset : presets()) {
        auto *chip = new QPushButton(preset.label, chipsHost);
        chip->setObjectName(QStringLiteral("presetChip"));
        chip->setAccessibleName(preset.label);
        // `render` compares this property with the text of the field to find the selected chip.
        chip->setProperty("cron", preset.cron);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // Writing to the field lets its `textChanged` signal update the chips, the hint and the
        // save button through `render`. `m_cron` is created further down, which works because the
        // lambda reads the member at the time of the click.
        connect(chip, &QPushButton::clicked, this, [this, cron = preset.cron] { m_cron->setText(cron); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    scheduleColumn->addWidget(chipsHost);
    auto *cronLine = new QHBoxLayout;
    cronLine->setSpacing(8);
    m_cron = new QLineEdit(m_job.cronExpr, schedule);
    m_cron->setObjectName(QStringLiteral("editCronExpr"));
    m_cron->setAccessibleName(QStringLiteral("Schedule"));
    m_cron->setMaximumWidth(170);
    m_cron->setStyleSheet(inputStyle("QLineEdit", AppFont::geistMono(12)));
    cronLine->addWidget(m_cron);
    m_hint = textLabel(QString(), AppFont::geist(12), AppColor::muted(), QStringLiteral("editCronHint"), schedule);
    cronLine->addWidget(m_hint, 1);
    scheduleColumn->addLayout(cronLine);
    column->addWidget(schedule);

    m_error = textLabel(QString(), AppFont::geist(11.5), AppColor::dangerFg(), QStringLiteral("editCronError"), this);
    // The store's messages can be of any length; wrapping keeps a long one from widening the
    // sheet.
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    if (m_job.runKind && m_job.customized) {
        m_reset = new CardButton(CardButton::Look::ghost, QStringLiteral("Reset to default"),
                                 CardButton::Symbol{QStringLiteral("arrow.uturn.backward"), 11, 6}, this);
        m_reset->setObjectName(QStringLiteral("editCronReset"));
        m_reset->setToolTip(QStringLiteral("Restore the platform-managed name, schedule, and instructions"));
        connect(m_reset, &QAbstractButton::clicked, this, &EditCronForm::resetToDefault);
        actions->addWidget(m_reset);
    }
    // Keeps Cancel and Save at the right edge, whether or not the reset button stands at the left.
    actions->addStretch(1);
    m_cancel = new CardButton(CardButton::Look::ghost, QStringLiteral("Cancel"), std::nullopt, this);
    m_cancel->setObjectName(QStringLiteral("editCronCancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &EditCronForm::cancelled);
    actions->addWidget(m_cancel);
    m_save = new CardButton(CardButton::Look::primary, QStringLiteral("Save changes"),
                            CardButton::Symbol{QStringLiteral("checkmark"), 11, 6}, this);
    m_save->setObjectName(QStringLiteral("editCronSave"));
    connect(m_save, &QAbstractButton::clicked, this, &EditCronForm::save);
    actions->addWidget(m_save);
    column->addLayout(actions);

    connect(m_name, &QLineEdit::textChanged, this, &EditCronForm::render);
    connect(m_prompt, &QPlainTextEdit::textChanged, this, &EditCronForm::render);
    connect(m_cron, &QLineEdit::textChanged, this, &EditCronForm::render);
    // The error line may show the store's last error, so it has to be refreshed when the store
    // changes.
    connect(&store, &ScheduledStore::changed, this, &EditCronForm::render);
    // Sets the hint, chip selection and button states for the job as loaded, before any edit.
    render();
}

// Judges the input alone; `render` adds the check for a running save. Text made up of blanks
// counts as empty.
bool EditCronForm::canSave() const
{
    return !m_name->text().trimmed().isEmpty() && !m_prompt->toPlainText().trimmed().isEmpty()
        && hasFiveFields(m_cron->text());
}

// The form's own message wins over the store's. Once a new attempt clears it, an error still held
// by the store shows through. Without a store there is nothing more to report.
std::optional<QString> EditCronForm::shownError() const
{
    if (m_localError)
        return m_localError;
    if (m_store)
        return m_store->lastError();
    return std::nullopt;
}

// Can run from `textChanged` without looping, because it reads the inputs and never writes their
// text. Checking a chip here doesn't trigger its handler either, as `setChecked` doesn't emit
// `clicked`.
void EditCronForm::render()
{
    showPlaceholder(m_name, m_name->text().isEmpty());
    showPlaceholder(m_prompt, m_prompt->toPlainText().isEmpty());
    const QString cron = m_cron->text();
    for (QPushButton *chip : m_chips) {
        // Compares the text exactly as typed: "0 7 * * *" marks its chip, while the same schedule
        // with two blanks in a row marks none, although it still has five fields.
        const bool selected = chip->property("cron").toString() == cron;
        chip->setChecked(selected);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { border: none; border-radius: 12px; padding: 5px 10px; "
                           "background: %1; color: %2; font-family: \"%3\"; font-size: %4pt; font-weight: %5; }")
                .arg(selected ? AppColor::fg().name() : AppColor::softer().name(),
                     selected ? AppColor::bgElev().name() : AppColor::fgSoft().name(), AppFont::geist(11.5).family())
                .arg(AppFont::geist(11.5).pointSizeF())
                .arg(selected ? 600 : 400));
    }
    const bool five = hasFiveFields(cron);
    // Text that doesn't split into five pieces never reaches the describer; it gets the fixed
    // message, in the danger colour set below.
    m_hint->setText(five ? CronFormat::humanize(cron, m_job.timezone, QLocale(), QTimeZone::systemTimeZone())
                         : QStringLiteral("Ondi can't read this schedule. Pick one above."));
    // The palette is a copy, so the changed colour takes effect only when it is set back on the
    // label.
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, five ? AppColor::muted() : AppColor::dangerFg());
    m_hint->setPalette(hintPalette);
    const std::optional<QString> error = shownError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_save->setEnabled(canSave() && !m_saving);
    m_cancel->setEnabled(!m_saving);
    // The button exists just for a managed job that the user has customised.
    if (m_reset)
        m_reset->setEnabled(!m_saving && !m_resetting);
}

// `running` refers to `m_saving` or `m_resetting`, which lets one function end both kinds of
// request.
void EditCronForm::finish(bool succeeded, bool &running, const QString &fallback)
{
    // Must come before `render`, or the buttons would stay disabled after the request has ended.
    running = false;
    // The text is copied, so this failure stays visible even if the store later drops its error.
    // The next save or reset clears it.
    if (!succeeded)
        m_localError = m_store && m_store->lastError() ? *m_store->lastError() : fallback;
    render();
    // Comes last because a receiver may destroy the sheet in response; no member is touched
    // afterwards.
    if (succeeded)
        Q_EMIT saved();
}

// Sends trimmed values, so blanks around the name, prompt or schedule are not stored.
void EditCronForm::save()
{
    const QString name = m_name->text().trimmed();
    const QString prompt = m_prompt->toPlainText().trimmed();
    const QString cron = m_cron->text().trimmed();
    // Repeats the button's conditions because this method is public and can be called while the
    // button is disabled.
    if (name.isEmpty() || prompt.isEmpty() || !hasFiveFields(cron) || m_saving)
        return;
    // Raised before the job starts, since a QCoro task runs at once up to its first suspension.
    // With the store gone, `finish` is called within that first run; a flag raised afterwards
    // would never be lowered.
    m_saving = true;
    m_localError.reset();
    render();
    const QPointer<EditCronForm> self(this);
    // Holds the guarded pointer rather than `this`; `saveJob` has checked it by the time this
    // runs.
    auto done = [self](bool saved) { self->finish(saved, self->m_saving, saveFailedText); };
    detach(saveJob(self, m_store, m_job.id, name, prompt, cron, m_job.timezone, done), "EditCronForm.save");
}

// Refused while a save or another reset is running. Sends the job's id and time zone, not the
// contents of the fields, so unsaved edits play no part; success is announced with `saved`, just
// as for a save.
void EditCronForm::resetToDefault()
{
    if (m_resetting || m_saving)
        return;
    m_resetting = true;
    m_localError.reset();
    render();
    const QPointer<EditCronForm> self(this);
    auto done = [self](bool restored) { self->finish(restored, self->m_resetting, resetFailedText); };
    detach(resetJob(self, m_store, m_job.id, m_job.timezone, done), "EditCronForm.reset");
}

} // namespace quillstead
