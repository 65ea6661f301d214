/*
 * Runs the settings dialog, from the coordinator's flag to the panel of the selected tab. The
 * presenter opens a sheet when the flag goes up and lowers the flag when the sheet finishes.
 * Inside the sheet, clicks and keys end in selectTab, which passes a change of tab to showTab; the
 * jump to the reminders calls showTab directly and so keeps the memory source. showTab is the one
 * place that updates the rows and title, deletes the old panel and makes the next. Rows only
 * report what was asked of them, and m_tab holds the selection.
 */
#include "app/Settings/SettingsSheet.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Design/GlyphButton.h"
#include "core/Services/Config/SharedInstance.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TabAccessible.h"
#include "ui/TextLabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace quillstead {

namespace {

// Shared by sizeHint and paintEvent, which have to agree on them or the title no longer fits the
// width asked for.
constexpr int rowPadX = 10;
constexpr int rowPadY = 7;
constexpr int rowSymbolWidth = 16;
constexpr int rowSpacing = 9;

QFont rowFont(bool selected)
{
    return AppFont::geist(13, selected ? QFont::DemiBold : QFont::Normal);
}

QWidget *filled(QWidget *widget, const QColor &colour)
{
    setGround(widget, colour);
    return widget;
}

} // namespace

SettingsPanelServices SettingsPanelServices::registered()
{
    const SettingsPanelServices *live = SharedInstance<SettingsPanelServices>::find();
    // A copy of the pointers, not of the services: an open sheet keeps the set it was given.
    return live ? *live : SettingsPanelServices{};
}

SettingsNavRow::SettingsNavRow(SettingsTab tab, QWidget *parent)
    : QAbstractButton(parent)
    , m_tab(tab)
{
    TabAccessible::readAsTab(*this);
    setObjectName(QStringLiteral("settingsNavRow.") + SettingsTabs::rawValue(tab));
    setText(SettingsTabs::title(tab));
    setAccessibleName(SettingsTabs::title(tab));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsNavRow::sizeHint() const
{
    // Measured in the bold face even when the row is not selected, so that selecting it does not
    // change its size. The fixed parts of the width are 10 + 10 + 16 + 9 = 45 px.
    const QFontMetricsF metrics(rowFont(true));
    const qreal width = rowPadX * 2 + rowSymbolWidth + rowSpacing + metrics.horizontalAdvance(text());
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height())) + rowPadY * 2);
}

void SettingsNavRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRectF box(rect());
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(box, 8, 8);
        painter.fillPath(shape, AppColor::bgElev());
    }
    const QColor colour = selected ? AppColor::fg() : AppColor::muted();
    const QRectF content = box.adjusted(rowPadX, rowPadY, -rowPadX, -rowPadY);
    SymbolGlyphs::draw(painter, QRectF(content.left(), content.top(), rowSymbolWidth, content.height()),
                       SettingsTabs::symbol(m_tab), 12, colour);
    painter.setFont(rowFont(selected));
    painter.setPen(colour);
    // In the 208 px navigation a row is 184 px wide after the 12 px margins, which leaves 184 - 45
    // = 139 px for the title. A longer one is elided.
    const QRectF textBox = content.adjusted(rowSymbolWidth + rowSpacing, 0, 0, 0);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, textBox.width()));
}

void SettingsNavRow::keyPressEvent(QKeyEvent *event)
{
    // Arrows on the keypad carry KeypadModifier and count as plain arrows. With Shift, Ctrl, Alt
    // or Meta held, the key goes to the base class and does not change the tab.
    if (event->modifiers().testAnyFlags(~Qt::KeyboardModifiers(Qt::KeypadModifier))) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        Q_EMIT moveRequested(SettingsNavMove::previous);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        Q_EMIT moveRequested(SettingsNavMove::next);
        break;
    case Qt::Key_Home:
        Q_EMIT moveRequested(SettingsNavMove::first);
        break;
    case Qt::Key_End:
        Q_EMIT moveRequested(SettingsNavMove::last);
        break;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

SettingsSheet::SettingsSheet(const SettingsSheetRequest &request, SettingsPanelTable panels, QWidget *parent)
    : SettingsSheet(request, std::move(panels), SettingsPanelServices{}, parent)
{
}

SettingsSheet::SettingsSheet(const SettingsSheetRequest &request, SettingsPanelTable panels,
                             SettingsPanelServices services, QWidget *parent)
    : QDialog(parent)
    , m_panels(std::move(panels))
    , m_services(services)
    , m_tab(request.tab)
    , m_memorySource(request.memorySource)
{
    setObjectName(QStringLiteral("settingsSheet"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);
    setFixedSize(sheetWidth, sheetHeight);
    filled(this, AppColor::bgElev());

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *nav = filled(new QWidget(this), AppColor::soft()); // parent: this
    nav->setObjectName(QStringLiteral("settingsNav"));
    nav->setFixedWidth(navWidth);
    auto *navColumn = new QVBoxLayout(nav);
    navColumn->setContentsMargins(12, 20, 12, 20);
    navColumn->setSpacing(2);
    QFont caption = AppFont::geistMono(10.5);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QLabel *label
        = textLabel(QStringLiteral("SETTINGS"), caption, AppColor::muted(), QStringLiteral("settingsNavLabel"), nav);
    // The 10 px on the left line the caption up with the symbols of the rows, which start at
    // rowPadX.
    label->setContentsMargins(10, 0, 10, 12);
    navColumn->addWidget(label);
    // moveSelection steps through this same list, so the keys follow the order on screen.
    for (SettingsTab tab : SettingsTabs::all()) {
        auto *row = new SettingsNavRow(tab, nav);
        // clicked, not toggled: showTab checks and unchecks rows itself, and setChecked does not
        // emit clicked, so it cannot come back here.
        connect(row, &QAbstractButton::clicked, this, [this, tab] { selectTab(tab); });
        connect(row, &SettingsNavRow::moveRequested, this, &SettingsSheet::moveSelection);
        m_rows[tab] = row;
        navColumn->addWidget(row);
    }
    navColumn->addStretch();
    root->addWidget(nav);

    auto *seam = filled(new QWidget(this), AppColor::hairline());
    seam->setObjectName(QStringLiteral("settingsNavSeam"));
    seam->setFixedWidth(1);
    root->addWidget(seam);

    auto *detail = new QWidget(this);
    detail->setObjectName(QStringLiteral("settingsDetail"));
    m_detail = new QVBoxLayout(detail);
    m_detail->setContentsMargins(0, 0, 0, 0);
    m_detail->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 14);
    m_title = textLabel(QString(), AppFont::geist(16, QFont::DemiBold), AppColor::fg(), QStringLiteral("settingsTitle"),
                        detail);
    header->addWidget(m_title);
    header->addStretch();
    auto *close = new GlyphButton({QStringLiteral("xmark"), 12, AppColor::muted(), AppColor::soft(), 12}, 24, detail);
    close->setObjectName(QStringLiteral("settingsClose"));
    close->setAccessibleName(QStringLiteral("Close settings"));
    close->setToolTip(QStringLiteral("Close settings"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    m_detail->addLayout(header);
    auto *divider = filled(new QWidget(detail), AppColor::hairline());
    divider->setObjectName(QStringLiteral("settingsDivider"));
    divider->setFixedHeight(1);
    m_detail->addWidget(divider);
    // The only stretch in the row: the detail side gets what the navigation and seam leave, 820 -
    // 208 - 1 = 611 px.
    root->addWidget(detail, 1);

    // A platform may bind several key sequences to one step, so each gets its own shortcut. The
    // context limits them to when the focus is in the sheet or one of its children.
    const auto stepKeys = [this](const QList<QKeySequence> &keys, SettingsNavMove move) {
        for (const QKeySequence &key : keys) {
            auto *shortcut = new QShortcut(key, this); // parent: this
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            // Queued: the key is still being delivered to a widget of the panel the move deletes.
            connect(
                shortcut, &QShortcut::activated, this, [this, move] { moveSelection(move); }, Qt::QueuedConnection);
        }
    };
    stepKeys(QKeySequence::keyBindings(QKeySequence::NextChild), SettingsNavMove::next);
    stepKeys(QKeySequence::keyBindings(QKeySequence::PreviousChild), SettingsNavMove::previous);

    // Comes last because showTab needs the rows, the title and the detail column. selectTab would
    // not do here: it returns early for the tab that is already current.
    showTab(m_tab);
}

SettingsNavRow *SettingsSheet::navRow(SettingsTab tab) const
{
    const auto found = m_rows.find(tab);
    return found == m_rows.end() ? nullptr : found->second;
}

void SettingsSheet::selectTab(SettingsTab tab)
{
    if (tab == m_tab) {
        m_rows[tab]->setChecked(true); // a click on the checked row would uncheck it
        return;
    }
    // Has to come before showTab, which hands the source to the new panel.
    m_memorySource = MemoryViewSource::settings;
    showTab(tab);
}

void SettingsSheet::viewReminders()
{
    if (m_tab != SettingsTab::reminders)
        showTab(SettingsTab::reminders);
}

void SettingsSheet::moveSelection(SettingsNavMove move)
{
    const QList<SettingsTab> &tabs = SettingsTabs::all();
    const qsizetype count = tabs.size();
    const qsizetype at = tabs.indexOf(m_tab);
    qsizetype to = at;
    switch (move) {
    case SettingsNavMove::previous:
        // Adding count keeps the left side of % from going negative. With 5 tabs, a step back from
        // 0 gives (0 + 5 - 1) % 5 = 4, the last.
        to = (at + count - 1) % count;
        break;
    case SettingsNavMove::next:
        to = (at + 1) % count;
        break;
    case SettingsNavMove::first:
        to = 0;
        break;
    case SettingsNavMove::last:
        to = count - 1;
        break;
    }
    selectTab(tabs.at(to));
    // m_tab is the new tab by now, so the focus lands on the row just selected, also when the key
    // was pressed in the panel that has been deleted.
    m_rows[m_tab]->setFocus(Qt::TabFocusReason);
}

void SettingsSheet::showTab(SettingsTab tab)
{
    m_tab = tab;
    for (const auto &[rowTab, row] : m_rows) {
        row->setChecked(rowTab == tab);
        // Only the selected row is on the Tab chain: the arrows move between rows.
        row->setFocusPolicy(rowTab == tab ? Qt::StrongFocus : Qt::ClickFocus);
    }
    m_title->setText(SettingsTabs::title(tab));
    // The panel goes now, not later: its state must not outlive the tab.
    delete m_panel;
    // The deletion has cleared the QPointer and taken the old panel out of the layout, so panel()
    // is null while the factory runs.
    QWidget *detail = m_title->parentWidget();
    QWidget *panel = nullptr;
    const auto factory = m_panels.find(tab);
    // An entry holding an empty function counts as no entry; calling it would throw.
    if (factory != m_panels.end() && factory->second) {
        // A panel may keep a copy of the callback, which then does nothing once the sheet is gone.
        const QPointer<SettingsSheet> self(this);
        SettingsPanelContext context{m_memorySource,
                                     [self] {
                                         if (self)
                                             self->viewReminders();
                                     },
                                     m_services};
        panel = factory->second(context, detail);
    }
    if (!panel) {
        panel = new QWidget(detail);
        panel->setObjectName(QStringLiteral("settingsEmptyPanel"));
    }
    panel->setProperty("settingsTab", SettingsTabs::rawValue(tab));
    m_panel = panel;
    m_detail->addWidget(panel, 1);
    // A child made while its parent is on screen starts hidden. In the constructor's call nothing
    // is visible yet, and the panel appears with the sheet.
    panel->show();
}

SettingsSheetPresenter::SettingsSheetPresenter(AppCoordinator &coordinator, QWidget *host, SettingsPanelTable panels)
    : QObject(host)
    , m_coordinator(coordinator)
    , m_host(host)
    , m_panels(std::move(panels))
{
    connect(&coordinator, &AppCoordinator::showSettingsSheetChanged, this, &SettingsSheetPresenter::update);
    // The flag may already be up before the connection exists, and no signal would report that.
    update();
}

void SettingsSheetPresenter::update()
{
    if (!m_coordinator.showSettingsSheet()) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    if (m_sheet)
        return;
    // The table is copied, since the presenter needs it again for the next sheet.
    auto *sheet = new SettingsSheet(m_coordinator.settingsSheetRequest(), m_panels, SettingsPanelServices::registered(),
                                    m_host); // parent: the host
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<AppCoordinator> coordinator(&m_coordinator);
    // finished comes for the close button, Escape and close() alike, so this one connection covers
    // them.
    connect(sheet, &QDialog::finished, this, [coordinator] {
        if (coordinator)
            coordinator->setShowSettingsSheet(false);
    });
    m_sheet = sheet;
    // open() returns at once where exec() would block here. m_sheet is set before it, so an update
    // arriving while the sheet opens finds it and makes no second one.
    sheet->open();
}

} // namespace quillstead
