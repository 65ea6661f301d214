#pragma once

#include "core/Services/Memory/ContextGather.h"

#include <QHash>
#include <QWidget>

class QLineEdit;

namespace quillstead {

class ContextGatherViewModel;

// One line per account being read: a status glyph (a spinner while reading), the label and what
// was read, or "couldn't read this one" for a failed source.
class GatherSourcesList final : public QWidget
{
    Q_OBJECT
public:
    explicit GatherSourcesList(const QList<GatherSource> &sources, QWidget *parent = nullptr);
    // The glyph of a status; an unknown one reads as pending, reading has none (a spinner).
    static QString glyphFor(const QString &statusRaw);
};

// A refused review's sentence with its warning mark ("gatherReviewError"), placed under the row it answers.
QWidget *reviewErrorLine(const QString &text, QWidget *parent);

// The editor of one fact row, kept by the screen across re-renders so a poll or another review does
// not close it.
struct GatherFactEditor
{
    bool editing = false;
    QString draft;
};

// One fact: its text and, when reviewable with a fact id and not removed, the state badge and the
// confirm, fix and forget buttons; fixing opens an inline editor.
class GatherFactRow final : public QWidget
{
    Q_OBJECT
public:
    GatherFactRow(const GatherFact &fact, bool reviewable, ContextGatherViewModel &vm, GatherFactEditor &editor,
                  QWidget *parent = nullptr);

    const GatherFact &fact() const { return m_fact; }
    QLineEdit *editorField() const { return m_field; }
    // "Confirmed", "Edited" or nothing.
    static QString badgeFor(const QString &stateRaw);
    static bool offersReview(const GatherFact &fact, bool reviewable);

Q_SIGNALS:
    // The editor opened or closed: the screen redraws the row.
    void editorChanged();

private:
    void commit();

    GatherFact m_fact;
    ContextGatherViewModel &m_vm;
    GatherFactEditor &m_editor;
    QLineEdit *m_field = nullptr;
};

// The facts under their group titles, in display order; removed facts are left out.
class GatherFactGroups final : public QWidget
{
    Q_OBJECT
public:
    GatherFactGroups(const QList<GatherFact> &facts, bool reviewable, ContextGatherViewModel &vm,
                     QHash<QString, GatherFactEditor> &editors, QWidget *parent = nullptr);

Q_SIGNALS:
    void editorChanged();
};

// Chips of the people of one organisation, at most 16, each with initials and the name.
class GatherPeopleChips final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxChips = 16;
    static constexpr int chipMinWidth = 140;
    explicit GatherPeopleChips(const QList<GatherPerson> &people, QWidget *parent = nullptr);
};

} // namespace quillstead
