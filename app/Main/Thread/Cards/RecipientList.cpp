/*
 * Stacks people as lines of text in one rows layout, a page at a time. The constructor shows the
 * first page; a press of the button raises the page count and calls the same method, which goes on
 * from the number already shown, so earlier lines stay as they are. Each line is also kept in a
 * list, because whether it is cut depends on the width and its tooltip is decided anew on each
 * resize.
 */
#include "app/Main/Thread/Cards/RecipientList.h"

#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CardOverflow.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"

#include <QVBoxLayout>

#include <utility>

namespace quillstead {

namespace {

// Between one person and the next; a name and its address sit closer.
constexpr int personGap = 6;
// A name or an address longer than this is no one's: it is cut, whole in its tooltip.
constexpr int mostLines = 3;

} // namespace

RecipientList::RecipientList(QList<Person> people, const QColor &hue, QWidget *parent)
    : QWidget(parent)
    , m_people(std::move(people))
    , m_hue(hue)
    , m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("recipientList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(personGap);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(1);
    column->addLayout(m_rows);
    showNextPage();
}

QString RecipientList::shownName(const Person &person)
{
    const QString name = person.name.trimmed();
    // A name of blanks only counts as missing.
    return name.isEmpty() ? person.address : name;
}

std::optional<QString> RecipientList::addressBelow(const Person &person)
{
    const QString address = person.address.trimmed();
    // Covers the nameless person too: shownName then gives the address itself, so the two match
    // and it is not repeated.
    if (address.isEmpty() || shownName(person).trimmed().compare(address, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return person.address;
}

LineLimitedText *RecipientList::addLine(const QString &text, const QFont &font, const QColor &colour,
                                        const QString &objectName)
{
    auto *line = new LineLimitedText(this);
    line->setObjectName(objectName);
    line->setText(text);
    line->setTextFont(font);
    line->setColour(colour);
    line->setMaximumLines(mostLines);
    m_rows->addWidget(line);
    m_lines.append(line);
    return line;
}

void RecipientList::showNextPage()
{
    // A total over all pages, not the size of the next one; m_shown keeps its value between calls.
    const qsizetype until = CardDisplayLimits::shownRows(m_people.size(), m_pagesAdded);
    for (; m_shown < until; ++m_shown) {
        const Person &person = m_people[m_shown];
        if (m_shown > 0)
            m_rows->addSpacing(personGap);
        const QString name = shownName(person);
        LineLimitedText *nameLine
            = addLine(name, AppFont::geist(12.5, QFont::Medium), AppColor::fg(), QStringLiteral("recipientChip"));
        if (const std::optional<QString> address = addressBelow(person)) {
            nameLine->setAccessibleName(name + QStringLiteral(", ") + *address);
            addLine(*address, AppFont::geist(11.5), AppColor::muted(), QStringLiteral("recipientAddress"));
        }
    }
    // The pressed button goes once its click is over; the next one takes its place and its focus.
    const bool focused = m_more && m_more->hasFocus();
    if (m_more) {
        m_more->hide();
        m_more->deleteLater();
        m_more = nullptr;
    }
    // With 120 people and 50 shown, a button for the other 70 is made; at 120 none is.
    if (m_shown == m_people.size())
        return;
    m_more = CardOverflow::moreRowsButton(m_people.size() - m_shown, m_hue, this);
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        ++m_pagesAdded;
        showNextPage();
    });
    // The cast holds because the constructor installs a QVBoxLayout. The button goes into that
    // outer column, so later pages, added to m_rows, land above it.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_more, 0, Qt::AlignLeft);
    if (focused)
        m_more->setFocus();
}

void RecipientList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout has placed the lines at their new widths by now.
    updateToolTips();
}

void RecipientList::updateToolTips()
{
    // The empty text clears a tooltip once a wider line fits again.
    for (LineLimitedText *line : std::as_const(m_lines))
        line->setToolTip(line->isCut() ? line->text() : QString());
}

} // namespace quillstead
