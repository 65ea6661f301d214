/*
 * Fills a menu bar with an application menu and a help menu and connects each entry to its action.
 * Every connection uses the bar as its context object, so the handlers end with the bar and may
 * hold a reference to it. Entries that need the main window bring it forward first and then show
 * their dialog or sheet.
 */
#include "app/Main/AppMenuBar.h"

#include "app/Main/AboutDialog.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "ui/MenuText.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace quillstead {

std::optional<QUrl> AppMenuBar::helpURL()
{
    return SupportLinks::webURL(SupportLinks::webBase(), QStringLiteral("/help"));
}

void AppMenuBar::install(QMenuBar &bar, std::function<void()> showHelpSheet, const std::optional<QString> &supportEmail)
{
    QMenu *ondi = bar.addMenu(QStringLiteral("Ondi"));
    ondi->setObjectName(QStringLiteral("appMenu"));
    QAction *about = ondi->addAction(QStringLiteral("About Ondi"));
    about->setObjectName(QStringLiteral("aboutAction"));
    QObject::connect(about, &QAction::triggered, &bar, [&bar] {
        // The main window comes up first, as the dialog is then presented with the bar's window as
        // its parent.
        MainWindowOpener::openMain();
        AboutDialog::present(bar.window());
    });
    QAction *diagnostics = ondi->addAction(QStringLiteral("Diagnostics…"));
    diagnostics->setObjectName(QStringLiteral("diagnosticsAction"));
    QObject::connect(diagnostics, &QAction::triggered, &bar, [] { MainWindowOpener::openDiagnostics(); });

    QMenu *help = bar.addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction *page = help->addAction(QStringLiteral("Ondi Help"));
    QObject::connect(page, &QAction::triggered, &bar, [] {
        // The address is asked for at each click; when there is none, the click does nothing.
        if (const auto url = helpURL())
            SupportLinks::open(*url);
    });
    // Only with a mailbox to write to.
    if (const std::optional<QUrl> mailURL = SupportLinks::supportMailtoURL(supportEmail)) {
        // Unlike the help page, the mail address is worked out once during install and copied into
        // the handler.
        QAction *mail = help->addAction(QStringLiteral("Email Support…"));
        mail->setObjectName(QStringLiteral("emailSupportAction"));
        QObject::connect(mail, &QAction::triggered, &bar, [url = *mailURL] { SupportLinks::open(url); });
    }
    help->addSeparator();
    // In a menu text a single ampersand marks the next character as the mnemonic and is not drawn,
    // hence the escaping.
    QAction *feedback = help->addAction(MenuText::escaped(QStringLiteral("Help & Feedback…")));
    QObject::connect(feedback, &QAction::triggered, &bar, [showHelpSheet = std::move(showHelpSheet)] {
        MainWindowOpener::openMain();
        showHelpSheet();
    });

    // F10 opens the first menu, as the desktop's other programs do (Alt alone only focuses the bar).
    auto *openFirst = new QShortcut(QKeySequence(Qt::Key_F10), &bar); // parent: the bar
    // The key works while the window holding the bar is active, not from the application's other
    // windows.
    openFirst->setContext(Qt::WindowShortcut);
    QObject::connect(openFirst, &QShortcut::activated, &bar, [&bar, ondi] { bar.setActiveAction(ondi->menuAction()); });
}

} // namespace quillstead
