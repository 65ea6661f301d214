/*
 * Turns the driver's answers into message boxes. run() connects to the three possible answers
 * before it starts the check, so an answer given during startCheck() is still caught. Each handler
 * ignores answers that the user did not ask for and passes the others to one shared closure, which
 * shows the first and ends the connections.
 */
#include "app/MenuBar/UpdateCheckDialog.h"

#include "core/Services/Diagnostics/AppVersion.h"
#include "platform/Updates/UpdateDriver.h"

#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace quillstead {

UpdateCheckDialog::Outcome UpdateCheckDialog::updateFound(const UpdateRelease &release)
{
    // The version and address are escaped because the box renders rich text. Both go into one
    // arg() call, so a % sequence inside the version is not taken for a placeholder.
    return {QStringLiteral("Update available"),
            QStringLiteral("Ondi %1 is available.<br><a href=\"%2\">Download it</a>")
                .arg(release.version.toHtmlEscaped(), release.url.toString(QUrl::FullyEncoded).toHtmlEscaped())};
}

UpdateCheckDialog::Outcome UpdateCheckDialog::noUpdate(const QString &currentVersion)
{
    return {QStringLiteral("You're up to date"),
            QStringLiteral("Ondi %1 is the newest version.").arg(currentVersion.toHtmlEscaped())};
}

UpdateCheckDialog::Outcome UpdateCheckDialog::failed(const QString &message)
{
    return {QStringLiteral("Couldn't check for updates"),
            QStringLiteral("Ondi couldn't check for updates: %1").arg(message.toHtmlEscaped())};
}

void UpdateCheckDialog::run(UpdateDriver &driver, const std::function<void()> &startCheck, QWidget *parent,
                            std::function<void(QMessageBox *)> shown)
{
    // One answer per check: the context ends the connections after the first.
    auto *context = new QObject(&driver);
    // The parent can be destroyed while the check runs; the box then opens without one.
    const QPointer<QWidget> owner(parent);
    auto answered = std::make_shared<bool>(false);
    auto show = [context, owner, shown, answered](const Outcome &outcome) {
        // deleteLater() leaves the connections alive until control returns to the event loop, so
        // this flag stops a second answer arriving before then.
        if (std::exchange(*answered, true))
            return;
        context->deleteLater();
        auto *box = new QMessageBox(QMessageBox::Information, outcome.title, outcome.text, QMessageBox::Ok, owner);
        box->setObjectName(QStringLiteral("updateCheckDialog"));
        box->setTextFormat(Qt::RichText);
        box->setTextInteractionFlags(Qt::TextBrowserInteraction);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        if (shown)
            shown(box);
    };
    QObject::connect(&driver, &UpdateDriver::updateFound, context,
                     [show](const UpdateRelease &release, bool userInitiated) {
                         if (userInitiated)
                             show(updateFound(release));
                     });
    QObject::connect(&driver, &UpdateDriver::noUpdateFound, context, [show](bool userInitiated) {
        if (userInitiated)
            show(noUpdate(AppVersion::shortVersion()));
    });
    QObject::connect(&driver, &UpdateDriver::checkFailed, context, [show](const QString &message, bool userInitiated) {
        if (userInitiated)
            show(failed(message));
    });
    startCheck();
}

} // namespace quillstead
