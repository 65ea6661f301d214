#pragma once

// What a message row shows as its body, by kind: one factory per kind. A kind whose card has not been
// built yet is listed in placeholderKinds and gets a placeholder card in the card frame.

#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Thread/AttachmentPreview.h"
#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Model/ChatSession.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class CardActions;
class CardServices;

struct MessageBodyInputs
{
    const ChatMessage &message;
    const ChatSession &thread;
    // The row's text body and text bubble.
    std::function<QWidget *(QWidget *parent)> textBody;
    std::function<QWidget *(const QString &text, QWidget *parent)> textBubble;
    // What the cards ask of the chat; null where no chat is bound (the cards then offer no action).
    CardActions *cards = nullptr;
    // What the cards read from outside the chat; null: none (NullCardServices).
    std::shared_ptr<CardServices> cardServices;
    // Where a card's attachment (a purchase's proof screenshot) comes from.
    AttachmentSource attachments = {};
};

namespace MessageBodyDispatch {

inline constexpr std::size_t kindCount = 26;
// Returns null when the message has no body content.
using Factory = QWidget *(*)(const MessageBodyInputs &inputs, QWidget *parent);

// The kinds drawn as the placeholder card, having no view of their own: none at present. A new kind
// goes here until its card is built; every other kind must have its view in the table.
inline constexpr std::array<MessageKind, 0> placeholderKinds{};

const std::array<Factory, kindCount> &factories();
// The calendar, reminder, scheduled-job, task and delegation cards (ScheduleCardDispatch.cpp).
void addScheduleCards(std::array<Factory, kindCount> &table);
// The approval, hand-off, vault, purchase, Drive, Linear, save-skill, connect, integration write and
// context-gather cards (ApprovalCardDispatch.cpp).
void addApprovalCards(std::array<Factory, kindCount> &table);
QWidget *bodyContent(const MessageBodyInputs &inputs, QWidget *parent);

// The icon and hue a kind's cards are drawn in, and whether they head with a tinted band.
struct KindLook
{
    const char *icon;
    const QColor &(*hue)();
    bool banded = false;
    // Drawn instead of the symbol, for a card that heads with its service's own mark.
    std::optional<BrandGlyph> brand = std::nullopt;
};
KindLook lookOf(MessageKind kind);

// The placeholder: an eyebrow naming the kind, its payload's status.
QWidget *placeholderCard(const ChatMessage &message, QWidget *parent);
// The placeholder as the table's entry for the kinds in placeholderKinds.
QWidget *placeholder(const MessageBodyInputs &inputs, QWidget *parent);
// "pending", "applied"…, "no payload" or "unreadable payload".
QString payloadStatusText(const ChatMessage &message);

} // namespace MessageBodyDispatch

// A user's automatic resume message: a capsule with its first line that opens to the whole text.
class SteeringChipRow : public QWidget
{
    Q_OBJECT
public:
    explicit SteeringChipRow(const QString &body, QWidget *parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QString chipText() const;

private:
    QAbstractButton *m_chip;
    QLabel *m_chipLabel;
    QLabel *m_chevron;
    QLabel *m_panel;
};

} // namespace quillstead
