#pragma once

// A draft that is no longer pending, as one line at the bottom of the catch-up screen: a sent reply
// with its check badge, or a skipped one with its Undo. It holds no state; Undo only calls back.

#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace quillstead {

class CatchupDoneCard final : public QFrame
{
    Q_OBJECT

public:
    CatchupDoneCard(QString messageId, const CatchupDraftPayload &payload, std::function<void()> onUndo,
                    QWidget *parent = nullptr);

    const QString &messageId() const { return m_messageId; }
    bool isSent() const { return m_sent; }
    QLabel *title() const { return m_title; }
    QLabel *detail() const { return m_detail; }
    // None for a sent reply.
    QPushButton *undoButton() const { return m_undo; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_messageId;
    bool m_sent = false;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    QPushButton *m_undo = nullptr;
};

} // namespace quillstead
