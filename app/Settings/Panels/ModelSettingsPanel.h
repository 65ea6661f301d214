#pragma once

#include "app/Settings/SettingsPanelScroll.h"
#include "core/Services/Account/ModelRosterEntry.h"

#include <QList>

#include <optional>
#include <vector>

class QLabel;

namespace quillstead {

class ModelSettingsModel;
class SettingsRadioRow;
class SettingsSection;
class SettingsSyncNote;

// The model tab: the chat model (or the backend's default) and the background model, each one
// radio row per roster entry. The roster loads once per showing; until it holds models (or when it
// cannot be had) the panel says it is loading. A pick is stored here at once and sent to the account.
class ModelSettingsPanel final : public SettingsPanelScroll
{
    Q_OBJECT
public:
    // Shown as the background choice while none is stored; never written on its own.
    static inline const QString defaultCatchupModelId = QStringLiteral("claude-sonnet-5");

    explicit ModelSettingsPanel(ModelSettingsModel &model, QWidget *parent = nullptr);

    // By sortOrder, smallest first; equal ones keep the order given.
    static QList<ModelRosterEntry> sortedRoster(QList<ModelRosterEntry> roster);

    const QList<ModelRosterEntry> &modelRoster() const { return m_roster; }
    // The rows of a choice, in order (the chat choice's "Default" row first); empty while loading.
    QList<SettingsRadioRow *> chatRows() const;
    QList<SettingsRadioRow *> backgroundRows() const;

private:
    enum class Choice { chat, background };
    struct Row
    {
        Choice choice;
        std::optional<QString> id; // none: the chat choice's "Default"
        SettingsRadioRow *row;
    };

    void loadModelRoster();
    void showRoster(QList<ModelRosterEntry> roster);
    QWidget *modelPicker(Choice choice, const QString &title, bool includeDefaultRow, const QString &defaultSubtitle);
    void pick(Choice choice, const std::optional<QString> &id);
    void updateSelection();
    QList<SettingsRadioRow *> rowsOf(Choice choice) const;

    ModelSettingsModel &m_model;
    SettingsSection *m_section;
    QLabel *m_loading;
    QList<ModelRosterEntry> m_roster;
    std::vector<Row> m_rows;
    bool m_loadStarted = false;
};

} // namespace quillstead
