#pragma once

// One pending drafted reply: who wrote on which channel, the summary, the message with its earlier
// thread, the draft (editable, with its options) and the actions. A card holds no view model: its
// actions are callbacks the screen wires; it keeps only working copies and busy and error state.

#include "core/Chat/Catchup/CatchupContextRegistry.h"
#include "core/Chat/Catchup/CatchupEarlierPager.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quillstead {

class CatchupReplyCard final : public QFrame
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<QCoro::Task<bool>()> onSend;
        std::function<void()> onSkip;
        std::function<QCoro::Task<bool>()> onDismiss;
        std::function<void()> onShowLess;
        std::function<void()> onDiscuss;
        std::function<void(QString)> onEditDraft;
        std::function<void()> onRegenerate;
        std::function<QCoro::Task<bool>()> onRegenerateLive;
        std::function<void(int)> onSelectOption;
    };

    static inline const QString sendFailed = QStringLiteral("Couldn't send — try again.");
    static inline const QString dismissFailed = QStringLiteral("Couldn't dismiss — try again.");
    static inline const QString rewriteFailed = QStringLiteral("Couldn't rewrite — try again.");
    static inline const QString earlierFailed = QStringLiteral("Couldn't load earlier messages");

    CatchupReplyCard(QString messageId, CatchupDraftPayload payload, Callbacks callbacks,
                     std::optional<CatchupContextRegistry::Loader> loadEarlier, QWidget *parent = nullptr);

    const QString &messageId() const { return m_messageId; }
    const CatchupDraftPayload &payload() const { return m_payload; }
    // A changed draft of the same message: the texts follow, the working state stays.
    void setPayload(const CatchupDraftPayload &payload);
    bool isBusy() const { return m_busy; }

private:
    void build();
    void refreshTexts();
    void refreshEarlier();
    void showError(const QString &text);
    void setBusy(bool busy);
    void runFlag(QCoro::Task<bool> task, QString failure);
    void showMoreEarlier();

    QString m_messageId;
    CatchupDraftPayload m_payload;
    Callbacks m_callbacks;
    std::optional<CatchupContextRegistry::Loader> m_loadEarlier;
    CatchupEarlierPager m_pager;
    bool m_busy = false;
    bool m_editing = false;

    QLabel *m_header = nullptr;
    QLabel *m_tag = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_inbound = nullptr;
    QLabel *m_earlier = nullptr;
    QPushButton *m_earlierToggle = nullptr;
    QPlainTextEdit *m_draft = nullptr;
    QWidget *m_options = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_regenerate = nullptr;
    QPushButton *m_showLess = nullptr;
    QLabel *m_error = nullptr;
};

// A sent or skipped draft at the bottom of the screen, with its undo.
class CatchupDoneCard final : public QFrame
{
    Q_OBJECT

public:
    CatchupDoneCard(QString messageId, const CatchupDraftPayload &payload, std::function<void()> onUndo,
                    QWidget *parent = nullptr);
    const QString &messageId() const { return m_messageId; }

private:
    QString m_messageId;
};

} // namespace quillstead
