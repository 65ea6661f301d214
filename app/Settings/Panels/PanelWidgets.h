#pragma once

// Small widgets the account panels (vault, scheduled helpers, voice profile, catch-up filters) share.

#include <QColor>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quillstead {

class ActivitySpinner;
class GlyphButton;
class LoadFailedRow;
class SettingsPanelScroll;

namespace PanelWidgets {

// An upper-case heading in the small monospaced style (10.5, tracking 0.6, muted).
QLabel *heading(const QString &text, const QString &objectName, QWidget *parent = nullptr);
// Plain text that wraps onto as many lines as it needs.
QLabel *wrapped(const QString &text, qreal size, const QColor &colour, const QString &objectName,
                QWidget *parent = nullptr);
// The circular icon button: the symbol in medium weight, muted, 6 points in, on a soft circle.
GlyphButton *circleButton(const QString &symbol, qreal symbolSize, const QString &accessibleName,
                          const QString &objectName, QWidget *parent = nullptr);

// The header of a panel with its own list: the heading over the explanation, then the spinner
// (shown while loading) or the refresh button; `prefix` names the widgets ("<prefix>Spinner" ...).
struct ListHeader
{
    QHBoxLayout *layout = nullptr;
    ActivitySpinner *spinner = nullptr;
    GlyphButton *refresh = nullptr;
};
ListHeader listHeader(const QString &title, const QString &intro, const QString &prefix, QWidget *parent);

// A load error's page: its title over the failure row (the reason and a Retry), top left, 28 px in
// from the sides. The caller connects the row's retryRequested to its load.
struct ErrorPage
{
    QWidget *page = nullptr;
    QLabel *text = nullptr;
    LoadFailedRow *failure = nullptr;
};
ErrorPage errorPage(const QString &title, const QString &prefix, QWidget *parent);

// The scrolling page of a panel's list: a column 28 px in from the sides holding the rows' widget
// first; the caller adds what follows the rows and the closing stretch.
struct ListScroll
{
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = nullptr;
    QWidget *rows = nullptr;
    QVBoxLayout *rowsLayout = nullptr;
};
ListScroll listScroll(const QString &objectName, const QString &accessibleName, QWidget *parent);

// A panel that is one scrolling column of blocks 24 apart, the first the explainer: the heading over
// its text. The caller adds further blocks to `column` and ends with `scroll->addItem(page)`.
struct ExplainerPage
{
    SettingsPanelScroll *scroll = nullptr;
    QWidget *page = nullptr;
    QVBoxLayout *column = nullptr;
    QVBoxLayout *explainer = nullptr;
};
ExplainerPage explainerPage(QWidget *panel, const QString &heading, const QString &headingName, const QString &text,
                            const QString &textName);

// Runs `load` the first time `view` is shown, never again: a panel loads once, not at every return
// of the window.
void loadWhenFirstShown(QWidget *view, std::function<void()> load);

// Takes every item out of the layout; their widgets go later, since the click that led here may
// still be running in one of them.
void clearLater(QLayout *layout);

} // namespace PanelWidgets

} // namespace quillstead
