#pragma once

// The top of the assistant's thread: the large greeting, what was handled as a card (alone or in a
// bubble from Ondi), and the suggestion chips of the front door.

#include "app/Main/Thread/FrontDoorRules.h"
#include "core/Chat/Presentation/CosBriefRules.h"

#include <QDateTime>
#include <QWidget>

#include <algorithm>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quillstead {

class Defaults;

// The handled rows under a header naming the time window; a click on a row opens its screen.
class HandledCard : public QWidget
{
    Q_OBJECT
public:
    HandledCard(const QList<FrontDoor::HandledRow> &rows, const QString &title, const QString &eyebrow,
                QWidget *parent = nullptr);

    QList<QWidget *> rowViews() const { return m_rows; }
    QString titleText() const;
    QString eyebrowText() const;

Q_SIGNALS:
    void openRequested(quillstead::FrontDoor::Screen screen);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> m_rows;
    QLabel *m_title = nullptr;
    QLabel *m_eyebrow = nullptr;
};

// Weekday and time, the greeting sentence with its flourish, and the subhead.
class BriefGreeting : public QWidget
{
    Q_OBJECT
public:
    BriefGreeting(const QDateTime &now, const QString &greetingLine, const QString &flourish, const QString &subhead,
                  QWidget *parent = nullptr);
    // "Tuesday · 9:41 AM" in the user's locale.
    static QString eyebrowText(const QDateTime &now);
    QString shownSubhead() const;
    // The brief's column asks at its whole width; the greeting is never wider than its maximum, and
    // its lines wrap at that.
    int heightForWidth(int width) const override { return QWidget::heightForWidth(std::min(width, maximumWidth())); }

private:
    QLabel *m_subhead;
};

// Tappable suggestion chips wrapping in lines.
class SuggestionStrip : public QWidget
{
    Q_OBJECT
public:
    explicit SuggestionStrip(const QStringList &items, QWidget *parent = nullptr);
    QList<QAbstractButton *> chips() const;

Q_SIGNALS:
    void picked(const QString &text);
};

class AssistantBrief : public QWidget
{
    Q_OBJECT
public:
    enum class Style { bubble, standalone };

    AssistantBrief(std::optional<QString> name, QList<FrontDoor::HandledRow> rows, int needs, Style style,
                   QDateTime now, QWidget *parent = nullptr);

    static QString subhead(bool hasRows, bool away);
    // New values from the front door; the window already worked out stays.
    void setInputs(std::optional<QString> name, QList<FrontDoor::HandledRow> rows, int needs);
    Style style() const { return m_style; }
    const CosBrief::Window &window() const { return m_window; }
    bool isResolved() const { return m_resolved; }
    // Reads and moves the last-seen date once; also done when the brief is first shown.
    void resolveWindow(Defaults &defaults);
    HandledCard *card() const { return m_card; }
    BriefGreeting *greeting() const { return m_greeting; }
    QString narrationText() const; // empty without the bubble

Q_SIGNALS:
    void openRequested(quillstead::FrontDoor::Screen screen);
    // Its controls were made again (they join the window's Tab chain at its end).
    void redrawn();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    std::optional<QString> m_name;
    QList<FrontDoor::HandledRow> m_rows;
    int m_needs;
    Style m_style;
    QDateTime m_now;
    CosBrief::Window m_window{QStringLiteral("TODAY"), QStringLiteral("Where things stand"), false};
    bool m_resolved = false;
    QVBoxLayout *m_layout;
    BriefGreeting *m_greeting = nullptr;
    HandledCard *m_card = nullptr;
    QLabel *m_narration = nullptr;
};

} // namespace quillstead
