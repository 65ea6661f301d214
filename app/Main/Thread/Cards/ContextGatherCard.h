#pragma once

// The context-gather card: follows the gather run its message names and shows what was learned (a
// portrait and the facts grouped for review), with "Looks right" and "Forget all of this". The
// card owns its model; it follows the run while shown, and going away (hidden or destroyed) ends
// the review and stops the polling.

#include "app/Main/Thread/Cards/CardServices.h"
#include "app/Main/Thread/Cards/ContextGatherCardModel.h"
#include "app/Main/Thread/Cards/MailCardParts.h"

#include <memory>

namespace quillstead {

class PlainTextButton;

class ContextGatherCard final : public RedrawnCard
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 560;

    // `services`: null reads as NullCardServices (the run is reported unavailable).
    ContextGatherCard(const ChatMessage &message, CardActions *actions, const std::shared_ptr<CardServices> &services,
                      QWidget *parent = nullptr);
    ~ContextGatherCard() override;

    ContextGatherCardModel *model() const { return m_model; }
    std::optional<QString> runId() const;
    // Null when not shown.
    QAbstractButton *forgetButton() const { return m_forget; }
    QAbstractButton *looksRightButton() const { return m_looksRight; }

protected:
    void fill(QVBoxLayout *body) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void goAway();

    ContextGatherCardModel *m_model;
    bool m_following = false;
    QPointer<QAbstractButton> m_forget;
    QPointer<QAbstractButton> m_looksRight;
};

} // namespace quillstead
