#include "app/Main/Thread/AssistantBrief.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/RowPlacement.h"
#include "core/Services/Config/Defaults.h"
#include "ui/AgentTileBadge.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/FlowLayout.h"
#include "ui/Ground.h"
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolTextButton.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace quillstead {

namespace {

constexpr int briefMaxWidth = 720;

class HandledRowButton : public QAbstractButton
{
public:
    HandledRowButton(const FrontDoor::HandledRow &row, QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("handledRow"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(row.lead + u' ' + row.rest + QStringLiteral(", ") + row.go);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(16, 13, 16, 13);
        line->setSpacing(10);
        line->addWidget(new AgentTileBadge(row.tile, row.systemImage, 26, 13, this));
        auto *sentence = new QLabel(this);
        sentence->setObjectName(QStringLiteral("handledSentence"));
        sentence->setTextFormat(Qt::RichText);
        sentence->setText(QStringLiteral("<span style=\"font-weight:600;color:%1\">%2</span> "
                                         "<span style=\"color:%3\">%4</span>")
                              .arg(AppColor::fg().name(), row.lead.toHtmlEscaped(), AppColor::fgSoft().name(),
                                   row.rest.toHtmlEscaped()));
        sentence->setFont(AppFont::geist(13));
        line->addWidget(sentence, 1);
        line->addSpacing(8);
        if (row.count)
            line->addWidget(textLabel(QString::number(*row.count), AppFont::geist(12), AppColor::muted(),
                                      QStringLiteral("handledCount"), this));
        line->addWidget(textLabel(row.go + QStringLiteral(" →"), AppFont::geist(12, QFont::Medium),
                                  AppColor::accentInk(), QStringLiteral("handledGo"), this));
        for (QLabel *label : findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override { }
};

} // namespace

HandledCard::HandledCard(const QList<FrontDoor::HandledRow> &rows, const QString &title, const QString &eyebrow,
                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("handledCard"));
    setMaximumWidth(briefMaxWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 1);
    stack->setSpacing(0);

    auto *header = new QWidget(this); // parent: this
    header->setObjectName(QStringLiteral("handledHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(15, 10, 15, 10);
    headerRow->setSpacing(8);
    QFont check = SymbolGlyphs::font(11);
    check.setWeight(QFont::DemiBold);
    headerRow->addWidget(
        textLabel(SymbolGlyphs::text(u"checkmark"), check, AppColor::good(), QStringLiteral("handledCheck"), header));
    m_title
        = textLabel(title.toUpper(), trackedMono(10, 1.3), AppColor::good(), QStringLiteral("handledTitle"), header);
    headerRow->addWidget(m_title);
    headerRow->addStretch();
    m_eyebrow = textLabel(eyebrow, trackedMono(10, 1.1), AppColor::muted2(), QStringLiteral("handledEyebrow"), header);
    headerRow->addWidget(m_eyebrow);
    stack->addWidget(header);

    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *button = new HandledRowButton(rows.at(i), this);
        const FrontDoor::Screen screen = rows.at(i).opens;
        connect(button, &QAbstractButton::clicked, this, [this, screen] { Q_EMIT openRequested(screen); });
        stack->addWidget(button);
        m_rows.append(button);
        if (i + 1 < rows.size()) {
            auto *divider = new QWidget(this); // parent: this
            divider->setObjectName(QStringLiteral("handledDivider"));
            divider->setFixedHeight(1);
            setGround(divider, AppColor::hairline());
            stack->addWidget(divider);
        }
    }
}

QString HandledCard::titleText() const
{
    return m_title->text();
}

QString HandledCard::eyebrowText() const
{
    return m_eyebrow->text();
}

void HandledCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -1);
    const QPainterPath shape = paintCardGround(painter, card, 12);
    const QWidget *header = findChild<QWidget *>(QStringLiteral("handledHeader"));
    if (header) {
        painter.save();
        painter.setClipPath(shape);
        QColor band = AppColor::good();
        band.setAlphaF(0.08);
        painter.fillRect(header->geometry(), band);
        QColor rule = AppColor::good();
        rule.setAlphaF(0.16);
        painter.fillRect(QRect(0, header->geometry().bottom(), width(), 1), rule);
        painter.restore();
    }
    strokeCardBorder(painter, card, 12);
}

QString BriefGreeting::eyebrowText(const QDateTime &now)
{
    return QLocale().toString(now.toLocalTime(), QStringLiteral("dddd · h:mm AP"));
}

BriefGreeting::BriefGreeting(const QDateTime &now, const QString &greetingLine, const QString &flourish,
                             const QString &subhead, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("briefGreeting"));
    setMaximumWidth(briefMaxWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 4);
    stack->setSpacing(0);
    stack->addWidget(
        textLabel(eyebrowText(now), trackedMono(11, 0.6), AppColor::muted(), QStringLiteral("briefEyebrow"), this));
    stack->addSpacing(12);
    auto *greeting = new QLabel(this);
    greeting->setObjectName(QStringLiteral("briefGreetingLine"));
    greeting->setTextFormat(Qt::RichText);
    greeting->setWordWrap(true);
    const QFont serif = AppFont::serif(32);
    greeting->setFont(AppFont::geist(31, QFont::DemiBold));
    greeting->setText(QStringLiteral("<span style=\"color:%1\">%2 </span><span style=\"font-family:'%3';font-size:32px;"
                                     "font-style:italic;font-weight:400;color:%4\">%5</span>")
                          .arg(AppColor::fg().name(), greetingLine.toHtmlEscaped(), serif.family(),
                               AppColor::accentDeep().name(), flourish.toHtmlEscaped()));
    stack->addWidget(greeting);
    stack->addSpacing(12);
    m_subhead = textLabel(subhead, AppFont::geist(15), AppColor::muted(), QStringLiteral("briefSubhead"), this);
    m_subhead->setWordWrap(true);
    m_subhead->setMaximumWidth(540);
    stack->addLayout(placedRow(m_subhead, Qt::AlignLeft));
}

QString BriefGreeting::shownSubhead() const
{
    return m_subhead->text();
}

SuggestionStrip::SuggestionStrip(const QStringList &items, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("suggestionStrip"));
    setMaximumWidth(briefMaxWidth);
    setContentsMargins(0, 2, 0, 0);
    auto *flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 2, 0, 0);
    for (const QString &item : items) {
        auto *chip = new SymbolTextButton(
            {QString(), 11, AppFont::geist(12.5), QStringLiteral("arrow.right"), 10, AppColor::fgSoft(), 7}, this);
        chip->setObjectName(QStringLiteral("suggestionChip"));
        chip->setText(item);
        chip->setContentsMargins(13, 8, 13, 8);
        connect(chip, &QAbstractButton::clicked, this, [this, item] { Q_EMIT picked(item); });
        flow->addWidget(chip);
    }
}

QList<QAbstractButton *> SuggestionStrip::chips() const
{
    return findChildren<QAbstractButton *>(QStringLiteral("suggestionChip"));
}

AssistantBrief::AssistantBrief(std::optional<QString> name, QList<FrontDoor::HandledRow> rows, int needs, Style style,
                               QDateTime now, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_rows(std::move(rows))
    , m_needs(needs)
    , m_style(style)
    , m_now(std::move(now))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("assistantBrief"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(20);
    rebuild();
}

QString AssistantBrief::subhead(bool hasRows, bool away)
{
    if (!hasRows)
        return QStringLiteral("I'm Ondi — tell me what you'd like to do, or just talk.");
    const QString stand = QStringLiteral("Here's where things stand — just tell me what you'd like next.");
    return away ? QStringLiteral("I looked after a few things while you were away. ") + stand : stand;
}

void AssistantBrief::setInputs(std::optional<QString> name, QList<FrontDoor::HandledRow> rows, int needs)
{
    m_name = std::move(name);
    m_rows = std::move(rows);
    m_needs = needs;
    rebuild();
}

void AssistantBrief::resolveWindow(Defaults &defaults)
{
    if (m_resolved)
        return;
    m_resolved = true;
    m_window = CosBrief::window(CosLastSeen::previousAndTouch(m_now, defaults), m_now);
    rebuild();
}

void AssistantBrief::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    resolveWindow(Defaults::shared());
}

QString AssistantBrief::narrationText() const
{
    return m_narration ? m_narration->text() : QString();
}

void AssistantBrief::rebuild()
{
    const auto told = qScopeGuard([this] { Q_EMIT redrawn(); });
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *innerItem = inner->takeAt(0)) {
                delete innerItem->widget();
                delete innerItem;
            }
        }
        delete item->widget();
        delete item;
    }
    m_card = nullptr;
    m_narration = nullptr;
    const int hour = m_now.toLocalTime().time().hour();
    const CosBrief::Verdict verdict = CosBrief::verdict(m_needs);
    const bool hasRows = !m_rows.isEmpty();
    m_greeting = new BriefGreeting(m_now, CosBrief::greetingLine(hour, m_name),
                                   hasRows ? verdict.flourish : CosBrief::idleFlourish(hour),
                                   subhead(hasRows, m_window.away), this);
    m_layout->addWidget(m_greeting);
    if (!hasRows)
        return;
    m_card = new HandledCard(m_rows, m_window.cardTitle, m_window.eyebrow);
    connect(m_card, &HandledCard::openRequested, this, &AssistantBrief::openRequested);
    if (m_style == Style::standalone) {
        m_card->setParent(this);
        m_layout->addWidget(m_card);
        return;
    }
    auto *bubble = new QWidget(this); // parent: this
    bubble->setObjectName(QStringLiteral("briefBubble"));
    bubble->setMaximumWidth(briefMaxWidth);
    auto *row = new QHBoxLayout(bubble);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new BrandMark(28, true, false, bubble), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(textLabel(QStringLiteral("Ondi"), AppFont::geist(13, QFont::Medium), AppColor::fg(),
                                QStringLiteral("briefSender"), bubble));
    header->addWidget(textLabel(QLocale().toString(m_now.toLocalTime().time(), QStringLiteral("h:mm AP")),
                                AppFont::geistMono(10.5), AppColor::muted2(), QStringLiteral("briefTime"), bubble));
    header->addStretch();
    column->addLayout(header);
    m_narration = textLabel(CosBrief::narration(int(m_rows.size()), verdict.line, m_window.away), AppFont::geist(14.5),
                            AppColor::fgSoft(), QStringLiteral("briefNarration"), bubble);
    m_narration->setWordWrap(true);
    // Its line length kept short by a margin, not a maximum width: a layout measures a wrapped label's
    // height at the width it offers, beyond a maximum, and the card below was cut by the lines it lost.
    m_narration->setContentsMargins(0, 2, 20, 0);
    column->addWidget(m_narration);
    column->addSpacing(8);
    m_card->setParent(bubble);
    column->addWidget(m_card);
    row->addLayout(column, 1);
    // In a row, so the brief's height for its width measures the bubble at its capped width: a column
    // asks a capped widget at the column's whole width, and its wrapped lines came out short.
    auto *capped = new QHBoxLayout;
    capped->setContentsMargins(0, 0, 0, 0);
    capped->addWidget(bubble);
    m_layout->addLayout(capped);
}

} // namespace quillstead
