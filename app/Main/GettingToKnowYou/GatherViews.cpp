/*
 * Builds the widgets that show a gather run: its sources with their progress, its facts with the
 * buttons to review them, and the people found. Each widget lays itself out once, in its
 * constructor, from the data given, so a later state is shown by building it anew. A press on a
 * fact goes either straight to the view model as a review or into the row's editor state, followed
 * by a signal that asks the owner to rebuild. The view model's refusal of a review comes back as
 * an error line under the fact it concerns.
 */
#include "app/Main/GettingToKnowYou/GatherViews.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/GettingToKnowYou/ContextGatherViewModel.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/FlowLayout.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QColor glyphColour(const QString &statusRaw)
{
    // A status string this code does not recognise is coloured like a pending one, and so are the
    // reading and unavailable states.
    switch (gatherSourceStatus(statusRaw).value_or(GatherSourceStatus::pending)) {
    case GatherSourceStatus::done:
        return AppColor::positiveFg();
    case GatherSourceStatus::failed:
        return AppColor::dangerFg();
    default:
        return AppColor::muted2();
    }
}

// The name becomes the object name, by which the button can be found; it is not shown to the user.
PlainTextButton *textButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new PlainTextButton(text, {AppFont::geist(12), AppColor::accent(), {}, {}, {}, {}}, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The initials on a round accent-soft disc.
class InitialsDisc final : public QWidget
{
public:
    InitialsDisc(QString initials, QWidget *parent)
        : QWidget(parent)
        , m_initials(std::move(initials))
    {
        // The square size makes the ellipse drawn over the whole rect a circle.
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // No pen while the disc is filled, or it would get an outline; the pen is set again below
        // because text is drawn with it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::accentSoft());
        painter.drawEllipse(rect());
        painter.setPen(AppColor::accentInk());
        painter.setFont(AppFont::geist(10, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

} // namespace

QString GatherSourcesList::glyphFor(const QString &statusRaw)
{
    // The empty string has a meaning here: a source being read has no glyph, and the list puts a
    // spinner in its place. An unrecognised status gets the dotted circle of a pending one.
    switch (gatherSourceStatus(statusRaw).value_or(GatherSourceStatus::pending)) {
    case GatherSourceStatus::pending:
        return QStringLiteral("circle.dotted");
    case GatherSourceStatus::reading:
        return {};
    case GatherSourceStatus::done:
        return QStringLiteral("checkmark.circle.fill");
    case GatherSourceStatus::failed:
        return QStringLiteral("exclamationmark.circle");
    case GatherSourceStatus::unavailable:
        return QStringLiteral("minus.circle");
    }
    return {};
}

GatherSourcesList::GatherSourcesList(const QList<GatherSource> &sources, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gatherSources"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const GatherSource &source : sources) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        const QString glyph = glyphFor(source.statusRaw);
        QWidget *status = nullptr;
        if (glyph.isEmpty())
            status = new ActivitySpinner(12, this);
        else
            status = new GlyphIcon(std::nullopt, glyph, 14, QFont::Normal, glyphColour(source.statusRaw), this);
        status->setObjectName(QStringLiteral("gatherSourceStatus"));
        // Keeps the glyph's name readable on the widget itself; for a spinner it is empty.
        status->setProperty("glyph", glyph);
        // A spinner is 12 wide and a glyph 14. Centring either in a box of 16 keeps the labels in
        // one column and stops them from shifting when a source goes from reading to done.
        auto *statusBox = new QWidget(this);
        statusBox->setFixedWidth(16);
        auto *statusLayout = new QHBoxLayout(statusBox);
        statusLayout->setContentsMargins(0, 0, 0, 0);
        statusLayout->addWidget(status, 0, Qt::AlignCenter);
        row->addWidget(statusBox);
        row->addWidget(textLabel(source.label, AppFont::geist(13, QFont::Medium), AppColor::fg(),
                                 QStringLiteral("gatherSourceLabel"), this));
        // An unrecognised status compares unequal to failed, so such a source shows its counts and
        // not the error words.
        const bool failed = gatherSourceStatus(source.statusRaw) == GatherSourceStatus::failed;
        row->addWidget(failed ? errorWordsLabel(QStringLiteral("Couldn't read this one"),
                                                QStringLiteral("gatherSourceCounts"), this)
                              : textLabel(GatherRules::countLine(source), AppFont::geistMono(12), AppColor::muted(),
                                          QStringLiteral("gatherSourceCounts"), this));
        row->addStretch();
        column->addLayout(row);
    }
}

QString GatherFactRow::badgeFor(const QString &stateRaw)
{
    // Only a fact the user has confirmed or edited gets a badge; an unrecognised state counts as
    // known and gets none.
    switch (gatherFactState(stateRaw).value_or(GatherFactState::known)) {
    case GatherFactState::confirmed:
        return QStringLiteral("Confirmed");
    case GatherFactState::edited:
        return QStringLiteral("Edited");
    default:
        return {};
    }
}

// The id is required because the request for a single fact is addressed by it; without one the
// view model would change the screen and send nothing. A removed fact can't be reviewed again.
bool GatherFactRow::offersReview(const GatherFact &fact, bool reviewable)
{
    return reviewable && fact.factId && gatherFactState(fact.stateRaw) != GatherFactState::removed;
}

GatherFactRow::GatherFactRow(const GatherFact &fact, bool reviewable, ContextGatherViewModel &vm,
                             GatherFactEditor &editor, QWidget *parent)
    : QWidget(parent)
    , m_fact(fact)
    , m_vm(vm)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("gatherFactRow"));
    // Lets a row be matched to its fact, since all rows share one object name.
    setProperty("factKey", fact.key);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new RoundedPanel(AppColor::paper(), 10, AppColor::hairline(), this);
    outer->addWidget(panel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    // The editing state is read here and nowhere later, so a row never switches between text and
    // field by itself. Fix, Save and Cancel change the state and emit editorChanged(), and the
    // switch shows once the row is built again.
    if (m_editor.editing) {
        m_field = new QLineEdit(m_editor.draft, panel);
        m_field->setObjectName(QStringLiteral("gatherFactEditor"));
        m_field->setAccessibleName(QStringLiteral("Fact text"));
        m_field->setFont(AppFont::geist(13));
        // The draft lives in the editor state and not in the field: commit() reads it from there,
        // and a row built anew while editing starts from it.
        connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { m_editor.draft = text; });
        connect(m_field, &QLineEdit::returnPressed, this, &GatherFactRow::commit);
        row->addWidget(m_field, 1, Qt::AlignTop);
        auto *save = textButton(QStringLiteral("Save"), QStringLiteral("gatherFactSave"), panel);
        connect(save, &QAbstractButton::clicked, this, &GatherFactRow::commit);
        row->addWidget(save, 0, Qt::AlignTop);
        auto *cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("gatherFactCancel"), panel);
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            m_editor.editing = false; // the draft stays until the next "Fix this"
            Q_EMIT editorChanged();
        });
        row->addWidget(cancel, 0, Qt::AlignTop);
        // A row being edited ends here, without the badge and the three review buttons.
        return;
    }

    QLabel *text
        = textLabel(fact.text, AppFont::geist(13), AppColor::fgSoft(), QStringLiteral("gatherFactText"), panel);
    // Facts can be long; wrapping, with the other items aligned to the top, keeps the buttons
    // beside the first line.
    text->setWordWrap(true);
    row->addWidget(text, 1, Qt::AlignTop);
    row->addSpacing(8);
    // The badge depends on this too: a fact that can't be reviewed shows its text alone, even if
    // it was confirmed.
    if (!offersReview(fact, reviewable))
        return;
    const QString badge = badgeFor(fact.stateRaw);
    if (!badge.isEmpty())
        row->addWidget(
            textLabel(badge, AppFont::geist(11), AppColor::positiveFg(), QStringLiteral("gatherFactBadge"), panel), 0,
            Qt::AlignTop);
    // The help text serves as both tooltip and accessible name, as the buttons show only a symbol.
    // The object name also picks the action in the click handler below, so renaming one here means
    // changing the comparison there.
    const struct
    {
        const char *symbol, *help, *name;
    } buttons[] = {{"checkmark", "That's right", "gatherFactConfirm"},
                   {"pencil", "Fix this", "gatherFactFix"},
                   {"xmark", "Forget this", "gatherFactForget"}};
    for (const auto &entry : buttons) {
        auto *button = new GlyphButton({QLatin1String(entry.symbol), 11, AppColor::muted()}, 22, panel);
        button->setObjectName(QLatin1String(entry.name));
        button->setToolTip(QString::fromUtf8(entry.help));
        button->setAccessibleName(QString::fromUtf8(entry.help));
        row->addWidget(button, 0, Qt::AlignTop);
        // Copied into the handler by value, since the table and `entry` are gone when a click
        // arrives.
        const QString name = QLatin1String(entry.name);
        connect(button, &QAbstractButton::clicked, this, [this, name] {
            if (name == QLatin1String("gatherFactConfirm")) {
                m_vm.review(GatherReview::confirm(m_fact.key));
            } else if (name == QLatin1String("gatherFactForget")) {
                m_vm.review(GatherReview::remove(m_fact.key));
            } else {
                // The draft starts from the fact's present text, which also discards whatever an
                // earlier cancelled edit left behind.
                m_editor.draft = m_fact.text;
                m_editor.editing = true;
                Q_EMIT editorChanged();
            }
        });
    }
}

void GatherFactRow::commit()
{
    // Sent as typed: the view model and its reducer decide what an edit changes.
    const QString draft = m_editor.draft;
    // Closed before the review is made, because the view model emits changed() from inside that
    // call, and a view that rebuilds on it would otherwise find the fact still being edited.
    m_editor.editing = false;
    m_vm.review(GatherReview::edit(m_fact.key, draft));
    // Needed besides the view model's signal: an edit that changes nothing emits no changed(), and
    // the field would stay open.
    Q_EMIT editorChanged();
}

// The line belongs to the parent given, but the caller still has to add it to a layout.
QWidget *reviewErrorLine(const QString &text, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("gatherReviewErrorLine"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(6);
    // Aligned to the top so that the icon stays beside the first line when a long message wraps.
    row->addWidget(new GlyphIcon(std::nullopt, QStringLiteral("exclamationmark.circle.fill"), 12, QFont::Normal,
                                 AppColor::dangerFg(), line),
                   0, Qt::AlignTop);
    QLabel *label = textLabel(text, AppFont::geist(12.5, QFont::Medium), AppColor::dangerFg(),
                              QStringLiteral("gatherReviewError"), line);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return line;
}

GatherFactGroups::GatherFactGroups(const QList<GatherFact> &facts, bool reviewable, ContextGatherViewModel &vm,
                                   QHash<QString, GatherFactEditor> &editors, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gatherFactGroups"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // The order of the groups, and of the facts in them, is the one the presentation helper
    // returns; nothing is sorted here.
    for (const ContextGatherPresentation::FactGroup &group : ContextGatherPresentation::grouped(facts)) {
        auto *section = new QVBoxLayout;
        section->setSpacing(8);
        auto *label = new QHBoxLayout;
        label->setSpacing(6);
        label->addWidget(new GlyphIcon(std::nullopt, ContextGatherPresentation::groupSymbol(group.group), 13,
                                       QFont::Normal, AppColor::fg(), this));
        label->addWidget(textLabel(ContextGatherPresentation::groupTitle(group.group),
                                   AppFont::geist(13, QFont::DemiBold), AppColor::fg(),
                                   QStringLiteral("gatherGroupTitle"), this));
        label->addStretch();
        section->addLayout(label);
        for (const GatherFact &fact : group.facts) {
            auto *row = new GatherFactRow(fact, reviewable, vm, editors[fact.key], this);
            // Queued because a row emits this from inside its own click handler. The owner may
            // answer by destroying the rows, and that must wait until the handler has returned.
            connect(row, &GatherFactRow::editorChanged, this, &GatherFactGroups::editorChanged, Qt::QueuedConnection);
            section->addWidget(row);
            // Under the row whose change was refused, where the person just pressed.
            if (reviewable && vm.reviewError() && vm.reviewErrorKey() == fact.key)
                section->addWidget(reviewErrorLine(*vm.reviewError(), this));
        }
        column->addLayout(section);
    }
}

GatherPeopleChips::GatherPeopleChips(const QList<GatherPerson> &people, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gatherPeopleChips"));
    auto *flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // A list shorter than the limit is taken whole. From a longer one only the first people are
    // shown, with no sign that others follow.
    for (const GatherPerson &person : people.mid(0, maxChips)) {
        auto *chip = new QWidget(this);
        chip->setObjectName(QStringLiteral("gatherPersonChip"));
        chip->setMinimumWidth(chipMinWidth);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new InitialsDisc(GatherRules::initials(person), chip));
        row->addWidget(
            textLabel(person.name, AppFont::geist(12), AppColor::fgSoft(), QStringLiteral("gatherPersonName"), chip));
        // Takes up the spare width when a short name leaves the chip at its minimum, so the disc
        // and the name stay together on the left.
        row->addStretch();
        flow->addWidget(chip);
    }
}

} // namespace quillstead
