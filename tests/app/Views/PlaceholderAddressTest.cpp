/*
 * Gathers the strings that screens, menus, chat errors and mail texts show, and checks that
 * neither placeholder domain occurs in them. Each row pairs a name with a closure that builds its
 * object and returns its strings, so nothing is built until the loop reaches that row. The support
 * address is read once and shared by the rows that take it.
 */
#include "app/Chat/ChatErrorCopy.h"
#include "app/Main/AboutDialog.h"
#include "app/Main/AppMenuBar.h"
#include "app/Main/Diagnostics/DiagnosticsView.h"
#include "app/Main/Sidebar/FeedbackSheet.h"
#include "app/Main/UpdateRequiredView.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "app/Settings/Panels/AboutSettingsPanel.h"
#include "core/Actions/Mail/BookingChips.h"
#include "core/Actions/Mail/MailComposition.h"
#include "core/Chat/Transport/ChatStreamingClient.h"
#include "tests/support/ReadTexts.h"

#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;

namespace {

// An absent address becomes a null string, which contains neither domain, so a row can append an
// optional link without a branch.
QString text(const std::optional<QUrl> &url)
{
    return url ? url->toString() : QString();
}

// With the addresses this build was given (none unless a packager sets them), nothing a person reads
// or a mail carries names a placeholder domain.
TEST(PlaceholderAddress, NoBuiltInTextNamesOne)
{
    // The closures capture this by reference, so it has to stay in scope until the loop at the end
    // has run them.
    const std::optional<QString> support = SupportLinks::supportEmail();
    const struct
    {
        const char *name;
        // std::function gives lambdas with and without captures one type, so they fit in the same
        // table.
        std::function<QStringList()> texts;
    } rows[] = {
        {"onboarding chrome", [] { return test::readTexts(OnbWindow(1, 5, QStringLiteral("Sign in"), new QWidget)); }},
        {"About dialog", [&support] { return test::readTexts(AboutDialog(support)); }},
        {"About settings", [&support] { return test::readTexts(AboutSettingsPanel(support, [](const QUrl &) {})); }},
        {"diagnostics",
         [&support] {
             // The strings are collected while this status and the temporary view still exist, so
             // the returned list needs neither of them.
             FixedSpeechStatus status;
             return test::readTexts(DiagnosticsView(status, support))
                 << text(DiagnosticsRules::supportMailURL(support));
         }},
        {"help sheet, signed out", [&support] { return test::readTexts(FeedbackSheet(false, support)); }},
        {"help sheet, signed in", [&support] { return test::readTexts(FeedbackSheet(true, support)); }},
        {"update screen",
         [] {
             // The screen is told only whether a page exists, so the address itself is added to
             // the list separately.
             const std::optional<QUrl> page = ClientUpdateGate::downloadURL();
             return test::readTexts(UpdateRequiredView(page.has_value())) << text(page);
         }},
        {"menus",
         [&support] {
             QMenuBar bar;
             AppMenuBar::install(
                 bar, [] {}, support);
             QStringList items;
             // Each action on the bar has to carry a menu, because the entries are read through
             // that menu.
             for (QAction *menu : bar.actions())
                 for (QAction *action : menu->menu()->actions())
                     items << action->text();
             return items << text(SupportLinks::supportMailtoURL(support))
                          << text(SupportLinks::setupHelpMailtoURL(support, QStringLiteral("Sign in"),
                                                                   QStringLiteral("failed")));
         }},
        {"chat errors",
         [&support] {
             using StreamError = ChatStreamingClient::StreamError;
             return QStringList{ChatErrorCopy::userFacing(ChatErrorCopy::egressTokenUnavailable, support),
                                ChatErrorCopy::userFacing(QStringLiteral("boom"), support),
                                ChatErrorCopy::thrownError(StreamError(StreamError::Kind::noAssistant), support),
                                ChatErrorCopy::thrownError(StreamError::badResponse(500), support),
                                ChatErrorCopy::notSetUp(support)};
         }},
        {"mail footers and booking site",
         [] {
             MailComposition::Draft draft;
             // This domain is neither of the two searched for, so a hit in the built message can
             // only come from text the builder added.
             draft.to = QStringLiteral("marlo@example.com");
             draft.subject = QStringLiteral("Hi");
             draft.body = QStringLiteral("Hi");
             draft.bookingChipsHtml = QString();
             MailComposition::Options options;
             options.footerActive = true;
             return QStringList{MailComposition::footerLine(),
                                QString::fromUtf8(MailComposition::buildRfc5322(draft, options).value_or(QByteArray())),
                                BookingChips::bookingWebBase(std::nullopt)};
         }},
    };
    for (const auto &row : rows) {
        for (const QString &shown : row.texts()) {
            // The search takes a substring in any letter case, so a subdomain or a mail address at
            // Quillstead.Example counts too. EXPECT lets the loops go on, so one run reports each
            // offending string with its row.
            for (const char *placeholder : {"quillstead.invalid", "quillstead.example"})
                EXPECT_FALSE(shown.contains(QLatin1String(placeholder), Qt::CaseInsensitive))
                    << row.name << ": " << shown.toStdString();
        }
    }
}

} // namespace
