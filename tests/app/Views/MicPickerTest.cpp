/*
 * Checks the microphone menu and the note that tells which microphone is used when the chosen one
 * is missing. Both are views over one store, which combines the connected devices of an audio
 * input with the choice saved in the defaults. The tests change one side, by plugging devices in,
 * choosing an item or writing a key, and then read the menu, the note and the saved keys. No
 * events are processed in between, so the views have to follow each change at once.
 */
#include "app/Views/MicPicker.h"

#include "platform/Audio/WavAudioInput.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/TempFixtures.h"

#include <QAccessible>
#include <QComboBox>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The one identifier fills both the byte and the string form, so the two cannot disagree in a
// test.
InputDevice dev(const char *uid, const char *name)
{
    return {QByteArray(uid), QString::fromLatin1(uid), QString::fromUtf8(name)};
}

struct Labels
{
    QStringList labels;
    QString current;
};

Labels menuOf(const MicPicker &picker)
{
    Labels out;
    for (int i = 0; i < picker.menu()->count(); ++i)
        out.labels << picker.menu()->itemText(i);
    out.current = picker.menu()->currentText();
    return out;
}

// Microphones plugged in, the saved choice in the defaults, and the two views over them.
struct Fixture
{
    explicit Fixture(QList<AudioInputDevice> devices, std::optional<QByteArray> systemDefault,
                     std::optional<InputDevice> saved = std::nullopt)
    {
        // Devices and the saved choice are put in place before the store and the views are built,
        // so the tests begin with what those read on construction.
        input.setDevices(devices, systemDefault);
        if (saved)
            MicrophonePolicy::save(saved, defaults.store());
        store = std::make_unique<MicrophoneStore>(input, defaults.store());
        picker = std::make_unique<MicPicker>(*store, defaults.store(), QFont());
        note = std::make_unique<MicFallbackNote>(*store, QFont(), Qt::gray);
    }
    // Nothing in the fixture shows the note, and a new top-level widget counts as hidden, so a
    // text appears here just when the note has shown itself.
    QString noteText() const { return note->isHidden() ? QStringLiteral("<hidden>") : note->text(); }

    // The order of these members matters: the store refers to the defaults and the input, and the
    // views refer to the store. Members are destroyed in reverse, so each goes before what it
    // refers to.
    test::ScopedTempDefaults defaults;
    WavAudioInput input;
    std::unique_ptr<MicrophoneStore> store;
    std::unique_ptr<MicPicker> picker;
    std::unique_ptr<MicFallbackNote> note;
};

} // namespace

TEST(MicPicker, ItemsChoiceAndNoteFollowTheSavedDevice)
{
    const InputDevice usb = dev("usb", "USB Mic");
    // A saved device that is not connected is added as the last item and stays the current one.
    // With just the built-in plugged in and usb saved, the menu has three items and ends with "USB
    // Mic (not connected)". Without a known default device, the first item drops the name in
    // brackets and the note speaks of the system default.
    const struct
    {
        const char *name;
        QList<AudioInputDevice> devices;
        std::optional<QByteArray> systemDefault;
        std::optional<InputDevice> saved;
        QStringList labels;
        QString current;
        QString note;
    } rows[] = {
        {"nothingSaved",
         {{"builtin", "Built-in"}, {"usb", "USB Mic"}},
         QByteArray("builtin"),
         std::nullopt,
         {"System default (Built-in)", "Built-in", "USB Mic"},
         "System default (Built-in)",
         "<hidden>"},
        {"savedConnected",
         {{"builtin", "Built-in"}, {"usb", "USB Mic"}},
         QByteArray("builtin"),
         usb,
         {"System default (Built-in)", "Built-in", "USB Mic"},
         "USB Mic",
         "<hidden>"},
        {"savedMissingWithName",
         {{"builtin", "Built-in"}},
         QByteArray("builtin"),
         usb,
         {"System default (Built-in)", "Built-in", "USB Mic (not connected)"},
         "USB Mic (not connected)",
         "USB Mic isn't connected — using Built-in."},
        {"noDeviceAtAllSavedMissing",
         {},
         std::nullopt,
         usb,
         {"System default", "USB Mic (not connected)"},
         "USB Mic (not connected)",
         "USB Mic isn't connected — using the system default."},
    };
    for (const auto &row : rows) {
        Fixture f(row.devices, row.systemDefault, row.saved);
        const Labels menu = menuOf(*f.picker);
        EXPECT_EQ(menu.labels, row.labels) << row.name;
        EXPECT_EQ(menu.current, row.current) << row.name;
        EXPECT_EQ(f.noteText(), row.note) << row.name;
    }
}

TEST(MicPicker, ASavedDeviceWithoutAStoredNameIsTheSavedMic)
{
    // Built by hand because the fixture saves a whole device with its name; here the identifier is
    // written alone.
    test::ScopedTempDefaults defaults;
    WavAudioInput input;
    input.setDevices({{"builtin", QStringLiteral("Built-in")}}, QByteArray("builtin"));
    // Written before the store is made, so that the store starts with this choice.
    defaults.store().set(MicrophonePolicy::uidKey, QStringLiteral("usb"));
    MicrophoneStore store(input, defaults.store());
    MicPicker picker(store, defaults.store(), QFont());
    MicFallbackNote note(store, QFont(), Qt::gray);
    EXPECT_EQ(picker.menu()->currentText(), QStringLiteral("Saved mic (not connected)"));
    EXPECT_EQ(note.text(), QStringLiteral("Your chosen mic isn't connected — using Built-in."));
}

TEST(MicPicker, ChoosingSavesOrForgetsAndTheExtraItemAndNoteGo)
{
    Fixture f({{"builtin", "Built-in"}, {"usb", "USB Mic"}}, QByteArray("builtin"), dev("gone", "Old Mic"));
    // Four items: the system default, the two connected devices and the missing saved one.
    ASSERT_EQ(f.picker->menu()->count(), 4);

    f.picker->choose(QStringLiteral("usb"));
    EXPECT_EQ(f.defaults.store().string(MicrophonePolicy::uidKey), QStringLiteral("usb"));
    EXPECT_EQ(f.defaults.store().string(MicrophonePolicy::nameKey), QStringLiteral("USB Mic"));
    EXPECT_EQ(f.store->selectedUID(), QStringLiteral("usb"));
    EXPECT_EQ(menuOf(*f.picker).current, QStringLiteral("USB Mic"));
    // The missing device is no longer the saved one, so its item goes and three remain.
    EXPECT_EQ(f.picker->menu()->count(), 3);
    EXPECT_EQ(f.noteText(), QStringLiteral("<hidden>"));

    // The system default item, and a tag no connected device has, both forget the saved device.
    for (const QString &tag : {QString(), QStringLiteral("gone")}) {
        // Saves a device again in each round, so that there is something to forget; otherwise the
        // second round would pass with nothing saved.
        f.picker->choose(QStringLiteral("usb"));
        f.picker->choose(tag);
        EXPECT_FALSE(f.defaults.store().contains(MicrophonePolicy::uidKey)) << tag.toStdString();
        EXPECT_FALSE(f.defaults.store().contains(MicrophonePolicy::nameKey)) << tag.toStdString();
        EXPECT_EQ(f.store->selectedUID(), std::nullopt);
        EXPECT_EQ(menuOf(*f.picker).current, QStringLiteral("System default (Built-in)"));
    }
}

TEST(MicPicker, PluggingTheSavedDeviceBackShowsItChosenWithoutAWrite)
{
    Fixture f({{"builtin", "Built-in"}}, QByteArray("builtin"), dev("usb", "USB Mic"));
    EXPECT_FALSE(f.note->isHidden());
    // Counting starts after the fixture has saved its device, so that first write is left out.
    int writes = 0;
    QObject::connect(&f.defaults.store(), &Defaults::changed, [&writes] { ++writes; });

    f.input.setDevices({{"builtin", "Built-in"}, {"usb", "USB Mic"}}, QByteArray("builtin"));
    EXPECT_EQ(menuOf(*f.picker).labels, (QStringList{"System default (Built-in)", "Built-in", "USB Mic"}));
    EXPECT_EQ(menuOf(*f.picker).current, QStringLiteral("USB Mic"));
    EXPECT_TRUE(f.note->isHidden());
    // The device's return changes what is shown but not what is saved; a write here would mean
    // that the refreshed menu was taken for a choice by the user.
    EXPECT_EQ(writes, 0);
}

TEST(MicPicker, TheUserPicksThroughTheMenuAndItIsNamed)
{
    Fixture f({{"builtin", "Built-in"}, {"usb", "USB Mic"}}, QByteArray("builtin"));
    f.picker->show();
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(f.picker.get()));
    // A combo box emits activated when the user picks an item, not when code changes the index.
    // Emitting it does not move the index, so the picker has to use the number it is given: 0 is
    // the system default, 1 is Built-in and 2 is USB Mic.
    Q_EMIT f.picker->menu()->activated(2);
    EXPECT_EQ(f.store->selectedUID(), QStringLiteral("usb"));
}

TEST(MicPicker, AScreenReaderNamesTheMenuByTheLabelShownBesideItNotByItsValue)
{
    // Qt on Linux gives a combo box its value as name; a reader takes the label that points at it.
    Fixture f({{"builtin", "Built-in"}}, QByteArray("builtin"));
    // The picker must be on screen, because labels that are not visible are dropped below.
    f.picker->show();
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(f.picker->menu());
    ASSERT_TRUE(menu);
    QStringList labels;
    // Asks for the objects that label the menu. Comparing the whole list also shows that exactly
    // one visible label points at it.
    for (const auto &[label, relation] : menu->relations(QAccessible::Label))
        if (label->object() && static_cast<QWidget *>(label->object())->isVisible())
            labels << label->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList{QStringLiteral("Microphone")});
}
