#include "app/Services/Diagnostics/SupportLinks.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/AppVersion.h"

#include <QDesktopServices>
#include <QSysInfo>

namespace quillstead::SupportLinks {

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
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

QList<TextRun> agreeText(const QString &prefix, const QString &webBase)
{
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

QString supportEmail()
{
    return QStringLiteral(QUILLSTEAD_SUPPORT_EMAIL);
}

QString diagnosticFooter(const QString &shortVersion, const QString &build, const QString &osVersion)
{
    return QStringLiteral("\n\n—\nApp: Ondi ") + shortVersion + QStringLiteral(" (") + build + QStringLiteral(")\nOS: ")
        + osVersion;
}

namespace {

// A mail to support with the subject and, when there is one, the body; none when it does not parse.
std::optional<QUrl> supportMail(const QString &subject, const QString &body)
{
    QString text
        = QStringLiteral("mailto:") + supportEmail() + QStringLiteral("?subject=") + percentEncodeComponent(subject);
    if (!body.isEmpty())
        text += QStringLiteral("&body=") + percentEncodeComponent(body);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString currentFooter()
{
    return diagnosticFooter(AppVersion::shortVersion(), AppVersion::buildNumber(), currentOSVersion());
}

} // namespace

std::optional<QUrl> setupHelpMailtoURL(const QString &step, const QString &error)
{
    return supportMail(QStringLiteral("Ondi setup help"),
                       QStringLiteral("Step: ") + step + QStringLiteral("\nError: ") + error + currentFooter());
}

std::optional<QUrl> supportMailtoURL()
{
    return supportMail(QStringLiteral("Ondi support"), currentFooter());
}

bool open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace quillstead::SupportLinks
