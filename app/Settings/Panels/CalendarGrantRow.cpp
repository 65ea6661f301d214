/*
 * Shows whether the calendar and reminder folders can be used, and what to do when they cannot.
 * The rules at the top are plain functions from two standings to text, apart from looking up the
 * home folder. The row reads both standings from the service in refresh, stores them, and lets
 * present redraw every part from the stored pair. Construction, a show by the application and the
 * retry button all go through refresh, so the row does not follow changes made while it simply
 * stays visible.
 */
#include "app/Settings/Panels/CalendarGrantRow.h"

#include "app/Main/Design/LoadFailedRow.h"
#include "core/Services/Config/AppPaths.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>

namespace quillstead {

namespace CalendarGrantRules {

// Every standing other than granted counts the same here, as not connected.
bool connected(Standing events, Standing reminders)
{
    return events == Standing::granted && reminders == Standing::granted;
}

QString statusLine(Standing events, Standing reminders)
{
    const bool calendar = events == Standing::granted;
    const bool reminderList = reminders == Standing::granted;
    if (calendar && reminderList)
        return QStringLiteral("Calendar and Reminders connected");
    if (calendar)
        return QStringLiteral("Calendar connected — Reminders not connected");
    if (reminderList)
        return QStringLiteral("Reminders connected — Calendar not connected");
    return QStringLiteral("Not connected");
}

// Gives no hint exactly when connected() is true, so the connected mark and the problem are not
// shown together.
std::optional<QString> hint(Standing events, Standing reminders, const QString &dataFolder)
{
    const bool calendar = events == Standing::granted;
    const bool reminderList = reminders == Standing::granted;
    if (calendar && reminderList)
        return std::nullopt;
    QString shown = QDir::toNativeSeparators(dataFolder);
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    // The separator is part of the test so that a sibling with a longer name is left alone: with
    // the home /home/ann, /home/ann/data becomes ~/data, but /home/annex/data stays in full.
    if (shown.startsWith(home + QDir::separator()))
        shown = QStringLiteral("~") + shown.mid(home.size());
    // Names the folders that are not granted: with the calendar granted and reminders not, it is
    // "Reminders folder". The ending below follows the same split, "each must be" for two and "it
    // must be" for one.
    const QString folders = !calendar && !reminderList ? QStringLiteral("Calendars and Reminders folders")
        : calendar                                     ? QStringLiteral("Reminders folder")
                                                       : QStringLiteral("Calendars folder");
    return QStringLiteral("Ondi couldn't use the ") + folders + QStringLiteral(" in ") + shown
        + (!calendar && !reminderList ? QStringLiteral(": each must be a folder you can read and write.")
                                      : QStringLiteral(": it must be a folder you can read and write."));
}

} // namespace CalendarGrantRules

namespace {

// Changes a copy of the label's own palette, so its other colours stay as they were. WindowText is
// the role a QLabel normally draws its text in.
void tint(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

CalendarGrantRow::CalendarGrantRow(EventKitService &service, QWidget *parent, std::optional<QString> dataFolder)
    : QWidget(parent)
    , m_service(service)
    , m_symbol(new QLabel(SymbolGlyphs::text(u"calendar.badge.clock"), this))
    , m_status(textLabel(QString(), AppFont::geist(12), AppColor::muted(), QStringLiteral("calendarGrantStatus"), this))
    , m_problem(new LoadFailedRow(QString(), QStringLiteral("calendarGrant"), this))
    , m_dataFolder(std::move(dataFolder))
    , m_connected(new QWidget(this))
{
    setObjectName(QStringLiteral("calendarGrantRow"));
    // The symbol and the connected mark stand beside the title and status; a problem goes under them,
    // so that its lines do not pull the symbol down to the middle of the whole row.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(6);
    m_symbol->setObjectName(QStringLiteral("calendarGrantSymbol"));
    QFont symbolFont = SymbolGlyphs::font(14);
    symbolFont.setWeight(QFont::Medium);
    m_symbol->setFont(symbolFont);
    layout->addWidget(m_symbol, 0, 0);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(textLabel(CalendarGrantRules::title, AppFont::geist(13, QFont::Medium), AppColor::fg(),
                               QStringLiteral("calendarGrantTitle"), this));
    lines->addWidget(m_status);
    layout->addLayout(lines, 0, 1);
    // The title column takes the spare width, which pushes the connected mark in column 2 to the
    // right edge.
    layout->setColumnStretch(1, 1);
    // A folder mended outside the window is only seen when read again.
    connect(m_problem, &LoadFailedRow::retryRequested, this, &CalendarGrantRow::refresh);
    // Row 1, from column 1 across two columns: the problem starts under the title and may run on
    // beneath the connected mark.
    layout->addWidget(m_problem, 1, 1, 1, 2);

    m_connected->setObjectName(QStringLiteral("calendarGrantConnected"));
    auto *label = new QHBoxLayout(m_connected);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(5);
    QFont checkFont = SymbolGlyphs::font(10);
    checkFont.setBold(true);
    auto *check = new QLabel(SymbolGlyphs::text(u"checkmark"), m_connected);
    check->setFont(checkFont);
    tint(check, AppColor::positiveFg());
    label->addWidget(check);
    label->addWidget(textLabel(CalendarGrantRules::connectedLabel, AppFont::geist(12, QFont::Medium),
                               AppColor::positiveFg(), QStringLiteral("calendarGrantConnectedText"), m_connected));
    layout->addWidget(m_connected, 0, 2);
    // Comes last because present touches the symbol, the status, the problem and the connected
    // mark, which must all exist by then.
    refresh();
}

void CalendarGrantRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Only shows made by the application read the standings again.
    if (!event->spontaneous())
        refresh();
}

void CalendarGrantRow::refresh()
{
    // Both standings are read before anything is drawn, so the status line, mark and hint describe
    // the same moment.
    m_events = EventKitAccessPolicy::standing(m_service.authorizationStatus(CalendarEntity::event));
    m_reminders = EventKitAccessPolicy::standing(m_service.authorizationStatus(CalendarEntity::reminder));
    present();
}

void CalendarGrantRow::present()
{
    const bool connected = CalendarGrantRules::connected(m_events, m_reminders);
    tint(m_symbol, connected ? AppColor::positiveFg() : AppColor::muted());
    m_status->setText(CalendarGrantRules::statusLine(m_events, m_reminders));
    m_connected->setVisible(connected);
    // Without a folder given at construction, the application support path is used.
    const std::optional<QString> hint
        = CalendarGrantRules::hint(m_events, m_reminders, m_dataFolder.value_or(AppPaths::applicationSupport()));
    // Word joiners after the separators keep the path whole: a line may otherwise end after one.
    m_problem->setReason(hint.value_or(QString()).replace(QLatin1Char('/'), QStringLiteral("/\u2060")));
    // The accessible name takes the hint without the word joiners, so assistive tools get the
    // plain path.
    m_problem->reasonLabel()->setAccessibleName(hint.value_or(QString()));
    // With both granted the reason is empty and the problem is hidden, retry button included.
    m_problem->setVisible(hint.has_value());
}

} // namespace quillstead
