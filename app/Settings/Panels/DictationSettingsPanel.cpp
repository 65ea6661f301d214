/*
 * Builds the dictation tab section by section and keeps its controls in step with the stored
 * settings. A user's change goes straight to a setter on the shared DictationSettings, and when
 * that object signals a change, one pass brings the switches and the model picker back to the
 * stored values with their signals blocked. The same pass makes or deletes the screen-capture row,
 * which asks the probe again by itself. The speech footnote follows a key in Defaults instead. The
 * vocabulary goes through its own model, and the outcome of its write appears under the editor.
 */
#include "app/Settings/Panels/DictationSettingsPanel.h"

#include "app/Services/Voice/DictationSettings.h"
#include "app/Services/Voice/Microphone.h"
#include "app/Services/Voice/TranscriptionService.h"
#include "app/Settings/Panels/DictationPanelCopy.h"
#include "app/Settings/Panels/ManagedSettingRow.h"
#include "app/Settings/Panels/VocabularyEditor.h"
#include "app/Settings/SettingsPanelScroll.h"
#include "app/Settings/SettingsSection.h"
#include "app/Settings/SettingsSyncNote.h"
#include "app/Views/MicPicker.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"
#include "platform/Permissions/ScreenCaptureProbe.h"
#include "ui/DesignTokens.h"
#include "ui/MenuText.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>

namespace quillstead {

namespace {

// QCheckBox reads an ampersand in its text as a shortcut marker, so the label goes through
// MenuText::escaped first. The box starts unchecked; syncFromSettings gives it the stored state
// before it is connected.
QCheckBox *toggle(const QString &label, const QString &objectName, QWidget *parent)
{
    auto *box = new QCheckBox(MenuText::escaped(label), parent);
    box->setObjectName(objectName);
    box->setFont(AppFont::geist(13, QFont::Medium));
    return box;
}

// Pairs a stored preference with the text the picker shows for it.
struct ModelLabel
{
    TranscriptionModelPreference preference;
    const char *label;
};
// The order here is the order in the picker. The preference travels as the item's data, so entries
// can be moved without changing what a choice means. A preference with no entry here would make
// findData return -1 in syncFromSettings, and the picker would then show no selection.
constexpr ModelLabel modelLabels[] = {
    {TranscriptionModelPreference::automatic, "Automatic"},
    {TranscriptionModelPreference::accurate, "Most accurate"},
    {TranscriptionModelPreference::fast, "Fastest"},
};

} // namespace

// The probe is asked before the first refresh, so the row starts with the current answer and
// grantedChanged is not emitted for it. The probe is held by reference and must outlive the row.
ScreenCaptureRow::ScreenCaptureRow(ScreenCaptureProbe &probe, QWidget *parent)
    : QWidget(parent)
    , m_probe(probe)
    , m_granted(probe.canCaptureScreen())
    , m_symbol(new QLabel(this))
    , m_status(textLabel(QString(), AppFont::geistMono(10.5), AppColor::muted(), QStringLiteral("ocrStatus"), this))
{
    setObjectName(QStringLiteral("ocrPermissionRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_symbol->setObjectName(QStringLiteral("ocrSymbol"));
    m_symbol->setFont(SymbolGlyphs::font(14));
    layout->addWidget(m_symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(DictationPanelCopy::ocrRowTitle, AppFont::geist(13), AppColor::fg(),
                               QStringLiteral("ocrTitle"), this));
    texts->addWidget(m_status);
    layout->addLayout(texts);
    layout->addStretch(1);
    refresh();
    // The row is the context object of this connection, so deleting the row also ends it. The
    // application object lives longer than the row and would otherwise call into a deleted widget.
    // States other than active are ignored.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationActivated();
    });
}

// Catches a permission that was changed elsewhere while the application was in the background.
void ScreenCaptureRow::applicationActivated()
{
    setGranted(m_probe.canCaptureScreen());
}

void ScreenCaptureRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored, and is not a reason to ask the probe. A show made by the program is, since the
    // answer may have changed since the row was built.
    if (!event->spontaneous())
        setGranted(m_probe.canCaptureScreen());
}

// The new value is stored and drawn before the signal goes out, so a slot that reads granted()
// gets the new state. For a row that starts at false, the answers false, true, true give one
// redraw and one signal, both at the first true.
void ScreenCaptureRow::setGranted(bool granted)
{
    if (granted == m_granted)
        return;
    m_granted = granted;
    refresh();
    Q_EMIT grantedChanged();
}

// Symbol, colour and text all come from m_granted, so the three cannot disagree as long as each
// change of it is followed by this call.
void ScreenCaptureRow::refresh()
{
    m_symbol->setText(SymbolGlyphs::text(m_granted ? u"checkmark.circle.fill" : u"exclamationmark.circle"));
    // Changes a copy of the label's palette, so the roles other than WindowText keep their
    // colours.
    QPalette palette = m_symbol->palette();
    palette.setColor(QPalette::WindowText, m_granted ? AppColor::positiveFg() : AppColor::muted());
    m_symbol->setPalette(palette);
    m_status->setText(m_granted ? DictationPanelCopy::ocrGranted : DictationPanelCopy::ocrUnavailable);
}

// Members are initialised in the order the header declares them, so m_services must stay declared
// before m_vocabulary, which reads it here; the parameter has been moved from by then. The
// settings, defaults and probe are references and must outlive the panel.
DictationSettingsPanel::DictationSettingsPanel(DictationPanelServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_vocabulary(new VocabularyEditorModel(VocabularyEditorModel::load(m_services.defaults),
                                             m_services.persistVocabulary, this))
{
    setObjectName(QStringLiteral("dictationSettingsPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new SettingsPanelScroll(28, this);
    outer->addWidget(scroll);

    auto *microphone
        = new SettingsSection(DictationPanelCopy::microphoneTitle, DictationPanelCopy::microphoneDescription);
    // Without a store the section is still added, with its title and description only.
    if (m_services.microphones) {
        auto *stack = new QVBoxLayout;
        stack->setSpacing(6);
        stack->addWidget(
            new MicPicker(*m_services.microphones, m_services.defaults, AppFont::geist(13, QFont::Medium), microphone));
        stack->addWidget(
            new MicFallbackNote(*m_services.microphones, AppFont::geist(11.5), AppColor::muted(), microphone));
        microphone->addContent(stack);
    }
    scroll->addItem(microphone);

    auto *style = new SettingsSection(DictationPanelCopy::styleTitle, DictationPanelCopy::styleDescription);
    if (m_services.policy)
        style->addContent(new ManagedSettingRow(OrgPolicyCopy::dictationLearningTitle, ManagedToggle::dictationLearning,
                                                *m_services.policy));
    m_verbatim = toggle(DictationPanelCopy::verbatimToggle, QStringLiteral("verbatimToggle"), style);
    style->addContent(m_verbatim);
    scroll->addItem(style);

    auto *screen = new SettingsSection(DictationPanelCopy::screenTitle, DictationPanelCopy::screenDescription,
                                       DictationPanelCopy::screenFootnote);
    auto *screenStack = new QVBoxLayout;
    screenStack->setSpacing(10);
    m_screenContext = toggle(DictationPanelCopy::screenToggle, QStringLiteral("screenContextToggle"), screen);
    screenStack->addWidget(m_screenContext);
    // This holder stays in place while the row inside it comes and goes, so a row made later still
    // lands directly under its switch.
    m_screenBox = new QWidget(screen);
    auto *screenBoxLayout = new QVBoxLayout(m_screenBox);
    screenBoxLayout->setContentsMargins(0, 0, 0, 0);
    screenStack->addWidget(m_screenBox);
    screen->addContent(screenStack);
    scroll->addItem(screen);

    auto *slack = new SettingsSection(DictationPanelCopy::slackTitle, DictationPanelCopy::slackDescription,
                                      DictationPanelCopy::slackFootnote);
    m_slack = toggle(DictationPanelCopy::slackToggle, QStringLiteral("slackAutoTagToggle"), slack);
    slack->addContent(m_slack);
    scroll->addItem(slack);

    // The footnote's text is set with the others below.
    auto *speech
        = new SettingsSection(DictationPanelCopy::speechTitle, DictationPanelCopy::speechDescription, QString());
    // Kept because syncFootnote rewrites this label whenever the slow-hardware key changes.
    m_speechFootnote = speech->footnoteLabel();
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(8);
    pickerRow->addWidget(textLabel(DictationPanelCopy::speechPicker, AppFont::geist(13, QFont::Medium), AppColor::fg(),
                                   QStringLiteral("speechModelLabel"), speech));
    m_speechModel = new QComboBox(speech);
    m_speechModel->setObjectName(QStringLiteral("speechModelPicker"));
    m_speechModel->setAccessibleName(DictationPanelCopy::speechPicker);
    m_speechModel->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const ModelLabel &item : modelLabels)
        m_speechModel->addItem(QString::fromUtf8(item.label), int(item.preference));
    pickerRow->addWidget(m_speechModel);
    pickerRow->addStretch(1);
    speech->addContent(pickerRow);
    scroll->addItem(speech);

    auto *vocabulary
        = new SettingsSection(DictationPanelCopy::vocabularyTitle, DictationPanelCopy::vocabularyDescription,
                              DictationPanelCopy::vocabularyFootnote());
    vocabulary->addContent(new VocabularyEditor(*m_vocabulary));
    if (UserSettingsStore *store = m_services.settingsStore) {
        m_vocabularyNote = new SettingsSyncNote;
        m_vocabularyNote->setObjectName(QStringLiteral("vocabularySyncNote"));
        // The signal connected below reports only outcomes still to come, so the last known one is
        // shown first.
        m_vocabularyNote->showOutcome(store->lastOutcome(UserSettingsFields::dictationVocab));
        vocabulary->addContent(m_vocabularyNote);
        // The lambda uses the store alone, nothing of the panel. With the store as context, the
        // connection ends when either the note or the store is destroyed.
        connect(m_vocabularyNote, &SettingsSyncNote::retryRequested, store, [store] {
            detach(store->resend(UserSettingsFields::dictationVocab), "DictationSettingsPanel.resendVocabulary");
        });
        // The store reports outcomes for other fields through the same signal, hence the check of
        // the name. The note is the context object, so the captured pointer is not used after the
        // note is gone.
        connect(store, &UserSettingsStore::fieldOutcome, m_vocabularyNote,
                [note = m_vocabularyNote](const QString &field, const SettingsWriteOutcome &outcome) {
                    if (field == UserSettingsFields::dictationVocab)
                        note->showOutcome(outcome);
                });
    }
    scroll->addItem(vocabulary);

    // The controls show the stored values before any of them is connected: no change handler runs
    // for the values the panel was built with.
    syncFromSettings();
    syncFootnote();
    DictationSettings &settings = m_services.settings;
    connect(m_verbatim, &QCheckBox::toggled, &settings, &DictationSettings::setVerbatim);
    connect(m_screenContext, &QCheckBox::toggled, &settings, &DictationSettings::setScreenContext);
    connect(m_slack, &QCheckBox::toggled, &settings, &DictationSettings::setSlackAutoTag);
    // QComboBox emits activated only for a user's pick, not for setCurrentIndex, and also when the
    // current entry is picked again. The setter can therefore receive the value it already holds.
    connect(m_speechModel, &QComboBox::activated, this, [this](int index) {
        m_services.settings.setSpeechModel(TranscriptionModelPreference(m_speechModel->itemData(index).toInt()));
    });
    connect(&settings, &DictationSettings::changed, this, &DictationSettingsPanel::syncFromSettings);
    // Defaults reports changes of other keys here too; only this one affects the footnote.
    connect(&m_services.defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == TranscriptionService::slowHardwareKey)
            syncFootnote();
    });
}

DictationSettingsPanel::~DictationSettingsPanel() = default;

// Runs once while the panel is built and then on each change of the settings, so it must give the
// same result however often it is repeated.
void DictationSettingsPanel::syncFromSettings()
{
    const DictationSettings &settings = m_services.settings;
    for (auto [box, on] :
         {std::pair{m_verbatim, settings.verbatim()}, std::pair{m_screenContext, settings.screenContext()},
          std::pair{m_slack, settings.slackAutoTag()}}) {
        // Without the blocker, a box whose state changes here would emit toggled and send the
        // value just read back to its setter.
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
    {
        const QSignalBlocker blocker(m_speechModel);
        m_speechModel->setCurrentIndex(m_speechModel->findData(int(settings.speechModel())));
    }
    // The row exists only while screen context is on; made again it reads the screen again.
    if (settings.screenContext() && !m_screenRow) {
        m_screenRow = new ScreenCaptureRow(m_services.screen, m_screenBox);
        m_screenBox->layout()->addWidget(m_screenRow);
    } else if (!settings.screenContext() && m_screenRow) {
        // Deleted at once and cleared, because m_screenRow is what tells whether a row exists.
        // Switching on, off and on again makes two different rows, so a pointer taken from
        // screenCaptureRow() must not be kept across a settings change.
        delete m_screenRow;
        m_screenRow = nullptr;
    }
}

// Both inputs are read afresh on each call. A slow-hardware key that was never stored counts as
// false.
void DictationSettingsPanel::syncFootnote()
{
    m_speechFootnote->setText(DictationPanelCopy::speechModelFootnote(
        NeuralEngineAvailability::isAvailable(),
        m_services.defaults.boolean(TranscriptionService::slowHardwareKey).value_or(false)));
}

} // namespace quillstead
