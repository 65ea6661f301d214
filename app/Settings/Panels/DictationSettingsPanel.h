#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace quillstead {

class Defaults;
class EffectivePolicyStore;
class DictationSettings;
class MicrophoneStore;
class ScreenCaptureProbe;
class SettingsSyncNote;
class UserSettingsStore;
class VocabularyEditorModel;

// What the dictation panel reads and writes.
struct DictationPanelServices
{
    DictationSettings &settings;
    Defaults &defaults;
    ScreenCaptureProbe &screen;
    // None: the microphone section shows no menu.
    MicrophoneStore *microphones = nullptr;
    // None: no organisation-policy lock row in the style section.
    EffectivePolicyStore *policy = nullptr;
    // Stores the whole vocabulary list (locally, then to the account).
    std::function<void(const QStringList &terms)> persistVocabulary;
    // Whose outcome of the vocabulary's write the not-saved line follows; none: no line.
    UserSettingsStore *settingsStore = nullptr;
};

// Whether the screen can be read for the OCR fallback: read when the row is shown and again each
// time the application becomes active (written only when it changed). Exists only while the
// screen-context switch is on.
class ScreenCaptureRow final : public QWidget
{
    Q_OBJECT
public:
    ScreenCaptureRow(ScreenCaptureProbe &probe, QWidget *parent = nullptr);
    bool granted() const { return m_granted; }
    // The application became active.
    void applicationActivated();

Q_SIGNALS:
    void grantedChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setGranted(bool granted);
    void refresh();

    ScreenCaptureProbe &m_probe;
    bool m_granted;
    QLabel *m_symbol;
    QLabel *m_status;
};

// The Dictation tab: microphone, style, screen context, Slack mentions, speech model and vocabulary.
// Switches and the model choice are the shared dictation settings' own, read on every change; the
// vocabulary is read once when the panel is made.
class DictationSettingsPanel final : public QWidget
{
    Q_OBJECT
public:
    DictationSettingsPanel(DictationPanelServices services, QWidget *parent = nullptr);
    ~DictationSettingsPanel() override;

    VocabularyEditorModel &vocabulary() const { return *m_vocabulary; }
    // The row, while the screen-context switch is on.
    ScreenCaptureRow *screenCaptureRow() const { return m_screenRow; }
    // Under the vocabulary: shown while the account has not stored the list.
    SettingsSyncNote *vocabularySyncNote() const { return m_vocabularyNote; }

private:
    void syncFromSettings();
    void syncFootnote();

    DictationPanelServices m_services;
    VocabularyEditorModel *m_vocabulary;
    QCheckBox *m_verbatim = nullptr;
    QCheckBox *m_screenContext = nullptr;
    QCheckBox *m_slack = nullptr;
    QComboBox *m_speechModel = nullptr;
    QLabel *m_speechFootnote = nullptr;
    QWidget *m_screenBox = nullptr;
    ScreenCaptureRow *m_screenRow = nullptr;
    SettingsSyncNote *m_vocabularyNote = nullptr;
};

} // namespace quillstead
