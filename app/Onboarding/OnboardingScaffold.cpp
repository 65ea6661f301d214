/*
 * Provides the layout frames and headline labels that onboarding screens are composed of.
 * OnbScreenScaffold scrolls a padded column of items, while V3Body holds content above a footer
 * with no scrolling. The headlines mix upright and italic type in one label: they build a list of
 * runs, turn it into HTML with onbRunsHtml, and set the same words as a plain accessible name.
 * Labels that cap their own width work together with addItem, which centres such items in the
 * column.
 */
#include "app/Onboarding/OnboardingScaffold.h"

#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/RowPlacement.h"
#include "app/Onboarding/OnboardingLook.h"
#include "ui/Ground.h"
#include "ui/ScreenTitle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QString cssWeight(const QFont &font)
{
    return QString::number(int(font.weight()));
}

// Sets only the WindowText role and leaves the rest of the label's palette alone.
void colourText(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// Writes one styled span per run, in order and with nothing between them, so spaces between words
// must be part of the runs. Fonts have to be sized in points: pointSizeF() gives -1 for a font
// sized in pixels.
QString onbRunsHtml(const QList<OnbTextRun> &runs)
{
    QString html;
    for (const OnbTextRun &run : runs) {
        // An empty run adds no span, so a caller may pass an empty italic part.
        if (run.text.isEmpty())
            continue;
        // A run without a colour writes none and takes the label's text colour.
        const QString colour = run.colour ? QStringLiteral("; color:%1").arg(run.colour->name()) : QString();
        // All six values go into a single arg call, which fills the places in one pass, so a "%1"
        // inside a run's text is not replaced in turn. The text is escaped, so its angle brackets
        // and ampersands show as typed.
        html += QStringLiteral(
                    "<span style=\"font-family:'%1'; font-size:%2pt; font-weight:%3; font-style:%4%5\">%6</span>")
                    .arg(run.font.family(), QString::number(run.font.pointSizeF()), cssWeight(run.font),
                         run.font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"), colour,
                         run.text.toHtmlEscaped());
    }
    return html;
}

// ---- OnbScreenScaffold

OnbScreenScaffold::OnbScreenScaffold(bool centered, QWidget *parent)
    : QWidget(parent)
    , m_centered(centered)
{
    setObjectName(QStringLiteral("onbScreenScaffold"));
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("onbScaffoldColumn"));
    setGround(m_column, OnbColor::bg());
    // eventFilter uses this layout without a null test, so it must exist before the filter is
    // installed at the end.
    auto *outer = new QVBoxLayout(m_column);
    outer->setContentsMargins(56, 28, 56, 32);
    outer->setSpacing(0);
    m_items = new QVBoxLayout;
    m_items->setSpacing(18);
    // The scroll area gives the column at least the visible height: the stretches then centre a short
    // column, or (not centred) keep it at the top.
    if (centered)
        outer->addStretch(1);
    outer->addLayout(m_items);
    outer->addStretch(1);
    m_scroll = new AppScrollView(ScrollerChrome::automatic, m_column, this);
    m_scroll->setAccessibleName(QStringLiteral("Onboarding step"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the visible width and its texts wrap, so scrolling is vertical only.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_column->installEventFilter(this);
}

bool OnbScreenScaffold::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll view grows the column to its height for the width as the column shows, after the
    // column took its resize event at the first size: its layout keeps that size, and every wrapped
    // text stays squeezed into the visible height.
    if (watched == m_column && (event->type() == QEvent::Show || event->type() == QEvent::Resize)
        && m_column->layout()->geometry() != m_column->rect())
        m_column->layout()->setGeometry(m_column->rect());
    // The event is passed on, so the column still handles its own show or resize after the
    // correction.
    return QWidget::eventFilter(watched, event);
}

void OnbScreenScaffold::addItem(QWidget *item)
{
    // An item held narrower than the column sits in its middle; the rest take the column's width.
    if (item->maximumWidth() < QWIDGETSIZE_MAX)
        m_items->addLayout(placedRow(item));
    else
        m_items->addWidget(item);
}

// ---- V3Body

V3Body::V3Body(QWidget *content, QWidget *footer, QWidget *parent)
    : QWidget(parent)
    , m_content(content ? content : new QWidget)
    , m_footer(footer ? footer : new QWidget)
{
    // A null content or footer has been replaced by an empty widget, so the layout below can add
    // both without a test.
    setObjectName(QStringLiteral("v3Body"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(56, 36, 56, 28);
    layout->setSpacing(0);
    layout->addWidget(m_content);
    // The gap is at least 12 and takes up spare height, which pushes the footer to the bottom.
    layout->addSpacerItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
    layout->addWidget(m_footer);
}

// ---- V3Head

QList<OnbTextRun> V3Head::titleRuns(const QString &title, const std::optional<QString> &italic)
{
    // The joining space belongs to the upright run and is added only when an italic part follows:
    // "Pick" and "a key" become "Pick " and "a key".
    QList<OnbTextRun> runs{{italic ? title + u' ' : title, OnbFont::sans(30, QFont::Medium)}};
    if (italic)
        runs.append({*italic, OnbFont::serifItalic(30)});
    return runs;
}

V3Head::V3Head(const QString &title, const std::optional<QString> &italic, const std::optional<QString> &sub,
               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("v3Head"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("v3HeadTitle"));
    m_title->setTextFormat(Qt::RichText);
    m_title->setWordWrap(true);
    // onbRunsHtml writes no letter spacing into its spans, so the tighter setting has to come from
    // the label's own font.
    QFont tracked = OnbFont::sans(30, QFont::Medium);
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    m_title->setFont(tracked);
    m_title->setText(onbRunsHtml(titleRuns(title, italic)));
    // The label's text is HTML, so assistive tools are given the bare words.
    m_title->setAccessibleName(italic ? title + u' ' + *italic : title);
    ScreenTitle::mark(*m_title);
    colourText(m_title, OnbColor::fg());
    layout->addWidget(m_title);
    // No subtitle means no label at all, and so no extra spacing under the title.
    if (sub) {
        m_sub = new QLabel(*sub, this);
        m_sub->setObjectName(QStringLiteral("v3HeadSub"));
        m_sub->setTextFormat(Qt::PlainText);
        m_sub->setWordWrap(true);
        m_sub->setMaximumWidth(560);
        m_sub->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_sub->setFont(OnbFont::sans(15));
        colourText(m_sub, OnbColor::muted());
        // The label stops at 560 wide; the placed row keeps it at the left when the head is wider.
        layout->addLayout(placedRow(m_sub, Qt::AlignLeft));
    }
}

// ---- CenteredHeadline

QList<OnbTextRun> CenteredHeadline::runs(const QString &head, const QString &italic, const std::optional<QString> &tail,
                                         qreal size)
{
    // The upright head ends with the joining space, and a tail brings its own in front, so the
    // italic run needs none.
    QList<OnbTextRun> runs{{head + u' ', OnbFont::sans(size, QFont::Medium)}, {italic, OnbFont::serifItalic(size)}};
    if (tail)
        runs.append({u' ' + *tail, OnbFont::sans(size, QFont::Medium)});
    return runs;
}

CenteredHeadline::CenteredHeadline(const QString &head, const QString &italic, const std::optional<QString> &tail,
                                   qreal size, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("centeredHeadline"));
    ScreenTitle::mark(*this);
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // The cap grows with the type: size 34 gives 612. Being below the widget maximum, it makes
    // OnbScreenScaffold::addItem centre the headline.
    setMaximumWidth(int(size * 18));
    setFont(OnbFont::sans(size, QFont::Medium));
    // Must be stored before setWords, which builds its runs at this size. Later calls to setWords
    // reuse it.
    m_size = size;
    setWords(head, italic, tail);
    colourText(this, OnbColor::fg());
}

// Replaces the shown text and the accessible name together, so the two cannot drift apart.
void CenteredHeadline::setWords(const QString &head, const QString &italic, const std::optional<QString> &tail)
{
    setText(onbRunsHtml(runs(head, italic, tail, m_size)));
    QString spoken = head + u' ' + italic;
    if (tail)
        spoken += u' ' + *tail;
    setAccessibleName(spoken);
}

// ---- CenteredSubtitle

CenteredSubtitle::CenteredSubtitle(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(QStringLiteral("centeredSubtitle"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // This cap also makes addItem place the subtitle in the middle of a wider column.
    setMaximumWidth(540);
    setFont(OnbFont::sans(16));
    colourText(this, OnbColor::muted());
}

} // namespace quillstead
