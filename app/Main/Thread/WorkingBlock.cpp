/*
 * Shows the progress of a piece of work as a header line, an optional detail line and a step list
 * that opens and closes. The presentation functions choose the wording, WorkingBlockModel gathers
 * it from a live step list or a finished summary, and WorkingBlock renders whatever model it
 * holds. New models and toggles go through rebuildHeader and, where the list is affected,
 * rebuildSteps. A one-second timer refreshes the elapsed time on its own, without rebuilding
 * anything else.
 */
#include "app/Main/Thread/WorkingBlock.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/TrimmedText.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/RoleAccessible.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace WorkBlockPresentation {

// The first source with something to say wins: waking, then the step label, then the narration,
// then the fixed text. With the step "Reading files" and the narration "Let me look", the headline
// is "Reading files".
QString liveHeadline(const std::optional<QString> &stepLabel, bool waking, const std::optional<QString> &narration)
{
    if (waking)
        return wakingLine;
    if (auto step = trimmedNonEmpty(stepLabel))
        return *step;
    if (auto said = trimmedNonEmpty(narration))
        return *said;
    return QStringLiteral("Working…");
}

// Gives the narration only where it adds to the headline. Without a step label there is no detail,
// since the narration is then the headline itself unless the block is waking. A narration equal to
// the headline is dropped too.
std::optional<QString> liveDetail(const QString &headline, const std::optional<QString> &stepLabel,
                                  const std::optional<QString> &narration)
{
    const auto said = trimmedNonEmpty(narration);
    if (!trimmedNonEmpty(stepLabel) || !said || *said == headline)
        return std::nullopt;
    return said;
}

// A count of 0 or less gives no line, 1 uses the singular, and 3 gives "3 earlier steps".
std::optional<QString> earlierLine(qsizetype count)
{
    if (count < 1)
        return std::nullopt;
    if (count == 1)
        return QStringLiteral("1 earlier step");
    return QString::number(count) + QStringLiteral(" earlier steps");
}

} // namespace WorkBlockPresentation

WorkingBlockModel WorkingBlockModel::liveBlock(const std::optional<WorkStepList> &list,
                                               const std::optional<QString> &narration, bool waking)
{
    WorkingBlockModel model;
    model.live = true;
    std::optional<QString> stepLabel;
    // Without a list the model has no rows and no start time taken from one, so the headline rests
    // on the waking flag and the narration alone.
    if (list) {
        if (const auto current = list->currentStep())
            stepLabel = current->label;
        for (const WorkStep &step : list->visibleSteps())
            model.rows.append({step.id, step.label.value_or(QString()), step.state});
        model.startedAt = list->startedAt();
    }
    model.headline = WorkBlockPresentation::liveHeadline(stepLabel, waking, narration);
    model.detail = WorkBlockPresentation::liveDetail(model.headline, stepLabel, narration);
    return model;
}

// The row ids are the positions in the summary, so two models built from summaries with equal
// steps compare equal row by row.
WorkingBlockModel WorkingBlockModel::finished(const WorkSummary &summary)
{
    WorkingBlockModel model;
    for (qsizetype i = 0; i < summary.steps.size(); ++i)
        model.rows.append({QString::number(i), summary.steps.at(i).label, summary.steps.at(i).state});
    model.headline = summary.displayLine();
    model.earlierSteps = summary.omittedSteps();
    model.interrupted = summary.interrupted;
    return model;
}

QList<WorkingBlockModel::Row> WorkingBlockModel::listedRows() const
{
    return WorkStepWindow::window(rows).shown;
}

// Adds the rows the window leaves out to the steps already counted in earlierSteps: 4 and 3 read
// "7 earlier steps".
std::optional<QString> WorkingBlockModel::earlierText() const
{
    return WorkBlockPresentation::earlierLine(WorkStepWindow::window(rows).earlier + earlierSteps);
}

// Counts all rows, including those the window leaves out of the list. A finished block shows no
// count here.
std::optional<QString> WorkingBlockModel::stepCountText() const
{
    if (!live || rows.isEmpty())
        return std::nullopt;
    return WorkSummaryFormat::stepCount(rows.size());
}

std::optional<QString> WorkingBlockModel::elapsedText(const QDateTime &now) const
{
    if (!live || !startedAt)
        return std::nullopt;
    return WorkSummaryFormat::duration(startedAt->msecsTo(now));
}

namespace {

QLabel *symbolLabel(const QString &symbol, qreal size, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(SymbolGlyphs::text(symbol), parent); // parent: the caller's
    label->setFont(SymbolGlyphs::font(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Changes only the text colour: the label's other palette entries are kept by editing a copy and
// setting it back.
void setColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// Creates all child widgets once with empty text and lets the two rebuild calls at the end fill
// them from the model. Those calls use the labels, the step layout and the timer, so they have to
// stay last.
WorkingBlock::WorkingBlock(WorkingBlockModel model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("workingBlock"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);

    m_header = new QWidget(this); // parent: this
    m_header->setObjectName(QStringLiteral("workingBlockHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setFocusPolicy(Qt::TabFocus);
    // The header is a plain widget; its clicks and keys reach this class through eventFilter().
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_spinner = new ActivitySpinner(12, m_header); // parent: the header
    m_spinner->setFixedSize(14, 14);
    m_icon = symbolLabel(QString(), 10, AppColor::good(), m_header);
    m_icon->setFixedSize(14, 14);
    m_headline
        = textLabel(QString(), AppFont::geist(12), AppColor::fgSoft(), QStringLiteral("workingHeadline"), m_header);
    // The Ignored policy makes the layout disregard the text's width, so a long headline cannot
    // force the block wider. The stretch of 1 then hands it the room the other items leave.
    m_headline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_elapsed = textLabel(QString(), AppFont::geist(11), AppColor::muted(), QStringLiteral("workingElapsed"), m_header);
    m_stepCount
        = textLabel(QString(), AppFont::geist(11), AppColor::muted(), QStringLiteral("workingStepCount"), m_header);
    m_chevron = symbolLabel(QStringLiteral("chevron.right"), 9, AppColor::muted(), m_header);
    row->addWidget(m_spinner);
    row->addWidget(m_icon);
    row->addWidget(m_headline, 1);
    row->addSpacing(8);
    row->addWidget(m_elapsed);
    // The count sits closer to its chevron than the row's spacing; in a layout of their own, so that a
    // block without steps (both hidden) leaves no negative gap that pushes the seconds past the edge.
    auto *steps = new QHBoxLayout;
    steps->setSpacing(3);
    steps->addWidget(m_stepCount);
    steps->addWidget(m_chevron);
    row->addLayout(steps);
    layout->addWidget(m_header);

    m_detail = textLabel(QString(), AppFont::geist(12), AppColor::muted(), QStringLiteral("workingDetail"), this);
    // The inset of 22 is the 14 wide icon plus the row spacing of 8, which lines the detail up
    // with the headline. The step list uses the same inset.
    m_detail->setContentsMargins(22, 0, 0, 0);
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_detail);

    m_steps = new QWidget(this); // parent: this
    m_steps->setObjectName(QStringLiteral("workingSteps"));
    m_stepsLayout = new QVBoxLayout(m_steps);
    m_stepsLayout->setContentsMargins(22, 0, 0, 0);
    m_stepsLayout->setSpacing(3);
    layout->addWidget(m_steps);

    // Only the interval is set here; updateTicking() decides when the timer runs.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &WorkingBlock::updateElapsed);
    rebuildHeader();
    rebuildSteps();
}

void WorkingBlock::setModel(WorkingBlockModel model)
{
    if (model == m_model)
        return;
    // The comparison needs the old model, so it comes before the move. A change of headline or
    // detail alone then leaves the step widgets, and their running spinners, in place.
    const bool stepsChanged = model.rows != m_model.rows || model.earlierSteps != m_model.earlierSteps;
    m_model = std::move(model);
    // A block without rows is never expanded. If steps arrive later, the list starts closed.
    if (m_model.rows.isEmpty())
        m_expanded = false;
    rebuildHeader();
    if (stepsChanged)
        rebuildSteps();
}

// A request to open a block without rows is treated as a request to close it, which usually means
// no change and an early return.
void WorkingBlock::setExpanded(bool expanded)
{
    if (m_model.rows.isEmpty())
        expanded = false;
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    rebuildHeader();
    rebuildSteps();
}

QString WorkingBlock::headlineText() const
{
    return m_headline->text();
}

QString WorkingBlock::elapsedLabelText() const
{
    // isHidden() looks at the label's own state, so the text can be read even while the block
    // itself is not on screen.
    return m_elapsed->isHidden() ? QString() : m_elapsed->text();
}

// Writes the whole header from the model and m_expanded. Both setModel() and setExpanded() call
// it, so each part must be set in both directions, shown or hidden, and not just switched on.
void WorkingBlock::rebuildHeader()
{
    const bool live = m_model.live;
    m_spinner->setVisible(live);
    m_icon->setVisible(!live);
    if (!live) {
        m_icon->setText(
            SymbolGlyphs::text(m_model.interrupted ? QStringLiteral("minus") : QStringLiteral("checkmark")));
        setColour(m_icon, m_model.interrupted ? AppColor::muted() : AppColor::good());
    }
    m_headline->setText(m_model.headline);
    setColour(m_headline, live ? AppColor::fgSoft() : AppColor::muted2());
    m_detail->setVisible(live && m_model.detail.has_value());
    m_detail->setText(m_model.detail.value_or(QString()));
    const auto count = m_model.stepCountText();
    m_stepCount->setVisible(count.has_value());
    m_stepCount->setText(count.value_or(QString()));
    const bool hasRows = !m_model.rows.isEmpty();
    m_chevron->setVisible(hasRows);
    m_chevron->setText(
        SymbolGlyphs::text(m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right")));
    // Without rows there is nothing to open, and eventFilter() ignores clicks and keys on a
    // disabled header.
    m_header->setEnabled(hasRows);
    m_header->setAccessibleName(live ? QStringLiteral("Working. ") + m_model.headline : m_model.headline);
    RoleAccessible::readAsDisclosure(*m_header, m_expanded);
    // A new model may have gained or lost its start time or stopped being live, so the label and
    // the timer are both brought up to date.
    updateElapsed();
    updateTicking();
}

// Discards the old rows and builds the list afresh. The header is not touched, which is why this
// can run from within the header's own event handling.
void WorkingBlock::rebuildSteps()
{
    // takeAt() hands the layout item to the caller but does not delete the widget it holds, so
    // both are deleted here.
    while (QLayoutItem *item = m_stepsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_steps->setVisible(m_expanded && !m_model.rows.isEmpty());
    // A closed block keeps no row widgets; setExpanded() calls this again when it opens.
    // isVisibleTo() ignores whether the block itself has been shown yet.
    if (!m_steps->isVisibleTo(this) && !m_expanded)
        return;
    if (const auto earlier = m_model.earlierText())
        m_stepsLayout->addWidget(
            textLabel(*earlier, AppFont::geist(12), AppColor::muted(), QStringLiteral("workingEarlier"), m_steps));
    for (const WorkingBlockModel::Row &step : m_model.listedRows()) {
        auto *line = new QWidget(m_steps); // parent: the step list
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The glyph is used right after the switch, so each state needs a case that creates one.
        // The accessible name gives in words what the symbol and colour show.
        QWidget *glyph = nullptr;
        switch (step.state) {
        case WorkStepState::running:
            glyph = new ActivitySpinner(10, line); // parent: the line
            glyph->setAccessibleName(QStringLiteral("In progress"));
            break;
        case WorkStepState::done:
            glyph = symbolLabel(QStringLiteral("checkmark"), 9, AppColor::good(), line);
            glyph->setAccessibleName(QStringLiteral("Done"));
            break;
        case WorkStepState::error:
            glyph = symbolLabel(QStringLiteral("exclamationmark"), 9, AppColor::dangerFg(), line);
            glyph->setAccessibleName(QStringLiteral("Failed"));
            break;
        case WorkStepState::stopped:
            glyph = symbolLabel(QStringLiteral("minus"), 9, AppColor::muted(), line);
            glyph->setAccessibleName(QStringLiteral("Stopped"));
            break;
        }
        glyph->setFixedSize(12, 12);
        row->addWidget(glyph);
        auto *label = textLabel(step.label, AppFont::geist(12),
                                step.state == WorkStepState::stopped ? AppColor::muted() : AppColor::fgSoft(),
                                QStringLiteral("workingStep"), line);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
        m_stepsLayout->addWidget(line);
    }
}

// Called on each tick, and also when the header is rebuilt or the block is shown. With no elapsed
// text the label is hidden, and elapsedLabelText() then returns an empty string.
void WorkingBlock::updateElapsed()
{
    const auto text = m_model.elapsedText(Clock::shared().now());
    m_elapsed->setVisible(text.has_value());
    m_elapsed->setText(text.value_or(QString()));
}

void WorkingBlock::updateTicking()
{
    // The counter ticks only while a live block with a start time is on screen.
    const bool wanted = m_model.live && m_model.startedAt && isVisible();
    // Starting a QTimer that is already running restarts its interval. Without the isActive()
    // check, models arriving faster than once a second would keep putting off the next tick.
    if (wanted && !m_tick.isActive())
        m_tick.start();
    else if (!wanted)
        m_tick.stop();
}

// No ticks ran while the block was hidden, so the elapsed time is refreshed at once and not a
// second later. The timer could not start in the constructor, where isVisible() is still false.
void WorkingBlock::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateElapsed();
    updateTicking();
}

void WorkingBlock::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // After an ordinary hide isVisible() is already false here, so this stops the timer.
    updateTicking();
}

// Toggles on the release of the left button or on the press of Space or Return, and consumes that
// event. Everything else goes on to the header as usual.
bool WorkingBlock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && m_header->isEnabled()) {
        const bool click = event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return);
        if (click || key) {
            setExpanded(!m_expanded);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillstead
