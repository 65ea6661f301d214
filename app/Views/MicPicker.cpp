/*
 * Turns the microphone store's state into a combo box and a one-line fallback note. The functions
 * in MicPickerRules compute labels, tags and note text from their arguments alone, and the two
 * widgets apply the results. Store signals lead to MicPicker::rebuild() and
 * MicFallbackNote::refresh(), which read everything afresh instead of patching what is shown. A
 * user's pick goes the other way, through choose(), into the defaults and then the store.
 */
#include "app/Views/MicPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace quillstead {

namespace MicPickerRules {

QString defaultTitle(const std::optional<InputDevice> &systemDefault)
{
    if (!systemDefault)
        return QStringLiteral("System default");
    return QStringLiteral("System default (") + systemDefault->name + u')';
}

QList<Item> items(const QList<InputDevice> &devices, const std::optional<InputDevice> &systemDefault,
                  const std::optional<QString> &selectedUID, const std::optional<QString> &missingSavedName)
{
    // The system default has to stay first, since rebuild() falls back to index 0, and its empty
    // tag is what selectedTag() returns when nothing is saved.
    QList<Item> out{{defaultTitle(systemDefault), QString()}};
    for (const InputDevice &device : devices)
        out.append({device.name, device.uid});
    // With no devices at all, none_of is true, so a saved uid still gets its own entry. Example:
    // devices a and b with saved uid c give four items, the last one tagged c.
    const bool savedAway = selectedUID
        && std::none_of(devices.begin(), devices.end(), [&](const InputDevice &d) { return d.uid == *selectedUID; });
    if (savedAway) {
        const QString label = missingSavedName ? *missingSavedName + QStringLiteral(" (not connected)")
                                               : QStringLiteral("Saved mic (not connected)");
        out.append({label, *selectedUID});
    }
    return out;
}

QString selectedTag(const std::optional<QString> &selectedUID)
{
    return selectedUID.value_or(QString());
}

std::optional<QString> fallbackNote(const InputDeviceResolution &resolution,
                                    const std::optional<QString> &missingSavedName,
                                    const std::optional<InputDevice> &systemDefault)
{
    if (!resolution.fellBack)
        return std::nullopt;
    // With a saved name of Desk Mic and a default named Built-in, the note reads "Desk Mic isn't
    // connected — using Built-in."
    return missingSavedName.value_or(QStringLiteral("Your chosen mic")) + QStringLiteral(" isn't connected — using ")
        + (systemDefault ? systemDefault->name : QStringLiteral("the system default")) + u'.';
}

} // namespace MicPickerRules

// The store and the defaults are kept by reference, so both must outlive the widget.
MicPicker::MicPicker(MicrophoneStore &store, Defaults &defaults, const QFont &font, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_menu(new QComboBox(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Qt here names a combo box by its value; a screen reader names it by the label pointing at it.
    auto *label = new QLabel(QStringLiteral("Microphone"), this);
    label->setObjectName(QStringLiteral("micPickerLabel"));
    label->setFont(font);
    label->setBuddy(m_menu);
    layout->addWidget(label);
    layout->addWidget(m_menu);
    layout->addStretch(1);
    m_menu->setObjectName(QStringLiteral("micPicker"));
    m_menu->setAccessibleName(QStringLiteral("Microphone"));
    m_menu->setFont(font);
    m_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rebuild();
    // activated fires for a user's pick, even of the item already current, and not when code
    // changes the index, so rebuild() can't lead back into choose().
    connect(m_menu, &QComboBox::activated, this, [this](int index) { choose(m_menu->itemData(index).toString()); });
    connect(&m_store, &MicrophoneStore::devicesChanged, this, &MicPicker::rebuild);
    connect(&m_store, &MicrophoneStore::systemDefaultChanged, this, &MicPicker::rebuild);
    connect(&m_store, &MicrophoneStore::selectedUIDChanged, this, &MicPicker::rebuild);
}

void MicPicker::choose(const QString &tag)
{
    std::optional<InputDevice> device;
    // An empty tag skips the lookup and leaves device empty, which is also the result for a uid no
    // longer in the list.
    if (!tag.isEmpty()) {
        const auto &devices = m_store.devices();
        const auto found
            = std::find_if(devices.begin(), devices.end(), [&](const InputDevice &d) { return d.uid == tag; });
        if (found != devices.end())
            device = *found;
    }
    // The defaults are written before the store changes, so slots run by the store's signal come
    // after the save.
    MicrophonePolicy::save(device, m_defaults);
    m_store.setSelectedUID(device ? std::optional<QString>(device->uid) : std::nullopt);
    rebuild(); // the store publishes nothing when the choice was already none
}

void MicPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_store.refresh();
}

void MicPicker::rebuild()
{
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from reaching listeners of the combo box.
    const QSignalBlocker blocker(m_menu);
    m_menu->clear();
    const auto list = MicPickerRules::items(m_store.devices(), m_store.systemDefault(), m_store.selectedUID(),
                                            m_store.missingSavedName());
    for (const auto &item : list)
        m_menu->addItem(item.label, item.tag);
    // findData() gives -1 when no item carries the tag, and max turns that into 0, the system
    // default.
    m_menu->setCurrentIndex(std::max(0, m_menu->findData(MicPickerRules::selectedTag(m_store.selectedUID()))));
}

MicFallbackNote::MicFallbackNote(MicrophoneStore &store, const QFont &font, const QColor &color, QWidget *parent)
    : QLabel(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("micFallbackNote"));
    // Device names are inserted into the note, and plain text keeps any markup in them from being
    // interpreted.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
    refresh();
    connect(&m_store, &MicrophoneStore::devicesChanged, this, &MicFallbackNote::refresh);
    connect(&m_store, &MicrophoneStore::systemDefaultChanged, this, &MicFallbackNote::refresh);
    connect(&m_store, &MicrophoneStore::selectedUIDChanged, this, &MicFallbackNote::refresh);
}

void MicFallbackNote::refresh()
{
    const auto note
        = MicPickerRules::fallbackNote(m_store.resolution(), m_store.missingSavedName(), m_store.systemDefault());
    setText(note.value_or(QString()));
    // Visibility follows whether there is a note, so an empty label takes no room in a layout.
    setVisible(note.has_value());
}

} // namespace quillstead
