/*
 * Builds the invite sheet for a team or a friend and shows it in a window-modal dialog. The kind
 * chosen at construction decides which panel exists, and bindInviteSheet follows from that: it
 * attaches a binder to the panel it finds and starts its load. The sheet itself only emits
 * closeRequested; presentInviteSheet connects that to the dialog.
 */
#include "app/Main/Team/InviteSheet.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Team/ReferralPanel.h"
#include "app/Main/Team/TeamPanel.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

// Case does not matter, so "Team" and "TEAM" both give the team kind. A missing value or any other
// text falls back to the friend kind; the optional is tested before it is read.
InviteKind inviteKindFrom(const std::optional<QString> &backendKind)
{
    return backendKind && backendKind->toLower() == QLatin1String("team") ? InviteKind::team : InviteKind::friend_;
}

QString InviteSheet::title(InviteKind kind)
{
    return kind == InviteKind::team ? QStringLiteral("Invite your team") : QStringLiteral("Invite a friend");
}

InviteSheet::InviteSheet(InviteKind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("inviteSheet"));
    setFixedWidth(sheetWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->addWidget(textLabel(title(kind), AppFont::geist(16, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("inviteSheetTitle"), this));
    header->addStretch();
    auto *close = new GlyphButton({QStringLiteral("xmark"), 12, AppColor::muted()}, 18, this);
    close->setObjectName(QStringLiteral("inviteSheetClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QAbstractButton::clicked, this, &InviteSheet::closeRequested);
    header->addWidget(close, 0, Qt::AlignVCenter);
    stack->addLayout(header);
    stack->addSpacing(14);

    // The title above and the panel here come from the same kind, so a new kind needs a branch in
    // both places.
    if (kind == InviteKind::team) {
        m_teamPanel = new TeamPanelView({}, this);
        stack->addWidget(m_teamPanel);
    } else {
        m_referralPanel = new ReferralPanelView({}, this);
        stack->addWidget(m_referralPanel);
    }
}

void InviteSheet::paintEvent(QPaintEvent *)
{
    // Fills the whole sheet with its own ground; the child widgets are painted on top afterwards.
    QPainter(this).fillRect(rect(), AppColor::bgElev());
}

void bindInviteSheet(InviteSheet &sheet, TeamClient &client)
{
    if (TeamPanelView *panel = sheet.teamPanel())
        (new TeamPanelBinder(*panel, client))->load();
    if (ReferralPanelView *panel = sheet.referralPanel())
        (new ReferralPanelBinder(*panel, client))->load();
}

QDialog *presentInviteSheet(QWidget *window, TeamClient &client, InviteKind kind)
{
    auto *dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("inviteSheetDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    // Closing deletes the dialog together with the sheet and panel it owns, so the returned
    // pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAccessibleName(InviteSheet::title(kind));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog keeps to the sheet's size hint: it grows or shrinks when the panel's content
    // changes, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *sheet = new InviteSheet(kind, dialog);
    layout->addWidget(sheet);
    QObject::connect(sheet, &InviteSheet::closeRequested, dialog, &QDialog::close);
    // Signed out, the window behind the sheet is at sign-in: closing the sheet and bringing the window
    // forward takes the person there.
    if (ReferralPanelView *panel = sheet->referralPanel())
        QObject::connect(panel, &ReferralPanelView::signInRequested, dialog, [dialog] {
            // Delete-on-close defers the deletion to the event loop, so this handler can still run
            // its next statement after the dialog has closed.
            dialog->close();
            MainWindowOpener::openMain();
        });
    // Loading starts after the signals are connected, so a request raised during the load already
    // has its receiver.
    bindInviteSheet(*sheet, client);
    // show() returns at once, unlike exec(), so the caller gets the dialog while it is still open.
    dialog->show();
    return dialog;
}

} // namespace quillstead
