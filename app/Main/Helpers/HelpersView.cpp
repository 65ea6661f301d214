/*
 * Builds the helpers screen: a header, two tab pages under a segment control, and a library page
 * that takes their place while it is open. The tab pages share an inner stack, and the library
 * joins the outer stack on opening and leaves it on closing. setTab() and setLibraryOpen() move
 * between pages and share one fade value, so a single page fades in at a time. Each appearance
 * refreshes the scheduled jobs and then the saved skills, while the stores' change signals update
 * the count on the Running segment. Requests typed or picked here leave through the ask callback.
 */
#include "app/Main/Helpers/HelpersView.h"

#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Helpers/HelperAskBar.h"
#include "app/Main/Helpers/HelperPills.h"
#include "app/Main/Helpers/LibraryDoor.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "app/Services/Skills/SavedSkillsStore.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/FlowLayout.h"
#include "ui/Ground.h"
#include "ui/HelperPlaceholders.h"
#include "ui/OpacityFade.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TabAccessible.h"
#include "ui/TextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace quillstead {

namespace {

// A widget narrower than the column, centred under the centred headline; in a row of its own with
// stretches either side, so it still takes every width up to its maximum.
QHBoxLayout *centredRow(QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The factors 1, 100 and 1 give the widget nearly all the width until it reaches its maximum,
    // and the rest is split between the sides. A maximum of 620 px in a column of 760 leaves 70 px
    // left and right.
    row->addWidget(widget, 100);
    row->addStretch(1);
    return row;
}

// One segment of the tab control: symbol, label and an optional count, on an accent capsule while
// selected; the capsule and the inks fade between the two looks.
class SegmentButton : public QAbstractButton
{
public:
    SegmentButton(QString label, QString symbol, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(std::move(symbol))
        , m_selection(new MotionValue(
              0, HelpersView::tabMs, Transitions::easeOut(), [this](qreal) { update(); }, this))
    {
        // One of two pages is chosen: a tab, not a tick box.
        TabAccessible::readAsTab(*this);
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }

    void setSelected(bool selected, bool animate, int motionMs)
    {
        // Set before the early return below: a click on the segment that is already selected has
        // just unchecked it, and this puts it back.
        setChecked(selected);
        const qreal target = selected ? 1 : 0;
        // A store change comes in through renderSegments(), which asks for no animation. Leaving
        // here when the target is unchanged lets a fade that is under way play on instead of
        // jumping to its end.
        if (m_selection->target() == target)
            return;
        m_selection->animation()->setDuration(motionMs);
        m_selection->moveTo(target, animate && isVisible());
    }
    MotionValue *selection() const { return m_selection; }

    void setCount(std::optional<int> count)
    {
        m_count = count;
        // The size hint depends on the count, so the layout has to be told as well as the
        // painting.
        updateGeometry();
        update();
    }
    std::optional<int> count() const { return m_count; }

    QSize sizeHint() const override
    {
        // Has to add up to what paintEvent() lays out: 18 px at each side, a 12 px symbol, a 7 px
        // gap and the label, then for a count another 7 px gap and the number with 12 px of
        // padding. A label of 50 px and a number of 6 px give 12 + 7 + 50 + 7 + 6 + 12 + 36 = 130;
        // without the count it is 105.
        const QFontMetricsF metrics(AppFont::geist(13, QFont::Medium));
        qreal width = 12 + 7 + metrics.horizontalAdvance(text());
        if (m_count)
            width += 7 + QFontMetricsF(AppFont::geistMono(10)).horizontalAdvance(QString::number(*m_count)) + 12;
        return QSize(int(std::ceil(width)) + 36, int(std::ceil(metrics.height())) + 16);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!TabAccessible::clickOnEnter(*this, *event))
            QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One value from 0 to 1 drives both the capsule's alpha and the blend of the inks, so they
        // stay in step through a fade.
        const qreal selected = m_selection->value();
        if (selected > 0) {
            QColor capsule = AppColor::accent();
            capsule.setAlphaF(float(selected));
            paintPillShape(painter, rect(), {capsule, std::nullopt, -1});
        }
        const QColor ink = blendColour(AppColor::fgSoft(), Qt::white, selected);
        // x moves along in the same steps that sizeHint() adds up; a change to one needs the same
        // change in the other.
        qreal x = 18;
        SymbolGlyphs::draw(painter, QRectF(x, 0, 12, height()), m_symbol, 12, ink);
        x += 12 + 7;
        const QFont font = AppFont::geist(13, QFont::Medium);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
        painter.setFont(font);
        painter.setPen(ink);
        // The rectangle is 1 px wider than the measured text, which leaves room for rounding; the
        // next position still uses the plain width.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + 7;
        if (m_count) {
            const QFont mono = AppFont::geistMono(10);
            const QString number = QString::number(*m_count);
            const QFontMetricsF metrics(mono);
            // The badge is 2 px higher than its text and centred: in a button 34 px high with
            // digits 13 px high, it is 15 px high and starts at (34 - 13 - 2) / 2 = 9.5.
            const QRectF badge(x, (height() - metrics.height() - 2) / 2, metrics.horizontalAdvance(number) + 12,
                               metrics.height() + 2);
            const QColor fill = blendColour(AppColor::softer(), QColor(255, 255, 255, 64), selected);
            paintPillShape(painter, badge, {fill, std::nullopt, -1});
            painter.setFont(mono);
            painter.setPen(blendColour(AppColor::muted(), Qt::white, selected));
            painter.drawText(badge, Qt::AlignCenter, number);
        }
    }

private:
    QString m_symbol;
    std::optional<int> m_count;
    MotionValue *m_selection; // parent: this
};

// An example request: a coloured dot and its label on an outlined capsule.
class ExampleChip : public FramedSymbolButton
{
public:
    ExampleChip(QColor dot, QWidget *parent)
        : FramedSymbolButton({.textFont = AppFont::geist(12.5, QFont::Medium), .colour = AppColor::fgSoft()},
                             {AppColor::bgElev(), AppColor::hairlineStrong(), -1}, QMargins(27, 8, 13, 8), parent)
        , m_dot(std::move(dot))
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints the capsule and label first, so the dot lands on top of the
        // capsule.
        FramedSymbolButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot);
        // The dot spans 13 to 20 px, inside the left padding of 27, which keeps 7 px between it
        // and the content.
        painter.drawEllipse(QRectF(13, (height() - 7) / 2.0, 7, 7));
    }

private:
    QColor m_dot;
};

class SegmentCapsule : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintPillShape(painter, rect(), {AppColor::soft(), AppColor::hairline(), -1});
    }
};

class HeaderRule : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Fills the lowest pixel row only: in a header 60 px high, that is row 59.
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::hairline());
    }
};

// Refreshes the stores one after the other and asks `stillShown` in between. The pointers are
// guarded because the view or a store may be deleted while a refresh is awaited; a store that is
// null is passed over.
QCoro::Task<void> refreshStores(QPointer<HelpersView> view, QPointer<ScheduledStore> scheduled,
                                QPointer<SavedSkillsStore> skills, std::function<bool()> stillShown)
{
    if (scheduled)
        co_await scheduled->refresh();
    // The screen went away meanwhile: the rest of its appearance is dropped.
    if (!view || !stillShown())
        co_return;
    if (skills)
        co_await skills->refresh();
}

QWidget *plainLibrary(QWidget *parent, std::function<void()> onBack)
{
    auto *page = new QWidget(parent); // parent: the screen
    page->setObjectName(QStringLiteral("libraryPlaceholder"));
    auto *column = new QVBoxLayout(page);
    auto *back = new QPushButton(QStringLiteral("Back to Helpers"), page);
    back->setObjectName(QStringLiteral("libraryBack"));
    back->setAccessibleName(QStringLiteral("Back to Helpers"));
    // The page is the connection's context, so the handler goes when the page does. `onBack` is
    // called without a check and must hold a function.
    QObject::connect(back, &QPushButton::clicked, page, [onBack] { onBack(); });
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addStretch(1);
    return page;
}

} // namespace

HelpersView::HelpersView(Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_animate(ScreenMotion::plays())
    , m_pageFade(new MotionValue(
          1, tabMs, Transitions::easeOut(),
          [this](qreal level) {
              // The value is tied to no fixed page: the level goes to whichever page fadeInPage()
              // has put in m_fadingPage.
              if (m_fadingPage)
                  setOpacityLevel(m_fadingPage, level);
          },
          this))
    , m_doorScroll(new MotionValue(
          1, doorScrollMs, Transitions::easeOut(),
          [this](qreal level) {
              // Level 0 is m_scrollFrom and level 1 is m_scrollTo: between 100 and 500, a level of
              // 0.25 gives 200. scrollDoorIntoView() sets both ends before it moves the value.
              m_discoverScroll->verticalScrollBar()->setValue(m_scrollFrom
                                                              + int(std::lround((m_scrollTo - m_scrollFrom) * level)));
          },
          this))
{
    setObjectName(QStringLiteral("helpersView"));
    setAccessibleName(QStringLiteral("Helpers"));
    setGround(this, AppColor::bgElev());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new HeaderRule(this);
    header->setObjectName(QStringLiteral("helpersHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 24, 16);
    headerRow->setSpacing(12);
    auto *mark = new QLabel(SymbolGlyphs::text(u"square.grid.2x2.fill"), header);
    mark->setFont(SymbolGlyphs::font(17));
    mark->setStyleSheet(QStringLiteral("color: %1;").arg(AppColor::accent().name()));
    headerRow->addWidget(mark);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(textLabel(QStringLiteral("Helpers"), AppFont::geist(15, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("helpersTitle"), header));
    titles->addWidget(
        textLabel(QStringLiteral("Delegate anything \u2014 I'll handle it, and automate what's worth repeating"),
                  AppFont::geist(11.5), AppColor::muted(), QStringLiteral("helpersSubtitle"), header));
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    if (m_services.headerAccessory) {
        // The factory may return null, and the header then simply has no accessory.
        if (QWidget *accessory = m_services.headerAccessory(header))
            headerRow->addWidget(accessory);
    }
    column->addWidget(header);

    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);
    m_tabs = new QWidget(m_pages);
    auto *tabsColumn = new QVBoxLayout(m_tabs);
    tabsColumn->setContentsMargins(0, 18, 0, 0);
    tabsColumn->setSpacing(12);
    auto *capsule = new SegmentCapsule(m_tabs);
    capsule->setObjectName(QStringLiteral("helpersSeg"));
    auto *segRow = new QHBoxLayout(capsule);
    segRow->setContentsMargins(3, 3, 3, 3);
    segRow->setSpacing(2);
    m_discoverSeg = new SegmentButton(QStringLiteral("Discover"), QStringLiteral("sparkles"), capsule);
    m_discoverSeg->setObjectName(QStringLiteral("discoverSeg"));
    m_runningSeg = new SegmentButton(QStringLiteral("Running"), QStringLiteral("arrow.triangle.2.circlepath"), capsule);
    m_runningSeg->setObjectName(QStringLiteral("runningSeg"));
    segRow->addWidget(m_discoverSeg);
    segRow->addWidget(m_runningSeg);
    connect(m_discoverSeg, &QAbstractButton::clicked, this, [this] { setTab(HelperTab::discover); });
    connect(m_runningSeg, &QAbstractButton::clicked, this, [this] { setTab(HelperTab::running); });
    tabsColumn->addWidget(capsule, 0, Qt::AlignHCenter);
    m_tabPages = new QStackedWidget(m_tabs);
    // The order of adding fixes the indexes that setTab() uses: discover is 0 and running is 1.
    // m_tabPages has to exist by now because buildDiscover() makes its scroll area a child of it.
    m_tabPages->addWidget(buildDiscover());
    m_running = new RunningPane({m_services.scheduled, m_services.skills, m_services.openCatchup, m_services.editSkill},
                                m_tabPages);
    m_tabPages->addWidget(m_running);
    tabsColumn->addWidget(m_tabPages, 1);
    m_pages->addWidget(m_tabs);

    // Either store may be missing; runningCount() then counts nothing for it.
    if (m_services.scheduled)
        connect(m_services.scheduled, &ScheduledStore::changed, this, &HelpersView::renderSegments);
    if (m_services.skills)
        connect(m_services.skills, &SavedSkillsStore::changed, this, &HelpersView::renderSegments);
    // Writes to m_keycap, which buildDiscover() makes, and to m_running, so it must come after
    // both.
    setAssistantKeyLabel(QString());
    renderSegments();
}

HelpersView::~HelpersView() = default;

QWidget *HelpersView::buildDiscover()
{
    m_discoverScroll = new QScrollArea(m_tabPages);
    m_discoverScroll->setObjectName(QStringLiteral("discoverScroll"));
    m_discoverScroll->setAccessibleName(QStringLiteral("Discover"));
    // The content follows the viewport's width, and the column inside it stops growing at 760 px.
    m_discoverScroll->setWidgetResizable(true);
    m_discoverScroll->setFrameShape(QFrame::NoFrame);
    ScrollAreaAccess::holdControls(*m_discoverScroll);
    // Made without a parent because setWidget() below takes ownership of it.
    auto *viewport = new QWidget;
    auto *centring = new QHBoxLayout(viewport);
    centring->setContentsMargins(44, 8, 44, 52);
    auto *page = new QWidget(viewport);
    page->setObjectName(QStringLiteral("discoverColumn"));
    page->setMaximumWidth(760);
    centring->addWidget(page);
    m_discoverScroll->setWidget(viewport);
    // Passes on each change of the scroll position, whether it comes from the user or from the
    // door animation.
    connect(m_discoverScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &HelpersView::contentMoved);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addSpacing(52);
    column->addWidget(captionLabel(QStringLiteral("YOUR CHIEF OF STAFF"), 11, 1.2, AppColor::muted(),
                                   QStringLiteral("discoverEyebrow"), page),
                      0, Qt::AlignHCenter);
    column->addSpacing(13);
    const QFont lead = AppFont::geist(30, QFont::DemiBold);
    const QFont serif = AppFont::serif(34);
    auto *headline = new QLabel(page);
    headline->setObjectName(QStringLiteral("discoverHeadline"));
    headline->setTextFormat(Qt::RichText);
    // A single arg() fills the lowest marker still open, so the calls must stay in the order of %1
    // to %6; the call with two strings fills %3 and %4 together.
    headline->setText(
        QStringLiteral("<span style=\"font-family:'%1'; font-size:%2pt; font-weight:600; color:%3\">What should I "
                       "</span><span style=\"font-family:'%4'; font-size:%5pt; font-style:italic; color:%6\">"
                       "take off your plate?</span>")
            .arg(lead.family())
            .arg(lead.pointSizeF())
            .arg(AppColor::fg().name(), serif.family())
            .arg(serif.pointSizeF())
            .arg(AppColor::accentDeep().name()));
    // The label's text is markup, so the plain sentence is given as its name; a change of wording
    // has to be made in both.
    headline->setAccessibleName(QStringLiteral("What should I take off your plate?"));
    column->addWidget(headline, 0, Qt::AlignHCenter);
    column->addSpacing(11);
    QLabel *lede = textLabel(QStringLiteral("Just describe it. I'll take it from there \u2014 once, or on a schedule."),
                             AppFont::geist(14), AppColor::muted(), QStringLiteral("discoverLede"), page);
    lede->setWordWrap(true);
    lede->setAlignment(Qt::AlignHCenter);
    lede->setMaximumWidth(440);
    // Centred by stretches, not by alignment, so the wrapped text gets its height for the width.
    auto *ledeRow = new QHBoxLayout;
    ledeRow->addStretch(1);
    ledeRow->addWidget(lede, 100);
    ledeRow->addStretch(1);
    column->addLayout(ledeRow);
    column->addSpacing(28);
    m_askBar = new HelperAskBar(620, page);
    m_askBar->setAnimated(m_animate);
    connect(m_askBar, &HelperAskBar::submitted, this, &HelpersView::submitAsk);
    column->addLayout(centredRow(m_askBar));
    column->addSpacing(14);

    auto *hint = new QHBoxLayout;
    hint->setSpacing(8);
    hint->addStretch(1);
    hint->addWidget(textLabel(QStringLiteral("Type it, or hold"), AppFont::geist(12), AppColor::muted2(),
                              QStringLiteral("hintLead"), page));
    m_keycap = new OutlinePill(QString(), AppFont::geistMono(11), AppColor::fgSoft(), QMargins(6, 1, 6, 1), page,
                               {AppColor::soft(), AppColor::hairline(), 5});
    m_keycap->setObjectName(QStringLiteral("hintKeycap"));
    hint->addWidget(m_keycap);
    hint->addWidget(textLabel(QStringLiteral("anywhere on this computer and just say it"), AppFont::geist(12),
                              AppColor::muted2(), QStringLiteral("hintTail"), page));
    hint->addStretch(1);
    column->addLayout(hint);
    column->addSpacing(32);

    column->addWidget(captionLabel(QStringLiteral("a few ideas to start \u2014"), 11, 0.4, AppColor::muted2(),
                                   QStringLiteral("ideasCaption"), page),
                      0, Qt::AlignHCenter);
    column->addSpacing(10);
    auto *ideas = new QWidget(page);
    ideas->setObjectName(QStringLiteral("ideas"));
    ideas->setMaximumWidth(560);
    auto *flow = new FlowLayout(ideas, 8, 8);
    for (const HelperExample &example : HelperPrompts::examples()) {
        auto *chip = new ExampleChip(example.dot, ideas);
        chip->setText(example.label);
        chip->setObjectName(QStringLiteral("exampleChip"));
        chip->setAccessibleName(example.label);
        chip->setToolTip(QStringLiteral("Set this up as a helper"));
        chip->setProperty("seed", example.seed);
        // The handler keeps its own copy of the seed, because `example` ends with the loop. It
        // does not read the "seed" property, so changing the property would not change what is
        // sent.
        connect(chip, &QAbstractButton::clicked, this, [this, seed = example.seed] {
            if (m_services.ask)
                m_services.ask(seed);
        });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(ideas, 0, Qt::AlignHCenter);
    column->addSpacing(48);
    m_door = new LibraryDoor(page);
    m_door->setAnimated(m_animate);
    m_door->setMaximumWidth(620);
    // The door only opens the library; the way back is the callback that setLibraryOpen() hands to
    // the library page.
    connect(m_door, &QAbstractButton::clicked, this, [this] { setLibraryOpen(true); });
    column->addLayout(centredRow(m_door));
    column->addStretch(1);
    return m_discoverScroll;
}

void HelpersView::setAssistantKeyLabel(const QString &label)
{
    // The keycap shows the label as HotkeyHints words it, while the running pane gets the label as
    // it came in.
    m_keycap->setText(HotkeyHints::name(label));
    m_running->setAssistantKeyLabel(label);
}

int HelpersView::runningCount() const
{
    // The pane's own filters are used, so the number covers just the jobs and skills they pick and
    // not everything in the stores. Three such jobs and two such skills give 5.
    const int jobs = m_services.scheduled ? int(RunningPane::helperJobs(m_services.scheduled->jobs()).size()) : 0;
    const int onCall = m_services.skills ? int(RunningPane::onCallSkills(m_services.skills->skills()).size()) : 0;
    return jobs + onCall;
}

void HelpersView::renderSegments()
{
    // A store change leaves the tab as it is, so in effect this updates the count and the name.
    showSegments(false, tabMs);
}

void HelpersView::showSegments(bool animate, int motionMs)
{
    // The casts rely on the constructor, which makes both segments as SegmentButton.
    static_cast<SegmentButton *>(m_discoverSeg)->setSelected(m_tab == HelperTab::discover, animate, motionMs);
    static_cast<SegmentButton *>(m_runningSeg)->setSelected(m_tab == HelperTab::running, animate, motionMs);
    const int count = runningCount();
    // A count of 0 takes the badge away instead of showing a zero, and the accessible name
    // follows: "Running, 5" or just "Running".
    static_cast<SegmentButton *>(m_runningSeg)->setCount(count >= 1 ? std::optional<int>(count) : std::nullopt);
    m_runningSeg->setAccessibleName(count >= 1 ? QStringLiteral("Running, %1").arg(count) : QStringLiteral("Running"));
}

void HelpersView::setTab(HelperTab tab, int motionMs)
{
    const bool changed = tab != m_tab;
    m_tab = tab;
    m_tabPages->setCurrentIndex(tab == HelperTab::running ? 1 : 0);
    // Runs for an unchanged tab too, since a click on the current segment needs its checked state
    // restored; the fade and the signal below are for a real change.
    showSegments(m_animate, motionMs);
    if (changed) {
        fadeInPage(m_tabPages->currentWidget(), motionMs);
        Q_EMIT tabChanged(tab);
    }
}

void HelpersView::fadeInPage(QWidget *page, int motionMs)
{
    // One page fades at a time: one cut short is whole at once.
    if (m_fadingPage && m_fadingPage != page)
        setOpacityLevel(m_fadingPage, 1);
    // Set before the value moves, because the value's callback writes its level to this page.
    m_fadingPage = page;
    m_pageFade->animation()->setDuration(motionMs);
    const bool animate = m_animate && isVisible();
    if (animate)
        m_pageFade->moveTo(0, false);
    // A fade starts with the jump to 0 above and then runs to 1. Without motion, or while the
    // screen is hidden, the value is sent to 1 directly.
    m_pageFade->moveTo(1, animate);
}

void HelpersView::setLibraryOpen(bool open, std::optional<int> motionMs)
{
    // Asking for the state that already holds starts no motion and emits no signal.
    if (open == isLibraryOpen())
        return;
    const int duration = motionMs.value_or(open ? libraryOpenMs : libraryCloseMs);
    if (open) {
        // The page may keep the callback, so it holds a guarded pointer and does nothing once the
        // screen is gone.
        const QPointer<HelpersView> self(this);
        auto onBack = [self] {
            if (self)
                self->setLibraryOpen(false);
        };
        m_library = m_services.library ? m_services.library(m_pages, onBack) : plainLibrary(m_pages, onBack);
        m_pages->addWidget(m_library);
        m_pages->setCurrentWidget(m_library);
        // Laid out now, so the move starts a whole width out.
        m_library->setGeometry(m_pages->contentsRect());
        // Installed after the page has been given its place, so that first placing is not
        // reported; the moves of the slide are, through eventFilter().
        m_library->installEventFilter(this);
        slideFromTrailing(m_library, true, m_animate, duration);
    } else {
        // m_library is cleared first, so the page that slides out is no longer the current
        // library; it lives on through `leaving` until retire() runs.
        QWidget *leaving = std::exchange(m_library, nullptr);
        const QRect place = leaving->geometry();
        m_pages->setCurrentWidget(m_tabs);
        // removeWidget() hides the page but leaves it a child of the stack. That is why it is
        // placed, shown and raised again below when it is to slide out over the tabs.
        m_pages->removeWidget(leaving);
        const auto retire = [leaving] {
            // The request to close can come from a button on this very page, whose click is still
            // being handled, so the page must not be deleted at once.
            leaving->hide();
            leaving->deleteLater();
        };
        if (m_animate && isVisible()) {
            // It leaves over the tabs, which fade in under it.
            leaving->setGeometry(place);
            leaving->show();
            leaving->raise();
            fadeInPage(m_tabs, duration);
            slideFromTrailing(leaving, false, true, duration, retire);
        } else {
            retire();
        }
    }
    // Emitted as soon as the state has changed, while the slide may still be running.
    Q_EMIT libraryOpenChanged(open);
}

void HelpersView::submitAsk()
{
    const QString text = m_askBar->field()->text();
    // The text has been copied above, so the field can be emptied before the callback runs; it is
    // emptied even when there is no callback.
    m_askBar->field()->clear();
    if (m_services.ask)
        m_services.ask(text);
}

void HelpersView::scrollDoorIntoView()
{
    QScrollBar *bar = m_discoverScroll->verticalScrollBar();
    // Measured in the scrolled widget's coordinates, so the current scroll position does not
    // matter. A door that ends at 1100 in a viewport 600 px high gives 500, which puts its lower
    // edge at the bottom of the view. One that ends at 400 gives -200, and the clamp turns that
    // into the bar's minimum.
    const int doorBottom = m_door->mapTo(m_discoverScroll->widget(), QPoint(0, m_door->height())).y();
    m_scrollFrom = bar->value();
    m_scrollTo = std::clamp(doorBottom - m_discoverScroll->viewport()->height(), bar->minimum(), bar->maximum());
    const bool animate = m_animate && isVisible() && m_scrollTo != m_scrollFrom;
    // Restarts at level 0, the current position, so the jump back is not seen; both scroll ends
    // must be set before this.
    if (animate)
        m_doorScroll->moveTo(0, false);
    m_doorScroll->moveTo(1, animate);
}

void HelpersView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows and hides both raise the number, so a refresh belongs to one appearance. A show gives
    // 1, a hide 2 and the next show 3: the first refresh still holds 1 and stops before the
    // skills, even though the screen is visible again, and the one holding 3 goes on.
    const quint64 appearance = ++m_appearances;
    const QPointer<HelpersView> self(this);
    detach(refreshStores(self, m_services.scheduled, m_services.skills,
                         [self, appearance] { return self && self->m_appearances == appearance && self->isVisible(); }),
           "HelpersView.appear");
}

bool HelpersView::eventFilter(QObject *watched, QEvent *event)
{
    // A library page that is sliding in moves step by step, and each step is reported like a
    // scroll. The event itself is passed on and not consumed.
    if (watched == m_library && event->type() == QEvent::Move)
        Q_EMIT contentMoved();
    return QWidget::eventFilter(watched, event);
}

void HelpersView::hideEvent(QHideEvent *event)
{
    // Makes a refresh that is still waiting out of date at once, without waiting for the next
    // show.
    ++m_appearances;
    QWidget::hideEvent(event);
}

} // namespace quillstead
