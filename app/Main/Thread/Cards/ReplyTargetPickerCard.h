#pragma once

// The question which conversation a reply goes to: one row per candidate thread (Gmail or Slack,
// with its contact, subject or preview, and how long ago its last message came) and "None of
// these". A long list shows its first rows and a button for more. A pick or a dismissal goes
// through the card actions; the card redraws from the message.

#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Chat/Payloads/ReplyTargetPickerPayload.h"

#include <QLocale>
#include <QTimeZone>

namespace quillstead {

class ReplyTargetPickerCard final : public RedrawnCard
{
    Q_OBJECT

public:
    ReplyTargetPickerCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    // "3 hr. ago" for an internet date-time with or without a fraction; none when it does not parse.
    static std::optional<QString> relativeTime(const std::optional<QString> &iso, const QDateTime &now,
                                               const QLocale &locale, const QTimeZone &zone);

    // The candidate rows shown, in payload order.
    QList<QAbstractButton *> rows() const;
    QAbstractButton *noneButton() const { return m_none; }

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<ReplyTargetPickerPayload> payload() const;

    QPointer<QAbstractButton> m_none;
    int m_pagesAdded = 0;
};

} // namespace quillstead
