/*
 * Draws the catch-up filters tab from the state of its CatchupFiltersModel. Control runs in a
 * circle: the first showing, a Retry or a Remove click starts a model coroutine, the model emits
 * changed, and render brings the widgets in line with the new state. The widgets for loading,
 * error, cards and the empty text all exist from the start, and shown picks the one that is
 * visible. Cards are rebuilt only when a fingerprint of the rules differs from the one they were
 * built from, while the busy state of their buttons is set at each render.
 */
#include "app/Settings/Panels/CatchupFiltersSettings.h"

#include "app/Main/Design/LoadFailedRow.h"
#include "app/Settings/Panels/CatchupFiltersModel.h"
#include "app/Settings/Panels/PanelWidgets.h"
#include "app/Settings/SettingsPanelScroll.h"
#include "core/Services/Async/Async.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/LoadingLine.h"
#include "ui/TextLabel.h"

#include <QCryptographicHash>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// The rule card's half-transparent soft rounded fill.
class RuleCard final : public QWidget
{
public:
    explicit RuleCard(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColor::soft();
        // Scales the alpha the soft colour already has instead of setting a fixed one: 0.8 becomes
        // 0.4.
        fill.setAlphaF(fill.alphaF() * 0.5f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, fill);
    }
};

// The capsule outline "Remove" button, or a small spinner while its rule is being removed.
class RemoveButton final : public QPushButton
{
public:
    // The spinner is a child without a layout, so setBusy and resizeEvent both have to centre it.
    explicit RemoveButton(QWidget *parent)
        : QPushButton(QStringLiteral("Remove"), parent)
        , m_spinner(new ActivitySpinner(12, this))
    {
        setObjectName(QStringLiteral("catchupFilterRemove"));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFont(AppFont::geist(11, QFont::DemiBold));
        setToolTip(QStringLiteral("Remove this filter \u2014 matching mail surfaces again from the next Catchup run"));
        m_spinner->hide();
    }
    void setBusy(bool busy)
    {
        // A disabled button emits no clicked, so a removal in flight can't be started twice from
        // the same card.
        setEnabled(!busy);
        m_spinner->setVisible(busy);
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
        update();
    }
    bool busy() const { return m_spinner->isVisible(); }
    QSize sizeHint() const override
    {
        // Leaves 10 pixels at the left and right of the text and 5 above and below: a text 50 wide
        // and 14 high gives 70 by 24. paintEvent draws the text itself, so the hint follows the
        // font and not the style's button metrics.
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 20, metrics.height() + 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // While busy neither outline nor text is painted, which leaves the spinner alone in the
        // same space.
        if (busy())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards, a pen one pixel wide covers whole pixels and isn't cut off at the
        // edge. The radius is half the box's height, which makes the ends round: a button 24 high
        // has a box of 23 and a radius of 11.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(AppColor::hairlineStrong(), 1));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(AppColor::muted());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }

private:
    ActivitySpinner *m_spinner;
};

// Hashes what a card shows, plus the id its Remove button needs. The matched text goes in as
// target gives it, so a changed sender hidden behind a domain causes no rebuild. A field newly
// shown on the card has to be added here, or a change to it alone would not reach the screen.
QByteArray fingerprint(const QList<CatchupSuppression> &rules)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The NUL after each part keeps neighbouring texts apart: "ab" then "c" would otherwise hash
    // like "a" then "bc".
    for (const CatchupSuppression &rule : rules)
        for (const QString &part :
             {rule.id, rule.label, CatchupFiltersCopy::target(rule), rule.ruleText.value_or(QString())})
            hash.addData((part + QLatin1Char('\x00')).toUtf8());
    return hash.result();
}

} // namespace

CatchupFiltersSettings::CatchupFiltersSettings(CatchupFiltersService &service, QWidget *parent)
    : QWidget(parent)
    , m_model(new CatchupFiltersModel(service, this))
{
    setObjectName(QStringLiteral("catchupFiltersSettings"));
    const PanelWidgets::ExplainerPage built = PanelWidgets::explainerPage(
        this, QStringLiteral("SHOW ME LESS"), QStringLiteral("catchupFiltersHeading"),
        QStringLiteral("Click \u201cLess like this\u201d on a Catchup card and mail of that kind stops appearing in "
                       "your Daily Catchup. Each rule below shows what it covers \u2014 remove one and matching mail "
                       "starts surfacing again on the next run."),
        QStringLiteral("catchupFiltersIntro"));
    QWidget *page = built.page;
    QVBoxLayout *column = built.column;
    auto *line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    auto *list = new QVBoxLayout;
    list->setSpacing(12);
    list->addWidget(
        PanelWidgets::heading(QStringLiteral("ACTIVE FILTERS"), QStringLiteral("catchupFiltersListHeading")));
    m_loadingRow = new LoadingLine(QStringLiteral("Loading\u2026"), QStringLiteral("catchupFiltersLoading"), page);
    list->addWidget(m_loadingRow);
    m_error = new LoadFailedRow(QString(), QStringLiteral("catchupFilters"), page);
    list->addWidget(m_error);
    m_cards = new QWidget(page);
    m_cards->setObjectName(QStringLiteral("catchupFiltersCards"));
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(8);
    list->addWidget(m_cards);
    m_empty = PanelWidgets::wrapped(
        QStringLiteral("No filters yet. Use \u201cLess like this\u201d on a Catchup card to create one."), 12,
        AppColor::muted(), QStringLiteral("catchupFiltersEmpty"), page);
    list->addWidget(m_empty);
    column->addLayout(list);
    built.scroll->addItem(page);

    // Connected before any load can start, so that the first changed from reload already reaches
    // render.
    connect(m_model, &CatchupFiltersModel::changed, this, &CatchupFiltersSettings::render);
    connect(m_error, &LoadFailedRow::retryRequested, this,
            [this] { detach(m_model->reload(), "CatchupFiltersSettings.retry"); });
    PanelWidgets::loadWhenFirstShown(this, [this] { detach(m_model->reload(), "CatchupFiltersSettings.reload"); });
    // Nothing has been loaded yet, but the model starts out as loading, so this first pass shows
    // the loading line and hides the other three.
    render();
}

// The order decides. Loading wins over an error, and an error wins over the rules: after a failed
// removal the model still holds its rules, yet the error line stands in their place until a reload
// clears lastError.
CatchupFiltersSettings::Shown CatchupFiltersSettings::shown() const
{
    if (m_model->loading())
        return Shown::loading;
    if (m_model->lastError())
        return Shown::error;
    return m_model->suppressions().isEmpty() ? Shown::empty : Shown::rules;
}

QList<QWidget *> CatchupFiltersSettings::cards() const
{
    QList<QWidget *> found;
    // Items that hold no widget are skipped, so the result has card widgets only.
    for (int i = 0; i < m_cardsLayout->count(); ++i)
        if (QWidget *card = m_cardsLayout->itemAt(i)->widget())
            found.append(card);
    return found;
}

void CatchupFiltersSettings::render()
{
    const Shown now = shown();
    m_loadingRow->setVisible(now == Shown::loading);
    m_error->setReason(m_model->lastError().value_or(QString()));
    m_error->setVisible(now == Shown::error);
    m_cards->setVisible(now == Shown::rules);
    m_empty->setVisible(now == Shown::empty);
    // Has to come before the loop below, which pairs the card at position i with the rule at
    // position i.
    rebuildCards();
    const QList<QWidget *> shownCards = cards();
    // RemoveButton has no Q_OBJECT and so no meta-object of its own for findChild to match. It is
    // looked up as a QPushButton by its object name and then cast, so that name must belong to no
    // other kind of button within a card.
    for (qsizetype i = 0; i < shownCards.size() && i < m_model->suppressions().size(); ++i)
        static_cast<RemoveButton *>(shownCards[i]->findChild<QPushButton *>(QStringLiteral("catchupFilterRemove")))
            ->setBusy(m_model->deleting().contains(m_model->suppressions()[i].id));
}

void CatchupFiltersSettings::rebuildCards()
{
    const QByteArray built = fingerprint(m_model->suppressions());
    // An empty m_builtFrom means that no cards were built yet. A SHA-1 result has 20 bytes even
    // for an empty list, so the first render always goes past this test.
    if (built == m_builtFrom && !m_builtFrom.isEmpty())
        return;
    m_builtFrom = built;
    PanelWidgets::clearLater(m_cardsLayout);
    for (const CatchupSuppression &rule : m_model->suppressions()) {
        auto *card = new RuleCard(m_cards);
        card->setObjectName(QStringLiteral("catchupFilterCard"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        row->setAlignment(Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(rule.label, AppFont::geist(13, QFont::DemiBold), AppColor::fg(),
                                   QStringLiteral("catchupFilterLabel"), card));
        // A rule without a sender or domain gets no line for one, not a blank gap.
        if (const QString target = CatchupFiltersCopy::target(rule); !target.isEmpty())
            texts->addWidget(textLabel(target, AppFont::geistMono(11), AppColor::muted(),
                                       QStringLiteral("catchupFilterTarget"), card));
        if (rule.ruleText && !rule.ruleText->isEmpty())
            texts->addWidget(PanelWidgets::wrapped(*rule.ruleText, 12, AppColor::muted(),
                                                   QStringLiteral("catchupFilterRuleText"), card));
        row->addLayout(texts, 1);
        auto *remove = new RemoveButton(card);
        remove->setAccessibleName(QStringLiteral("Remove ") + rule.label);
        row->addWidget(remove, 0, Qt::AlignTop);
        m_cardsLayout->addWidget(card);
        // The rule is captured by value, because the loop's reference points into the model's
        // list, which a reload replaces. The model's remove takes its own copy again, so the
        // coroutine doesn't depend on this button, which a rebuild discards.
        connect(remove, &QPushButton::clicked, this,
                [this, rule] { detach(m_model->remove(rule), "CatchupFiltersSettings.remove"); });
    }
}

} // namespace quillstead
