#pragma once

// The capsule standing for a message of kind sent: to whom a draft was delivered, on which channel
// and when, behind a check-mark badge. No actions.

#include "app/Main/Thread/MessageCard.h"

#include <QLocale>
#include <QTimeZone>

class QLabel;

namespace quillstead {

class SentPill final : public MessageCard
{
    Q_OBJECT

public:
    explicit SentPill(const ChatMessage &message, QWidget *parent = nullptr);

    // "Delivered to <recipient> · <channel> · <h:mm AM>", or "Delivered" without a readable payload.
    static QString label(const ChatMessage &message, const QLocale &locale, const QTimeZone &zone);
    QString text() const;

    void setMessage(const ChatMessage &message, const ChatSession &thread) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
};

} // namespace quillstead
