#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace quillstead {

// Says a sentence through the screen reader without moving the focus: a reply that arrived while the
// person waited, a card that came with it. A notification node of the window shows with the sentence as its
// name, which a screen reader reads as it appears. It draws nothing and takes no pointer or key. Sentences
// that come close together (a reply and the card it brought) are said as one: a second notification would
// cut the first short. And a sentence waits while the window is still building what it tells of (a card's
// widgets showing, up to a limit): a screen reader flooded with their changes drops what comes amid them.
class Announcer final : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *window);
    // The announcer of the nearest part above `widget` that has one (a screen says what appears on it
    // through its window's), or null.
    static Announcer *nearest(const QWidget &widget);

    void announce(const QString &sentence);
    QString lastAnnouncement() const { return m_last; }
    // Sentences wait to be said together.
    bool isGathering() const { return m_gather.isActive(); }

    static constexpr std::chrono::milliseconds gathering{300};
    static constexpr std::chrono::milliseconds longestWait{2000};

Q_SIGNALS:
    void announced(const QString &sentence);

protected:
    void paintEvent(QPaintEvent *) override { }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void say();

    QStringList m_waiting;
    QTimer m_gather;
    QElapsedTimer m_waitingSince;
    QString m_last;
};

} // namespace quillstead
