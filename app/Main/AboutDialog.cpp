/*
 * Builds a fixed-size dialog with the product name, the version and one rich text label of links,
 * and keeps at most one shared instance of it on screen. credits() composes the label as text runs
 * with optional addresses, the constructor turns them into HTML, and a click goes back out through
 * SupportLinks. present() is the entry that creates, reuses and raises the shared dialog.
 */
#include "app/Main/AboutDialog.h"

#include "core/Services/Diagnostics/AppVersion.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quillstead {

QList<SupportLinks::TextRun> AboutDialog::credits(const std::optional<QString> &supportEmail, const QString &webBase)
{
    const QString dot = QStringLiteral(" · ");
    QList<SupportLinks::TextRun> runs;
    // The line break belongs to the support line, so without an address the runs start directly at
    // "Help center" and no blank line is left above it.
    if (supportEmail) {
        runs << SupportLinks::TextRun{QStringLiteral("Support: "), std::nullopt}
             << SupportLinks::TextRun{*supportEmail, SupportLinks::supportMailtoURL(supportEmail)}
             << SupportLinks::TextRun{QStringLiteral("\n"), std::nullopt};
    }
    runs << SupportLinks::TextRun{QStringLiteral("Help center"), SupportLinks::webURL(webBase, QStringLiteral("/help"))}
         << SupportLinks::TextRun{dot, std::nullopt}
         << SupportLinks::TextRun{QStringLiteral("Privacy"), SupportLinks::webURL(webBase, QStringLiteral("/privacy"))}
         << SupportLinks::TextRun{dot, std::nullopt}
         << SupportLinks::TextRun{QStringLiteral("Terms"), SupportLinks::webURL(webBase, QStringLiteral("/terms"))};
    return runs;
}

AboutDialog::AboutDialog(const std::optional<QString> &supportEmail, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("About Ondi"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 28, 32, 24);
    column->setSpacing(8);
    // The dialog takes the size its contents ask for and the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    QLabel *name = textLabel(AppVersion::productNameWithBuild(false), AppFont::geist(16, QFont::DemiBold),
                             AppColor::fg(), QStringLiteral("aboutName"), this);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    QLabel *version
        = textLabel(QStringLiteral("Version %1 (%2)").arg(AppVersion::shortVersion(), AppVersion::buildNumber()),
                    AppFont::system(11), AppColor::muted(), QStringLiteral("aboutVersion"), this);
    version->setAlignment(Qt::AlignHCenter);
    column->addWidget(version);
    column->addSpacing(8);

    auto *creditsLabel = new QLabel(this);
    creditsLabel->setObjectName(QStringLiteral("aboutCredits"));
    creditsLabel->setTextFormat(Qt::RichText);
    creditsLabel->setAlignment(Qt::AlignHCenter);
    creditsLabel->setFont(AppFont::system(11));
    creditsLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppColor::muted().name()));
    // Rich text would collapse the bare line break from credits() into a space, so it is replaced
    // by a break tag after the HTML is made.
    creditsLabel->setText(QStringLiteral("<div style=\"line-height: 140%\">")
                          + SupportLinks::toHtml(credits(supportEmail, SupportLinks::webBase()))
                                .replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                          + QStringLiteral("</div>"));
    creditsLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With external links on, the label would open them itself and not emit linkActivated, and the
    // connection below would never run.
    creditsLabel->setOpenExternalLinks(false);
    connect(creditsLabel, &QLabel::linkActivated, this, [](const QString &link) { SupportLinks::open(QUrl(link)); });
    column->addWidget(creditsLabel);
}

void AboutDialog::present(QWidget *parent)
{
    // Closing the dialog deletes it, and the QPointer then turns null, so the next call builds a
    // new one. While a dialog exists, the parent passed by a later call is not used.
    static QPointer<AboutDialog> dialog;
    if (!dialog) {
        dialog = new AboutDialog(SupportLinks::supportEmail(), parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace quillstead
