#include "app/MenuBar/MenuBarContent.h"

#include "app/Main/Design/ChannelMark.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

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
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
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

std::optional<QString> MenuBarContent::subheadText(const CoordinatorPhase &phase, const QString &hotkeyLabel)
{
    if (!phase.is(CoordinatorPhase::Case::idle))
        return std::nullopt;
    return QStringLiteral("Hold ") + hotkeyLabel + QStringLiteral(" anywhere on this computer");
}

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

QList<std::pair<MenuBarContent::Command, QString>> MenuBarContent::commands()
{
    return {{Command::openMain, QStringLiteral("Open Ondi")},
            {Command::settings, QStringLiteral("Settings…")},
            {Command::checkForUpdates, QStringLiteral("Check for Updates…")},
            {Command::diagnostics, QStringLiteral("Diagnostics…")},
            {Command::help, QStringLiteral("Help & Feedback…")},
            {Command::signOut, QStringLiteral("Sign out")},
            {Command::quit, QStringLiteral("Quit")}};
}

MenuBarContent::MenuBarContent(State state, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(state))
{
    setObjectName(QStringLiteral("menuBarContent"));
    setFixedWidth(columnWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColor::bgElev());
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    m_top = new QVBoxLayout;
    m_top->setSpacing(0);
    column->addLayout(m_top);
    column->addWidget(divider(this));
    for (const auto &[command, title] : commands()) {
        if (command == Command::quit)
            column->addWidget(divider(this, 4));
        QAbstractButton *row = commandRow(title, this);
        row->setObjectName(QStringLiteral("menuCommand") + QString::number(int(command)));
        connect(row, &QAbstractButton::clicked, this, [this, chosen = command] { Q_EMIT commandChosen(chosen); });
        column->addWidget(row);
    }
    rebuildHeaderAndRecent();
}

void MenuBarContent::setState(State state)
{
    m_state = std::move(state);
    rebuildHeaderAndRecent();
}

void MenuBarContent::rebuildHeaderAndRecent()
{
    if (m_dynamic) {
        // A row of it may be the sender of the click that led here.
        m_dynamic->hide();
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
    titles->addWidget(textLabel(phaseTitle(m_state.phase), AppFont::geist(13, QFont::Medium), AppColor::fg(),
                                QStringLiteral("menuPhaseTitle"), m_dynamic));
    if (const auto hint = subheadText(m_state.phase, m_state.hotkeyLabel))
        titles->addWidget(
            textLabel(*hint, AppFont::geist(11), AppColor::muted(), QStringLiteral("menuPhaseHint"), m_dynamic));
    status->addLayout(titles, 1);
    column->addLayout(status);
    column->addWidget(divider(m_dynamic));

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
        QLabel *section = textLabel(QStringLiteral("RECENT"), mono, AppColor::muted2(), QStringLiteral("menuRecentLabel"),
                                    m_dynamic);
        section->setContentsMargins(12, 6, 12, 4);
        column->addWidget(section);
        for (const ChatSession &thread : recent) {
            auto *row = new RowButton(m_dynamic);
            row->setObjectName(QStringLiteral("menuRecentThread"));
            const QString name = thread.recipientName.value_or(thread.title);
            row->setAccessibleName(name);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(12, 5, 12, 5);
            layout->setSpacing(8);
            layout->addWidget(new ChannelMark(thread.channel.value_or(ThreadChannel::assistant), 12, row));
            QLabel *label = textLabel(name, AppFont::geist(12.5), AppColor::fg(), QStringLiteral("menuRecentName"), row);
            label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, columnWidth - 24 - 12 - 8 - 6 - 8));
            layout->addWidget(label, 1);
            if (thread.status == ThreadStatus::newReply) {
                auto *dot = new QWidget(row);
                dot->setObjectName(QStringLiteral("menuNewReplyDot"));
                dot->setFixedSize(6, 6);
                dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(AppColor::accent().name()));
                layout->addWidget(dot);
            }
            const QString id = thread.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] { Q_EMIT threadChosen(id); });
            column->addWidget(row);
        }
    }
    m_top->addWidget(m_dynamic);
    adjustSize();
}

} // namespace quillstead
