#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace quillstead {

class Defaults;
class LevelMeter;
class MicLiveLevel;
class MicrophoneStore;

// The band under the practice card: which microphone the application listens on, the microphone
// picker, and while capturing (or after, until the next capture) a level meter and the verdict of
// the microphone check. It follows the shared microphone list and live level; no state of its own.
class MicCheckStrip : public QWidget
{
    Q_OBJECT
public:
    static inline const QString defaultMicName = QStringLiteral("your default microphone");
    static inline const QString hearingText = QStringLiteral("We hear you ✓");

    // `defaults`: where the picker saves the chosen microphone (none: the shared defaults).
    MicCheckStrip(MicrophoneStore &store, MicLiveLevel &live, QWidget *parent = nullptr, Defaults *defaults = nullptr);

    // The active microphone's name, else the resolution's, else "your default microphone".
    QString micName() const;
    QString listeningText() const;
    // The verdict shown now; empty while waiting.
    QString verdict() const;
    bool showsSecondRow() const;
    LevelMeter &meter() { return *m_meter; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    MicrophoneStore &m_store;
    MicLiveLevel &m_live;
    QLabel *m_listening;
    QWidget *m_secondRow;
    LevelMeter *m_meter;
    QLabel *m_verdict;
};

} // namespace quillstead
