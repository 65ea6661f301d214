/*
 * Builds the hot-key tab from three shared services and keeps it in step with them through
 * signals. A captured key goes through HotkeysPanelRules::capture into the binding, whose change
 * signal then redraws the row by showKey(); the caption stays hidden until showOutcome() learns
 * that the account stored the key. Global-key state arrives by setGlobalKeys(), which updates the
 * notice and rewords both captions. Caption wording (showCaption) and caption visibility
 * (showOutcome) are decided separately, and the wording depends on the row's label text, so the
 * label has to be set first.
 */
#include "app/Settings/Panels/HotkeysSettingsPanel.h"

#include "app/Onboarding/HotkeyCapture.h"
#include "app/Onboarding/HotkeyKeycap.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyDebouncer.h"
#include "app/Settings/SettingsSection.h"
#include "app/Settings/SettingsSyncNote.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace quillstead {

namespace {

// Gives the settings field a section's key is stored under. Resending a write, matching a
// fieldOutcome signal and asking for the last outcome all go through here, so the three cannot
// disagree about which field belongs to which row.
const QString &fieldOf(HotkeysPanelRules::HotkeySection section)
{
    return section == HotkeysPanelRules::HotkeySection::delegate ? UserSettingsFields::hotkeyKeycode
                                                                 : UserSettingsFields::dictationKeycode;
}

} // namespace

HotkeysSettingsPanel::HotkeysSettingsPanel(HotkeysPanelServices services, std::function<void()> dismiss,
                                           QWidget *parent, HotkeyCaptureMonitor *delegateMonitor,
                                           HotkeyCaptureMonitor *dictationMonitor)
    : SettingsPanelScroll(28, parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("hotkeysSettingsPanel"));
    // The notice and both sections have to exist before setGlobalKeys() runs further down: it
    // writes to the notice's labels and then reads the key label of each row. Being added first
    // also places the notice above the keys.
    addItem(makeKeysNotice());
    addItem(makeSection(Section::delegate, delegateMonitor, dismiss));
    addDivider();
    addItem(makeSection(Section::dictation, dictationMonitor, dismiss));
    addDivider();

    auto *debounce = new SettingsSection(HotkeysPanelCopy::debounceTitle, HotkeysPanelCopy::debounceDescription);
    m_debounce = new QCheckBox(HotkeysPanelCopy::debounceToggle, debounce);
    m_debounce->setObjectName(QStringLiteral("debounceToggle"));
    m_debounce->setFont(AppFont::geist(13, QFont::Medium));
    m_debounce->setChecked(m_services.hudDebounce.enabled());
    debounce->addContent(m_debounce);
    addItem(debounce);

    // Connected after the initial values are shown: nothing runs for them.
    connect(m_debounce, &QCheckBox::toggled, &m_services.hudDebounce, &HudDebounceSettings::setEnabled);
    // Follows a change made to the shared setting. The blocker stops setChecked() from emitting
    // toggled, which would send the value just received straight back to setEnabled().
    connect(&m_services.hudDebounce, &HudDebounceSettings::enabledChanged, this, [this](bool on) {
        const QSignalBlocker blocker(m_debounce);
        m_debounce->setChecked(on);
    });
    // The rows are redrawn from the binding's signals and not by the capture callback, so a key
    // changed elsewhere in the program is shown in the same way as one captured here.
    connect(&m_services.binding, &HotkeyBinding::keyCodeChanged, this, [this] { showKey(Section::delegate); });
    connect(&m_services.binding, &HotkeyBinding::dictationKeyCodeChanged, this,
            [this] { showKey(Section::dictation); });
    // The desktop renamed a key (reassigned in its settings): the name only, nothing was saved here.
    connect(&m_services.binding, &HotkeyBinding::labelChanged, this, [this](HotkeyMode mode) {
        const Section section = mode == HotkeyMode::assistant ? Section::delegate : Section::dictation;
        // The label goes first because showCaption() looks up the key's reach by the label's text;
        // in the other order the caption would be chosen for the old name.
        row(section).label->setText(m_services.binding.label(mode));
        showCaption(section);
    });
    if (const PermissionsService *permissions = m_services.permissions) {
        // The present state is read once, since the signal reports only later changes. Without a
        // permissions service the default state stays in place until someone calls
        // setGlobalKeys().
        setGlobalKeys(permissions->globalKeys());
        connect(permissions, &PermissionsService::availabilityChanged, this,
                [this, permissions] { setGlobalKeys(permissions->globalKeys()); });
    }
    if (m_services.settings) {
        // The signal carries the name of whichever field was answered, so it is compared with both
        // key fields; an outcome for another setting matches neither and changes nothing.
        connect(m_services.settings, &UserSettingsStore::fieldOutcome, this, [this](const QString &field) {
            for (Section section : {Section::delegate, Section::dictation}) {
                if (field == fieldOf(section))
                    showOutcome(section);
            }
        });
    }
}

// Builds the notice hidden and with empty texts; setGlobalKeys() fills it and decides whether it
// shows. The returned widget still has to be added to the panel by the caller.
QWidget *HotkeysSettingsPanel::makeKeysNotice()
{
    auto *notice = new RoundedPanel(AppColor::soft(), 10);
    notice->setObjectName(QStringLiteral("globalKeysNotice"));
    auto *line = new QHBoxLayout(notice);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(12);
    // The mark onboarding's notice of the same words carries, so the two read as one notice.
    auto *mark = textLabel(SymbolGlyphs::text(u"exclamationmark.circle.fill"), SymbolGlyphs::font(18),
                           AppColor::accent(), QStringLiteral("globalKeysNoticeMark"), notice);
    line->addWidget(mark, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    line->addLayout(column, 1);
    m_keysTitle = textLabel(QString(), AppFont::geist(13, QFont::Medium), AppColor::fg(),
                            QStringLiteral("globalKeysNoticeTitle"), notice);
    m_keysBody
        = textLabel(QString(), AppFont::geist(12), AppColor::muted(), QStringLiteral("globalKeysNoticeBody"), notice);
    m_keysBody->setWordWrap(true);
    column->addWidget(m_keysTitle);
    column->addWidget(m_keysBody);
    notice->hide();
    m_keysNotice = notice;
    return notice;
}

void HotkeysSettingsPanel::setGlobalKeys(const GlobalKeysState &state)
{
    // No value means there is nothing to report: both texts are cleared and the notice is hidden.
    const std::optional<GlobalKeysRules::Notice> notice = GlobalKeysRules::notice(state);
    m_keysTitle->setText(notice ? notice->title : QString());
    m_keysBody->setText(notice ? notice->body : QString());
    m_keysNotice->setVisible(notice.has_value());
    // Stored before the loop because showCaption() reads m_globalKeys; after it, both captions
    // would be worded for the previous state.
    m_globalKeys = state;
    for (Section section : {Section::delegate, Section::dictation})
        showCaption(section);
}

void HotkeysSettingsPanel::showCaption(Section section)
{
    // "Everywhere" only where the desktop passes the keys on; a key it never delivers says so on its row.
    const KeyRow &keys = row(section);
    // The check for this one key comes before the general notice, which would otherwise mask it.
    // With a notice in force and only the delegate key taken, the delegate row reads "Saved ·
    // can't reach Ondi here" and the dictation row plain "Saved".
    if (GlobalKeysRules::reach(m_globalKeys, keys.label->text()) == KeyReach::keyTaken)
        keys.caption->setText(HotkeysPanelCopy::savedUnreachableCaption);
    else if (GlobalKeysRules::notice(m_globalKeys))
        keys.caption->setText(HotkeysPanelCopy::savedHereCaption);
    else
        keys.caption->setText(HotkeysPanelCopy::savedCaption);
}

// Fills one KeyRow and returns the box that holds its widgets. It is called once for each section,
// and the closing calls bring label, caption and note to their present state, since the signals
// are connected only after the sections are built.
QWidget *HotkeysSettingsPanel::makeSection(Section section, HotkeyCaptureMonitor *monitor,
                                           const std::function<void()> &dismiss)
{
    const bool delegate = section == Section::delegate;
    auto *box = new SettingsSection(delegate ? HotkeysPanelCopy::delegateTitle : HotkeysPanelCopy::dictationTitle,
                                    delegate ? HotkeysPanelCopy::delegateDescription
                                             : HotkeysPanelCopy::dictationDescription);
    // A reference to the member, not a copy: the widgets stored through it are the ones row()
    // hands to the later updates.
    KeyRow &keys = delegate ? m_delegate : m_dictation;
    const KeyChord code = delegate ? m_services.binding.keyCode() : m_services.binding.dictationKeyCode();
    const QString prefix = delegate ? QStringLiteral("delegate") : QStringLiteral("dictation");

    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    keys.keycap = new HotkeyKeycap(code, 96, box);
    row->addWidget(keys.keycap);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    keys.label = textLabel(QString(), AppFont::geist(18, QFont::DemiBold), AppColor::fg(),
                           prefix + QStringLiteral("KeyLabel"), box);
    keys.caption = textLabel(HotkeysPanelCopy::savedCaption, AppFont::geistMono(11.5), AppColor::muted(),
                             prefix + QStringLiteral("SavedCaption"), box);
    keys.note = new SettingsSyncNote(box);
    keys.note->setObjectName(prefix + QStringLiteral("SyncNote"));
    // The section is captured by value because the lambda outlives this call. The resend is
    // detached, so nothing here waits for its result; the row changes when fieldOutcome is emitted
    // for the field.
    connect(keys.note, &SettingsSyncNote::retryRequested, this, [this, section] {
        if (UserSettingsStore *settings = m_services.settings)
            detach(settings->resend(fieldOf(section)), "HotkeysSettingsPanel.resendKey");
    });
    texts->addWidget(keys.label);
    texts->addWidget(keys.caption);
    texts->addWidget(keys.note);
    row->addLayout(texts);
    row->addStretch(1);
    box->addContent(row);

    HotkeyBinding &binding = m_services.binding;
    // The callback captures the HotkeyBinding itself through the local reference, so the binding
    // has to outlive the capture control. A message it returns means the key was refused; no value
    // means the binding already holds the new key.
    keys.capture = new HotkeyCapture(
        binding,
        [&binding, section](const KeyChord &proposed) {
            return HotkeysPanelRules::capture(binding, section, proposed);
        },
        dismiss, HotkeysPanelCopy::doneTitle, box, monitor);
    keys.capture->setObjectName(prefix + QStringLiteral("Capture"));
    // Under the keycap, on the section's edge like every other row of the panel.
    keys.capture->alignLeading();
    // Both keys have a Done and a "Try a different key": each says which key it is for.
    for (QAbstractButton *button : keys.capture->findChildren<QAbstractButton *>())
        button->setAccessibleDescription(delegate ? HotkeysPanelCopy::delegateKeyName
                                                  : HotkeysPanelCopy::dictationKeyName);
    box->addContent(keys.capture);

    // The order matters: showCaption() needs the label text, and showOutcome() then decides
    // whether the caption it worded is visible.
    keys.label->setText(m_services.binding.label(delegate ? HotkeyMode::assistant : HotkeyMode::dictation));
    showCaption(section);
    showOutcome(section);
    return box;
}

// Redraws a row after the binding took a new chord. The caption is worded even when it is about to
// be hidden, so that showOutcome() only has to reveal it once the write is stored. With no
// settings store there is no answer to wait for, and the caption stays visible.
void HotkeysSettingsPanel::showKey(Section section)
{
    const KeyRow &keys = row(section);
    const KeyChord code
        = section == Section::delegate ? m_services.binding.keyCode() : m_services.binding.dictationKeyCode();
    keys.keycap->setKeyCode(code);
    keys.label->setText(
        m_services.binding.label(section == Section::delegate ? HotkeyMode::assistant : HotkeyMode::dictation));
    showCaption(section);
    // The new key's write has started: it is not saved to the account until its answer says so.
    if (m_services.settings)
        keys.caption->hide();
}

void HotkeysSettingsPanel::showOutcome(Section section)
{
    const KeyRow &keys = row(section);
    // Without a store no write can be pending or refused, so the caption always shows and the sync
    // note never does.
    if (!m_services.settings) {
        keys.caption->show();
        keys.note->hide();
        return;
    }
    const QString &field = fieldOf(section);
    // Two separate facts are needed: the last outcome may belong to an earlier write while a newer
    // one is still running.
    const auto outcome = m_services.settings->lastOutcome(field);
    const bool writing = m_services.settings->isWriting(field);
    keys.note->showOutcome(outcome);
    // Before any write of this run the key shown is the one the account already holds.
    const bool stored = outcome ? outcome->isStored() : true;
    // For example, a stored outcome with a new write running hides the caption, the same outcome
    // with no write running shows it, and a refused write keeps it hidden while the note reports
    // the outcome.
    keys.caption->setVisible(stored && !writing);
}

HotkeyCapture *HotkeysSettingsPanel::capture(Section section) const
{
    return row(section).capture;
}

QLabel *HotkeysSettingsPanel::keyLabel(Section section) const
{
    return row(section).label;
}

QLabel *HotkeysSettingsPanel::savedCaption(Section section) const
{
    return row(section).caption;
}

SettingsSyncNote *HotkeysSettingsPanel::syncNote(Section section) const
{
    return row(section).note;
}

} // namespace quillstead
