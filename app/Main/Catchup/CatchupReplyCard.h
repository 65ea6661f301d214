#pragma once

// One pending drafted reply: who wrote on which channel and when, what they wrote (as context
// bubbles, or a summary over the quoted message), the drafted reply (one text, a choice of options,
// or a burst of texts some of which may have gone out) and the action row. A card holds no view
// model: every change of the draft goes through the callbacks the screen wires; the card keeps only
// working copies of the texts and the busy and failure flags of regenerating and dismissing.

#include "core/Actions/Mail/MailThreadClient.h"
#include "core/Chat/Catchup/CatchupContextRegistry.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"
#include "core/Chat/Presentation/EditCommit.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillstead {

class CatchupContextBubbles;
class SymbolTextButton;

class CatchupReplyCard final : public QFrame
{
    Q_OBJECT

public:
    // Empty optional actions hide their control (voice edit, Less like this, Discuss), disable the
    // options block (onSelectOption) or multi-part handling (onEditDraftParts).
    struct Callbacks
    {
        std::function<void()> onVoiceEditTap;
        std::function<void()> onSend;
        std::function<void()> onSkip;
        std::function<QCoro::Task<bool>()> onDismiss;
        std::function<void()> onShowLess;
        std::function<void()> onDiscuss;
        std::function<void(QString)> onEditDraft;
        std::function<void(QStringList)> onEditDraftParts;
        std::function<void()> onRegenerate;
        std::function<void(int)> onSelectOption;
        std::function<QCoro::Task<bool>()> onRegenerateLive;
        // Where the opened thread's account is reconnected when it cannot be read.
        std::function<void(MailThreadProvider)> onReconnectMail;
    };

    struct MailThreadTarget
    {
        MailThreadProvider provider = MailThreadProvider::gmail;
        QString threadId;
        std::optional<QString> account;
        bool operator==(const MailThreadTarget &) const = default;
    };

    static inline const QString regenerateFailedText = QStringLiteral("Couldn't regenerate. Try again.");
    static inline const QString dismissFailedText
        = QStringLiteral("Couldn't dismiss. Check your connection and try again.");
    static constexpr int maxParts = 4;
    // The local regenerate's pause, so the swap reads as a rewrite.
    static constexpr std::chrono::milliseconds localRegenerateDelay{850};

    CatchupReplyCard(QString messageId, CatchupDraftPayload payload, bool sendable, Callbacks callbacks,
                     std::optional<CatchupContextRegistry::Loader> loadEarlier, QWidget *parent = nullptr);

    // Where the quoted mail's whole thread lives: Outlook's conversation for an Outlook target,
    // Gmail's thread otherwise; none without that id.
    static std::optional<MailThreadTarget> mailThreadTarget(const CatchupDraftPayload &payload);

    const QString &messageId() const { return m_messageId; }
    const CatchupDraftPayload &payload() const { return m_payload; }
    // A changed copy of the same draft: outside editing the working texts follow it.
    void setPayload(const CatchupDraftPayload &payload, bool sendable);
    void setVoiceState(bool listening, bool rewriting);
    // What the opened thread loads through: the mail thread client unless set (the gallery and tests
    // pass fixtures).
    void setMailThreadFetcher(MailThreadFetcher fetcher) { m_mailThreadFetcher = std::move(fetcher); }

    bool isEditing() const { return m_editing; }
    bool isMultiPart() const;
    const QString &draftText() const { return m_draftText; }
    const QStringList &partTexts() const { return m_partTexts; }
    bool regenInFlight() const { return m_regenInFlight; }
    bool regenFailed() const { return m_regenFailed; }
    bool dismissInFlight() const { return m_dismissInFlight; }
    bool dismissFailed() const { return m_dismissFailed; }
    EditCommit::ActionRow row() const;
    CatchupContextBubbles *bubbles() const { return m_bubbles; }

    void startEditing();
    void commitEdit();
    void cancelEdit();
    void send();
    void regenerate();
    void dismiss();
    void setDraftText(const QString &text);
    void setPartText(qsizetype index, const QString &text);
    void movePartUp(qsizetype index);
    void removePart(qsizetype index);
    void addPart();

private:
    bool partSent(qsizetype index) const;
    bool optionsLocked() const;
    bool draftChanging() const;
    void buildTopRow(QVBoxLayout *column);
    void refreshTopRow();
    void rebuildInbound();
    QWidget *quoteBlock();
    void rebuildDraft();
    QWidget *draftContent(QWidget *parent);
    QWidget *draftHeader(QWidget *parent);
    QWidget *draftBody(QWidget *parent);
    QWidget *multiTextBlock(QWidget *parent);
    QWidget *optionsBlock(QWidget *parent);
    void buildActionRow(QVBoxLayout *column);
    void refreshActions();
    void refresh();

    QString m_messageId;
    CatchupDraftPayload m_payload;
    bool m_sendable = false;
    Callbacks m_callbacks;
    std::optional<CatchupContextRegistry::Loader> m_loadEarlier;
    bool m_isListening = false;
    bool m_isRewriting = false;

    bool m_editing = false;
    QString m_draftText;
    QStringList m_partTexts;
    bool m_regenInFlight = false;
    bool m_regenFailed = false;
    bool m_dismissInFlight = false;
    bool m_dismissFailed = false;
    bool m_threadExpanded = false;
    MailThreadFetcher m_mailThreadFetcher;

    QWidget *m_swatchSlot = nullptr;
    QLabel *m_sender = nullptr;
    QLabel *m_handle = nullptr;
    QLabel *m_tag = nullptr;
    QLabel *m_time = nullptr;
    QWidget *m_inbound = nullptr;
    QWidget *m_quote = nullptr;
    CatchupContextBubbles *m_bubbles = nullptr;
    QWidget *m_draftSlot = nullptr;
    QWidget *m_draft = nullptr;
    QLabel *m_regenError = nullptr;
    QLabel *m_dismissError = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_regenerate = nullptr;
    QPushButton *m_skip = nullptr;
    QPushButton *m_discuss = nullptr;
    QPushButton *m_showLess = nullptr;
    QPushButton *m_dismiss = nullptr;
};

} // namespace quillstead
