#include "app/Main/Thread/EmptyMainState.h"

#include "app/Services/Account/GlobalKeysState.h"
#include "core/Actions/Integrations/IntegrationsCatalog.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Chat/Model/ChatSession.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace quillstead {

namespace {

// The 80-point tile: the accent gradient with sparkles in white.
class BrandTile : public QWidget
{
public:
    explicit BrandTile(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(80, 80);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        QColor glow = AppColor::accent();
        glow.setAlphaF(0.4);
        shadow->setColor(glow);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 8);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, AppColor::accent());
        gradient.setColorAt(1, AppColor::accentInk());
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 22, 22);
        SymbolGlyphs::draw(painter, rect(), u"sparkles", 32, Qt::white);
    }
};

} // namespace

namespace {

// Before any status is read nothing is known: the tile says where the tools are, not that there are none.
QString connectedText(const std::optional<QStringList> &connected)
{
    if (!connected)
        return QStringLiteral("Your tools are under Integrations in the sidebar's \u22EF menu.");
    if (connected->isEmpty())
        return QStringLiteral("Nothing yet \u2014 add your tools under Integrations in the sidebar's \u22EF menu.");
    return connected->join(QStringLiteral(" \u00B7 "));
}

} // namespace

EmptyMainState::Greeting EmptyMainState::greetingFor(const QString &threadId)
{
    if (threadId == ChatSession::assistantId)
        return {QStringLiteral("You can ask me anything."),
                QStringLiteral("I'll handle what I can directly — and delegate the rest to the right person, on the "
                               "right channel. Threads with each person populate on the left as we go.")};
    return {QStringLiteral("No messages here yet."),
            QStringLiteral("Type below to start the conversation, or wait for replies to land here.")};
}

QList<EmptyMainState::Hint> EmptyMainState::hints(const QString &assistantKeyLabel, KeyReach reach,
                                                  const std::optional<QStringList> &connected)
{
    return {{QStringLiteral("try saying"), QStringLiteral("\"Ask Renko to send the Q2 board deck by Friday.\"")},
            // Word joiners keep the path on one line: a line may otherwise end after a slash.
            {QStringLiteral("or typing"),
             QStringLiteral("\"Change the background of ~/\u2060Desktop/\u2060headshot.png to white.\"")},
            {QStringLiteral("from anywhere"),
             reach == KeyReach::reaches
                 ? QStringLiteral("Hold ") + assistantKeyLabel + QStringLiteral(" on any app to capture the context.")
                 : GlobalKeysRules::cannotReach(reach, assistantKeyLabel, GlobalKeysRules::Microphone::atHand)
                     + QLatin1Char('.')},
            {QStringLiteral("connected"), connectedText(connected)}};
}

std::optional<QStringList> EmptyMainState::connectedNow()
{
    // The statuses last read (the setup checklist and the cards read them); none read yet is unknown.
    const std::map<IntegrationsClient::Provider, IntegrationsClient::Status> &known
        = IntegrationsClient::shared().cachedStatus();
    if (known.empty())
        return std::nullopt;
    QStringList names;
    for (IntegrationsClient::Provider provider : IntegrationsClient::allCases()) {
        const auto found = known.find(provider);
        if (found != known.end() && found->second.connected)
            names << IntegrationsCatalog::defaultDisplayName(IntegrationsClient::rawValue(provider));
    }
    return names;
}

EmptyMainState::EmptyMainState(QString assistantKeyLabel, QString threadId, QWidget *parent)
    : QWidget(parent)
    , m_assistantKeyLabel(std::move(assistantKeyLabel))
    , m_threadId(std::move(threadId))
{
    setObjectName(QStringLiteral("emptyMainState"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 60, 40, 60);
    column->setSpacing(24);
    column->addStretch();
    column->addWidget(new BrandTile(this), 0, Qt::AlignHCenter);

    auto *greeting = new QVBoxLayout;
    greeting->setSpacing(10);
    m_title
        = textLabel(QString(), AppFont::geist(28, QFont::Medium), AppColor::fg(), QStringLiteral("emptyTitle"), this);
    m_title->setAlignment(Qt::AlignHCenter);
    m_body = textLabel(QString(), AppFont::geist(15), AppColor::muted(), QStringLiteral("emptyBody"), this);
    m_body->setAlignment(Qt::AlignHCenter);
    m_body->setWordWrap(true);
    m_body->setMaximumWidth(460);
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    greeting->addWidget(m_title, 0, Qt::AlignHCenter);
    // Centred and as wide as it may be, so the wrapped lines get their width.
    auto *bodyRow = new QHBoxLayout;
    bodyRow->addStretch(1);
    bodyRow->addWidget(m_body, 100);
    bodyRow->addStretch(1);
    greeting->addLayout(bodyRow);
    column->addLayout(greeting);

    auto *grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("emptyHintGrid"));
    grid->setMaximumWidth(540);
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(8);
    cells->setVerticalSpacing(8);
    cells->setColumnStretch(0, 1);
    cells->setColumnStretch(1, 1);
    QFont eyebrowFont = AppFont::geistMono(9.5);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    const QList<Hint> initial = hints(m_assistantKeyLabel, m_assistantKeyReach, {});
    for (int i = 0; i < initial.size(); ++i) {
        auto *card = new RoundedPanel(AppColor::bgElev(), 12, AppColor::hairline(), grid);
        card->setObjectName(QStringLiteral("emptyHintCard"));
        auto *stack = new QVBoxLayout(card);
        stack->setContentsMargins(14, 12, 14, 12);
        stack->setSpacing(4);
        stack->addWidget(textLabel(initial[i].eyebrow.toUpper(), eyebrowFont, AppColor::accentInk(),
                                   QStringLiteral("emptyHintEyebrow"), card));
        QLabel *body
            = textLabel(initial[i].body, AppFont::geist(13), AppColor::fgSoft(), QStringLiteral("emptyHintBody"), card);
        body->setWordWrap(true);
        stack->addWidget(body);
        stack->addStretch();
        m_hintBodies.append(body);
        cells->addWidget(card, i / 2, i % 2);
    }
    // In a row of its own, as the body: added with an alignment, the grid was measured at the
    // column's width and drawn narrower, which cut the tiles' wrapped lines.
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *gridRow = new QHBoxLayout;
    gridRow->addStretch(1);
    gridRow->addWidget(grid, 100);
    gridRow->addStretch(1);
    column->addLayout(gridRow);
    column->addStretch();
    refresh();
}

void EmptyMainState::setAssistantKeyLabel(const QString &label)
{
    m_assistantKeyLabel = label;
    refresh();
}

void EmptyMainState::setAssistantKeyReaches(KeyReach reach)
{
    if (std::exchange(m_assistantKeyReach, reach) != reach)
        refresh();
}

void EmptyMainState::setThreadId(const QString &threadId)
{
    m_threadId = threadId;
    refresh();
}

void EmptyMainState::showEvent(QShowEvent *event)
{
    // What is connected may have changed while another thread was shown.
    refresh();
    QWidget::showEvent(event);
}

void EmptyMainState::refresh()
{
    const Greeting greeting = greetingFor(m_threadId);
    m_title->setText(greeting.title);
    m_body->setText(greeting.body);
    const QList<Hint> current = hints(m_assistantKeyLabel, m_assistantKeyReach, connectedNow());
    for (int i = 0; i < m_hintBodies.size(); ++i)
        m_hintBodies[i]->setText(current[i].body);
}

} // namespace quillstead
