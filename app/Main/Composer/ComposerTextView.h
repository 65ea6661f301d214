#pragma once

#include <QPlainTextEdit>

class QLabel;

#include <functional>

namespace quillstead {

// The composer's text area: plain text that grows with its content between a minimum and a maximum
// height and scrolls inside beyond it. Return or Enter submits (whatever other modifier is held),
// Shift+Return breaks the line, and nothing is submitted while an input method is composing. Every
// paste is offered to the host's handler first; when it takes the paste nothing is inserted.
class ComposerTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    // True when the paste was taken (as attachments).
    using PasteHandler = std::function<bool(const QMimeData &)>;

    explicit ComposerTextView(qreal minHeight = 22, qreal maxHeight = 140, bool autoFocusOnAppear = true,
                              QWidget *parent = nullptr);

    // Replaces the text only when it differs, so a change that came from typing is never written back.
    void setText(const QString &text);
    // The plain text as of the last change (read once per change, not per call).
    const QString &text() const { return m_text; }
    void setPasteHandler(PasteHandler handler) { m_pasteHandler = std::move(handler); }
    // Shown over the empty text on one line, cut with an ellipsis where the width ends (the text
    // edit's own placeholder wraps into lines the composer's height cuts off).
    void setPlaceholder(const QString &text);
    const QString &placeholder() const { return m_placeholderText; }
    QLabel *placeholderLabel() const { return m_placeholder; }

    // The clamped content height last reported; starts at the minimum.
    qreal measuredHeight() const { return m_measuredHeight; }
    // The content height unclamped (text plus 2 above and 2 below).
    qreal naturalHeight() const;
    bool isComposing() const { return m_composing; }
    // Measures now; the report itself follows on the next turn of the event loop.
    void recomputeHeight();
    // How many times the height has been measured, for tests of when it is.
    int measurements() const { return m_measurements; }

Q_SIGNALS:
    void submitted();
    // The user's edits, the whole text each time.
    void textEdited(const QString &text);
    void measuredHeightChanged(qreal height);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void report(qreal height);
    void textChangedByEdit();
    void layOutPlaceholder();

    qreal m_minHeight;
    qreal m_maxHeight;
    bool m_autoFocus;
    bool m_focusRequested = false;
    bool m_settingText = false;
    bool m_composing = false;
    qreal m_measuredHeight;
    qreal m_pendingHeight = -1; // a report waiting for the next turn, or -1
    QString m_text;
    // What the height depends on besides the width: the layout's lines and blocks at the last measure.
    int m_measuredLines = -1;
    int m_measuredBlocks = -1;
    int m_measurements = 0;
    PasteHandler m_pasteHandler;
    QString m_placeholderText;
    QLabel *m_placeholder; // parent: the viewport
};

} // namespace quillstead
