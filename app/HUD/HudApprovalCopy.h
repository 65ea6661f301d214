#pragma once

#include "app/Coordinator/HudApprovalRequest.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead::HudApprovalCopy {

// The look of one text of the approval card.
enum class Style {
    label,
    title,
    separatorDot,
    trailer,
    mainText,
    noteText,
    detailText,
    mailSubject,
    mailBody,
    signatureCaption,
    signatureText,
};
// fixed: never wrapped; wrapping: wraps at its ideal height; leading: aligned to the leading edge.
enum class Fit { none, fixed, wrapping, leading };

struct Piece
{
    QString text;
    Style style = Style::label;
    Fit fit = Fit::none;
    int lineLimit = 0; // 0: none
    bool selectable = false;
    bool operator==(const Piece &) const = default;
};

struct Headline
{
    QList<Piece> pieces;
    bool centred = false; // else aligned on the first baseline
};

// One element of a body: a text, the booking preview or the Slack message.
struct BodyElement
{
    enum class Kind { text, bookingPreview, slackMessage, signature };
    Kind kind = Kind::text;
    Piece piece;                      // text; the signature's text
    QString token;                    // bookingPreview
    std::optional<QString> firstName; // bookingPreview
    bool operator==(const BodyElement &) const = default;
};

struct Body
{
    QList<BodyElement> elements;
    int spacing = 6;
};

QString iconSymbol(const HudApprovalRequest &request);
QColor iconBackground(const HudApprovalRequest &request);
QColor iconForeground(const HudApprovalRequest &request);
bool usesLinearGlyph(const HudApprovalRequest &request);

QString channelWord(ThreadChannel channel);
QString delegationSymbol(ThreadChannel channel);
QString driveSymbol(const QString &actionLabel);

Headline headline(const HudApprovalRequest &request);
QString hintText(const HudApprovalRequest &request);
Body body(const HudApprovalRequest &request);

// The token of the first booking link in a text; none without a link or with an empty token.
std::optional<QString> tokenFromURL(const QString &text);
// A mail recipient label without its one leading "Reply to " or "To " ("Reply to Oskar Brandt" gives
// "Oskar Brandt").
QString recipientName(const QString &label);
// The first name in a mail recipient label ("Reply to Oskar Brandt · Email" gives "Oskar").
std::optional<QString> firstName(const QString &label);
// "1 message", "4 messages", or "Entire conversation" without a count.
QString messageCount(std::optional<int> count);

} // namespace quillstead::HudApprovalCopy
