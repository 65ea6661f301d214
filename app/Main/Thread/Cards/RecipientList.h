#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quillstead {

class LineLimitedText;
class PlainTextButton;

// The people a card's message or invitation goes to, one under another: each name with the address
// it goes to on a line below it, so every address can be checked before approving. A person without
// a name, or whose name is the address, shows the address alone. Names and addresses wrap (inside a
// long address too), so none widens the card; past three lines one is cut with an ellipsis and its
// whole text is the line's tooltip. A screen reader hears each name with its address. A long list
// lays out a page at a time under "Show 50 more" in the card's hue.
class RecipientList : public QWidget
{
    Q_OBJECT

public:
    struct Person
    {
        QString name;
        QString address;
    };

    RecipientList(QList<Person> people, const QColor &hue, QWidget *parent = nullptr);

    // The line a person is shown by: the name, else the address.
    static QString shownName(const Person &person);
    // The address under it; none when it would say the name again, or there is none.
    static std::optional<QString> addressBelow(const Person &person);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showNextPage();
    LineLimitedText *addLine(const QString &text, const QFont &font, const QColor &colour, const QString &objectName);
    void updateToolTips();

    QList<Person> m_people;
    QColor m_hue;
    // The people shown; the list's own layout holds it and the button under it.
    QVBoxLayout *m_rows;
    QList<LineLimitedText *> m_lines;
    PlainTextButton *m_more = nullptr;
    qsizetype m_shown = 0;
    int m_pagesAdded = 0;
};

} // namespace quillstead
