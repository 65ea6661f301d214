/*
 * Builds the general tab from one seed read from the model, then connects the controls so that
 * later user changes go to it. Switches act at once. The reminder recipient is stored locally on
 * each edit but sent to the account only after a pause in typing, on a retry or when the panel is
 * destroyed. Outcomes come back by field name and are shown in the note registered for that field,
 * whose retry sends what the control shows at that moment.
 */
#include "app/Settings/Panels/GeneralSettingsPanel.h"

#include "app/Settings/Panels/GeneralSettingsModel.h"
#include "app/Settings/SettingsSection.h"
#include "app/Settings/SettingsSyncNote.h"
#include "ui/DesignTokens.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace quillstead {

namespace {

// The state is set before the caller can connect the box, so it triggers no handler. The label is
// used as given, and QCheckBox would read an ampersand in it as a shortcut marker.
QCheckBox *settingSwitch(const QString &label, bool on, const QString &name)
{
    auto *box = new QCheckBox(label);
    box->setObjectName(name);
    box->setAccessibleName(label);
    box->setFont(AppFont::geist(13, QFont::Medium));
    box->setChecked(on);
    return box;
}

} // namespace

// The model is held by reference and used again in the destructor, so it must outlive the panel.
GeneralSettingsPanel::GeneralSettingsPanel(GeneralSettingsModel &model, std::function<void()> onViewReminders,
                                           QWidget *grantRow, QWidget *parent)
    : SettingsPanelScroll(28, parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("generalSettingsPanel"));
    setAccessibleName(QStringLiteral("General settings"));
    // A snapshot: the controls are not updated if the model's values change elsewhere later. Only
    // the notes follow the model.
    const GeneralSettingsModel::Seed seed = model.seed();
    // Ties a field to its note in three ways: it shows the last known outcome, registers the note
    // so that later outcomes find it, and connects the retry. A field added here also needs a
    // branch in sendAgain, or its retry does nothing. The inner lambda copies the name because it
    // runs long after this call has returned.
    const auto addNote = [this](SettingsSection *section, const QString &field) {
        auto *note = new SettingsSyncNote;
        note->showOutcome(m_model.outcome(field));
        section->addContent(note);
        m_notes[field] = note;
        connect(note, &SettingsSyncNote::retryRequested, this, [this, field] { sendAgain(field); });
    };

    auto *tone = new SettingsSection(
        QStringLiteral("MESSAGE-HISTORY TONE"),
        QStringLiteral("When you delegate a text, Ondi can read your recent outbound messages to that person and "
                       "draft in your voice — opening, sign-off, formality, emoji use. Off until you turn it on here; "
                       "turn it off anytime."),
        QStringLiteral("What's uploaded: only YOUR outbound iMessages, capped 200 per recipient over the last 90 "
                       "days. URLs, emails, and phone numbers are stripped before upload. Stored encrypted on your "
                       "dedicated DynamoDB partition."));
    m_tone = settingSwitch(QStringLiteral("Improve drafts using my message history"), seed.toneConsent,
                           QStringLiteral("toneSwitch"));
    tone->addContent(m_tone);
    addNote(tone, UserSettingsFields::toneConsentEnabled);
    addItem(tone);
    addDivider();

    auto *inbound = new SettingsSection(
        QStringLiteral("CATCHUP FOR IMESSAGE"),
        QStringLiteral("Catchup reads your incoming texts and drafts replies to the ones that need one — in your "
                       "texting voice, matched to how you talk to each person. Off until you turn it on here; turn it "
                       "off to exclude iMessage from Catchup."),
        QStringLiteral("How your privacy is handled: incoming texts are read locally on this computer, sent to draft "
                       "a reply, and NEVER stored on our servers — only the draft you approve is sent. Group chats "
                       "are skipped. You can turn this off anytime."));
    m_inbound = settingSwitch(QStringLiteral("Include incoming iMessages in Catchup"), seed.inboundCatchupConsent,
                              QStringLiteral("inboundCatchupSwitch"));
    // No note follows, because this consent is not sent to the account and so has no outcome to
    // show.
    inbound->addContent(m_inbound);
    addItem(inbound);
    addDivider();

    auto *footer = new SettingsSection(
        QStringLiteral("EMAIL FOOTER"),
        QStringLiteral("Emails Ondi sends for you end with a small “Sent by Ondi” line."),
        QStringLiteral("Your choice syncs to all your devices and applies to every email Ondi sends on your behalf."));
    m_footer = settingSwitch(QStringLiteral("Add “Sent by Ondi” to outgoing emails"), seed.emailFooterOn,
                             QStringLiteral("emailFooterSwitch"));
    footer->addContent(m_footer);
    addNote(footer, UserSettingsFields::emailFooterEnabled);
    addItem(footer);
    addDivider();

    auto *reminders = new SettingsSection(
        QStringLiteral("REMINDERS"),
        QStringLiteral("Set the phone number or iCloud email your iMessage-channel reminders should send to. Leave "
                       "blank to disable iMessage reminders — push and calendar still work."));
    m_recipient = new QLineEdit(seed.selfRecipient);
    m_recipient->setObjectName(QStringLiteral("selfRecipientField"));
    m_recipient->setAccessibleName(QStringLiteral("Reminder recipient"));
    m_recipient->setPlaceholderText(QStringLiteral("+1 415 555 0123 or you@icloud.com"));
    m_recipient->setFont(AppFont::geistMono(12.5));
    reminders->addContent(m_recipient);
    addNote(reminders, UserSettingsFields::reminderSelfRecipient);
    m_viewReminders = new QPushButton(QStringLiteral("View scheduled reminders"));
    m_viewReminders->setObjectName(QStringLiteral("viewRemindersButton"));
    m_viewReminders->setAccessibleName(m_viewReminders->text());
    m_viewReminders->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    reminders->addContent(m_viewReminders);
    addItem(reminders);
    addDivider();

    // Nothing here asks for a permission: this computer's calendars are read without one.
    auto *calendar = new SettingsSection(
        QStringLiteral("CALENDAR & REMINDERS"),
        QStringLiteral("Let Ondi read and write the calendars and reminders on this computer, so the agent sees "
                       "them alongside your connected accounts and can add items when you ask."));
    if (grantRow)
        calendar->addContent(grantRow);
    addItem(calendar);

    // Connected after the seeding: the values the panel was built with start nothing.
    connect(m_tone, &QCheckBox::toggled, this, [this](bool on) { m_model.setToneConsent(on); });
    connect(m_inbound, &QCheckBox::toggled, this, [this](bool on) { m_model.setInboundCatchupConsent(on); });
    connect(m_footer, &QCheckBox::toggled, this, [this](bool on) { m_model.setEmailFooter(on); });
    // QLineEdit emits textEdited only for the user's edits, not for setText, so filling the field
    // from code would store and send nothing.
    connect(m_recipient, &QLineEdit::textEdited, this, &GeneralSettingsPanel::recipientEdited);
    // Holds its own copy of the callback. The check matters because calling an empty std::function
    // throws.
    connect(m_viewReminders, &QPushButton::clicked, this, [onViewReminders] {
        if (onViewReminders)
            onViewReminders();
    });
    // Outcomes of fields that have no note on this panel are dropped.
    connect(&m_model, &GeneralSettingsModel::outcomeChanged, this,
            [this](const QString &field, const SettingsWriteOutcome &outcome) {
                if (SettingsSyncNote *note = noteFor(field))
                    note->showOutcome(outcome);
            });
    // Starting a running timer begins the wait again. With the 500 ms delay, edits at 0, 300 and
    // 600 ms lead to one send, at 1100 ms.
    m_recipientDelay.setSingleShot(true);
    m_recipientDelay.setInterval(recipientSendDelayMs);
    connect(&m_recipientDelay, &QTimer::timeout, this, &GeneralSettingsPanel::sendRecipient);
}

GeneralSettingsPanel::~GeneralSettingsPanel()
{
    // Closing the panel sends what was typed last at once.
    if (m_recipientDelay.isActive())
        sendRecipient();
}

// Calls the model directly, since setting a switch to the state it already has would emit no
// signal. With the live model, repeating a granted tone consent also starts another upload.
void GeneralSettingsPanel::sendAgain(const QString &field)
{
    // What the control shows now is what the account should hold.
    if (field == UserSettingsFields::toneConsentEnabled)
        m_model.setToneConsent(m_tone->isChecked());
    else if (field == UserSettingsFields::emailFooterEnabled)
        m_model.setEmailFooter(m_footer->isChecked());
    else if (field == UserSettingsFields::reminderSelfRecipient) {
        // Read from the field again because m_pendingRecipient is empty until the first edit. A
        // retry before any typing would otherwise send none and clear the recipient in the
        // account.
        m_pendingRecipient = recipientValue(m_recipient->text());
        sendRecipient();
    }
}

SettingsSyncNote *GeneralSettingsPanel::noteFor(const QString &field) const
{
    // Uses find because the subscript operator would insert an empty entry for an unknown name,
    // and cannot be used in a const method.
    const auto found = m_notes.find(field);
    return found == m_notes.end() ? nullptr : found->second;
}

// Only the ends are trimmed: "  you " becomes "you", while spaces inside the text stay. A field
// holding nothing but spaces gives none, the same as an empty one.
std::optional<QString> GeneralSettingsPanel::recipientValue(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

void GeneralSettingsPanel::recipientEdited(const QString &typed)
{
    // The field keeps what was typed; the local copy follows each edit, the account the last one.
    m_pendingRecipient = recipientValue(typed);
    m_model.storeSelfRecipient(m_pendingRecipient);
    // Restarts the wait, so the account gets the value of the last edit and not each step towards
    // it.
    m_recipientDelay.start();
}

void GeneralSettingsPanel::sendRecipient()
{
    // A retry can come while the delay is still running. If an edit at 0 ms is followed by a retry
    // at 200 ms, the value goes out at 200 and the timeout due at 500 is cancelled, so it is not
    // sent twice.
    m_recipientDelay.stop();
    m_model.sendSelfRecipient(m_pendingRecipient);
}

} // namespace quillstead
