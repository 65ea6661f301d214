#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>

#include <initializer_list>

class QLineEdit;
class QVBoxLayout;

namespace quillstead {
class InvitePill;
}

namespace quillstead {

// One line of plain text shortened in the middle when the width runs out; the whole text stays its
// text() and accessible description.
class MiddleElidedLabel : public QLabel
{
    Q_OBJECT

public:
    MiddleElidedLabel(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                      QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

namespace InvitePanelParts {

// A one-pixel rule tinted hairline, as wide as its column.
QWidget *divider(QWidget *parent);
// The e-mail field of the invite rows: rounded border, Geist 12, an example address as placeholder;
// Return starts nothing.
QLineEdit *emailField(const QString &objectName, QWidget *parent);
// What enables a send: any text holding an "@", taken as typed.
inline bool canSendTo(const QString &email)
{
    return email.contains(QLatin1Char('@'));
}

// A panel's column holds one content widget, made afresh from each state; the rows with controls
// outlive it so that typing keeps its field. This starts the next content: each of `kept` goes back
// to `panel`, hidden; the old content leaves `column` and is deleted later (a button of it may be
// inside its own click); the new one, its items `spacing` apart, takes its place. Returns its layout.
QVBoxLayout *renewContent(QWidget &panel, QVBoxLayout &column, QWidget *&content, std::initializer_list<QWidget *> kept,
                          int spacing);
// Puts a kept row among the content's items and shows it.
void placeKept(QVBoxLayout &items, QWidget &row);
// The busy line of a panel that is loading: a spinner and what it loads.
QWidget *loadingIndicator(const QString &text, const QString &objectName, QWidget *parent);
// A failure line of a panel.
QLabel *errorLine(const QString &text, const QString &objectName, QWidget *parent);

// The e-mail row of either panel: the field shows `email` unless it holds it already; the pill reads
// "Sending…" and is disabled while `busy`, and is enabled only for an address with an "@".
void refreshSendRow(QLineEdit &field, InvitePill &pill, const QString &email, bool busy, const QString &idleTitle);

// How the binders write a panel: its state as it is, changed, set back whole. Nothing once the
// panel is gone.
template <typename View, typename Change>
void changeState(const QPointer<View> &view, Change &&change)
{
    if (!view)
        return;
    auto state = view->state();
    change(state);
    view->setState(std::move(state));
}

} // namespace InvitePanelParts

} // namespace quillstead
