#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace quillstead {

// The ways to reach the makers outside the feedback sheet: the setup-help mail, the agreement
// sentence with its terms and privacy links, pages of the public web site, and the footer that
// support mails end with.
namespace SupportLinks {

// One run of a sentence; a run with a link shows as a link.
struct TextRun
{
    QString text;
    std::optional<QUrl> link;

    bool operator==(const TextRun &other) const = default;
};

// The characters left unescaped in a mailto query component; all else is percent-encoded UTF-8.
inline constexpr char componentAllowed[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()";
QString percentEncodeComponent(const QString &text);

// The "WEB_BASE_URL" setting, trimmed; empty when missing.
QString webBase();
// base + path (trailing slashes of the base removed); nothing when the base is blank, a
// placeholder, or the result does not parse.
std::optional<QUrl> webURL(const QString &webBase, const QString &path);

// "<prefix> Terms of Service and Privacy Policy." with the two links (unlinked without a web base).
QList<TextRun> agreeText(const QString &prefix, const QString &webBase);
// The runs as rich text for a label that opens links externally.
QString toHtml(const QList<TextRun> &runs);

// The running system's name and version ("Debian GNU/Linux 12 (bookworm)").
QString currentOSVersion();
// The support mailbox the build names (QUILLSTEAD_SUPPORT_EMAIL); none when it names none, and then
// every line, link and menu item that would show it is left out.
std::optional<QString> supportEmail();
QString diagnosticFooter(const QString &shortVersion, const QString &build, const QString &osVersion);
// "mailto:<address>?subject=<subject>[&body=<body>]" (components encoded); none without an address
// or when it does not parse.
std::optional<QUrl> mailtoURL(const std::optional<QString> &address, const QString &subject, const QString &body);
// The setup-help mail to `address` naming the step and its error; none without an address.
std::optional<QUrl> setupHelpMailtoURL(const std::optional<QString> &address, const QString &step,
                                       const QString &error);
// "mailto:<support>?subject=Ondi support&body=<diagnostic footer>"; none without an address.
std::optional<QUrl> supportMailtoURL(const std::optional<QString> &address);
std::optional<QUrl> supportMailtoURL();

// Hands a mailto or web link to the desktop's default handler; false when none took it.
bool open(const QUrl &url);

} // namespace SupportLinks

} // namespace quillstead
