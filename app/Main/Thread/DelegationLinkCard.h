#pragma once

#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Chat/Model/ChatMessage.h"

#include <QAbstractButton>

#include <optional>

namespace quillstead {

class CardSkin;

// A message the assistant handed to another thread: who, on which channel, the opening of the
// draft and how far that thread has got. The whole card is one button that selects the linked
// thread; it is disabled while that thread is not among the user's threads.
class DelegationLinkCard : public QAbstractButton
{
    Q_OBJECT
public:
    // `linked` is what the view model knows of the linked thread, none when it is unknown.
    DelegationLinkCard(const ChatMessage &message, const std::optional<DelegationLinkRules::LinkedThread> &linked,
                       QWidget *parent = nullptr);
    // Drawn again for a changed message or a change of the linked thread.
    void update(const ChatMessage &message, const std::optional<DelegationLinkRules::LinkedThread> &linked);
    const ChatMessage &message() const { return m_message; }
    // The thread a click selects; none without a readable payload.
    std::optional<QString> linkedThreadId() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void openThreadRequested(const QString &threadId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    ChatMessage m_message;
    std::optional<DelegationLinkRules::LinkedThread> m_linked;
    CardSkin *m_skin;
    QWidget *m_content = nullptr;
};

} // namespace quillstead
