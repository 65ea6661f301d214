#pragma once

#include "app/Chat/ChatViewModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

namespace quillstead {

class AppCoordinator;
class NavCounts;

enum class NavCountStyle { attention, quiet };

// One navigation row: icon, title (and subtitle), the assistant key's cap while selected, and the
// count badge when the count is above 0. Every row is as tall as a two-line row; the selected one is
// checked, read as the selected tab, and drawn on the active fill with the accent bar at its edge.
class NavRow final : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QString title;
        QString subtitle; // empty: none
        QString symbol;
        qreal symbolSize = 15;
    };

    NavRow(Look look, QWidget *parent = nullptr);

    // Redraws only when something shown moved.
    void setState(bool selected, int count, NavCountStyle style, const QString &keycap);
    int count() const { return m_count; }
    NavCountStyle countStyle() const { return m_style; }
    const QString &keycap() const { return m_keycap; }
    // The badge's rectangle, empty without one.
    QRectF badgeRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF keycapRect() const;

    Look m_look;
    int m_count = 0;
    NavCountStyle m_style = NavCountStyle::quiet;
    QString m_keycap;
};

// The five rows under the sidebar header: the assistant, catch-up, tasks, reminders and helpers.
// Selection follows the chat's pane and thread; counts come from NavCounts on every update and are
// never kept. Each update logs one line of every count when the "app-nav" category is on.
class AppNavSection final : public QWidget
{
    Q_OBJECT
public:
    enum class Row { assistant, catchup, tasks, reminders, helpers };

    AppNavSection(AppCoordinator &coordinator, NavCounts &counts, QWidget *parent = nullptr);

    NavRow *row(Row row) const { return m_rows[int(row)]; }
    // Which row the chat's state selects, if any (none while a project thread shows).
    static std::optional<Row> selectedRow(ChatViewModel::AppView view, const QString &currentThreadId);
    // How many times the rows were brought up to date (the benchmark's and tests' view of the work).
    int updates() const { return m_updates; }

public Q_SLOTS:
    void update();

private:
    void activate(Row row);
    void logCounts() const;

    AppCoordinator &m_coordinator;
    NavCounts &m_counts;
    NavRow *m_rows[5] = {};
    int m_updates = 0;
};

} // namespace quillstead
