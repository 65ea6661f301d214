#pragma once

#include "app/Services/Voice/Microphone.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

class QComboBox;

namespace quillstead {

// What the microphone menu lists and what it shows as chosen, from the store's state alone.
namespace MicPickerRules {

struct Item
{
    QString label;
    QString tag; // a device uid; empty for the system default
    bool operator==(const Item &) const = default;
};

// "System default (<name>)", or "System default" when no default device is known.
QString defaultTitle(const std::optional<InputDevice> &systemDefault);
// The system default, each connected device, then the saved device while it is not connected.
QList<Item> items(const QList<InputDevice> &devices, const std::optional<InputDevice> &systemDefault,
                  const std::optional<QString> &selectedUID, const std::optional<QString> &missingSavedName);
// The tag the menu shows as chosen: the saved uid, or empty for the system default.
QString selectedTag(const std::optional<QString> &selectedUID);
// "<saved name or Your chosen mic> isn't connected — using <default or the system default>."; none
// unless the saved device is missing.
std::optional<QString> fallbackNote(const InputDeviceResolution &resolution,
                                    const std::optional<QString> &missingSavedName,
                                    const std::optional<InputDevice> &systemDefault);

} // namespace MicPickerRules

// The microphone menu over the shared microphone list. Choosing an item saves that device (or, for
// the system default or a device no longer connected, forgets the saved one) and sets the store's
// choice; the list follows the store while shown and is refreshed each time the menu is shown.
class MicPicker final : public QWidget
{
    Q_OBJECT
public:
    MicPicker(MicrophoneStore &store, Defaults &defaults, const QFont &font, QWidget *parent = nullptr);

    QComboBox *menu() const { return m_menu; }
    // What choosing the item with this tag does.
    void choose(const QString &tag);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    MicrophoneStore &m_store;
    Defaults &m_defaults;
    QComboBox *m_menu;
};

// One line while the saved microphone is missing and the system default is used instead; hidden
// (taking no space) otherwise.
class MicFallbackNote final : public QLabel
{
    Q_OBJECT
public:
    MicFallbackNote(MicrophoneStore &store, const QFont &font, const QColor &color, QWidget *parent = nullptr);

private:
    void refresh();

    MicrophoneStore &m_store;
};

} // namespace quillstead
