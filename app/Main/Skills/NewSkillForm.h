#pragma once

#include "app/Services/Skills/NewSkillFormModel.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillstead {

// The form in which the user writes an automation (a skill): name, when to use, instructions,
// triggers, and in create mode an optional schedule. It never closes itself: `cancelled` and
// `saved` tell its presenter. The save runs in the model, which outlives nothing: a form closed
// while saving receives nothing.
class NewSkillForm : public QWidget
{
    Q_OBJECT

public:
    NewSkillForm(NewSkillFormModel::Dependencies dependencies, std::optional<Skill> editing, QWidget *parent = nullptr);

    NewSkillFormModel &model() { return *m_model; }

Q_SIGNALS:
    void cancelled();
    void saved(const quillstead::Skill &skill);

private:
    void render();
    void startSave();

    NewSkillFormModel *m_model; // parent: this
    QLineEdit *m_name;
    QPlainTextEdit *m_description;
    QPlainTextEdit *m_instructions;
    QLineEdit *m_triggers;
    QWidget *m_schedule = nullptr;
    QCheckBox *m_scheduleSwitch = nullptr;
    QWidget *m_chips = nullptr;
    QList<QPushButton *> m_chipButtons;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QPushButton *m_close;
};

} // namespace quillstead
