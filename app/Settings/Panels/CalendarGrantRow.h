#pragma once

#include "app/Services/LocalSources/EventKitService.h"

#include <QString>

#include <QWidget>
#include <optional>

class QLabel;

namespace quillstead {

class LoadFailedRow;

// What the calendar and reminders row says for the two access standings.
namespace CalendarGrantRules {
using Standing = EventKitAccessPolicy::Standing;

inline const QString title = QStringLiteral("Calendar & Reminders on this computer");
inline const QString connectedLabel = QStringLiteral("Connected");

bool connected(Standing events, Standing reminders);
// "Calendar and Reminders connected", "Calendar connected — Reminders not connected",
// "Reminders connected — Calendar not connected" or "Not connected".
QString statusLine(Standing events, Standing reminders);
// Under a status that is not connected: which of the data folder's two folders could not be used
// and what they must be; nothing when both are granted.
std::optional<QString> hint(Standing events, Standing reminders, const QString &dataFolder);
} // namespace CalendarGrantRules

// Whether this computer's calendars and reminders can be read, as the calendar service answers. Read
// each time the row is shown and on Retry; reading never asks the user anything. Linux has nothing to
// ask and no pane that grants access: the green "Connected" label when both are granted, otherwise the
// folder that could not be used, in the error style, over a Retry that reads both again.
class CalendarGrantRow final : public QWidget
{
    Q_OBJECT
public:
    // `dataFolder`: the folder the hint names; the application's own when none is given.
    explicit CalendarGrantRow(EventKitService &service, QWidget *parent = nullptr,
                              std::optional<QString> dataFolder = std::nullopt);

    CalendarGrantRules::Standing events() const { return m_events; }
    CalendarGrantRules::Standing reminders() const { return m_reminders; }
    // Reads both standings again.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void present();

    EventKitService &m_service;
    CalendarGrantRules::Standing m_events = CalendarGrantRules::Standing::ask;
    CalendarGrantRules::Standing m_reminders = CalendarGrantRules::Standing::ask;
    QLabel *m_symbol;
    QLabel *m_status;
    LoadFailedRow *m_problem;
    std::optional<QString> m_dataFolder;
    QWidget *m_connected;
};

} // namespace quillstead
