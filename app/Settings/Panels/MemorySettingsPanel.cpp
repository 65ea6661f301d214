/*
 * Shows the model's phases as pages of a stacked layout and lays the loaded memory out as a
 * scrolling column of sections. The first show event starts the load, and the model's signals
 * drive the rest. A change to the memory makes rebuild() create a whole new page and retire the
 * old one, while changes to the edit, busy or error state only refresh the rows in place. Fact
 * rows beyond the first ones wait in m_pendingRows and are added in batches from timers, and
 * m_buildGeneration ties each batch to the page it was made for.
 */
#include "app/Settings/Panels/MemorySettingsPanel.h"

#include "app/Settings/Panels/LearnedFactRow.h"
#include "app/Settings/Panels/LearnedTermsSection.h"
#include "app/Settings/Panels/ManagedSettingRow.h"
#include "app/Settings/Panels/MemoryGatherSection.h"
#include "app/Settings/SettingsPanelScroll.h"
#include "app/Settings/SettingsSection.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "ui/ActivitySpinner.h"
#include "ui/ConfirmPrompt.h"
#include "ui/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace quillstead {

namespace {

QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Facts and terms are free text. QLabel by default guesses whether a text is rich, so the
    // format is fixed to show any markup characters as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// In the middle of the page. Not by an alignment: an aligned item is measured at the page's width
// and drawn at its own, and a wrapped text in it loses its last line.
QWidget *centred(QWidget *inner, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(inner);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

} // namespace

MemorySettingsPanel::MemorySettingsPanel(MemoryViewSource source, MemorySettingsModel::Calls calls,
                                         EffectivePolicyStore *policy, QWidget *parent)
    : QWidget(parent)
    , m_model(new MemorySettingsModel(source, std::move(calls), this))
    , m_policy(policy)
{
    m_pages = new QStackedLayout(this);
    m_loadingPage = centred(new ActivitySpinner(16), this);

    // Made without a parent; adding it to the layout of m_failedPage below gives it one.
    auto *failed = new QWidget;
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->setSpacing(10);
    QLabel *failedText = textLabel(MemorySettingsModel::loadFailedText, AppFont::geist(13), AppColor::muted(), failed);
    failedText->setAlignment(Qt::AlignHCenter);
    failedColumn->addWidget(failedText);
    m_tryAgain = new QPushButton(QStringLiteral("Try again"), failed);
    failedColumn->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    // Across the whole width, not hugging its hint: a wrapped sentence would break into a narrow column.
    m_failedPage = new QWidget(this);
    auto *failedPageColumn = new QVBoxLayout(m_failedPage);
    failedPageColumn->addStretch(1);
    failedPageColumn->addWidget(failed);
    failedPageColumn->addStretch(1);

    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_failedPage);

    connect(m_tryAgain, &QPushButton::clicked, m_model, &MemorySettingsModel::load);
    connect(m_model, &MemorySettingsModel::phaseChanged, this, &MemorySettingsPanel::showPhase);
    // A change that arrives in another phase is not drawn. None is lost by this, as a load that
    // succeeds emits memoryChanged with the phase already loaded.
    connect(m_model, &MemorySettingsModel::memoryChanged, this, [this] {
        if (m_model->phase() == MemorySettingsModel::Phase::loaded)
            rebuild();
    });
    connect(m_model, &MemorySettingsModel::rowsChanged, this, &MemorySettingsPanel::refreshRows);
    connect(m_model, &MemorySettingsModel::errorTextChanged, this, &MemorySettingsPanel::refreshError);
    // Queued: the prompt is modal and must not run inside the click that asked for it.
    connect(m_model, &MemorySettingsModel::pendingDeleteChanged, this, &MemorySettingsPanel::confirmDelete,
            Qt::QueuedConnection);
    // The model starts in the loading phase, so the spinner is the page in place before the first
    // load begins.
    showPhase();
}

void MemorySettingsPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // exchange() returns the old value: false on the first show, which goes on to load, and true
    // on later ones, so coming back to the tab keeps the list and any edit.
    if (std::exchange(m_started, true))
        return;
    m_model->load();
}

void MemorySettingsPanel::showPhase()
{
    switch (m_model->phase()) {
    case MemorySettingsModel::Phase::loading:
        m_pages->setCurrentWidget(m_loadingPage);
        break;
    case MemorySettingsModel::Phase::failed:
        m_pages->setCurrentWidget(m_failedPage);
        break;
    case MemorySettingsModel::Phase::loaded:
        // After a load, memoryChanged comes before phaseChanged, so the page normally exists by
        // now. The check makes sure setCurrentWidget() has a page to show in any case.
        if (!m_scroll)
            rebuild();
        m_pages->setCurrentWidget(m_scroll);
        break;
    }
}

// Adds one row to the section prepared for it, with a divider after it when another row of the
// group follows. Used both directly by rebuild() and later by the batches, so both kinds of row
// come out alike.
void MemorySettingsPanel::addFactRow(const PendingRow &pending)
{
    auto *row = new LearnedFactRow(*m_model, pending.fact, pending.section);
    m_factRows.append(row);
    pending.rows->addWidget(row);
    // Shown now, not on the layout's later turn: a later batch lays the column out at once, and a
    // row not shown yet would take no room in it.
    row->show();
    if (pending.divider) {
        QWidget *line = SettingsPanelScroll::divider(pending.section);
        pending.rows->addWidget(line);
        line->show();
    }
}

// Adds one batch and, if rows are left, asks for another turn of the event loop, so input and
// painting get their turn in between. With a batch size of 10 and 23 rows waiting, for example,
// the turns would add 10, 10 and 3.
void MemorySettingsPanel::addPendingRows(quint64 generation)
{
    // A rebuild since this timer was set has replaced the page and the waiting rows, and has set
    // its own timer if it needs one. Going on here would add the new page's rows twice as fast, in
    // two chains.
    if (generation != m_buildGeneration)
        return;
    const qsizetype count = std::min<qsizetype>(rowBatch, m_pendingRows.size());
    for (qsizetype i = 0; i < count; ++i)
        addFactRow(m_pendingRows.at(i));
    m_pendingRows.remove(0, count);
    m_scroll->layOutNow();
    // The panel is the timer's context object, so the call is dropped if the panel is destroyed
    // first.
    if (!m_pendingRows.isEmpty())
        QTimer::singleShot(0, this, [this, generation] { addPendingRows(generation); });
}

void MemorySettingsPanel::rebuild()
{
    // A new number turns away timers still waiting from the last build. The lists are emptied with
    // it because they point at widgets of the old page, which is deleted later; a refresh must not
    // reach them.
    ++m_buildGeneration;
    m_pendingRows.clear();
    m_factRows.clear();
    m_termRows.clear();
    m_sections.clear();
    // Set again only when there is something to list. In the empty state both stay null, and
    // refreshError() relies on that to do nothing.
    m_headerTitle = nullptr;
    m_error = nullptr;
    auto *scroll = new SettingsPanelScroll(24);
    QWidget *column = scroll->column();
    const LearnedMemoryResponse &memory = m_model->memory();
    const auto addSection = [&](SettingsSection *section) {
        m_sections.append(section);
        scroll->addItem(section);
    };
    const auto addEmptyText
        = [&] { scroll->addItem(textLabel(emptyText, AppFont::geist(13), AppColor::muted(), column)); };

    // Only the list depends on this choice. The consent section below is added in both cases, so
    // it can be reached before anything has been learned.
    if (m_model->isEmpty()) {
        addEmptyText();
    } else {
        auto *header = new QWidget(column);
        auto *lines = new QVBoxLayout(header);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        m_headerTitle = textLabel(m_model->headerTitle(), AppFont::geist(15, QFont::DemiBold), AppColor::fg(), header);
        lines->addWidget(m_headerTitle);
        if (const std::optional<QString> line = LearnedMemoryCopy::newThisWeek(memory.newCount()))
            lines->addWidget(textLabel(*line, AppFont::geist(12.5), AppColor::accent(), header));
        if (const std::optional<QString> line = LearnedMemoryCopy::namesSpelled(memory.namesSpelled()))
            lines->addWidget(textLabel(*line, AppFont::geist(12.5), AppColor::muted(), header));
        scroll->addItem(header);

        m_error = textLabel(QString(), AppFont::geist(12), AppColor::dangerFg(), column);
        scroll->addItem(m_error);
        refreshError();

        // Without a policy store there are no managed rows. With one, both rows are added and each
        // hides itself unless its setting is locked.
        if (m_policy) {
            scroll->addItem(new ManagedSettingRow(OrgPolicyCopy::learnedMemoryTitle, ManagedToggle::learnedMemory,
                                                  *m_policy, column));
            scroll->addItem(new ManagedSettingRow(OrgPolicyCopy::dictationLearningTitle,
                                                  ManagedToggle::dictationLearning, *m_policy, column));
        }

        // Reached when there are spellings but no facts; the empty text then stands above the
        // spellings.
        if (memory.facts.isEmpty())
            addEmptyText();

        for (const LearnedFactGroup &group : LearnedMemoryGrouping::groups(memory.facts, memory.categories)) {
            // Each section is added in this pass even if all its rows have to wait, so the order
            // of sections and sectionTitles() are complete from the start.
            auto *section = new SettingsSection(group.title.toUpper(), std::nullopt, std::nullopt, column);
            auto *rows = new QVBoxLayout;
            rows->setSpacing(0);
            for (qsizetype i = 0; i < group.facts.size(); ++i) {
                // The last field asks for a divider: in a group of three, rows 0 and 1 get one and
                // row 2 does not.
                const PendingRow pending{section, rows, group.facts.at(i), i + 1 < group.facts.size()};
                // m_factRows counts across groups, so the limit is for the whole page. Once it is
                // reached every later row waits, which keeps the batches in display order.
                if (m_factRows.size() < firstRows)
                    addFactRow(pending);
                else
                    m_pendingRows.append(pending);
            }
            section->addContent(rows);
            addSection(section);
        }

        if (!memory.learnedTerms.isEmpty()) {
            auto *section
                = new SettingsSection(LearnedTermsCopy::title, LearnedTermsCopy::description, std::nullopt, column);
            auto *rows = new QVBoxLayout;
            rows->setSpacing(0);
            // The divider is decided by spelling, not by position: for the terms A, B and C, a
            // line follows A and B. The reference stays valid because nothing changes the model's
            // list during this loop.
            const QString &last = memory.learnedTerms.last().term;
            for (const LearnedTerm &term : memory.learnedTerms) {
                auto *row = new LearnedTermRow(*m_model, term, section);
                m_termRows.append(row);
                rows->addWidget(row);
                if (term.term != last)
                    rows->addWidget(SettingsPanelScroll::divider(section));
            }
            section->addContent(rows);
            addSection(section);
        }
    }

    auto *gather
        = new SettingsSection(MemoryGatherSection::title, MemoryGatherSection::description, std::nullopt, column);
    m_gather = new MemoryGatherSection(*m_model, gather);
    gather->addContent(m_gather);
    addSection(gather);

    // The old list goes later: the click that changed the memory may still be running in one of its rows.
    m_pages->addWidget(scroll);
    if (m_scroll) {
        // Read before the removal, because taking the current page out of the stack makes another
        // one current. If the old page was not on show, the new one is not brought forward either;
        // on the first build showPhase() does that.
        const bool current = m_pages->currentWidget() == m_scroll;
        m_pages->removeWidget(m_scroll);
        // removeWidget() only takes the page out of the layout. It is still a child of the panel,
        // so it has to be hidden until the deferred deletion.
        m_scroll->hide();
        m_scroll->deleteLater();
        if (current)
            m_pages->setCurrentWidget(scroll);
    }
    m_scroll = scroll;
    // The rows below the first screens come after the first frame, a batch per turn of the loop.
    if (!m_pendingRows.isEmpty()) {
        // Copied for the timer, so that it keeps the number of this build when the member moves
        // on.
        const quint64 generation = m_buildGeneration;
        QTimer::singleShot(0, this, [this, generation] { addPendingRows(generation); });
    }
}

void MemorySettingsPanel::refreshRows()
{
    for (LearnedFactRow *row : std::as_const(m_factRows))
        row->refresh();
    for (LearnedTermRow *row : std::as_const(m_termRows))
        row->refresh();
}

// Updates the top line and then the rows, as an error about one fact belongs to its row. In the
// empty state there is no line and no row, so there is nothing to do.
void MemorySettingsPanel::refreshError()
{
    if (!m_error)
        return;
    const std::optional<QString> &error = m_model->errorText();
    const std::optional<QString> &factId = m_model->errorFactId();
    // One fact's failure shows at its row; only one with no row left to show it stays at the top.
    const bool atRow = factId && std::any_of(m_factRows.cbegin(), m_factRows.cend(), [&factId](LearnedFactRow *row) {
                           return row->factId() == *factId;
                       });
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value() && !atRow);
    refreshRows();
}

void MemorySettingsPanel::confirmDelete()
{
    // This runs later than the signal, so the request may already be settled. Both answers below
    // also clear the pending fact, which emits the signal once more; that call ends here and opens
    // no second prompt.
    if (!m_model->pendingDelete())
        return;
    const bool confirmed = ConfirmPrompt::ask(this,
                                              {.message = LearnedMemoryCopy::deleteConfirmTitle,
                                               .informativeText = QString(),
                                               .cancelText = QStringLiteral("Keep"),
                                               .confirmText = QStringLiteral("Delete"),
                                               .destructive = true});
    // Either answer has to reach the model, since the pending fact stays set until confirmDelete()
    // or keep() clears it.
    if (confirmed)
        m_model->confirmDelete();
    else
        m_model->keep();
}

// The titles come in display order, with the consent section last.
QStringList MemorySettingsPanel::sectionTitles() const
{
    QStringList titles;
    for (const SettingsSection *section : m_sections)
        titles.append(section->titleLabel()->text());
    return titles;
}

// Finds only rows already built: a fact still waiting for its batch gives a null pointer, as an
// unknown id does. The pointer is good only until the next rebuild.
LearnedFactRow *MemorySettingsPanel::factRow(const QString &id) const
{
    for (LearnedFactRow *row : m_factRows) {
        if (row->factId() == id)
            return row;
    }
    return nullptr;
}

} // namespace quillstead
