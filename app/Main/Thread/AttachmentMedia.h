#pragma once

#include "platform/Pdf/PdfModule.h"

#include <QImage>
#include <QWidget>

class QToolButton;

namespace quillstead {

class MediaPlayback;

// One page of a PDF at a time, scaled to fit. A file that does not open leaves the page area empty.
class PdfPagePreview : public QWidget
{
    Q_OBJECT
public:
    PdfPagePreview(const QString &path, const QString &accessibleName, QWidget *parent = nullptr);

    // The document's page count; 0 when it did not open.
    int pageCount() const;
    bool showsOnePageAtATime() const;
    QWidget *pageView() const;

private:
    QWidget *m_view;
    PdfPageFacts m_facts;
};

// A video drawn from the media framework's frames, with a play and pause button over it. Whether it
// can play is known only once the backend has looked at the file: without a backend, or when the file
// does not play, it reports unplayable() once (queued) and its owner shows the file chip instead.
class VideoPreview : public QWidget
{
    Q_OBJECT
public:
    VideoPreview(const QString &path, QWidget *parent = nullptr);

    // Whether this process has the media module and a backend that decodes anything (asked once). A
    // player must not be made otherwise: one backend crashes while making a player when its decoders
    // are missing.
    static bool backendAvailable();

    bool isPlaying() const;
    bool isUnplayable() const { return m_unplayable; }
    QToolButton *playButton() const { return m_play; }
    const QImage &frame() const { return m_frame; }

Q_SIGNALS:
    void unplayable();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fail();
    void showFrame(const QImage &frame);
    void refreshButton();

    MediaPlayback *m_player = nullptr; // parent: this
    QToolButton *m_play;
    QImage m_frame;
    bool m_unplayable = false;
};

} // namespace quillstead
