/*
 * Builds the form that creates or edits a skill and keeps it in step with a model that the form
 * owns. Edits flow one way: a field's change signal writes the new value into the model, then
 * render() derives button states, the error and the schedule chips from it. Saving runs as a
 * coroutine on the model, whose signals bring the outcome back: one redraws, the other is passed
 * on as the form's own. The constructor fills the fields before connecting them, so the starting
 * text is not written back.
 */
#include "app/Main/Skills/NewSkillForm.h"

#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/FlowLayout.h"
#include "ui/SheetForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// The alpha channel goes first, as style sheets expect for eight digits: opaque black becomes
// "#ff000000". A translucent design colour therefore keeps its transparency, which the default
// six-digit name would drop.
QString colourCss(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

// The label belongs to the parent passed in, so callers need not delete it. Its letter spacing is
// absolute, 0.4 pixels between letters whatever the font size.
QLabel *fieldTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont font = AppFont::geistMono(10);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colourCss(AppColor::muted())));
    return title;
}

// No colour in the sheet: one there draws the placeholder in half of it, too faint on the field.
QString inputCss()
{
    return QStringLiteral("background: %1; border: none; border-radius: 6px; padding: 8px;")
        .arg(colourCss(AppColor::softer()));
}

// Runs the save and lets the form show its outcome; a plain function, so no lambda frame is kept.
QCoro::Task<void> runSave(QPointer<NewSkillFormModel> model)
{
    // The guarded pointer is tested before the call, so a model already destroyed makes this a
    // no-op. It is passed by value because the coroutine keeps its own copy while it is suspended.
    if (model)
        co_await model->save();
}

} // namespace

// Both arguments are moved into the model here, so the body must ask the model, not the emptied
// parameters, whether a skill is being edited. The form is the model's parent and so destroys it.
NewSkillForm::NewSkillForm(NewSkillFormModel::Dependencies dependencies, std::optional<Skill> editing, QWidget *parent)
    : QWidget(parent)
    , m_model(new NewSkillFormModel(std::move(dependencies), std::move(editing), this))
{
    const bool editMode = m_model->editing().has_value();
    setObjectName(QStringLiteral("newSkillForm"));
    QVBoxLayout *column = frameSheetForm(this);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(editMode ? QStringLiteral("Edit helper") : QStringLiteral("New helper"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(AppFont::geist(15, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch();
    m_close = new QPushButton(QStringLiteral("\u2715"), this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setFlat(true);
    header->addWidget(m_close);
    column->addLayout(header);

    // Appends a title and its input to the column, so the order of the calls is the order on
    // screen. It captures locals by reference and must not outlive the constructor.
    const auto addField = [&](const QString &titleText, QWidget *input) {
        auto *field = new QVBoxLayout;
        field->setSpacing(4);
        field->addWidget(fieldTitle(titleText, this));
        field->addWidget(input);
        column->addLayout(field);
    };
    m_name = new QLineEdit(m_model->name, this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setPlaceholderText(QStringLiteral("e.g. instagram-post"));
    m_description = new QPlainTextEdit(m_model->description, this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setAccessibleName(QStringLiteral("When to use"));
    m_description->setPlaceholderText(QStringLiteral("Use when the user is writing an Insta caption"));
    m_description->setFixedHeight(64);
    m_instructions = new QPlainTextEdit(m_model->instructions, this);
    m_instructions->setObjectName(QStringLiteral("instructions"));
    m_instructions->setAccessibleName(QStringLiteral("Instructions"));
    m_instructions->setPlaceholderText(QStringLiteral("Tone, structure, examples, constraints\u2026"));
    m_instructions->setMinimumHeight(160);
    m_instructions->setMaximumHeight(320);
    m_triggers = new QLineEdit(m_model->triggersDraft, this);
    m_triggers->setObjectName(QStringLiteral("triggers"));
    m_triggers->setAccessibleName(QStringLiteral("Triggers"));
    m_triggers->setPlaceholderText(QStringLiteral("insta, instagram, caption"));
    // The casts give the list one element type; without them the mix of line edits and text edits
    // would not deduce.
    for (QWidget *input : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_description),
                           static_cast<QWidget *>(m_instructions), static_cast<QWidget *>(m_triggers)}) {
        input->setFont(AppFont::geist(13));
        input->setStyleSheet(inputCss());
        // The light grey falls short on the darker field.
        QPalette palette = input->palette();
        palette.setColor(QPalette::Text, AppColor::fg());
        palette.setColor(QPalette::PlaceholderText, AppColor::muted());
        input->setPalette(palette);
    }
    addField(QStringLiteral("Name"), m_name);
    addField(QStringLiteral("When to use"), m_description);
    addField(QStringLiteral("Instructions"), m_instructions);
    addField(QStringLiteral("Triggers (comma-separated, optional)"), m_triggers);
    // Shown as a plain label, so a schedule the model reports can be read here but not changed.
    if (const std::optional<QString> scheduleText = m_model->scheduleText()) {
        auto *schedule = new QLabel(*scheduleText, this);
        schedule->setObjectName(QStringLiteral("scheduleText"));
        schedule->setFont(AppFont::geist(13));
        schedule->setWordWrap(true);
        addField(QStringLiteral("Schedule"), schedule);
    }

    // The schedule controls exist only for a new skill. In edit mode they are never created, which
    // is why render() tests m_schedule before touching the chips.
    if (!editMode) {
        m_schedule = new QWidget(this);
        m_schedule->setObjectName(QStringLiteral("schedule"));
        auto *schedule = new QVBoxLayout(m_schedule);
        schedule->setContentsMargins(10, 10, 10, 10);
        schedule->setSpacing(6);
        m_scheduleSwitch = new QCheckBox(QStringLiteral("Run on a schedule"), m_schedule);
        m_scheduleSwitch->setObjectName(QStringLiteral("scheduleSwitch"));
        m_scheduleSwitch->setAccessibleName(QStringLiteral("Run on a schedule"));
        schedule->addWidget(m_scheduleSwitch);
        auto *hint
            = new QLabel(QStringLiteral("Creates a recurring helper that fires on the chosen cadence."), m_schedule);
        hint->setFont(AppFont::geist(11));
        schedule->addWidget(hint);
        m_chips = new QWidget(m_schedule);
        // Wraps, so the chips never widen the form past its width.
        auto *chipRow = new FlowLayout(m_chips, 6, 6);
        for (const NewSkillFormModel::ScheduleChoice choice : NewSkillFormModel::scheduleChoices()) {
            auto *chip = new QPushButton(NewSkillFormModel::label(choice), m_chips);
            chip->setAccessibleName(NewSkillFormModel::label(choice));
            chip->setCheckable(true);
            chip->setFont(AppFont::geist(11.5));
            // A click toggles a checkable button before this runs, so clicking the chosen chip
            // would leave it unchecked. render() sets every chip from the model again, which
            // restores it and clears the previous choice.
            connect(chip, &QPushButton::clicked, this, [this, choice] {
                m_model->whenChoice = choice;
                render();
            });
            chipRow->addWidget(chip);
            // Buttons are appended in the order of scheduleChoices(), because render() matches the
            // two lists by index.
            m_chipButtons.append(chip);
        }
        schedule->addWidget(m_chips);
        column->addWidget(m_schedule);
        connect(m_scheduleSwitch, &QCheckBox::toggled, this, [this](bool on) {
            m_model->scheduleOn = on;
            render();
        });
    }

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setFont(AppFont::geist(11.5));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColor::dangerFg().name()));
    column->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    // In a dialog, a focused auto-default button takes over Return; switching that off keeps
    // Return from cancelling.
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(editMode ? QStringLiteral("Save changes") : QStringLiteral("Save helper"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setAccessibleName(m_save->text());
    // Drawn as the primary button, and Return presses it.
    m_save->setDefault(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);

    // The assignment is a plain field write, so the handler calls render() itself to update the
    // save button after each keystroke.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->name = text;
        render();
    });
    connect(m_triggers, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->triggersDraft = text;
        render();
    });
    // This signal carries no text, unlike the line edit's, so the content is read from the widget.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        m_model->description = m_description->toPlainText();
        render();
    });
    connect(m_instructions, &QPlainTextEdit::textChanged, this, [this] {
        m_model->instructions = m_instructions->toPlainText();
        render();
    });
    connect(m_close, &QPushButton::clicked, this, &NewSkillForm::cancelled);
    connect(m_cancel, &QPushButton::clicked, this, &NewSkillForm::cancelled);
    connect(m_save, &QPushButton::clicked, this, &NewSkillForm::startSave);
    connect(m_model, &NewSkillFormModel::changed, this, &NewSkillForm::render);
    connect(m_model, &NewSkillFormModel::saved, this, &NewSkillForm::saved);
    // Comes last because it needs all the widgets; it gives the buttons, error label and chips
    // their first state.
    render();
}

// Returns without waiting for the save; the result arrives through the model's connected signals.
// There is no check of its own here, as render() disables the button whenever the model cannot
// save or is saving.
void NewSkillForm::startSave()
{
    detach(runSave(QPointer<NewSkillFormModel>(m_model)), "NewSkillForm.save");
}

// Safe to call repeatedly, since it only reads the model. It leaves the text fields alone, so
// typing does not lose the cursor position. Setting a chip's checked state emits toggled, not
// clicked, so it does not call back into the chip handlers.
void NewSkillForm::render()
{
    const bool saving = m_model->saving();
    m_save->setEnabled(m_model->canSave() && !saving);
    m_cancel->setEnabled(!saving);
    const std::optional<QString> error = m_model->shownError();
    // Without an error the label is both hidden and emptied, so no old message lingers.
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    if (m_schedule) {
        m_chips->setVisible(m_model->scheduleOn);
        const QList<NewSkillFormModel::ScheduleChoice> &choices = NewSkillFormModel::scheduleChoices();
        for (qsizetype i = 0; i < m_chipButtons.size(); ++i)
            m_chipButtons[i]->setChecked(choices[i] == m_model->whenChoice);
    }
}

} // namespace quillstead
