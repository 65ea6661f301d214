/*
 * Builds the bar once from its own copy of the session, and nothing here refreshes the labels, the
 * bell or the menu afterwards. The static functions derive the texts from a session alone, so the
 * drawn subtitle and subtitleText() come from the same pieces. The constructor fills one
 * horizontal row from left to right and calls buildMenu() last, which adds its button at the end
 * of that row. The popover and the rename dialog are made on first use. What the person chooses
 * leaves as a signal, with the thread's id wherever a thread is to be changed.
 */
#include "app/Main/Thread/ThreadHeader.h"

#include "app/Main/Design/AvatarView.h"
#include "app/Main/Thread/InviteHeaderButton.h"
#include "app/Main/Thread/NotificationMuteRules.h"
#include "app/Main/Thread/NotificationSettingsPopover.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Services/Async/Clock.h"
#include "ui/ConfirmPrompt.h"
#include "ui/DesignTokens.h"
#include "ui/RoleAccessible.h"
#include "ui/SeparatorDot.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// The text is a symbol glyph, which says nothing to a screen reader, so each caller sets an
// accessible name and adds the button to the row itself.
QToolButton *headerButton(QStringView symbol, const QColor &colour, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent); // parent: the caller's
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(30, 30);
    button->setFont(SymbolGlyphs::font(14));
    button->setText(SymbolGlyphs::text(symbol));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The recipient's name wins over the thread's own title. The fallback applies only when no name is
// set: a name that is set but empty is returned as it is.
QString ThreadHeader::title(const ChatSession &thread)
{
    if (thread.isAssistant())
        return QStringLiteral("Ondi");
    return thread.recipientName.value_or(thread.title);
}

// Stands in when the session carries no handle: "Ada Lovelace" gives "@ada". No name, or one of
// spaces alone, gives an empty string.
QString ThreadHeader::defaultHandle(const ChatSession &thread)
{
    if (!thread.recipientName)
        return {};
    // Skipping empty pieces keeps a leading or doubled space from making the first piece empty.
    const QStringList pieces = thread.recipientName->split(u' ', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    return u'@' + pieces.first().toLower();
}

// The order here is the order on screen. The assistant's thread returns early with a single piece,
// so it never shows a status.
QStringList ThreadHeader::subtitleParts(const ChatSession &thread)
{
    if (thread.isAssistant())
        return {QStringLiteral("Your private assistant · always on")};
    QStringList parts;
    if (thread.isProject())
        parts << QStringLiteral("Project · keeps this project's full context");
    else
        parts << ChannelColor::name(thread.resolvedChannel()) << thread.recipientHandle.value_or(defaultHandle(thread));
    switch (thread.resolvedStatus()) {
    case ThreadStatus::awaitingReply:
        parts << QStringLiteral("awaiting reply");
        break;
    case ThreadStatus::newReply:
        parts << QStringLiteral("new reply");
        break;
    case ThreadStatus::closed:
        parts << QStringLiteral("closed");
        break;
    // The usual state adds no piece, so an active project has one piece and an active direct
    // thread two.
    case ThreadStatus::active:
        break;
    }
    return parts;
}

ThreadHeader::ThreadHeader(const ChatSession &thread, bool deletionAllowed, QWidget *parent)
    : QWidget(parent)
    , m_thread(thread)
{
    setObjectName(QStringLiteral("threadHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(22, 14, 22, 14);
    row->setSpacing(14);
    // Without a value the avatar gets no channel badge. The second branch names the optional type
    // so that both have a common one.
    const std::optional<ThreadChannel> badge
        = thread.isAssistant() ? std::nullopt : std::optional<ThreadChannel>(thread.resolvedChannel());
    row->addWidget(new AvatarView(thread.recipientName.value_or(thread.title), badge, 36, thread.isAssistant(),
                                  AppColor::bgElev(), this));

    auto *titles = new QWidget(this); // parent: this
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    m_title = textLabel(title(thread), AppFont::geist(15, QFont::Medium), AppColor::fg(), QStringLiteral("threadTitle"),
                        titles);
    titleColumn->addWidget(m_title);
    m_subtitle = new QWidget(titles);
    m_subtitle->setObjectName(QStringLiteral("threadSubtitle"));
    auto *subtitleRow = new QHBoxLayout(m_subtitle);
    subtitleRow->setContentsMargins(0, 0, 0, 0);
    subtitleRow->setSpacing(6);
    const QStringList parts = subtitleParts(thread);
    // A dot goes before each piece but the first: three pieces get two dots.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            subtitleRow->addWidget(new SeparatorDot(m_subtitle), 0, Qt::AlignVCenter);
        subtitleRow->addWidget(textLabel(parts.at(i), AppFont::geist(11.5), AppColor::muted(),
                                         QStringLiteral("subtitlePart"), m_subtitle));
    }
    // Takes up the spare width, so that the pieces stay together on the left.
    subtitleRow->addStretch();
    titleColumn->addWidget(m_subtitle);
    // The titles alone have a stretch factor, which pushes the buttons to the right edge.
    row->addWidget(titles, 1);

    row->addWidget(makeInviteHeaderButton([this] { Q_EMIT inviteRequested(); }, this), 0, Qt::AlignVCenter);

    // Glyph, colour, tooltip and accessible name all follow from this one reading of the clock, so
    // they cannot disagree with each other.
    const bool muted = NotificationMuteRules::isMuted(thread, Clock::shared().now());
    m_bell = headerButton(muted ? u"bell.slash" : u"bell", muted ? AppColor::accentInk() : AppColor::muted(),
                          QStringLiteral("notificationBell"), this);
    m_bell->setToolTip(muted ? QStringLiteral("Muted — click to manage") : QStringLiteral("Notifications"));
    m_bell->setAccessibleName(m_bell->toolTip());
    connect(m_bell, &QToolButton::clicked, this, &ThreadHeader::openNotificationPopover);
    row->addWidget(m_bell);

    // On the assistant's thread m_overflow and m_menu stay null, so callers of their getters have
    // to check.
    if (!thread.isAssistant())
        buildMenu(deletionAllowed);
}

// Needs m_thread and the row layout in place, since it reads the one and appends to the other.
void ThreadHeader::buildMenu(bool deletionAllowed)
{
    m_overflow = headerButton(u"ellipsis", AppColor::muted(), QStringLiteral("threadOverflow"), this);
    m_overflow->setAccessibleName(QStringLiteral("Thread actions"));
    m_overflow->setToolTip(QStringLiteral("More"));
    RoleAccessible::readAsMenuButton(*m_overflow);
    m_menu = new QMenu(m_overflow);
    m_menu->setObjectName(QStringLiteral("threadMenu"));
    const QString id = m_thread.id;
    m_menu->addAction(SymbolGlyphs::menuIcon(u"pencil"), QStringLiteral("Rename"), this, &ThreadHeader::beginRename);
    const bool pinned = m_thread.pinned.value_or(false);
    // The action carries the state its label was made for and asks for the opposite. A thread
    // without a pinned value counts as unpinned: it shows "Pin to top" and emits true.
    m_menu->addAction(SymbolGlyphs::menuIcon(pinned ? u"pin.slash" : u"pin"),
                      pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to top"), this,
                      [this, id, pinned] { Q_EMIT pinRequested(id, !pinned); });
    m_menu->addSeparator();
    const bool closed = m_thread.resolvedStatus() == ThreadStatus::closed;
    // Any status but closed offers "Mark as resolved". Reopening asks for active, not for the
    // status the thread had before it was closed.
    m_menu->addAction(SymbolGlyphs::menuIcon(closed ? u"arrow.uturn.backward.circle" : u"checkmark.circle"),
                      closed ? QStringLiteral("Reopen") : QStringLiteral("Mark as resolved"), this, [this, id, closed] {
                          Q_EMIT statusRequested(id, closed ? ThreadStatus::active : ThreadStatus::closed);
                      });
    m_menu->addSeparator();
    // Where the policy forbids deletion the entry stays in view, disabled and with the reason in
    // its text, and is not connected to confirmDelete().
    if (deletionAllowed) {
        m_menu->addAction(SymbolGlyphs::menuIcon(u"trash"), QStringLiteral("Delete chat"), this,
                          &ThreadHeader::confirmDelete);
    } else {
        QAction *locked = m_menu->addAction(SymbolGlyphs::menuIcon(u"lock"),
                                            QStringLiteral("Delete chat — ") + OrgPolicyCopy::managedCaption);
        locked->setEnabled(false);
    }
    m_overflow->setMenu(m_menu);
    // The cast holds because the constructor made this widget's layout a QHBoxLayout.
    static_cast<QHBoxLayout *>(layout())->addWidget(m_overflow);
}

QString ThreadHeader::subtitleText() const
{
    return subtitleParts(m_thread).join(QStringLiteral(" · "));
}

// Works as a toggle: with the popover open, a call closes it. The QPointer turns null once the
// popover is deleted, and the next call makes a new one.
void ThreadHeader::openNotificationPopover()
{
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_popover = new NotificationSettingsPopover(m_thread, this); // parent: this; deletes itself on close
    const QString id = m_thread.id;
    connect(m_popover, &NotificationSettingsPopover::muteChosen, this,
            [this, id](const std::optional<QDateTime> &end) { Q_EMIT muteRequested(id, end); });
    connect(m_popover, &NotificationSettingsPopover::soundChosen, this,
            [this, id](bool on) { Q_EMIT soundRequested(id, on); });
    m_popover->adjustSize();
    // Lines up the right edges of popover and bell: x is the bell's width less the popover's,
    // negative when the popover is wider. The bell is 30 high, so the popover starts at y 34, a
    // gap of 4.
    const QPoint below = m_bell->mapToGlobal(
        QPoint(m_bell->width() - NotificationSettingsPopover::popoverWidth, m_bell->height() + 4));
    m_popover->move(below);
    // The focus goes in with it, as into a menu: a screen reader says the popover and its first choice,
    // and the arrows and Tab start there.
    m_popover->focusFirstChoice();
    m_popover->show();
}

// The dialog is built on the first call and then reused, so its connections are made once and one
// Save emits one request.
void ThreadHeader::beginRename()
{
    if (!m_renameDialog) {
        auto *dialog = new QDialog(this); // parent: this
        dialog->setObjectName(QStringLiteral("renameThreadDialog"));
        dialog->setWindowTitle(QStringLiteral("Rename thread"));
        auto *layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel(QStringLiteral("Change how this conversation appears in the sidebar."), dialog));
        m_renameField = new QLineEdit(dialog);
        m_renameField->setObjectName(QStringLiteral("renameField"));
        m_renameField->setPlaceholderText(QStringLiteral("Thread name"));
        m_renameField->setAccessibleName(QStringLiteral("Thread name"));
        layout->addWidget(m_renameField);
        auto *buttons = new QDialogButtonBox(dialog);
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole)->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        layout->addWidget(buttons);
        const QString id = m_thread.id;
        connect(dialog, &QDialog::accepted, this, [this, id] { Q_EMIT renameRequested(id, m_renameField->text()); });
        m_renameDialog = dialog;
    }
    // Set on each opening, so that text left from a cancelled edit does not come back.
    m_renameField->setText(m_thread.recipientName.value_or(m_thread.title));
    // open() returns at once; the result arrives through the accepted connection above.
    m_renameDialog->open();
}

// The signal goes out only after a yes; on a no, nothing has changed and nothing is emitted.
void ThreadHeader::confirmDelete()
{
    const bool confirmed = ConfirmPrompt::ask(
        this,
        {QStringLiteral("Delete this chat?"),
         QStringLiteral("This permanently removes the conversation and all its messages. This can't be undone."),
         QStringLiteral("Cancel"), QStringLiteral("Delete")});
    if (confirmed)
        Q_EMIT deleteThreadRequested(m_thread.id);
}

// The line is painted after the background, over its lowest pixel row: in a bar 64 high that is y
// 63.
void ThreadHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::bgElev());
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::hairline());
}

} // namespace quillstead
