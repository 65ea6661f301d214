/*
 * Builds the library screen: a search field and category chips over sections of cards that are
 * made once and then only shown or hidden. Typing, clearing the search or clicking a chip ends in
 * applyFilter(), which works out each section's matching cards, changes those that differ from the
 * last pass and has layOutChanged() lay out the result in one go. Cards read their on or off state
 * from the store, whose changed signal reaches them through refreshCards(). Turning a card off
 * starts a detached coroutine that may outlive the card; the card shows a spinner until the
 * coroutine reports back.
 */
#include "app/Main/Skills/LibraryView.h"

#include "app/Main/Skills/LibraryCardGrid.h"
#include "app/Services/Skills/SavedSkillsStore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "ui/ActivitySpinner.h"
#include "ui/AgentTileBadge.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/LineLimitedText.h"
#include "ui/MenuText.h"
#include "ui/RoundedPanel.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/SidewaysScrollHint.h"
#include "ui/StaleMeasurements.h"
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolTextButton.h"
#include "ui/TabAccessible.h"
#include "ui/TextLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace quillstead {

namespace {

using namespace std::chrono_literals;

// A symbol-and-text button on a capsule: a fill, an outline or both.
class PillButton final : public SymbolTextButton
{
public:
    PillButton(Look look, QColor fill, std::optional<QColor> outline, QMargins padding, QWidget *parent)
        : SymbolTextButton(std::move(look), parent)
        , m_fill(std::move(fill))
        , m_outline(std::move(outline))
    {
        // The padding is kept as the widget's contents margins, and the fixed policy stops a
        // layout from stretching the pill.
        setContentsMargins(padding);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setColours(QColor fill, std::optional<QColor> outline)
    {
        m_fill = std::move(fill);
        m_outline = std::move(outline);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner scope ends this painter before the base class paints, since a widget takes
            // one active painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // Moved in by half a point so that the outline, 1 wide, lies inside the widget. Half
            // the shape's height as the radius gives fully round ends: a button 30 high leaves a
            // shape of 29 and a radius of 14.5.
            const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(m_outline ? QPen(*m_outline, 1) : QPen(Qt::NoPen));
            painter.setBrush(m_fill);
            painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        }
        SymbolTextButton::paintEvent(event);
    }

private:
    QColor m_fill;
    std::optional<QColor> m_outline;
};

// A section's count. A label measures its text three times over at each new text, on every layout
// pass that follows, and a query moves the counts between the same few numbers: each text's hints
// are kept until the font or the style changes.
class CountLabel final : public QLabel
{
public:
    explicit CountLabel(QWidget *parent)
        : QLabel(parent)
    {
    }
    QSize sizeHint() const override { return hints().first; }
    QSize minimumSizeHint() const override { return hints().second; }

protected:
    void changeEvent(QEvent *event) override
    {
        // Emptied before the base class handles the change, so a hint asked for during that
        // handling is measured anew.
        if (makesLabelMeasurementsStale(event))
            m_hints.clear();
        QLabel::changeEvent(event);
    }

private:
    const std::pair<QSize, QSize> &hints() const
    {
        // Both hints are measured together the first time a text is seen. The reference points
        // into the hash, where a later insertion can move the entry, so sizeHint() and
        // minimumSizeHint() copy their half out at once.
        auto found = m_hints.constFind(text());
        if (found == m_hints.cend())
            found = m_hints.insert(text(), {QLabel::sizeHint(), QLabel::minimumSizeHint()});
        return *found;
    }

    mutable QHash<QString, std::pair<QSize, QSize>> m_hints;
};

// Fills a look in one call. A side without a symbol is passed as an empty name with size 0.
SymbolTextButton::Look look(QString leading, qreal leadingSize, QFont font, QString trailing, qreal trailingSize,
                            QColor colour, int spacing)
{
    SymbolTextButton::Look l;
    l.leadingSymbol = std::move(leading);
    l.leadingSize = leadingSize;
    l.textFont = std::move(font);
    l.trailingSymbol = std::move(trailing);
    l.trailingSize = trailingSize;
    l.colour = std::move(colour);
    l.spacing = spacing;
    return l;
}

PillButton *chip(const QString &label, QWidget *parent)
{
    auto *button = new PillButton(look({}, 0, AppFont::geist(12.5, QFont::Medium), {}, 0, AppColor::muted(), 0),
                                  AppColor::bgElev(), AppColor::hairline(), QMargins(13, 6, 13, 6), parent);
    // One category of many is shown: a tab, not a tick box. Marked before it is named: naming it makes
    // its reading.
    TabAccessible::readAsTab(*button);
    MenuText::setDrawnText(*button, label);
    button->setAccessibleName(label);
    button->setObjectName(QStringLiteral("libraryChip"));
    return button;
}

// Replaces just the colour of the button's present look, so the font and spacing stay as chip()
// set them. The cast holds because the buttons in m_chips come from chip().
void styleChip(QAbstractButton *button, bool selected)
{
    auto *pill = static_cast<PillButton *>(button);
    SymbolTextButton::Look l = pill->look();
    l.colour = selected ? AppColor::bgElev() : AppColor::muted();
    pill->setLook(l);
    pill->setColours(selected ? AppColor::fg() : AppColor::bgElev(),
                     selected ? std::nullopt : std::optional<QColor>(AppColor::hairline()));
    // A click has already flipped the button's own check mark; this brings it back in line with
    // the filter. setChecked() emits no clicked signal, so setFilter() is not entered again.
    pill->setChecked(selected);
}

} // namespace

// --- card ------------------------------------------------------------------------------------

LibrarySkillCard::LibrarySkillCard(LibrarySkill skill, const LibraryServices &services, QWidget *parent)
    : QWidget(parent)
    , m_skill(std::move(skill))
    , m_services(services)
{
    setObjectName(QStringLiteral("librarySkillCard-") + m_skill.skillId);
    // A floor and not a fixed height: the vertical policy lets the card grow past it, which the
    // grid relies on when it gives the cards of a row the height of the tallest.
    setMinimumHeight(128);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(9);
    top->addWidget(new AgentTileBadge(m_skill.tile, m_skill.icon, 30, 14, this), 0, Qt::AlignTop);
    auto *title = new LineLimitedText(this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setTextFont(AppFont::geist(13, QFont::DemiBold));
    title->setColour(AppColor::fg());
    title->setMaximumLines(2);
    title->setText(m_skill.shownTitle());
    top->addWidget(title, 1);
    QFont mono = AppFont::geistMono(9);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    m_onMark = textLabel(QStringLiteral("ON"), mono, AppColor::good(), QStringLiteral("cardOnMark"), this);
    top->addSpacing(4);
    top->addWidget(m_onMark, 0, Qt::AlignTop);
    column->addLayout(top);

    // No label is made for an empty summary, since even an empty one would cost the column another
    // spacing of 8.
    if (!m_skill.summary.isEmpty()) {
        auto *summary = new LineLimitedText(this);
        summary->setObjectName(QStringLiteral("cardSummary"));
        summary->setTextFont(AppFont::geist(12));
        summary->setColour(AppColor::muted());
        summary->setMaximumLines(3);
        summary->setText(m_skill.summary);
        column->addWidget(summary);
    }
    // Takes up the height the grid adds, so the button row sits at the bottom of the card. The
    // extra 6 keeps the row apart from the text when the stretch has nothing to take.
    column->addStretch(1);
    column->addSpacing(6);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(7);
    m_button = new PillButton(
        look({}, 0, AppFont::geist(11.5, QFont::DemiBold), QStringLiteral("arrow.right"), 9, Qt::white, 5),
        AppColor::accent(), std::nullopt, QMargins(11, 6, 11, 6), this);
    m_button->setObjectName(QStringLiteral("cardPrimaryButton"));
    // m_on is read at the moment of the click, so one connection serves both meanings the button
    // can have.
    connect(m_button, &QAbstractButton::clicked, this, [this] { m_on ? turnOff() : setUp(); });
    bottom->addWidget(m_button);
    // A child of the button, so refreshState() places it in the button's own coordinates.
    m_spinner = new ActivitySpinner(10, m_button);
    m_spinner->hide();
    bottom->addStretch(1);
    if (m_skill.repeatable()) {
        auto *note = new QWidget(this);
        note->setObjectName(QStringLiteral("cardRepeatNote"));
        auto *line = new QHBoxLayout(note);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(textLabel(SymbolGlyphs::text(u"arrow.triangle.2.circlepath"), SymbolGlyphs::font(9),
                                  AppColor::muted2(), QStringLiteral("cardRepeatSymbol"), note));
        line->addWidget(textLabel(QStringLiteral("can repeat"), AppFont::geist(10), AppColor::muted2(),
                                  QStringLiteral("cardRepeatText"), note));
        bottom->addWidget(note);
    }
    column->addLayout(bottom);
    // Until this call the button has no text and the ON mark has not been matched to the store.
    refreshState();
}

// Brings the mark, the button and the spinner in line with the store and m_inFlight. It runs at
// construction, on each change the store reports and at both ends of a turn-off, so a branch
// cannot count on which one ran before it. Without a store the card counts as off.
void LibrarySkillCard::refreshState()
{
    m_on = m_services.store && m_services.store->isEnabled(m_skill);
    m_onMark->setVisible(m_on);
    auto *button = static_cast<PillButton *>(m_button);
    if (m_inFlight) {
        // A turn-off keeps its spinner until it has ended, whatever the stores say meanwhile.
        button->setText(QString());
        button->setLook(look({}, 0, AppFont::geist(11, QFont::Medium), {}, 0, AppColor::muted(), 5));
        button->setColours(AppColor::softer(), std::nullopt);
        // The text is gone, so a minimum of 62 by 25 keeps room for the spinner. The tooltip and
        // accessible name are not touched here and stay as the earlier state set them.
        button->setMinimumSize(40 + 22, 13 + 12);
    } else if (m_on) {
        button->setText(QStringLiteral("Turn off"));
        button->setLook(look({}, 0, AppFont::geist(11, QFont::Medium), {}, 0, AppColor::muted(), 5));
        button->setColours(AppColor::softer(), std::nullopt);
        button->setToolTip(QStringLiteral("Turn this helper off"));
        button->setAccessibleName(QStringLiteral("Turn off %1").arg(m_skill.skillTitle));
        // Takes back the minimum of the spinner's state, which would otherwise keep the button at
        // 62 by 25 or more.
        button->setMinimumSize(0, 0);
    } else {
        button->setText(QStringLiteral("Set up"));
        button->setLook(
            look({}, 0, AppFont::geist(11.5, QFont::DemiBold), QStringLiteral("arrow.right"), 9, Qt::white, 5));
        button->setColours(AppColor::accent(), std::nullopt);
        button->setToolTip(QStringLiteral("Set this up with Ondi"));
        button->setAccessibleName(QStringLiteral("Set up %1").arg(m_skill.skillTitle));
        button->setMinimumSize(0, 0);
    }
    // Disabled while a turn-off runs, so a second click does not reach the card.
    button->setEnabled(!m_inFlight);
    m_spinner->setVisible(m_inFlight);
    // Centred in the minimum size and not in the present one, because the layout may not have
    // resized the button yet. A spinner 10 wide in the minimum of 62 goes to x = (62 - 10) / 2 =
    // 26.
    if (m_inFlight)
        m_spinner->move((button->minimumWidth() - m_spinner->width()) / 2,
                        (button->minimumHeight() - m_spinner->height()) / 2);
    // For paintEvent(), whose fill and outline depend on m_on; the calls above reach only child
    // widgets.
    update();
}

// Changes nothing on the card itself: the skill's seed goes to the callback, and the card turns on
// only once the store says so. Without a callback the click does nothing.
void LibrarySkillCard::setUp()
{
    if (m_services.askChiefOfStaff)
        m_services.askChiefOfStaff(m_skill.chiefOfStaffSeed());
}

// The flag is set before refreshState(), so the spinner shows and the button is disabled before
// the coroutine starts. A call while one is running returns at once, which leaves at most one
// turn-off per card.
void LibrarySkillCard::turnOff()
{
    if (m_inFlight)
        return;
    m_inFlight = true;
    refreshState();
    detach(runTurnOff(QPointer(this), m_services, m_skill), "LibrarySkillCard.turnOff");
}

// Disables the skill, refreshes the scheduled jobs, waits and only then tells the card. Services
// and skill are taken by value because the card, and its members with it, can be deleted while the
// coroutine is suspended; the copies live in the coroutine's frame until it ends.
QCoro::Task<void> LibrarySkillCard::runTurnOff(QPointer<LibrarySkillCard> card, LibraryServices services,
                                               LibrarySkill skill)
{
    // Not tied to the card: the stores finish their work even when the screen has gone.
    if (services.store)
        co_await services.store->disable(skill);
    // The control given in the services comes first, then the shared instance if there is one.
    // With neither, the refresh is left out and the rest still runs.
    ScheduledJobsControl *scheduled
        = services.scheduled ? services.scheduled : SharedInstance<ScheduledJobsControl>::find();
    if (scheduled)
        co_await scheduled->refresh();
    Clock &clock = services.clock ? *services.clock : Clock::shared();
    // Keeps the spinner up for about a quarter of a second even when the steps before it finish at
    // once.
    co_await clock.sleep(250ms);
    // Tested after the last wait: nothing is awaited between the test and the call, so the card
    // cannot go away in between.
    if (card)
        card->finishTurnOff();
}

// The flag is dropped first, so refreshState() leaves the spinner's branch and follows the store
// again. If the store still has the skill enabled, the button goes back to "Turn off".
void LibrarySkillCard::finishTurnOff()
{
    m_inFlight = false;
    refreshState();
}

void LibrarySkillCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColor::bgElev();
    QColor outline = AppColor::hairline();
    // A card that is on takes the accent colour at 5 % for its fill and 40 % for its outline, so
    // the ground behind it shows through.
    if (m_on) {
        fill = AppColor::accent();
        fill.setAlphaF(0.05);
        outline = AppColor::accent();
        outline.setAlphaF(0.4);
    }
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, 13, 13);
}

// --- screen ----------------------------------------------------------------------------------

LibraryView::LibraryView(LibraryServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("libraryView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("libraryTopBar"));
    auto *barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(24, 14, 24, 14);
    barColumn->setSpacing(14);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    auto *back = new PillButton(
        look(QStringLiteral("arrow.left"), 12, AppFont::geist(12.5, QFont::Medium), {}, 0, AppColor::fgSoft(), 6),
        Qt::transparent, AppColor::hairlineStrong(), QMargins(12, 8, 12, 8), bar);
    back->setText(QStringLiteral("Helpers"));
    back->setAccessibleName(QStringLiteral("Back to Helpers"));
    back->setToolTip(QStringLiteral("Back to Helpers"));
    back->setObjectName(QStringLiteral("libraryBack"));
    connect(back, &QAbstractButton::clicked, this, &LibraryView::backRequested);
    m_back = back;
    // Esc leaves as "Back to Helpers" does; in a search with words it clears them first.
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(leave, &QShortcut::activated, this, [this] {
        if (m_search && !m_search->text().isEmpty())
            m_search->clear();
        else
            Q_EMIT backRequested();
    });
    row->addWidget(back);

    auto *field = new RoundedPanel(AppColor::bgElev(), 13, AppColor::hairlineStrong(), bar);
    field->setObjectName(QStringLiteral("librarySearch"));
    field->setFixedHeight(48);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(16, 0, 12, 0);
    fieldRow->setSpacing(11);
    fieldRow->addWidget(textLabel(SymbolGlyphs::text(u"magnifyingglass"), SymbolGlyphs::font(16), AppColor::muted2(),
                                  QStringLiteral("librarySearchSymbol"), field));
    m_search = new QLineEdit(field);
    m_search->setObjectName(QStringLiteral("librarySearchField"));
    m_search->setAccessibleName(QStringLiteral("Search helpers"));
    m_search->setFrame(false);
    m_search->setFont(AppFont::geist(14.5));
    m_search->setPlaceholderText(placeholder());
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::Text, AppColor::fg());
    palette.setColor(QPalette::PlaceholderText, AppColor::muted2());
    // The field paints no base of its own, so the rounded panel behind it shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(palette);
    // Typing, the clear button, Esc and setQuery() meet here: each of them changes the field, and
    // its signal carries the text into m_query.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        applyFilter();
    });
    fieldRow->addWidget(m_search, 1);
    auto *clear = new PillButton(
        look(QStringLiteral("xmark.circle.fill"), 14, AppFont::geist(12), {}, 0, AppColor::muted2(), 0),
        Qt::transparent, std::nullopt, QMargins(), field);
    clear->setObjectName(QStringLiteral("librarySearchClear"));
    clear->setAccessibleName(QStringLiteral("Clear search"));
    connect(clear, &QAbstractButton::clicked, this, [this] { setQuery(QString()); });
    m_clear = clear;
    fieldRow->addWidget(clear);
    row->addWidget(field, 1);
    barColumn->addLayout(row);

    auto *chipsScroll = new QScrollArea(bar);
    chipsScroll->setObjectName(QStringLiteral("libraryChips"));
    chipsScroll->setAccessibleName(QStringLiteral("Categories"));
    ScrollAreaAccess::holdControls(*chipsScroll);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setWidgetResizable(true);
    new SidewaysScrollHint(*chipsScroll, AppColor::bgElev()); // parent: the scroll area
    // Made without a parent, because setWidget() below hands it to the scroll area.
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(1, 0, 1, 0);
    chipRow->setSpacing(8);
    const auto addChip = [&](const QString &label, std::optional<QString> id) {
        PillButton *button = chip(label, chips);
        button->setCheckable(true);
        // The slot copies the id here, before the line below moves it into m_chips; the other way
        // round it would capture a moved-from value.
        connect(button, &QAbstractButton::clicked, this, [this, id] { setFilter(id); });
        chipRow->addWidget(button);
        m_chips.emplace_back(std::move(id), button);
    };
    addChip(QStringLiteral("All"), std::nullopt);
    for (const LibraryCategory &category : Library::categories())
        addChip(category.label, category.id);
    chipRow->addStretch(1);
    chipsScroll->setWidget(chips);
    // Measured once the chips are in the row, as a hint taken earlier would leave out their
    // height.
    chipsScroll->setFixedHeight(chips->sizeHint().height());
    barColumn->addWidget(chipsScroll);
    column->addWidget(bar);
    auto *hairline = new QWidget(this);
    hairline->setFixedHeight(1);
    setGround(hairline, AppColor::hairline());
    column->addWidget(hairline);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("libraryScroll"));
    scroll->setAccessibleName(QStringLiteral("Starter helpers"));
    ScrollAreaAccess::holdControls(*scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on, as in the Helpers screen's running list: a bar that came and went with the matches
    // would narrow the cards and lay the whole screen out a second time on that keystroke.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll = scroll;
    auto *content = new QWidget;
    m_content = content;
    content->setObjectName(QStringLiteral("libraryContent"));
    // The 52 are the two side margins of 26, so the cards get up to 1000. Less two gaps of 11,
    // three columns then share 978, which is 326 each.
    content->setMaximumWidth(1000 + 52);
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(26, 18, 26, 32);
    sections->setSpacing(38);
    for (const LibraryCategory &category : Library::categories()) {
        Section section;
        // Kept as a pointer, so the list behind Library::categories() has to stay in place for as
        // long as the view lives. The cards hold copies of their skills and do not depend on it.
        section.category = &category;
        section.widget = new QWidget(content);
        section.widget->setObjectName(QStringLiteral("librarySection-") + category.id);
        auto *sectionColumn = new QVBoxLayout(section.widget);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(16);
        auto *header = new QHBoxLayout;
        header->setSpacing(9);
        header->addWidget(new AgentTileBadge(category.tile, category.icon, 26, 13, section.widget));
        header->addWidget(textLabel(category.label, AppFont::geist(14.5, QFont::DemiBold), AppColor::fg(),
                                    QStringLiteral("sectionLabel"), section.widget));
        // Has no text until applyFilter() writes the first count.
        section.count = styleTextLabel(new CountLabel(section.widget), AppFont::geist(12.5), AppColor::muted2(),
                                       QStringLiteral("sectionCount"));
        header->addWidget(section.count);
        header->addStretch(1);
        sectionColumn->addLayout(header);
        auto *grid = new LibraryCardGrid(3, 11, 14);
        sectionColumn->addLayout(grid);
        for (const LibrarySkill &skill : category.skills) {
            auto *card = new LibrarySkillCard(skill, m_services, section.widget);
            grid->addWidget(card);
            section.cards.append(card);
        }
        sections->addWidget(section.widget);
        m_sections.push_back(std::move(section));
    }
    // Stands in the same column as the sections; applyFilter() shows it when no section has a card
    // left.
    m_noResults = new QWidget(content);
    m_noResults->setObjectName(QStringLiteral("libraryNoResults"));
    auto *empty = new QVBoxLayout(m_noResults);
    empty->setContentsMargins(0, 60, 0, 60);
    empty->setSpacing(8);
    QLabel *symbol = textLabel(SymbolGlyphs::text(u"magnifyingglass"), SymbolGlyphs::font(24), AppColor::muted2(),
                               QStringLiteral("noResultsSymbol"), m_noResults);
    symbol->setAlignment(Qt::AlignCenter);
    empty->addWidget(symbol);
    m_noResultsText = textLabel(QString(), AppFont::geist(13.5, QFont::Medium), AppColor::fg(),
                                QStringLiteral("noResultsText"), m_noResults);
    m_noResultsText->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_noResultsText);
    QLabel *hint = textLabel(QStringLiteral("Try fewer words \u2014 or just ask in Discover and I'll build it."),
                             AppFont::geist(12.5), AppColor::muted(), QStringLiteral("noResultsHint"), m_noResults);
    hint->setAlignment(Qt::AlignCenter);
    empty->addWidget(hint);
    sections->addWidget(m_noResults);
    sections->addStretch(1);
    // The content stops growing at 1052, and set directly into the scroll area it would stay at
    // the left of a wider viewport. This box fills the viewport and centres it, as the alignment
    // names no horizontal side: a width of 1252 leaves 100 on either side.
    auto *centring = new QWidget;
    auto *centre = new QHBoxLayout(centring);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(content, 1, Qt::AlignTop);
    scroll->setWidget(centring);
    column->addWidget(scroll, 1);

    // One connection serves the whole screen, and refreshCards() passes the change on to hidden
    // cards too, so a card is up to date when a search brings it back.
    if (m_services.store) {
        connect(m_services.store, &SavedSkillsStore::changed, this, &LibraryView::refreshCards);
    }
    // Comes last because applyFilter() uses the clear button, the chips, the content's layout and
    // the sections. This first pass gives the chips their look and the sections their counts.
    applyFilter();
}

QString LibraryView::placeholder()
{
    return QStringLiteral("Search %1 helpers \u2014 or just describe what you want\u2026").arg(Library::entryCount());
}

QString LibraryView::noResultsText(const QString &query)
{
    return QStringLiteral("No helpers match \u201C") + query + QStringLiteral("\u201D");
}

// Goes through the field, so the text on screen and the text filtered by stay the same. Setting
// the present text again does nothing.
void LibraryView::setQuery(const QString &query)
{
    if (m_search->text() != query)
        m_search->setText(query); // textChanged applies it
}

// No id stands for all categories, as the "All" chip passes it.
void LibraryView::setFilter(const std::optional<QString> &categoryId)
{
    m_filter = categoryId;
    // A click on the selected chip unchecks it: its look is drawn again even when the filter stays.
    m_styledFilter.reset();
    applyFilter();
}

// Works from its arguments and the Library alone, not from the cards or the current query, and
// applies the same two tests as applyFilter(). Categories without a match are left out, the rest
// keep the Library's order, and the returned pointers lead into the Library's own data.
std::vector<std::pair<const LibraryCategory *, QList<const LibrarySkill *>>> LibraryView::visibleCategories(
    const QString &query, const std::optional<QString> &filter)
{
    std::vector<std::pair<const LibraryCategory *, QList<const LibrarySkill *>>> visible;
    for (const LibraryCategory &category : Library::categories()) {
        if (filter && *filter != category.id)
            continue;
        QList<const LibrarySkill *> kept;
        for (const LibrarySkill &skill : category.skills) {
            if (Library::matches(skill, query))
                kept.append(&skill);
        }
        if (!kept.isEmpty())
            visible.emplace_back(&category, std::move(kept));
    }
    return visible;
}

// Hidden cards are included. The order is that of the sections and, within a section, that of the
// category's skills.
QList<LibrarySkillCard *> LibraryView::cards() const
{
    QList<LibrarySkillCard *> all;
    for (const Section &section : m_sections)
        all += section.cards;
    return all;
}

void LibraryView::refreshCards()
{
    for (const Section &section : m_sections) {
        for (LibrarySkillCard *card : section.cards)
            card->refreshState();
    }
}

// Shows the cards that fit both the chosen category and the query. Each section remembers what it
// last showed, so the work follows the difference: when a query narrows A, B and C to A and C,
// only B is hidden, the count becomes "· 2" and the other sections are left alone if their matches
// stay the same.
void LibraryView::applyFilter()
{
    m_clear->setVisible(!m_query.isEmpty());
    // An optional within an optional: the outer one is empty when the chips have to be styled in
    // any case, while an empty inner one means that "All" was styled. This spares the chips a
    // restyling on each keystroke.
    if (!m_styledFilter || *m_styledFilter != m_filter) {
        m_styledFilter = m_filter;
        updateChips();
    }
    // Showing a card lays out at once its section and every layout above it. While the cards change,
    // the column and the changed sections' layouts are off; they are laid out once, at the end.
    QLayout *column = m_content->layout();
    column->setEnabled(false);
    QList<QWidget *> changed;
    bool any = false;
    for (Section &section : m_sections) {
        const bool categoryShown = !m_filter || *m_filter == section.category->id;
        QList<LibrarySkillCard *> matching;
        for (LibrarySkillCard *card : section.cards) {
            if (categoryShown && Library::matches(card->skill(), m_query))
                matching.append(card);
        }
        // A section whose cards stay the same is left alone; in the others only the cards that come
        // or go are shown or hidden (the grid leaves no holes for hidden ones).
        if (!section.placed || matching != section.shown) {
            section.widget->layout()->setEnabled(false);
            changed.append(section.widget);
            for (LibrarySkillCard *card : section.cards) {
                const bool shown = matching.contains(card);
                if (!section.placed || shown != section.shown.contains(card))
                    card->setVisible(shown);
            }
            section.placed = true;
            section.count->setText(QStringLiteral("\u00B7 ") + QString::number(matching.size()));
            section.widget->setVisible(!matching.isEmpty());
            // Moved last, because the count and the section's visibility above are still read from
            // it.
            section.shown = std::move(matching);
        }
        // Read from the section's kept list, since matching may have been moved from; this way
        // unchanged sections count as well.
        any = any || !section.shown.isEmpty();
    }
    m_noResultsText->setText(noResultsText(m_query));
    m_noResults->setVisible(!any);
    // The layouts are turned on again before layOutChanged() runs, because activating a layout
    // that is off does nothing.
    column->setEnabled(true);
    for (QWidget *section : std::as_const(changed))
        section->layout()->setEnabled(true);
    layOutChanged(changed);
}

// Lays out the sections whose cards changed and the layouts above them, and must run after those
// layouts are back on. An empty list means that no card came or went, as when one more letter
// leaves the same matches, and then nothing is laid out.
void LibraryView::layOutChanged(const QList<QWidget *> &sections)
{
    if (sections.isEmpty())
        return;
    // A layout that was off has not told its parent that its hint changed.
    for (QWidget *section : sections)
        section->updateGeometry();
    m_content->updateGeometry();
    // Hidden: showing lays everything out.
    if (!m_content->isVisible())
        return;
    // Top down, so that each layout runs at its final size. The scroll area sizes the content on a
    // posted request; asked now, no card is left where a squeezed section put it until that request.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
    // First the box that centres the content, then the content's column, then the changed
    // sections: each gives the next one its size.
    m_scroll->widget()->layout()->activate();
    m_content->layout()->activate();
    for (QWidget *section : sections) {
        // A section that has just lost its last card is hidden and needs no pass now; it is laid
        // out when it is shown again.
        if (section->isVisible())
            section->layout()->activate();
    }
}

// Sets every chip, not just the two that differ. The "All" chip holds no id and so equals a filter
// that is not set.
void LibraryView::updateChips()
{
    for (const auto &[id, button] : m_chips)
        styleChip(button, id == m_filter);
}

} // namespace quillstead
