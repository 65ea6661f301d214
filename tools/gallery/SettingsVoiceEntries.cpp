/*
 * Registers the microphone picker, the dictation, hotkey and wearable panels, the vocabulary
 * editor and the calendar grant row in fixed states. Builders that need stored settings start from
 * a VoiceWorld: they write its defaults, then make the stores over them, then the panel, and last
 * give the world to the view, which deletes it. The others get by with a small model, a service
 * over an in-memory store, or values passed straight in. Where states differ just in data, they
 * come from tables, and each lambda keeps a copy of its row.
 */
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/LocalSources/EventKitService.h"
#include "app/Services/Voice/DictationSettings.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyDebouncer.h"
#include "app/Services/Voice/Microphone.h"
#include "app/Settings/Panels/CalendarGrantRow.h"
#include "app/Settings/Panels/DictationSettingsPanel.h"
#include "app/Settings/Panels/HotkeysSettingsPanel.h"
#include "app/Settings/Panels/VocabularyEditor.h"
#include "app/Settings/Panels/WearableSettingsPanel.h"
#include "app/Views/MicPicker.h"
#include "core/Services/Config/Defaults.h"
#include "platform/Audio/WavAudioInput.h"
#include "platform/Calendar/InMemoryCalendarStore.h"
#include "platform/Permissions/ScreenCaptureProbe.h"
#include "tools/gallery/GalleryRegistry.h"
#include "ui/DesignTokens.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

// Settings on a temporary file, two microphones and a scripted screen answer, owned by the view.
struct VoiceWorld : QObject
{
    VoiceWorld()
        : defaults(dir.filePath(QStringLiteral("Quillstead.conf")))
    {
        // Two devices, with the built-in one named as the system default by its id.
        input.setDevices({{"builtin", QStringLiteral("Built-in Microphone")}, {"usb", QStringLiteral("Yeti Stereo")}},
                         QByteArray("builtin"));
    }
    // Made on the first call, so a choice saved to the defaults before that is there when the
    // store is built. Later calls return the same store, which lets the picker and the note below
    // it agree.
    MicrophoneStore &microphones()
    {
        if (!store)
            store = std::make_unique<MicrophoneStore>(input, defaults);
        return *store;
    }

    // The order of these members matters. The directory comes first because the defaults take
    // their path from it, and destruction runs backwards: the objects built over the defaults go
    // before them, and the directory goes last.
    QTemporaryDir dir;
    Defaults defaults;
    WavAudioInput input;
    InMemoryScreenCaptureProbe screen;
    std::unique_ptr<DictationSettings> settings;
    std::unique_ptr<MicrophoneStore> store;
    std::unique_ptr<UserSettingsStore> settingsStore;
    std::unique_ptr<HotkeyBinding> binding;
    std::unique_ptr<HudDebounceSettings> debounce;
};

template <typename View>
std::unique_ptr<QWidget> owning(VoiceWorld *world, View *view)
{
    // As a child of the view, the world is deleted after the destructor of the view's own class
    // has run, so the references a panel holds stay valid until then.
    world->setParent(view);
    return framed(view);
}

std::unique_ptr<QWidget> micPicker(bool savedMissing)
{
    auto *world = new VoiceWorld;
    // The saved id "gone" matches neither "builtin" nor "usb", so the choice points at a device
    // that is not there. It is saved before microphones() is first called.
    if (savedMissing)
        MicrophonePolicy::save(InputDevice{"gone", QStringLiteral("gone"), QStringLiteral("Studio Headset")},
                               world->defaults);
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(6);
    layout->addWidget(new MicPicker(world->microphones(), world->defaults, AppFont::geist(13, QFont::Medium), box));
    layout->addWidget(new MicFallbackNote(world->microphones(), AppFont::geist(11.5), AppColor::muted(), box));
    return owning(world, box);
}

// Apart from `defaults`, each state changes a single thing, so a difference between two pictures
// has one cause.
enum class DictationState { defaults, screenGranted, screenOff, vocabulary };

std::unique_ptr<QWidget> dictation(DictationState state)
{
    auto *world = new VoiceWorld;
    // Assigned in all states, and true in just one; the others show the screen permission as not
    // granted.
    world->screen.granted = state == DictationState::screenGranted;
    if (state == DictationState::screenOff)
        world->defaults.set(DictationSettingsKeys::screenContext, false);
    if (state == DictationState::vocabulary)
        world->defaults.set(UserSettingsKeys::dictationVocab,
                            QStringList{"Ondi", "Kubernetes", "OKR", "Renko Ishida", "pgvector"});
    // Built after the writes above, so the settings start from the values this state wants.
    world->settings = std::make_unique<DictationSettings>(world->defaults);
    auto *panel = new DictationSettingsPanel(
        DictationPanelServices{*world->settings, world->defaults, world->screen, &world->microphones(), nullptr, {}});
    panel->setMinimumHeight(1500);
    return owning(world, panel);
}

// With `combos` both keys are key combinations and the debounce is off; without it nothing is
// written and the panel shows its defaults. `keys` says how far the desktop passes the keys on.
std::unique_ptr<QWidget> hotkeys(bool combos, const GlobalKeysState &keys = {})
{
    auto *world = new VoiceWorld;
    if (combos) {
        // A stored key is the modifier bits joined with the key code: 0x100 | 96 is 352 and 0x400
        // | 96 is 1120. The two share the key and differ in the modifier alone.
        world->defaults.set(HotkeyBinding::defaultsKey, qint64(0x100 | 96));          // Super+F5
        world->defaults.set(HotkeyBinding::dictationDefaultsKey, qint64(0x400 | 96)); // Alt+F5
        world->defaults.set(HudDebounceSettings::defaultsKey, false);
    }
    // The settings store comes before the binding, which takes it by reference.
    world->settingsStore = std::make_unique<UserSettingsStore>(world->defaults);
    world->binding = std::make_unique<HotkeyBinding>(world->defaults, *world->settingsStore);
    world->debounce = std::make_unique<HudDebounceSettings>(world->defaults);
    auto *panel = new HotkeysSettingsPanel(HotkeysPanelServices{*world->binding, *world->debounce, nullptr}, [] {});
    panel->setGlobalKeys(keys);
    panel->setMinimumHeight(900);
    return owning(world, panel);
}

// A null `typed` means nobody typed; the test is isNull, so an empty but non-null string would
// still be submitted.
std::unique_ptr<QWidget> vocabulary(QStringList terms, const QString &typed)
{
    auto *model = new VocabularyEditorModel(terms, [](const QStringList &) {});
    auto *editor = new VocabularyEditor(*model);
    // The editor refers to the model, so it also becomes its owner and the two go together.
    model->setParent(editor);
    if (!typed.isNull()) {
        // Goes through the model's own add, so a refusal comes from the real rules and is not
        // staged here.
        model->setNewTerm(typed);
        model->addTerm();
    }
    return framed(editor);
}

// No Bluetooth service is involved: the panel is handed the state it should present.
std::unique_ptr<QWidget> wearable(const OmiConnectionState &state, std::optional<QString> paired,
                                  std::optional<int> battery)
{
    auto *panel = new WearableSettingsPanel;
    panel->present(state, paired, battery);
    return framed(panel);
}

std::unique_ptr<QWidget> grantRow(CalendarAuthorization events, CalendarAuthorization reminders)
{
    auto store = std::make_unique<InMemoryCalendarStore>();
    // Access is set before the store is moved into the service, as the pointer here is null
    // afterwards.
    store->eventsAccess = events;
    store->remindersAccess = reminders;
    auto *service = new EventKitService(std::move(store));
    auto *row = new CalendarGrantRow(*service, nullptr, QStringLiteral("/home/dana/.local/share/Quillstead"));
    // The row only refers to the service, so the service is deleted once the row is gone.
    QObject::connect(row, &QObject::destroyed, [service] { delete service; });
    return framed(row);
}

} // namespace

void registerSettingsVoiceViews(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("mic-picker"), QStringLiteral("system-default"), 420, [] { return micPicker(false); });
    registry.add(QStringLiteral("mic-picker"), QStringLiteral("saved-missing"), 420, [] { return micPicker(true); });

    registry.add(QStringLiteral("dictation-panel"), QStringLiteral("defaults"), 612,
                 [] { return dictation(DictationState::defaults); });
    registry.add(QStringLiteral("dictation-panel"), QStringLiteral("screen-granted"), 612,
                 [] { return dictation(DictationState::screenGranted); });
    registry.add(QStringLiteral("dictation-panel"), QStringLiteral("screen-context-off"), 612,
                 [] { return dictation(DictationState::screenOff); });
    registry.add(QStringLiteral("dictation-panel"), QStringLiteral("vocabulary"), 612,
                 [] { return dictation(DictationState::vocabulary); });

    registry.add(QStringLiteral("hotkeys-panel"), QStringLiteral("defaults"), 612, [] { return hotkeys(false); });
    registry.add(QStringLiteral("hotkeys-panel"), QStringLiteral("combos-debounce-off"), 612,
                 [] { return hotkeys(true); });
    // Where the desktop does not pass the keys on: the notice above them, one per state.
    const struct
    {
        // Latin-1 literals, turned into QString in the loop because QStringLiteral takes a literal
        // and not a pointer. The two `none` rows differ just in the desktop, the second being a
        // colon-separated list of names.
        const char *name;
        GlobalKeysState::Availability availability;
        const char *desktop;
    } keyStates[] = {
        {"keys-none", GlobalKeysState::Availability::none, "sway"},
        {"keys-none-gnome", GlobalKeysState::Availability::none, "ubuntu:GNOME"},
        {"keys-declined", GlobalKeysState::Availability::declined, "KDE"},
        {"keys-unassigned", GlobalKeysState::Availability::unassigned, "KDE"},
    };
    for (const auto &state : keyStates) {
        // Built afresh for each row and captured by value, so the lambda does not depend on the
        // table, which ends with this function.
        const GlobalKeysState keys{GlobalKeysState::Source::portal, state.availability,
                                   QString::fromLatin1(state.desktop)};
        registry.add(QStringLiteral("hotkeys-panel"), QString::fromLatin1(state.name), 612,
                     [keys] { return hotkeys(false, keys); });
    }
    // Served, but a bound key is one the desktop never delivers.
    const GlobalKeysState superOnKde{GlobalKeysState::Source::portal,
                                     GlobalKeysState::Availability::available,
                                     QStringLiteral("KDE"),
                                     {{QStringLiteral("Right Super"), HoldKeyReach::Why::superAloneOnKde}}};
    registry.add(QStringLiteral("hotkeys-panel"), QStringLiteral("keys-super-on-kde"), 612,
                 [superOnKde] { return hotkeys(false, superOnKde); });

    registry.add(QStringLiteral("vocabulary-editor"), QStringLiteral("empty"), 560,
                 [] { return vocabulary({}, QString()); });
    registry.add(QStringLiteral("vocabulary-editor"), QStringLiteral("refused-duplicate"), 560, [] {
        // "OKR" is already in the list, so adding it again is refused.
        return vocabulary({"OKR", "Ondi"}, QStringLiteral("OKR"));
    });
    // 41 characters, enough for the term to be refused for its length.
    registry.add(QStringLiteral("vocabulary-editor"), QStringLiteral("refused-too-long"), 560,
                 [] { return vocabulary({"OKR"}, QString(41, u'x')); });

    using Case = OmiConnectionState::Case;
    const QString omi = QStringLiteral("Omi DevKit 2");
    // Battery is given just where a paired device has a reading to show, even when it is idle or
    // disconnected. "failed" and "unsupported" are built by the same call and differ in the
    // message and in whether a device is paired.
    const struct
    {
        const char *state;
        OmiConnectionState value;
        std::optional<QString> paired;
        std::optional<int> battery;
    } wearables[] = {
        {"not-paired", OmiConnectionState::of(Case::idle), std::nullopt, std::nullopt},
        {"idle-paired", OmiConnectionState::of(Case::idle), omi, 64},
        {"scanning", OmiConnectionState::of(Case::scanning), std::nullopt, std::nullopt},
        {"connecting", OmiConnectionState::connecting(omi), omi, std::nullopt},
        {"connected", OmiConnectionState::connected(omi), omi, 87},
        {"failed", OmiConnectionState::failed(QStringLiteral("Connect failed")), omi, std::nullopt},
        {"unsupported", OmiConnectionState::failed(OmiBluetoothService::unsupportedMessage), std::nullopt,
         std::nullopt},
        {"powered-off", OmiConnectionState::of(Case::poweredOff), omi, std::nullopt},
        {"unauthorized", OmiConnectionState::of(Case::unauthorized), std::nullopt, std::nullopt},
        {"disconnected", OmiConnectionState::of(Case::disconnected), omi, 52},
    };
    for (const auto &w : wearables) {
        // The copy of the row carries its strings and optionals along, as the table is local.
        registry.add(QStringLiteral("wearable-panel"), QString::fromLatin1(w.state), 612,
                     [w] { return wearable(w.value, w.paired, w.battery); });
    }

    using A = CalendarAuthorization;
    // The four pairs of full access and denied, one for each way the two permissions can fall;
    // "connected" stands for both granted.
    const struct
    {
        const char *state;
        A events;
        A reminders;
    } grants[] = {
        {"connected", A::fullAccess, A::fullAccess},
        {"calendar-only", A::fullAccess, A::denied},
        {"reminders-only", A::denied, A::fullAccess},
        {"not-connected", A::denied, A::denied},
    };
    for (const auto &g : grants) {
        registry.add(QStringLiteral("calendar-grant-row"), QString::fromLatin1(g.state), 560,
                     [g] { return grantRow(g.events, g.reminders); });
    }
}

} // namespace quillstead::gallery
