#pragma once

#include "core/Services/Memory/MemoryValues.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace quillstead {

class ActivitySpinner;
class MemorySettingsModel;

// One learned spelling: the term, its kind ("name" or "term") and the remove button, a mini spinner
// while its removal runs.
class LearnedTermRow final : public QWidget
{
    Q_OBJECT
public:
    LearnedTermRow(MemorySettingsModel &model, const LearnedTerm &term, QWidget *parent = nullptr);

    const LearnedTerm &term() const { return m_term; }
    QLabel *kindLabel() const { return m_kind; }
    QToolButton *removeButton() const { return m_remove; }
    bool isSpinning() const;
    void refresh();

private:
    MemorySettingsModel &m_model;
    LearnedTerm m_term;
    QLabel *m_kind;
    QToolButton *m_remove;
    ActivitySpinner *m_spinner;
};

namespace LearnedTermsCopy {
inline const QString title = QStringLiteral("LEARNED SPELLINGS");
inline const QString description
    = QStringLiteral("Names and terms Ondi learned to spell from your dictation corrections.");
} // namespace LearnedTermsCopy

} // namespace quillstead
