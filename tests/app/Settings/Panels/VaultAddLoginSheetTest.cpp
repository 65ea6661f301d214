/*
 * Checks how typed login details become what is saved, and how the sheet behaves during and after
 * a save. The rules are tested alone over a table of inputs, while the sheet is driven through its
 * fields and buttons with a ScriptedSave as its save action. That action records the call and
 * answers with an error text, or with nothing for success. The answer comes from a coroutine, so a
 * test waits with settled() before it reads the outcome. The ScriptedSave has to outlive a running
 * save, which reaches it through a plain pointer.
 */
#include "app/Settings/Panels/VaultAddLoginSheet.h"
#include "app/Settings/Panels/VaultAddLoginRules.h"
#include "core/Services/Async/Async.h"
#include "tests/support/QtPrinters.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Login = VaultAddLoginRules::Login;

TEST(VaultAddLoginRulesTest, WhatIsHandedOverOrNothing)
{
    // The two keys sit on the limits of the accepted length: 16 and 64 characters pass, 15 and 65
    // are refused.
    const QString key16 = QStringLiteral("ABCDEFGHIJKLMN23");
    const QString key64 = QString(QStringLiteral("A")).repeated(64);
    // An unset login means that nothing at all may be handed over: one bad field refuses the whole
    // entry.
    struct Row
    {
        const char *name;
        QString site, username, password, totp;
        std::optional<Login> login;
    };
    // Leaving out the last argument means no key, which is not the same as an empty key.
    const auto ok
        = [](const char *site, const char *user, const char *password, std::optional<QString> totp = std::nullopt) {
              return std::optional<Login>(Login{QString::fromUtf8(site), QString::fromUtf8(user),
                                                QString::fromUtf8(password), std::move(totp)});
          };
    // A port is dropped if the site has a scheme but refuses the site if it has none. User name
    // and key are trimmed but the password is not, since blanks may belong to it: three blanks
    // pass as a password and fail as a user name.
    const Row rows[] = {
        {"scheme, capitals and path give the bare host", "https://Shop.Example.com/cart?x=1", "sam", "pw", "",
         ok("shop.example.com", "sam", "pw")},
        {"a path without scheme is cut", "shop.example.com/login", "sam", "pw", "",
         ok("shop.example.com", "sam", "pw")},
        {"a port without scheme is refused", "shop.example.com:8443", "sam", "pw", "", std::nullopt},
        {"a port with scheme goes with the host", "https://shop.example.com:8443/", "sam", "pw", "",
         ok("shop.example.com", "sam", "pw")},
        {"two dots in a row are refused", "shop..example.com", "sam", "pw", "", std::nullopt},
        {"three characters without a dot pass", "abc", "sam", "pw", "", ok("abc", "sam", "pw")},
        {"a blank user name is refused", "abc", "   ", "pw", "", std::nullopt},
        {"the user name is trimmed, its case kept", "abc", "  Sam@X.com ", "pw", "", ok("abc", "Sam@X.com", "pw")},
        {"an empty password is refused", "abc", "sam", "", "", std::nullopt},
        {"a blank password passes unchanged", "abc", "sam", "   ", "", ok("abc", "sam", "   ")},
        {"a blank key is no key", "abc", "sam", "pw", "   ", ok("abc", "sam", "pw")},
        {"a key is trimmed and upper-cased", "abc", "sam", "pw", " abcdefghijklmn23 ", ok("abc", "sam", "pw", key16)},
        {"blanks inside a key are refused", "abc", "sam", "pw", "ABCDEFGH IJKLMN23", std::nullopt},
        {"fill characters are refused", "abc", "sam", "pw", "ABCDEFGHIJKLMN23==", std::nullopt},
        {"0, 1, 8 and 9 are refused", "abc", "sam", "pw", "ABCDEFGHIJKLMN18", std::nullopt},
        {"15 characters are too few", "abc", "sam", "pw", "ABCDEFGHIJKLMN2", std::nullopt},
        {"64 characters pass", "abc", "sam", "pw", key64, ok("abc", "sam", "pw", key64)},
        {"65 characters are too many", "abc", "sam", "pw", key64 + QLatin1Char('A'), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(VaultAddLoginRules::prepared(row.site, row.username, row.password, row.totp), row.login) << row.name;
}

struct Call
{
    QString site, username, password;
    std::optional<QString> totp;
};

// A save action that answers what the test sets, once released.
struct ScriptedSave
{
    QList<Call> calls;
    // Unset stands for success; a text is the failure that the sheet has to show.
    std::optional<QString> answer;
    // Set to false, it keeps the save running, so the sheet can be examined while it waits.
    bool released = true;

    VaultAddLoginSheet::SaveAction action()
    {
        // This lambda is not a coroutine itself. A coroutine lambda reads its captures from the
        // closure object, which may be gone when it resumes; respond() takes the pointer as a
        // parameter, which is kept in the coroutine's own frame.
        return [this](QString site, QString username, QString password, std::optional<QString> totp) {
            calls.append({site, username, password, totp});
            return respond(this);
        };
    }
    static QCoro::Task<std::optional<QString>> respond(ScriptedSave *self)
    {
        // Awaiting the sleep leaves the event loop running, so the test can go on and set
        // released. The answer is read after that, so it may still be changed while the save
        // waits.
        while (!self->released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return self->answer;
    }
};

// No detached task left means that the save's answer has been dealt with. The count isn't tied to
// one sheet, so a task left over from elsewhere would make this wait and return false after five
// seconds.
bool settled()
{
    return QTest::qWaitFor([] { return detachedTasksRunning() == 0; }, 5000);
}

TEST(VaultAddLoginSheetTest, SavingDisablesEverythingAndAFailureKeepsTheFieldsWithTheActionsText)
{
    ScriptedSave save;
    VaultAddLoginSheet sheet(save.action());
    sheet.show();
    EXPECT_EQ(sheet.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(sheet.totpField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_FALSE(sheet.totpField()->isVisible());

    sheet.siteField()->setText(QStringLiteral("bank.example.com"));
    sheet.usernameField()->setText(QStringLiteral("sam"));
    sheet.passwordField()->setText(QStringLiteral("s3cret"));
    sheet.totpDisclosure()->click();
    // This key has 15 characters, one too few. The next one has 16, and its small letters do no
    // harm because the key is upper-cased when it is handed over.
    sheet.totpField()->setText(QStringLiteral("abcdefghijklmn2"));
    EXPECT_FALSE(sheet.saveButton()->isEnabled()) << "a malformed key keeps Save disabled";
    sheet.totpField()->setText(QStringLiteral("abcdefghijklmn23"));
    sheet.totpDisclosure()->click();
    EXPECT_FALSE(sheet.totpField()->isVisible());
    EXPECT_TRUE(sheet.saveButton()->isEnabled());

    // The save has to be blocked before the click, or it could finish before the disabled controls
    // are checked.
    save.released = false;
    save.answer = QStringLiteral("Vault request failed (500).");
    sheet.saveButton()->click();
    EXPECT_EQ(sheet.saveButton()->text(), QStringLiteral("Saving\u2026"));
    for (QWidget *control :
         std::initializer_list<QWidget *>{sheet.siteField(), sheet.usernameField(), sheet.passwordField(),
                                          sheet.totpField(), sheet.cancelButton(), sheet.saveButton()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // QDialog calls reject() for the Escape key, so this covers leaving by keyboard while Cancel
    // is disabled.
    sheet.reject();
    EXPECT_TRUE(sheet.isVisible()) << "nothing abandons a running save";
    save.released = true;
    ASSERT_TRUE(settled());
    // Must hold before calls[0] is read, and shows that the attempt to leave started no second
    // save.
    ASSERT_EQ(save.calls.size(), 1);
    EXPECT_EQ(save.calls[0].totp, QStringLiteral("ABCDEFGHIJKLMN23")) << "a hidden key is still sent";
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.errorLine()->text(), QStringLiteral("Vault request failed (500)."));
    EXPECT_TRUE(sheet.errorLine()->isVisible());
    EXPECT_EQ(sheet.passwordField()->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(sheet.saveButton()->text(), QStringLiteral("Save login"));

    // The second try now succeeds with the fields as they were left, so the user needn't type
    // anything again.
    save.answer.reset();
    sheet.saveButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The sheet object lives on after it closes, so the password and the key must not stay in its
    // fields. The site is no secret and is kept.
    EXPECT_TRUE(sheet.passwordField()->text().isEmpty());
    EXPECT_TRUE(sheet.totpField()->text().isEmpty());
    EXPECT_EQ(sheet.siteField()->text(), QStringLiteral("bank.example.com"));
}

TEST(VaultAddLoginSheetTest, CancelEmptiesTheSecretsOnly)
{
    ScriptedSave save;
    VaultAddLoginSheet sheet(save.action());
    sheet.show();
    sheet.siteField()->setText(QStringLiteral("bank.example.com"));
    sheet.usernameField()->setText(QStringLiteral("sam"));
    sheet.passwordField()->setText(QStringLiteral("s3cret"));
    // The key is set without opening its disclosure, so Cancel has to empty a hidden field too.
    sheet.totpField()->setText(QStringLiteral("ABCDEFGHIJKLMN23"));
    sheet.cancelButton()->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(save.calls.isEmpty());
    EXPECT_TRUE(sheet.passwordField()->text().isEmpty());
    EXPECT_TRUE(sheet.totpField()->text().isEmpty());
    EXPECT_EQ(sheet.usernameField()->text(), QStringLiteral("sam"));
}

} // namespace
} // namespace quillstead
