#pragma once

// An approved mail as bytes on the wire (RFC 5322 with MIME): the header block, a plain part and,
// with a signature, a style or booking chips, an HTML alternative. No header value can add a header
// or a recipient: To and each Cc are exactly one bare address and In-Reply-To/References one message id
// (otherwise nothing is built), and a subject's line breaks and other controls become blanks. No line
// passes 998 octets: a longer header folds, a part with a longer line goes quoted-printable; a mail
// within the limits is written as it always was. Pure; any thread.

#include "core/Services/Config/PublicWebAddress.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead::MailComposition {

inline constexpr qsizetype maxLineOctets = 998;
// The font stack of the mail's HTML: the chips' wrapper, the footer and the booking card.
inline constexpr char sansFontStack[] = "-apple-system,BlinkMacSystemFont,'Segoe UI',Helvetica,Arial,sans-serif";

enum class HeaderField { to, cc, inReplyTo, references };
// "To", "Cc", "In-Reply-To", "References".
QString headerName(HeaderField field);

struct Draft
{
    QString to; // one bare address
    QStringList cc;
    QString subject;
    QString body; // plain text as the user approved it
    std::optional<QString> signatureHtml;
    std::optional<QString> inReplyTo;
    std::optional<QString> references;
    std::optional<QString> bookingChipsHtml; // present (even empty) makes the mail multipart
};

struct Options
{
    bool footerActive = false;
    QString styleCss;                // CSS declarations for the body block; may be empty
    std::optional<QString> boundary; // tests fix it; otherwise "=_Part_<seconds>_<random>"
    // The footer's link; without one the footer names no address.
    std::optional<QString> webAddress = PublicWebAddress::builtIn();
};

// One address and nothing else: one "@" with text on both sides, no white space, controls, ",", ";",
// ":", "<", ">", quotes, brackets or backslashes, and short enough for its header line.
bool isOneAddrSpec(const QString &text);
// One message id: "<id>" or a bare id (wrapped when written), no white space, controls or further
// angle brackets, short enough for its header line.
bool isOneMsgId(const QString &text);
// The first header value that would add a header or a recipient; empty In-Reply-To/References are
// left out of the mail and so are fine.
std::optional<HeaderField> firstInvalidHeader(const Draft &draft);

// Every run of line breaks and other controls (C0, DEL, C1, U+2028, U+2029) as one blank.
QString subjectWithoutControls(const QString &subject);
// The subject as its header value: ASCII as it is, anything else one "=?UTF-8?B?…?=" word; a value
// whose line would pass the limit becomes encoded words of at most 75 characters, cut between
// characters, one per folded line.
QByteArray encodeSubject(const QString &subject);

// "Sent by Ondi (<web address>)", or "Sent by Ondi" without one; the product's own address when none
// is given.
QString footerLine(const std::optional<QString> &webAddress);
QString footerLine();
// The body without trailing white space and line breaks, one empty line, the footer line; the footer
// line alone when nothing is left.
QString appendFooter(const QString &body, const std::optional<QString> &webAddress);
QString appendFooter(const QString &body);

// The whole mail; nothing when firstInvalidHeader finds a value.
std::optional<QByteArray> buildRfc5322(const Draft &draft, const Options &options);

// Base64 in the URL-safe alphabet without "=" padding.
QByteArray base64Url(const QByteArray &bytes);
// Quoted-printable (RFC 2045) that decodes to exactly these bytes: CR LF pairs stay line breaks, a
// lone CR or LF is escaped; lines of at most 76 characters.
QByteArray quotedPrintable(QByteArrayView bytes);
void appendQuotedPrintable(QByteArray &out, QByteArrayView bytes);
// The longest run of octets without CR or LF.
qsizetype longestLine(QByteArrayView bytes);

} // namespace quillstead::MailComposition
