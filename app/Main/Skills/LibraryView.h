#pragma once

#include "ui/LibraryCatalog.h"
#include "ui/SymbolTextButton.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace quillstead {

class ActivitySpinner;
class Clock;
class LineLimitedText;
class SavedSkillsStore;
class ScheduledJobsControl;

// What the starter library uses: the assistant's request for a skill, the skills store that says
// which are on and turns them off, the scheduled-job store reloaded after a turn-off, and the clock
// of the short pause that follows.
struct LibraryServices
{
    std::function<void(const QString &seed)> askChiefOfStaff;
    SavedSkillsStore *store = nullptr;
    // The registered one when absent; none registered: nothing to reload.
    ScheduledJobsControl *scheduled = nullptr;
    // The shared clock when absent.
    Clock *clock = nullptr;
};

// One ready-made skill: its tile, title, summary and its button, "Set up" (the assistant builds it)
// or, once the skills store holds it, "Turn off".
class LibrarySkillCard : public QWidget
{
    Q_OBJECT

public:
    LibrarySkillCard(LibrarySkill skill, const LibraryServices &services, QWidget *parent = nullptr);

    const LibrarySkill &skill() const { return m_skill; }
    bool isOn() const { return m_on; }
    bool isTurningOff() const { return m_inFlight; }
    QAbstractButton *primaryButton() const { return m_button; }

    // Reads the on state from the stores again.
    void refreshState();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setUp();
    void turnOff();
    void finishTurnOff();
    static QCoro::Task<void> runTurnOff(QPointer<LibrarySkillCard> card, LibraryServices services, LibrarySkill skill);

    LibrarySkill m_skill;
    LibraryServices m_services;
    bool m_on = false;
    bool m_inFlight = false;
    QLabel *m_onMark = nullptr;
    SymbolTextButton *m_button = nullptr;
    ActivitySpinner *m_spinner = nullptr;
};

// The starter library: a back button, the search field and the category chips over the categories'
// cards in a three-column grid. The cards are made once; a query or a chip only shows and hides them.
class LibraryView : public QWidget
{
    Q_OBJECT

public:
    explicit LibraryView(LibraryServices services, QWidget *parent = nullptr);

    // "Search 37 helpers — or just describe what you want…"
    static QString placeholder();
    // "No helpers match “q”"
    static QString noResultsText(const QString &query);

    QLineEdit *searchField() const { return m_search; }
    QAbstractButton *backButton() const { return m_back; }
    const QString &query() const { return m_query; }
    const std::optional<QString> &filter() const { return m_filter; }
    void setQuery(const QString &query);
    // None: "All".
    void setFilter(const std::optional<QString> &categoryId);

    // The categories with their matching skills, in catalogue order; a category without a match is left out.
    static std::vector<std::pair<const LibraryCategory *, QList<const LibrarySkill *>>> visibleCategories(
        const QString &query, const std::optional<QString> &filter);

    QList<LibrarySkillCard *> cards() const;
    // Every card reads its on state again; the skills store's changes do this by themselves, the
    // owner connects the scheduled-job store's (the daily catch-up item follows its job).
    void refreshCards();

Q_SIGNALS:
    void backRequested();

private:
    struct Section
    {
        const LibraryCategory *category = nullptr;
        QWidget *widget = nullptr;
        QLabel *count = nullptr;
        QList<LibrarySkillCard *> cards; // in the grid, in catalogue order
        QList<LibrarySkillCard *> shown; // the matching ones, in the same order
        bool placed = false;
    };

    void applyFilter();
    // Lays out the column and the sections whose cards changed, with their layouts back on.
    void layOutChanged(const QList<QWidget *> &sections);
    void updateChips();

    LibraryServices m_services;
    QString m_query;
    std::optional<QString> m_filter;
    // The filter the chips were last drawn for; "unset" before the first drawing.
    std::optional<std::optional<QString>> m_styledFilter;
    QAbstractButton *m_back = nullptr;
    QLineEdit *m_search = nullptr;
    QAbstractButton *m_clear = nullptr;
    std::vector<std::pair<std::optional<QString>, QAbstractButton *>> m_chips;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    std::vector<Section> m_sections;
    QWidget *m_noResults = nullptr;
    QLabel *m_noResultsText = nullptr;
};

} // namespace quillstead
