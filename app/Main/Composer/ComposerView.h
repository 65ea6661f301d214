#pragma once

#include "app/Chat/ChatViewModel.h"
#include "app/Main/Composer/ComposerPaste.h"
#include "app/Main/Composer/ContextChips.h"
#include "app/Services/Account/GlobalKeysState.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace quillstead {

class AppCoordinator;
class ComposerTextView;
class GlyphButton;

// The composer's texts. The assistant key's name comes from the voice services.
namespace ComposerCopy {

// The assistant's own thread names the assistant key, or the microphone while that key never reaches
// Ondi here; another thread its recipient, or "thread".
QString placeholder(const QString &threadId, const std::optional<QString> &recipientName, const QString &assistantKey,
                    KeyReach reach = KeyReach::reaches);
QString microphoneTooltip(bool recording, const QString &assistantKey, KeyReach reach = KeyReach::reaches);
QString projectPrompt(const QString &projectTitle); // rich text, the title escaped
// Under the attachments once a long pasted text went with them as a file.
QString longPasteAttached();
inline const QString footerSpeak = QStringLiteral("anywhere on this computer to speak");
// While the key never reaches Ondi here: after the keycap when the key is the fault, alone otherwise.
QString footerUnreachable(KeyReach reach);

} // namespace ComposerCopy

// The suggestion to continue in a project: "Switch" and a close button.
class ProjectSuggestionChip : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectSuggestionChip(QWidget *parent = nullptr);
    void setProjectTitle(const QString &title);

Q_SIGNALS:
    void switchRequested();
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_prompt;
};

// The rounded box holding attach, text, microphone and send; the drop target for files.
class ComposerBox : public QWidget
{
    Q_OBJECT

public:
    explicit ComposerBox(QWidget *parent = nullptr);

    // The look moves to the new state over a short ease-out transition.
    void setDropTargeted(bool targeted);
    bool isDropTargeted() const { return m_dropTargeted; }
    void setRecording(bool recording);
    // The look the box settles in.
    QColor fillColour() const;
    QColor strokeColour() const;
    qreal strokeWidth() const;
    // The look drawn now, part of the way through the transition.
    QColor drawnFillColour() const;
    QColor drawnStrokeColour() const;
    qreal drawnStrokeWidth() const;

    // Answers whether a drop is taken.
    void setDropHandler(std::function<bool(const QMimeData &)> handler) { m_dropHandler = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_dropTargeted = false;
    bool m_recording = false;
    qreal m_targetedShare = 0;           // 0 untargeted .. 1 targeted, as drawn
    QVariantAnimation *m_dropTransition; // parent: this
    std::function<bool(const QMimeData &)> m_dropHandler;
};

// The input bar under a thread: the project suggestion, the staged attachments, the box and a
// footer of key hints. It shows values and emits intents; bindComposer connects it to the chat view
// model and the coordinator.
class ComposerView : public QWidget
{
    Q_OBJECT

public:
    using FilePicker = std::function<QList<QUrl>(QWidget *parent)>;

    explicit ComposerView(QWidget *parent = nullptr);

    void setThread(const QString &threadId, const std::optional<QString> &recipientName);
    void setAssistantKeyLabel(const QString &label);
    // Whether that key reaches Ondi on this desktop; the texts that say to hold it say it doesn't.
    void setAssistantKeyReaches(KeyReach reach);
    void setRecording(bool recording);
    void setText(const QString &text);
    void setStaging(const StagingState &state);
    void setProjectSuggestion(const std::optional<ProjectSuggestion> &suggestion);
    void setDropTargeted(bool targeted);
    // The open-files dialog by default.
    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }
    // Where dropped file data is copied (the private dropped-files folder by default).
    void setDropFolder(const QString &folder) { m_dropFolder = folder; }
    // Called when a staging error's time is up (see ContextChips).
    void setErrorExpiry(std::function<void(QString)> expire);

    // Text that is more than blanks, or something staged.
    bool canSend() const;
    QString placeholder() const;
    QString text() const;
    AttachmentIntake intake();

    ComposerTextView *textView() const { return m_text; }
    GlyphButton *attachButton() const { return m_attach; }
    GlyphButton *microphoneButton() const { return m_microphone; }
    GlyphButton *sendButton() const { return m_send; }
    ComposerBox *box() const { return m_box; }
    ContextChips *chips() const { return m_chips; }
    ProjectSuggestionChip *projectChip() const { return m_projectChip; }
    QLabel *footerKeycap() const { return m_keycap; }
    QLabel *footerHold() const { return m_hold; }
    QLabel *footerSpeak() const { return m_speak; }
    // Shown from a long paste taken as a file while that file is uploading or staged.
    QLabel *pasteNotice() const { return m_pasteNotice; }

Q_SIGNALS:
    void textEdited(const QString &text);
    void sendRequested();
    void filesAttached(const QList<QUrl> &files);
    // Bytes already in memory: a pasted image, a long pasted text.
    void dataAttached(const QByteArray &data, const QString &mimeType, const QString &filename);
    void removeAttachmentRequested(const QString &attachmentId);
    // Queued: emitted on the turn after the click, never inside it.
    void dictationToggled();
    void projectSwitchRequested();
    void projectDismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void pickAttachment();
    void refresh();
    // What a change of the text alone can change: the send button.
    void refreshSend();
    // The paste notice, while the long pasted text's file is uploading or staged.
    void followPastedFile();

    QString m_threadId = ChatSession::assistantId;
    std::optional<QString> m_recipientName;
    QString m_assistantKey;
    KeyReach m_assistantKeyReach = KeyReach::reaches;
    bool m_recording = false;
    std::optional<ProjectSuggestion> m_suggestion;
    FilePicker m_picker;
    QString m_dropFolder;
    std::optional<QString> m_pastedFile;

    ProjectSuggestionChip *m_projectChip;
    ContextChips *m_chips;
    QLabel *m_pasteNotice;
    ComposerBox *m_box;
    GlyphButton *m_attach;
    ComposerTextView *m_text;
    GlyphButton *m_microphone;
    GlyphButton *m_send;
    QLabel *m_hold;
    QLabel *m_keycap;
    QLabel *m_speak;
};

// Binds the view both ways: the composer text, send, staging and its errors, the project suggestion
// of the current thread, the thread's placeholder, the coordinator's phase and assistant key, dictation.
// The coordinator may be absent (the microphone then does nothing).
void bindComposer(ComposerView &view, ChatViewModel &vm, AppCoordinator *coordinator);

} // namespace quillstead
