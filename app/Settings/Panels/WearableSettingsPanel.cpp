/*
 * Lays out the wearable's status row and one button per action, then shows whatever state
 * present() is given. The widget knows nothing of the service: a click only emits
 * actionRequested(). makeWearableSettingsPanel() closes the loop by passing the service's values
 * to present() and turning the requested actions into service calls. A click therefore changes
 * nothing on screen by itself; the row follows when the service reports a change.
 */
#include "app/Settings/Panels/WearableSettingsPanel.h"

#include "app/Services/Omi/OmiBluetoothService.h"
#include "app/Settings/SettingsPanelScroll.h"
#include "app/Settings/SettingsSection.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quillstead {

using Action = WearablePanelPresentation::Action;

WearableSettingsPanel::WearableSettingsPanel(QWidget *parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_primary(
          textLabel(QString(), AppFont::geist(13, QFont::Medium), AppColor::fg(), QStringLiteral("omiPrimary"), this))
    , m_secondary(
          textLabel(QString(), AppFont::geistMono(11.5), AppColor::muted(), QStringLiteral("omiSecondary"), this))
    , m_battery(textLabel(QString(), AppFont::geistMono(12), AppColor::muted(), QStringLiteral("omiBattery"), this))
{
    setObjectName(QStringLiteral("wearableSettingsPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new SettingsPanelScroll(28, this);
    outer->addWidget(scroll);
    auto *section
        = new SettingsSection(WearablePanelCopy::title, WearablePanelCopy::description, WearablePanelCopy::footnote);
    scroll->addItem(section);
    // The section doubles as the parent of the buttons created below.
    QWidget *column = section;

    auto *status = new QHBoxLayout;
    status->setSpacing(12);
    m_symbol->setObjectName(QStringLiteral("omiSymbol"));
    QFont symbolFont = SymbolGlyphs::font(14);
    symbolFont.setWeight(QFont::Medium);
    m_symbol->setFont(symbolFont);
    status->addWidget(m_symbol);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(m_primary);
    lines->addWidget(m_secondary);
    status->addLayout(lines);
    status->addStretch(1);
    status->addWidget(m_battery);
    section->addContent(status);

    // One button per action, in the order the states list them (pair before forget); each state
    // shows its own. They are never deleted, so a button may change the state it stands in.
    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    for (auto [action, prominent, name] :
         {std::tuple{Action::pair, true, "omiPair"}, std::tuple{Action::forget, false, "omiForget"},
          std::tuple{Action::cancel, false, "omiCancel"}, std::tuple{Action::unpair, false, "omiUnpair"}}) {
        auto *button = new QPushButton(WearablePanelPresentation::title(action), column);
        button->setObjectName(QString::fromLatin1(name));
        button->setProperty("prominent", prominent);
        // Only Pair is a default button. With auto-default off, a button of this row does not
        // become the default of a surrounding dialog merely by taking the focus.
        button->setDefault(prominent);
        button->setAutoDefault(false);
        // The action is copied into the lambda, since the loop variable is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [this, action = action] { Q_EMIT actionRequested(action); });
        controls->addWidget(button);
        // button() looks actions up with at(), which throws for a missing key, so each action
        // needs an entry in the list above.
        m_buttons[action] = button;
    }
    controls->addStretch(1);
    section->addContent(controls);

    // Gives a panel without a service a complete look: "Not paired", Pair as the only button shown
    // and no battery text.
    present(OmiConnectionState::of(OmiConnectionState::Case::idle), std::nullopt, std::nullopt);
}

// Replaces everything shown in one go; nothing is carried over from the previous state, so the
// caller passes all three values each time.
void WearableSettingsPanel::present(const OmiConnectionState &state, const std::optional<QString> &pairedName,
                                    std::optional<int> batteryLevel)
{
    const auto shown = WearablePanelPresentation::of(state, pairedName);
    m_symbol->setText(SymbolGlyphs::text(shown.symbol));
    // The palette is copied, changed and set again, because palette() gives read-only access; the
    // label's other colours stay as they were.
    QPalette palette = m_symbol->palette();
    palette.setColor(QPalette::WindowText, WearablePanelPresentation::color(shown.tint));
    m_symbol->setPalette(palette);
    // Assistive tools get the symbol's name, such as "lock.fill", instead of the glyph text.
    m_symbol->setAccessibleName(shown.symbol);
    m_primary->setText(shown.primary);
    m_secondary->setText(shown.secondary);
    const auto battery = WearablePanelPresentation::batteryText(batteryLevel);
    m_battery->setText(battery.value_or(QString()));
    m_battery->setVisible(battery.has_value());
    // Each button is shown exactly when the state lists its action. An idle, paired wearable shows
    // Pair and Forget and hides Cancel and Unpair.
    for (auto &[action, button] : m_buttons) {
        const bool listed = std::any_of(shown.buttons.begin(), shown.buttons.end(),
                                        [action = action](const auto &b) { return b.action == action; });
        button->setVisible(listed);
    }
}

WearableSettingsPanel *makeWearableSettingsPanel(OmiBluetoothService &omi, QWidget *parent)
{
    auto *panel = new WearableSettingsPanel(parent);
    // All three values are read anew whichever signal arrives, so the row never mixes a new state
    // with a remembered name or battery level.
    const auto refresh = [panel, &omi] { panel->present(omi.state(), omi.pairedDeviceName(), omi.batteryLevel()); };
    // The service may have been connected long before the panel exists, and its signals report
    // only later changes, so the current values are fetched once here.
    refresh();
    // The panel is the context object of these connections, so Qt drops them when it is destroyed
    // and the captured pointer is not used afterwards.
    QObject::connect(&omi, &OmiBluetoothService::stateChanged, panel, refresh);
    QObject::connect(&omi, &OmiBluetoothService::batteryLevelChanged, panel, refresh);
    QObject::connect(&omi, &OmiBluetoothService::pairedDeviceNameChanged, panel, refresh);
    // Here the service is the context object, so the connection ends with whichever of the two
    // goes first.
    QObject::connect(panel, &WearableSettingsPanel::actionRequested, &omi, [&omi](Action action) {
        switch (action) {
        case Action::pair:
            omi.startScan();
            break;
        case Action::cancel:
            omi.stopScan();
            break;
        // Unpair and Forget differ only in wording and in the states that offer them; the service
        // has one call for both.
        case Action::unpair:
        case Action::forget:
            omi.unpair();
            break;
        }
    });
    return panel;
}

} // namespace quillstead
