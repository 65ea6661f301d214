#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillstead {

class Defaults;

// The dictation vocabulary as the editor shows and edits it: the terms in the order they were added,
// the add field's text and the message of the last refused addition. Every accepted addition and
// every removal hands the whole list to `persist`; a refused addition stores nothing.
class VocabularyEditorModel final : public QObject
{
    Q_OBJECT
public:
    using Persist = std::function<void(const QStringList &terms)>;

    VocabularyEditorModel(const QStringList &stored, Persist persist, QObject *parent = nullptr);
    // The stored list, cleaned by the vocabulary rules (none stored, or not a list, is empty).
    static QStringList load(const Defaults &defaults);

    const QStringList &terms() const { return m_terms; }
    const QString &newTerm() const { return m_newTerm; }
    const std::optional<QString> &addFeedback() const { return m_addFeedback; }
    // The "Add" button's state: the field holds more than blanks.
    bool canAdd() const;
    // "3 of 100 terms".
    QString countText() const;

    // Any change of the field's text clears the feedback.
    void setNewTerm(const QString &text);
    void addTerm();
    void remove(const QString &term);

Q_SIGNALS:
    void changed();

private:
    QStringList m_terms;
    QString m_newTerm;
    std::optional<QString> m_addFeedback;
    Persist m_persist;
};

// The add field and button, the orange refusal line and the removable rows with their count.
class VocabularyEditor final : public QWidget
{
    Q_OBJECT
public:
    explicit VocabularyEditor(VocabularyEditorModel &model, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *addButton() const { return m_add; }

private:
    void refresh();
    void rebuildRows();

    VocabularyEditorModel &m_model;
    QLineEdit *m_field;
    QPushButton *m_add;
    QLabel *m_feedback;
    QLabel *m_empty;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
    QLabel *m_count;
    QStringList m_shownTerms;
};

} // namespace quillstead
