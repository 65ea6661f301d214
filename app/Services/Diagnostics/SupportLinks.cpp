/*
 * Builds the links and texts through which a user reaches support or the legal pages, and hands a
 * finished link to the desktop. Web links come from webURL(), which agreeText() uses for its runs
 * and toHtml() turns into markup. Mail links all pass through mailtoURL(), with a footer naming
 * the version and system added by its callers. A missing address or an unusable base yields no
 * link instead of an error, so callers must handle an empty optional.
 */
#include "app/Services/Diagnostics/SupportLinks.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/AppVersion.h"

#include <QDesktopServices>
#include <QSysInfo>

#ifndef QUILLSTEAD_SUPPORT_EMAIL
#define QUILLSTEAD_SUPPORT_EMAIL ""
#endif

namespace quillstead::SupportLinks {

// Escaping keeps user text from breaking the query: "a b&c" becomes "a%20b%26c", so the ampersand
// cannot start a new field.
QString percentEncodeComponent(const QString &text)
{
    // Qt leaves A-Z a-z 0-9 - . _ ~ alone; the rest of the allowed set is excluded by hand.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!*'()"));
}

QString webBase()
{
    return AppConfig::shared().raw(AppConfig::WebBaseUrl).value_or(QString()).trimmed();
}

std::optional<QUrl> webURL(const QString &webBase, const QString &path)
{
    if (AppConfig::isPlaceholder(webBase))
        return std::nullopt;
    QString base = webBase.trimmed();
    // The path brings its own leading slash, so a base ending in two slashes still gives a single
    // one before "terms".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + path, QUrl::StrictMode);
    // A text without a scheme can still parse as a valid relative URL, which a desktop handler
    // could not open as a web page, so the scheme is checked separately.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

QList<TextRun> agreeText(const QString &prefix, const QString &webBase)
{
    // The spaces belong to the unlinked runs, so the links are not underlined beyond their words.
    // Without a usable base the sentence reads the same, just without links.
    return {
        {prefix + QLatin1Char(' '), std::nullopt},
        {QStringLiteral("Terms of Service"), webURL(webBase, QStringLiteral("/terms"))},
        {QStringLiteral(" and "), std::nullopt},
        {QStringLiteral("Privacy Policy"), webURL(webBase, QStringLiteral("/privacy"))},
        {QStringLiteral("."), std::nullopt},
    };
}

QString toHtml(const QList<TextRun> &runs)
{
    QString html;
    for (const TextRun &run : runs) {
        if (run.link) {
            // Both values go into one arg() call, which replaces the markers in a single pass.
            // With chained calls a "%20" inside the encoded URL could be taken for a marker.
            // Escaping also covers quotes, which would otherwise end the attribute.
            html += QStringLiteral("<a href=\"%1\">%2</a>")
                        .arg(QString::fromUtf8(run.link->toEncoded()).toHtmlEscaped(), run.text.toHtmlEscaped());
        } else {
            html += run.text.toHtmlEscaped();
        }
    }
    return html;
}

QString currentOSVersion()
{
    return QSysInfo::prettyProductName();
}

std::optional<QString> supportEmail()
{
    const QString address = QStringLiteral(QUILLSTEAD_SUPPORT_EMAIL).trimmed();
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

QString diagnosticFooter(const QString &shortVersion, const QString &build, const QString &osVersion)
{
    // Starts with a blank line and a dash to set it apart from whatever text precedes it in the
    // mail.
    return QStringLiteral("\n\n—\nApp: Ondi ") + shortVersion + QStringLiteral(" (") + build + QStringLiteral(")\nOS: ")
        + osVersion;
}

std::optional<QUrl> mailtoURL(const std::optional<QString> &address, const QString &subject, const QString &body)
{
    if (!address)
        return std::nullopt;
    QString text = QStringLiteral("mailto:") + *address + QStringLiteral("?subject=") + percentEncodeComponent(subject);
    // An empty body leaves the field out altogether.
    if (!body.isEmpty())
        text += QStringLiteral("&body=") + percentEncodeComponent(body);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

namespace {

QString currentFooter()
{
    return diagnosticFooter(AppVersion::shortVersion(), AppVersion::buildNumber(), currentOSVersion());
}

} // namespace

std::optional<QUrl> setupHelpMailtoURL(const std::optional<QString> &address, const QString &step, const QString &error)
{
    return mailtoURL(address, QStringLiteral("Ondi setup help"),
                     QStringLiteral("Step: ") + step + QStringLiteral("\nError: ") + error + currentFooter());
}

std::optional<QUrl> supportMailtoURL(const std::optional<QString> &address)
{
    return mailtoURL(address, QStringLiteral("Ondi support"), currentFooter());
}

std::optional<QUrl> supportMailtoURL()
{
    return supportMailtoURL(supportEmail());
}

bool open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace quillstead::SupportLinks
