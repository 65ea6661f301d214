/*
 * Turns one State value into the tray popup's column of rows. The static functions decide the
 * texts, the threads and the commands without touching a widget; rebuild() lays their results out,
 * and addRecent() does the same for the conversations. A new state never edits existing rows: the
 * constructor and setState() store it and call rebuild(), which replaces the whole m_dynamic
 * widget. Clicks leave as commandChosen or threadChosen, carrying an enum value or a thread id.
 */
#include "app/MenuBar/MenuBarContent.h"

#include "app/Main/Design/ChannelMark.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

namespace MenuBarCopy {
// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to this file.
const QString signedOut = QStringLiteral("Signed out");
const QString signInHint = QStringLiteral("Sign in to use Ondi");
const QString signIn = QStringLiteral("Sign In…");
} // namespace MenuBarCopy

namespace {

// A plain row whose whole rectangle takes clicks.
class RowButton : public QAbstractButton
{
public:
    explicit RowButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
    // The row is as large as the layout its builder puts into it; before there is one, the hint is
    // an invalid size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // Draws just the pressed background, since the title and marks are child widgets that paint
    // themselves.
    void paintEvent(QPaintEvent *) override
    {
        if (!isDown())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), AppColor::soft());
    }
};

// A hairline with room above and below it.
class Divider : public QWidget
{
public:
    Divider(int verticalPadding, QWidget *parent)
        : QWidget(parent)
        , m_padding(verticalPadding)
    {
        // One pixel of line plus the padding on both sides: a padding of 4 gives a height of 9
        // with the line at y = 4, and 0 gives the bare line.
        setFixedHeight(1 + 2 * verticalPadding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, m_padding, width(), 1), AppColor::hairline());
    }

private:
    int m_padding;
};

QWidget *divider(QWidget *parent, int verticalPadding = 0)
{
    return new Divider(verticalPadding, parent);
}

// The title lives in a child label and not in the button's own text, so the accessible name has to
// be set by hand for a screen reader to find it.
QAbstractButton *commandRow(const QString &title, QWidget *parent)
{
    auto *row = new RowButton(parent);
    row->setAccessibleName(title);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->addWidget(textLabel(title, AppFont::geist(12.5), AppColor::fgSoft(), QStringLiteral("menuRowTitle"), row));
    layout->addStretch();
    return row;
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a phase added
// later. A value outside the cases gives an empty title.
QString MenuBarContent::phaseTitle(const CoordinatorPhase &phase)
{
    using Case = CoordinatorPhase::Case;
    switch (phase.value) {
    case Case::launching:
        return QStringLiteral("Launching…");
    case Case::onboarding:
        return QStringLiteral("Setting up…");
    case Case::idle:
        return QStringLiteral("Ready");
    case Case::recording:
        return QStringLiteral("Recording…");
    case Case::sending:
        return QStringLiteral("Sending…");
    case Case::dictating:
        return QStringLiteral("Dictating…");
    case Case::approving:
        return QStringLiteral("Confirm send…");
    }
    return {};
}

std::optional<QString> MenuBarContent::subheadText(const CoordinatorPhase &phase, const QString &assistantKeyLabel)
{
    if (!phase.is(CoordinatorPhase::Case::idle))
        return std::nullopt;
    return QStringLiteral("Hold ") + assistantKeyLabel + QStringLiteral(" anywhere on this computer");
}

QString MenuBarContent::statusTitle(const State &state)
{
    return state.signedIn ? phaseTitle(state.phase) : MenuBarCopy::signedOut;
}

// The sign-in hint wins over the phase, and nullopt makes rebuild() leave the hint line out
// altogether.
std::optional<QString> MenuBarContent::statusHint(const State &state)
{
    if (!state.signedIn)
        return MenuBarCopy::signInHint;
    return subheadText(state.phase, state.assistantKeyLabel);
}

// Skipped assistant threads don't count towards the limit: with the assistant first and seven
// others after it, the result is the second to the sixth entry. Fewer matches give a shorter list,
// possibly an empty one.
QList<ChatSession> MenuBarContent::recentThreads(const QList<ChatSession> &threads)
{
    QList<ChatSession> out;
    for (const ChatSession &thread : threads) {
        if (thread.id == ChatSession::assistantId)
            continue;
        out.append(thread);
        if (out.size() == recentLimit)
            break;
    }
    return out;
}

// Quit stands last in both lists, and both the panel and the tray's context menu put their
// separator before it. A command added here shows in both, and needs a case in
// MenuBarController::perform.
QList<std::pair<MenuBarContent::Command, QString>> MenuBarContent::commands(bool signedIn)
{
    // Settings, help and the threads live in the signed-in window.
    if (!signedIn) {
        return {{Command::signIn, MenuBarCopy::signIn},
                {Command::checkForUpdates, QStringLiteral("Check for Updates…")},
                {Command::diagnostics, QStringLiteral("Diagnostics…")},
                {Command::quit, QStringLiteral("Quit")}};
    }
    return {{Command::openMain, QStringLiteral("Open Ondi")},
            {Command::settings, QStringLiteral("Settings…")},
            {Command::checkForUpdates, QStringLiteral("Check for Updates…")},
            {Command::diagnostics, QStringLiteral("Diagnostics…")},
            {Command::help, QStringLiteral("Help & Feedback…")},
            {Command::signOut, QStringLiteral("Sign Out")},
            {Command::quit, QStringLiteral("Quit")}};
}

MenuBarContent::MenuBarContent(State state, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(state))
{
    setObjectName(QStringLiteral("menuBarContent"));
    setFixedWidth(columnWidth);
    setGround(this, AppColor::bgElev());

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 6, 0, 6);
    m_column->setSpacing(0);
    rebuild();
}

// The new state isn't compared with the old one, so even an equal state rebuilds the rows.
void MenuBarContent::setState(State state)
{
    m_state = std::move(state);
    rebuild();
}

void MenuBarContent::rebuild()
{
    if (m_dynamic) {
        // A row of it may be the sender of the click that led here.
        m_dynamic->hide();
        // Losing its parent takes the old widget out of m_column at once, so it doesn't count in
        // the new size. The deletion itself waits for the event loop, when the clicked button is
        // no longer in the middle of its signal.
        m_dynamic->setParent(nullptr);
        m_dynamic->deleteLater();
    }
    m_dynamic = new QWidget(this);
    auto *column = new QVBoxLayout(m_dynamic);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(12, 8, 12, 8);
    status->setSpacing(10);
    status->addWidget(new BrandMark(22, true, false, m_dynamic));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(textLabel(statusTitle(m_state), AppFont::geist(13, QFont::Medium), AppColor::fg(),
                                QStringLiteral("menuPhaseTitle"), m_dynamic));
    if (const auto hint = statusHint(m_state))
        titles->addWidget(
            textLabel(*hint, AppFont::geist(11), AppColor::muted(), QStringLiteral("menuPhaseHint"), m_dynamic));
    status->addLayout(titles, 1);
    column->addLayout(status);
    column->addWidget(divider(m_dynamic));

    // The threads of an account that signed out are not this person's to see.
    if (m_state.signedIn) {
        addRecent(column);
        column->addWidget(divider(m_dynamic));
    }
    for (const auto &[command, title] : commands(m_state.signedIn)) {
        if (command == Command::quit)
            column->addWidget(divider(m_dynamic, 4));
        QAbstractButton *row = commandRow(title, m_dynamic);
        // The name ends in the enum's number, such as menuCommand6 for quit, so reordering Command
        // changes the names of the rows.
        row->setObjectName(QStringLiteral("menuCommand") + QString::number(int(command)));
        // The init-capture copies the command into the lambda; before C++20 a structured binding
        // can't be captured by its name alone.
        connect(row, &QAbstractButton::clicked, this, [this, chosen = command] { Q_EMIT commandChosen(chosen); });
        column->addWidget(row);
    }
    m_column->addWidget(m_dynamic);
    // The width is fixed, so what changes here is the height, which follows the number of rows.
    adjustSize();
}

// Parents its widgets to m_dynamic, so rebuild() has to create that widget before calling this.
void MenuBarContent::addRecent(QVBoxLayout *column)
{
    const QList<ChatSession> recent = recentThreads(m_state.threads);
    if (recent.isEmpty()) {
        auto *empty = new QHBoxLayout;
        empty->setContentsMargins(12, 8, 12, 8);
        empty->addWidget(textLabel(QStringLiteral("No active delegations"), AppFont::geist(11.5), AppColor::muted(),
                                   QStringLiteral("menuNoRecent"), m_dynamic));
        column->addLayout(empty);
    } else {
        QFont mono = AppFont::geistMono(10);
        mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        QLabel *section = textLabel(QStringLiteral("RECENT"), mono, AppColor::muted2(),
                                    QStringLiteral("menuRecentLabel"), m_dynamic);
        section->setContentsMargins(12, 6, 12, 4);
        column->addWidget(section);
        for (const ChatSession &thread : recent) {
            auto *row = new RowButton(m_dynamic);
            row->setObjectName(QStringLiteral("menuRecentThread"));
            // The full name goes to the accessible name, while the label below may show a
            // shortened one.
            const QString name = thread.recipientName.value_or(thread.title);
            row->setAccessibleName(name);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(12, 5, 12, 5);
            layout->setSpacing(8);
            // A thread without a channel gets the assistant's mark.
            layout->addWidget(new ChannelMark(thread.channel.value_or(ThreadChannel::assistant), 12, row));
            QLabel *label
                = textLabel(name, AppFont::geist(12.5), AppColor::fg(), QStringLiteral("menuRecentName"), row);
            // The room for the name is 280 less both margins (24), the mark (12), a gap (8), the
            // dot (6) and its gap (8), which leaves 222. The dot's share is taken off in rows
            // without a dot too, so names are cut at the same width. These numbers have to follow
            // the margins and spacing set above.
            QString shown = label->fontMetrics().elidedText(name, Qt::ElideRight, columnWidth - 24 - 12 - 8 - 6 - 8);
            // Cut at a word's end, the ellipsis follows the word, not the blank after it.
            if (shown != name && shown.endsWith(QChar(0x2026))) {
                // "Anna …" loses the ellipsis, then the blank, and becomes "Anna…". The test
                // against name leaves alone a name that fits and ends in an ellipsis itself.
                shown.chop(1);
                while (shown.endsWith(u' '))
                    shown.chop(1);
                shown += QChar(0x2026);
            }
            label->setText(shown);
            layout->addWidget(label, 1);
            if (thread.status == ThreadStatus::newReply) {
                auto *dot = new QWidget(row);
                dot->setObjectName(QStringLiteral("menuNewReplyDot"));
                // A radius of 3 on a 6 by 6 square makes the dot round.
                dot->setFixedSize(6, 6);
                dot->setStyleSheet(
                    QStringLiteral("background: %1; border-radius: 3px;").arg(AppColor::accent().name()));
                layout->addWidget(dot);
            }
            // The click comes long after the local list is gone, so the lambda keeps its own copy
            // of the id.
            const QString id = thread.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] { Q_EMIT threadChosen(id); });
            column->addWidget(row);
        }
    }
}

} // namespace quillstead
