#pragma once

// The head row of a list screen (reminders, tasks): a tinted icon tile, the title over a one-line
// subtitle, a trailing widget the window supplies (the invite button), and a hairline rule under it.

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillstead {

class ScreenSectionHead final : public QWidget
{
    Q_OBJECT

public:
    // `trailing` may be null; the head takes it.
    ScreenSectionHead(const QString &symbol, qreal symbolSize, const QString &title, const QString &subtitle,
                      QWidget *trailing, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

// Takes a widget a list screen rebuilt out of the tree at once (a click inside it may still be
// running) and deletes it when the event loop turns.
void discardLater(QWidget *widget);

// A list screen's frame: the elevated ground, the head, and under it a scrolling page whose column is
// at most 920 wide, centred, with the given margins. Its pieces go into `stack`.
struct ListScreenFrame
{
    ScreenSectionHead *head = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *column = nullptr;
    QVBoxLayout *stack = nullptr;
};
ListScreenFrame makeListScreenFrame(QWidget *screen, const QString &symbol, qreal symbolSize, const QString &title,
                                    QWidget *headTrailing, int horizontalMargin, int verticalMargin, int spacing);

} // namespace quillstead
