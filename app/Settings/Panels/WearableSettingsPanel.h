#pragma once

#include "app/Settings/Panels/WearablePanelPresentation.h"

#include <QWidget>

#include <map>

class QLabel;
class QPushButton;

namespace quillstead {

class OmiBluetoothService;

// The wearable tab: the wearable's connection state, name and battery, and the buttons that pair,
// stop, unpair or forget it. Shows the values it is given and asks for actions.
class WearableSettingsPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit WearableSettingsPanel(QWidget *parent = nullptr);

    void present(const OmiConnectionState &state, const std::optional<QString> &pairedName,
                 std::optional<int> batteryLevel);
    QPushButton *button(WearablePanelPresentation::Action action) const { return m_buttons.at(action); }

Q_SIGNALS:
    void actionRequested(quillstead::WearablePanelPresentation::Action action);

private:
    QLabel *m_symbol;
    QLabel *m_primary;
    QLabel *m_secondary;
    QLabel *m_battery;
    std::map<WearablePanelPresentation::Action, QPushButton *> m_buttons;
};

// The panel bound to the wearable's service: it follows the service while shown and its buttons call
// the service's scan, stop and unpair.
WearableSettingsPanel *makeWearableSettingsPanel(OmiBluetoothService &omi, QWidget *parent = nullptr);

} // namespace quillstead
