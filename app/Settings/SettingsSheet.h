#pragma once

#include "app/Settings/SettingsPanelServices.h"
#include "core/Services/Config/SettingsTabs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <map>

class QLabel;
class QVBoxLayout;

namespace quillstead {

class AppCoordinator;
class GlyphButton;

// What a panel is given when the sheet makes it.
struct SettingsPanelContext
{
    MemoryViewSource memorySource = MemoryViewSource::settings;
    // The general panel's "view scheduled reminders": selects the reminders tab.
    std::function<void()> viewReminders;
    // The live models the panels bind to; null members in tests and the gallery.
    SettingsPanelServices services;
};

using SettingsPanelFactory = std::function<QWidget *(const SettingsPanelContext &context, QWidget *parent)>;
// The panel of each tab; a tab without one shows an empty page under its title.
using SettingsPanelTable = std::map<SettingsTab, SettingsPanelFactory>;

// The application's settings panels, one per tab as they are built.
SettingsPanelTable settingsPanels();

// A keyboard step through the sheet's tabs.
enum class SettingsNavMove { previous, next, first, last };

// One row of the sheet's navigation: the tab's symbol and title; the selected row is checked (so
// assistive technology reads it as selected) and drawn on the light fill. The arrow keys, Home and
// End on a focused row ask the sheet for another tab.
class SettingsNavRow final : public QAbstractButton
{
    Q_OBJECT
public:
    SettingsNavRow(SettingsTab tab, QWidget *parent = nullptr);
    SettingsTab tab() const { return m_tab; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void moveRequested(SettingsNavMove move);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SettingsTab m_tab;
};

// The modal settings sheet, 820 × 640: the tabs on the left, the selected tab's panel on the right
// under its title and a close button. Only the selected tab's panel exists: it is made when its tab
// is selected and deleted when another is. The tab and the memory source start from the request it
// was built with and are the sheet's own from then on; the sheet never writes the request.
// Keyboard: Tab reaches the selected row only, then the panel; on it the arrows step through the
// tabs (wrapping), Home and End go to the first and last; Ctrl+Tab and Ctrl+Shift+Tab step from
// anywhere in the sheet. A keyboard step selects as a click does and focuses the new row.
class SettingsSheet final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int sheetWidth = 820;
    static constexpr int sheetHeight = 640;
    static constexpr int navWidth = 208;

    SettingsSheet(const SettingsSheetRequest &request, SettingsPanelTable panels, QWidget *parent = nullptr);
    SettingsSheet(const SettingsSheetRequest &request, SettingsPanelTable panels, SettingsPanelServices services,
                  QWidget *parent = nullptr);

    SettingsTab tab() const { return m_tab; }
    MemoryViewSource memorySource() const { return m_memorySource; }
    QWidget *panel() const { return m_panel; }
    SettingsNavRow *navRow(SettingsTab tab) const;

    // A navigation row's click: another tab resets the memory source to the settings'.
    void selectTab(SettingsTab tab);
    // The general panel's way to the reminders: the memory source stays.
    void viewReminders();
    // A keyboard step from the selected tab, as a click on the row it lands on.
    void moveSelection(SettingsNavMove move);

private:
    void showTab(SettingsTab tab);

    SettingsPanelTable m_panels;
    SettingsPanelServices m_services;
    SettingsTab m_tab;
    MemoryViewSource m_memorySource;
    std::map<SettingsTab, SettingsNavRow *> m_rows;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_detail = nullptr;
    QPointer<QWidget> m_panel;
};

// Presents the settings sheet while the coordinator's flag is up, built from the request and the
// registered panel services as they are then; any closing lowers the flag. Owned by the widget that hosts the sheet (the sidebar footer).
class SettingsSheetPresenter final : public QObject
{
    Q_OBJECT
public:
    SettingsSheetPresenter(AppCoordinator &coordinator, QWidget *host, SettingsPanelTable panels = settingsPanels());

    SettingsSheet *sheet() const { return m_sheet; }

private:
    void update();

    AppCoordinator &m_coordinator;
    QWidget *m_host;
    SettingsPanelTable m_panels;
    QPointer<SettingsSheet> m_sheet;
};

} // namespace quillstead
