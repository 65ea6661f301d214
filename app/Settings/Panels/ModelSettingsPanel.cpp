/*
 * Builds the model tab in two stages: the constructor shows a loading line and starts one roster
 * fetch, and the answer replaces that line with two groups of radio rows. A click goes only to the
 * model; the marks on the rows are set from the model's values in updateSelection, which runs when
 * the groups are built and on each changed signal. m_rows ties the stages together, holding for
 * each row its group and the id it stands for.
 */
#include "app/Settings/Panels/ModelSettingsPanel.h"

#include "app/Settings/Panels/ModelSettingsModel.h"
#include "app/Settings/SettingsRadioRow.h"
#include "app/Settings/SettingsSection.h"
#include "app/Settings/SettingsSyncNote.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/DesignTokens.h"
#include "ui/RoleAccessible.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

ModelSettingsPanel::ModelSettingsPanel(ModelSettingsModel &model, QWidget *parent)
    : SettingsPanelScroll(28, parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("modelSettingsPanel"));
    setAccessibleName(QStringLiteral("Model settings"));
    m_section = new SettingsSection(QStringLiteral("MODEL"),
                                    QStringLiteral("Pick the Claude model Ondi thinks with.") + u' '
                                        + QStringLiteral("Changes apply to your next message."));
    m_loading = textLabel(QStringLiteral("Loading models…"), AppFont::geistMono(11.5), AppColor::muted(),
                          QStringLiteral("modelRosterLoading"));
    m_section->addContent(m_loading);
    addItem(m_section);
    connect(&m_model, &ModelSettingsModel::changed, this, &ModelSettingsPanel::updateSelection);
    loadModelRoster();
}

QList<ModelRosterEntry> ModelSettingsPanel::sortedRoster(QList<ModelRosterEntry> roster)
{
    std::stable_sort(roster.begin(), roster.end(),
                     [](const ModelRosterEntry &a, const ModelRosterEntry &b) { return a.sortOrder < b.sortOrder; });
    return roster;
}

void ModelSettingsPanel::loadModelRoster()
{
    if (m_loadStarted || !m_roster.isEmpty())
        return;
    // Set before the fetch begins and not cleared when it fails, so one panel asks for the roster
    // at most once.
    m_loadStarted = true;
    // An answer that arrives after the panel went is dropped; a failure leaves the loading line.
    detach(
        [](QPointer<ModelSettingsPanel> self, ModelSettingsModel *model) -> QCoro::Task<void> {
            // The guard and the model come in as parameters because those are copied into the
            // coroutine's frame. Captures would live in the temporary lambda, which is gone by the
            // time the fetch resumes.
            QList<ModelRosterEntry> roster;
            try {
                roster = co_await model->fetchRoster();
            } catch (const std::exception &error) {
                qCInfo(Log::userSettings, "model roster unavailable: %s", error.what());
                co_return;
            }
            if (self)
                self->showRoster(std::move(roster));
        }(QPointer<ModelSettingsPanel>(this), &m_model),
        "ModelSettingsPanel.loadModelRoster");
}

void ModelSettingsPanel::showRoster(QList<ModelRosterEntry> roster)
{
    // An empty roster keeps the loading line. A second roster is ignored, since modelPicker
    // appends to m_rows and would add both groups again.
    if (roster.isEmpty() || !m_roster.isEmpty())
        return;
    // Must be stored before the pickers are built: modelPicker takes its rows from m_roster, not
    // from an argument.
    m_roster = sortedRoster(std::move(roster));
    m_loading->hide();
    m_section->addContent(modelPicker(Choice::chat, QStringLiteral("CHAT"), true,
                                      QStringLiteral("The model Ondi uses unless you choose another")));
    m_section->addContent(
        modelPicker(Choice::background, QStringLiteral("BACKGROUND (CATCHUP & SCHEDULED RUNS)"), false, QString()));
    // Rows are created unselected, and a changed signal that came before them found m_rows empty,
    // so the stored choices are applied now.
    updateSelection();
}

QWidget *ModelSettingsPanel::modelPicker(Choice choice, const QString &title, bool includeDefaultRow,
                                         const QString &defaultSubtitle)
{
    auto *picker = new QWidget;
    picker->setObjectName(choice == Choice::chat ? QStringLiteral("chatModelPicker")
                                                 : QStringLiteral("backgroundModelPicker"));
    // The same models stand in both groups: a choice is heard with the heading of its group.
    RoleAccessible::readAs(*picker, QAccessible::Grouping);
    picker->setAccessibleName(title);
    auto *column = new QVBoxLayout(picker);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        textLabel(title, settingsCaptionFont(10), AppColor::muted2(), QStringLiteral("modelPickerCaption"), picker));
    // Each id is kept twice: by value in the click handler, for pick, and in m_rows, for
    // updateSelection. A roster of three models gives four chat rows, counting "Default", and
    // three background rows, so seven entries.
    const auto addRow = [&](const std::optional<QString> &id, const QString &name, const QString &subtitle) {
        auto *row = new SettingsRadioRow(false, name, subtitle, picker);
        connect(row, &QAbstractButton::clicked, this, [this, choice, id] { pick(choice, id); });
        column->addWidget(row);
        m_rows.push_back({choice, id, row});
    };
    if (includeDefaultRow)
        addRow(std::nullopt, QStringLiteral("Default"), defaultSubtitle);
    for (const ModelRosterEntry &entry : m_roster)
        addRow(entry.id, entry.displayName, entry.description);
    const QString field = choice == Choice::chat ? UserSettingsFields::chatModel : UserSettingsFields::catchupModel;
    auto *note = new SettingsSyncNote(picker);
    // The signal below reports only outcomes still to come, so the last one is read here for a
    // write that ended before the roster arrived.
    note->showOutcome(m_model.outcome(field));
    connect(&m_model, &ModelSettingsModel::outcomeChanged, note,
            [note, field](const QString &changed, const SettingsWriteOutcome &outcome) {
                // outcomeChanged names the field it is about, and both groups listen to it;
                // without this test a chat outcome would also appear under the background group.
                if (changed == field)
                    note->showOutcome(outcome);
            });
    // Sends the choice the model holds when retry is pressed, not the id of the click that failed,
    // so a choice changed in between is not overwritten by an older one.
    connect(note, &SettingsSyncNote::retryRequested, this, [this, choice] {
        pick(choice, choice == Choice::chat ? m_model.chatModelId() : m_model.catchupModelId());
    });
    column->addWidget(note);
    return picker;
}

void ModelSettingsPanel::pick(Choice choice, const std::optional<QString> &id)
{
    // Marks no row itself; that follows when the model emits changed.
    if (choice == Choice::chat)
        m_model.setChatModel(id);
    else
        m_model.setCatchupModel(id);
}

void ModelSettingsPanel::updateSelection()
{
    const std::optional<QString> chat = m_model.chatModelId();
    const QString background = m_model.catchupModelId().value_or(defaultCatchupModelId);
    for (const Row &row : m_rows) {
        // The chat side compares two optionals, so with nothing stored the "Default" row, whose id
        // is none, matches. The background group has no such row and falls back to
        // defaultCatchupModelId: with nothing stored, the "claude-sonnet-5" row is marked. An id
        // that the roster lacks leaves its group with no marked row.
        const bool selected = row.choice == Choice::chat ? row.id == chat : row.id && *row.id == background;
        row.row->setSelected(selected);
    }
}

QList<SettingsRadioRow *> ModelSettingsPanel::rowsOf(Choice choice) const
{
    QList<SettingsRadioRow *> rows;
    for (const Row &row : m_rows)
        if (row.choice == choice)
            rows << row.row;
    return rows;
}

QList<SettingsRadioRow *> ModelSettingsPanel::chatRows() const
{
    return rowsOf(Choice::chat);
}

QList<SettingsRadioRow *> ModelSettingsPanel::backgroundRows() const
{
    return rowsOf(Choice::background);
}

} // namespace quillstead
