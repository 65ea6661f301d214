#pragma once

#include "core/Services/Memory/MemoryValues.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace quillstead {

class ActivitySpinner;
class MemorySettingsModel;

// One learned fact in the memory tab: its text (selectable) with a "NEW" badge, and the edit and
// delete buttons, a mini spinner while the fact's own call runs. While the fact is being edited the
// row holds the editor instead: the text, the check's message, "Cancel" and "Save" (the default).
// Both modes read the model; the editor is made only when first opened.
class LearnedFactRow final : public QWidget
{
    Q_OBJECT
public:
    LearnedFactRow(MemorySettingsModel &model, const LearnedFact &fact, QWidget *parent = nullptr);

    const QString &factId() const { return m_fact.id; }
    static constexpr QStringView wordlessText = u"No words were saved for this fact";
    // Follows editingId, busyId and the draft.
    void refresh();

    QLabel *textLabel() const { return m_text; }
    // The "NEW" badge of a new fact; null otherwise.
    QWidget *newBadge() const { return m_badge; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    bool isSpinning() const;
    // Null until the editor first opened.
    QPlainTextEdit *editor() const { return m_editor; }
    QLabel *validationLabel() const { return m_validation; }
    // Why the last change of this fact failed; hidden while none did.
    QLabel *failureLabel() const { return m_failure; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void buildEditor();

    MemorySettingsModel &m_model;
    LearnedFact m_fact;
    QWidget *m_display = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_failure = nullptr;
    QWidget *m_badge = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
    ActivitySpinner *m_spinner = nullptr; // made when first needed
    QWidget *m_editorBox = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QLabel *m_validation = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

// The plain icon button of the memory tab's rows: the symbol in the muted colour in a 22 x 22 frame,
// the help as its tooltip and accessible name.
QToolButton *memoryIconButton(QStringView symbol, const QString &help, QWidget *parent);

} // namespace quillstead
