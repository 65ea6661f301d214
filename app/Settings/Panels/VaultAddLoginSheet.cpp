/*
 * Collects a site login in a modal dialog and passes it to the save action it was given. Edits of
 * the fields lead to refreshControls(), which asks canSave() whether Save may be pressed. save()
 * checks the input again, raises m_saving and starts runSave(), which awaits the action and either
 * shows its message or closes the dialog. m_saving is the shared lock: while it is set, a second
 * save and a cancel are both ignored.
 */
#include "app/Settings/Panels/VaultAddLoginSheet.h"

#include "app/Settings/Panels/PanelWidgets.h"
#include "app/Settings/Panels/VaultAddLoginRules.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/DisclosureButton.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Makes one input line. The placeholder doubles as the accessible name, so the field keeps a name
// for screen readers once text has replaced the placeholder.
QLineEdit *field(const QString &placeholder, const QString &objectName, bool secret, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    edit->setFont(AppFont::geistMono(12));
    if (secret) {
        edit->setEchoMode(QLineEdit::Password);
        // No menu: nothing offers to copy, select or reveal a secret.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    return edit;
}

} // namespace

VaultAddLoginSheet::VaultAddLoginSheet(SaveAction onSave, QWidget *parent)
    : QDialog(parent)
    , m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("vaultAddLoginSheet"));
    setWindowTitle(QStringLiteral("Add a login"));
    setModal(true);
    setFixedWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    // Made without a parent: the sheet adopts it when the header joins the column, which is the
    // sheet's own layout.
    header->addWidget(textLabel(QStringLiteral("Add a login"), AppFont::geist(15, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("vaultAddLoginTitle")));
    header->addWidget(PanelWidgets::wrapped(
        QStringLiteral("Stored encrypted on your account. Only Ondi's sign-in step can use it \u2014 no one can read "
                       "it back, including you."),
        12, AppColor::muted(), QStringLiteral("vaultAddLoginExplanation")));
    column->addLayout(header);

    auto *fields = new QVBoxLayout;
    fields->setSpacing(8);
    m_site = field(VaultAddLoginRules::sitePlaceholder, QStringLiteral("vaultAddLoginSite"), false, this);
    m_username = field(QStringLiteral("Username or email"), QStringLiteral("vaultAddLoginUsername"), false, this);
    m_password = field(QStringLiteral("Password"), QStringLiteral("vaultAddLoginPassword"), true, this);
    m_disclosure = new DisclosureButton(QStringLiteral("Has 2FA code?"), AppFont::geist(12), AppColor::muted(), this);
    m_disclosure->setObjectName(QStringLiteral("vaultAddLoginTotpDisclosure"));
    m_totp = field(QStringLiteral("TOTP secret (base32 setup key)"), QStringLiteral("vaultAddLoginTotp"), true, this);
    m_totp->setVisible(false);
    fields->addWidget(m_site);
    fields->addWidget(m_username);
    fields->addWidget(m_password);
    fields->addWidget(m_disclosure);
    fields->addSpacing(4);
    fields->addWidget(m_totp);
    column->addLayout(fields);

    m_error = PanelWidgets::wrapped(QString(), 11.5, AppColor::dangerFg(), QStringLiteral("vaultAddLoginError"), this);
    // Hidden rather than left empty, so it takes no room in the column until a save fails.
    m_error->setVisible(false);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("vaultAddLoginCancel"));
    // Buttons in a dialog are auto-default and take over the Return key when focused. With that
    // off, Return stays with Save, and it does nothing while Save is disabled.
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Save login"), this);
    m_save->setObjectName(QStringLiteral("vaultAddLoginSave"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // A key typed and then hidden still counts: collapsing only hides the field.
    connect(m_disclosure, &QAbstractButton::toggled, this, [this](bool open) { m_totp->setVisible(open); });
    // The hidden key field is watched too, since an unacceptable key in it blocks saving even when
    // collapsed.
    for (QLineEdit *edit : {m_site, m_username, m_password, m_totp})
        connect(edit, &QLineEdit::textChanged, this, &VaultAddLoginSheet::refreshControls);
    connect(m_cancel, &QPushButton::clicked, this, &VaultAddLoginSheet::reject);
    connect(m_save, &QPushButton::clicked, this, &VaultAddLoginSheet::save);
    // Starts with Save disabled, because the empty fields are not an acceptable login.
    refreshControls();
}

bool VaultAddLoginSheet::canSave() const
{
    // Applies the same rules to the same texts as save(), so the button is never enabled for input
    // that save() would turn down.
    return !m_saving
        && VaultAddLoginRules::prepared(m_site->text(), m_username->text(), m_password->text(), m_totp->text());
}

void VaultAddLoginSheet::save()
{
    if (m_saving)
        return;
    std::optional<VaultAddLoginRules::Login> login
        = VaultAddLoginRules::prepared(m_site->text(), m_username->text(), m_password->text(), m_totp->text());
    // Needed although the button is disabled for such input, because save() is public and can be
    // called directly.
    if (!login)
        return;
    // Must be set before runSave() is called: a QCoro task starts running at the call, and if the
    // action finished at once, setting the flag afterwards would undo the reset and lock the
    // sheet.
    m_saving = true;
    m_error->clear();
    m_error->setVisible(false);
    refreshControls();
    detach(runSave(std::move(login->site), std::move(login->username), std::move(login->password),
                   std::move(login->totpSecret)),
           "VaultAddLoginSheet.save");
}

QCoro::Task<void> VaultAddLoginSheet::runSave(QString site, QString username, QString password,
                                              std::optional<QString> totpSecret)
{
    const QPointer<VaultAddLoginSheet> self(this);
    // A copy in the coroutine's frame. If the action is a coroutine lambda, its captures live in
    // the function object, so they must outlast the await even when the sheet and its m_onSave are
    // destroyed.
    const SaveAction action = m_onSave;
    const std::optional<QString> failure
        = co_await action(std::move(site), std::move(username), std::move(password), std::move(totpSecret));
    // The sheet may be gone by now; from here on members are used.
    if (!self)
        co_return;
    m_saving = false;
    // Any message, even an empty one, means failure. The controls are enabled again with their
    // texts untouched, so the user can correct and retry.
    if (failure) {
        m_error->setText(*failure);
        m_error->setVisible(true);
        refreshControls();
        co_return;
    }
    clearSecrets();
    refreshControls();
    // Closes only after the action reported success, so an accepted result means that the login
    // was stored.
    QDialog::accept();
}

// The title bar's close button ends here as well, because QDialog turns a close into reject() and
// stays open if still visible afterwards.
void VaultAddLoginSheet::reject()
{
    // Escape is Cancel, which waits for a running save like the button does.
    if (m_saving)
        return;
    clearSecrets();
    QDialog::reject();
}

// Closing a dialog only hides it by default, so without this the texts would stay in the fields
// for as long as the object lives.
void VaultAddLoginSheet::clearSecrets()
{
    m_password->clear();
    m_totp->clear();
}

// Derives the controls' state afresh from m_saving and the field texts, so it can be called at any
// time and as often as needed. Call it after each change of m_saving, which has no signal of its
// own.
void VaultAddLoginSheet::refreshControls()
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_site, m_username, m_password, m_totp, m_cancel})
        control->setEnabled(!m_saving);
    m_save->setText(m_saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Save login"));
    m_save->setEnabled(canSave());
}

QAbstractButton *VaultAddLoginSheet::totpDisclosure() const
{
    return m_disclosure;
}

} // namespace quillstead
