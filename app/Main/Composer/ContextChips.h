#pragma once

#include "core/Chat/Model/AttachmentCap.h"
#include "core/Services/Async/Cancellation.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QScrollArea;

namespace quillstead {

// What the strip shows: the chat view model's staging state.
struct StagingState
{
    QList<ChatAttachment> staged;
    bool uploading = false;
    std::optional<QString> error;

    // The composer shows the strip only when there is something in it.
    bool isShown() const { return !staged.isEmpty() || uploading || error.has_value(); }
};

// The strip above the composer's text: one chip per staged attachment with a remove button, an
// upload chip while an upload runs, and under them the last staging error, which clears itself 4 s
// after it appeared (a different text starts its own 4 s; the same text again does not). Keeps no
// state of its own beyond the error's running wait.
class ContextChips : public QWidget
{
    Q_OBJECT

public:
    // expireError(text) is called when the text's 4 s are up, or on the next turn when this strip goes
    // away while the text is shown; never for a text that another (or none) replaced. The owner clears
    // the error only when it is still that text.
    explicit ContextChips(std::function<void(QString)> expireError = {}, QWidget *parent = nullptr);
    ~ContextChips() override;

    void setExpireError(std::function<void(QString)> expireError) { m_expireError = std::move(expireError); }
    void setState(const StagingState &state);
    const StagingState &state() const { return m_state; }

    static QString label(const ChatAttachment &attachment);

Q_SIGNALS:
    void removeRequested(const QString &attachmentId);

private:
    void rebuildRow();
    void followError(const std::optional<QString> &previous);
    void fadeError(bool in);

    StagingState m_state;
    std::function<void(QString)> m_expireError;
    std::unique_ptr<CancellationSource> m_errorWait;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    QLabel *m_error;
    QPropertyAnimation *m_errorFade; // the error line's opacity; parent: this
};

} // namespace quillstead
