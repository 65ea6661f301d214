#pragma once

// The voice profile tab: how the writing voice is learnt, the rebuild button with its summary or
// error, and the two tone nudges (both off when the panel opens; only the user's changes write).

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quillstead {

class ActivitySpinner;
class VoiceProfileModel;
class VoiceProfileService;

class VoiceProfileSettings final : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceProfileSettings(VoiceProfileService &service, QWidget *parent = nullptr);

    VoiceProfileModel &model() const { return *m_model; }
    QPushButton *rebuildButton() const { return m_rebuild; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *nudgeErrorLabel() const { return m_nudgeError; }
    QCheckBox *terseToggle() const { return m_terse; }
    QCheckBox *greetingToggle() const { return m_greeting; }

private:
    void render();

    VoiceProfileModel *m_model = nullptr;
    QPushButton *m_rebuild = nullptr;
    ActivitySpinner *m_spinner = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_nudgeError = nullptr;
    QCheckBox *m_terse = nullptr;
    QCheckBox *m_greeting = nullptr;
};

} // namespace quillstead
