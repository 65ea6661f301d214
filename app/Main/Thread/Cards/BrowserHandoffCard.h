#pragma once

// The browser hand-off card: the assistant's remote browser met a human check and hands its live
// session to the user. While pending, the card streams the page (long-polled frames, given up after
// eight failed polls in a row), forwards the user's input to it, and hands the browser back with
// "Done" (after asking the page whether the check is gone) or "Continue anyway". When the page
// refuses typed text for a password field, a login save takes the hint's place: the login goes to
// the vault and the browser is handed back with the saved-login message. The password lives only
// in its masked field and the one request that carries it.
//
// The frame loop runs while the card is shown and pending, stops when it is hidden or gone, and
// restarts only for another message or a new pending state; it sleeps on the shared clock.

#include "app/Main/Thread/Cards/HandoffInputForwarder.h"
#include "app/Main/Thread/Cards/HandoffLink.h"
#include "app/Main/Thread/Cards/HandoffLiveView.h"
#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Chat/Payloads/BrowserProposalPayloads.h"
#include "core/Services/Async/KeyedLoop.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;

namespace quillstead {

class BrowserHandoffCard final : public RedrawnCard
{
    Q_OBJECT

public:
    BrowserHandoffCard(const ChatMessage &message, CardActions *actions, std::shared_ptr<HandoffLink> link,
                       QWidget *parent = nullptr);
    ~BrowserHandoffCard() override;

    // Hand back after the human-check probe, or without it.
    void done();
    void continueAnyway();
    void saveVaultLogin();
    void setExpanded(bool expanded);

    bool isLive() const { return m_live; }
    bool isPolling() const { return m_loop.isRunning(); }
    bool isInFlight() const { return m_inFlight; }
    bool isChecking() const { return m_checking; }
    bool isUnfinished() const { return m_unfinished; }
    bool isExpanded() const { return m_expanded; }
    bool isPasswordBlocked() const { return m_forwarder->isPasswordBlocked(); }
    bool isSavingVault() const { return m_savingVault; }
    bool isInputFocused() const { return m_inputFocused; }
    int resignToken() const { return m_resignToken; }
    QSize viewport() const { return {m_viewportWidth, m_viewportHeight}; }
    const std::optional<QString> &frameURL() const { return m_frameURL; }
    const QImage &frame() const { return m_frame; }
    QString statusLineText() const;

    HandoffInputForwarder *forwarder() const { return m_forwarder; }
    // Null when not shown.
    HandoffLiveView *liveView() const { return m_liveView; }
    HandoffLiveView *sheetLiveView() const { return m_sheetView; }
    QDialog *sheet() const { return m_sheet; }
    QLineEdit *usernameField() const { return m_username; }
    QLineEdit *passwordField() const { return m_password; }
    CardButton *doneButton() const { return m_done; }
    CardButton *cancelButton() const { return m_cancel; }
    CardButton *keepGoingButton() const { return m_keepGoing; }
    CardButton *continueButton() const { return m_continue; }
    CardButton *saveButton() const { return m_save; }
    CardButton *notPasswordButton() const { return m_notPassword; }
    CardButton *expandButton() const { return m_expand; }

protected:
    void fill(QVBoxLayout *body) override;
    void messageChanged() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<BrowserHandoffProposalPayload> payload() const;
    bool isPending() const;
    void updateLoop();
    void stopLoop();
    void updateSession();
    void passwordBlockChanged(bool blocked);
    void inputChanged();
    bool canSave() const;

    // What the loop learned, on a card that still exists.
    void takeViewport(std::optional<qint64> width, std::optional<qint64> height);
    // The inline view and the sheet's, those that exist.
    QList<HandoffLiveView *> liveViews() const;
    void showFrame(const QImage &frame);
    void setLive(bool live);
    void refreshStatusLine();

    HandoffLiveView *makeLiveView(bool autoFocus, QWidget *parent);
    void setInputFocused(bool focused);
    QWidget *reasonRow(const std::optional<BrowserHandoffProposalPayload> &handoff, bool rejected, QWidget *host);
    QWidget *hintRow(QWidget *host);
    QWidget *vaultRecovery(QWidget *host);
    QWidget *statusLine(QWidget *host);
    void addActions(QVBoxLayout *body, const BrowserHandoffProposalPayload &handoff, QWidget *host);
    void openSheet();
    void closeSheet();

    static QCoro::Task<void> pollLoop(QPointer<BrowserHandoffCard> card, std::shared_ptr<HandoffLink> link,
                                      QPointer<CardActions> actions, QString messageId, QString handoffId,
                                      CancellationToken token);
    static QCoro::Task<void> probeThenFinish(QPointer<BrowserHandoffCard> card, std::shared_ptr<HandoffLink> link,
                                             QPointer<CardActions> actions, QString messageId,
                                             std::optional<QString> pendingId);
    static QCoro::Task<void> finishDone(QPointer<BrowserHandoffCard> card, QPointer<CardActions> actions,
                                        QString messageId);
    static QCoro::Task<void> runVaultSave(QPointer<BrowserHandoffCard> card, std::shared_ptr<HandoffLink> link,
                                          QPointer<CardActions> actions, QString messageId, QString site,
                                          QString username, QString password);

    std::shared_ptr<HandoffLink> m_link;
    HandoffInputForwarder *m_forwarder;
    QImage m_frame;
    std::optional<QString> m_frameURL;
    int m_viewportWidth;
    int m_viewportHeight;
    bool m_live = false;
    bool m_inputFocused = false;
    bool m_expanded = false;
    bool m_checking = false;
    bool m_unfinished = false;
    int m_resignToken = 0;
    bool m_savingVault = false;
    std::optional<QString> m_vaultError;
    KeyedLoop m_loop;

    QLineEdit *m_username;
    QLineEdit *m_password;
    QPointer<HandoffLiveView> m_liveView;
    QPointer<HandoffLiveView> m_sheetView;
    QPointer<QDialog> m_sheet;
    QPointer<QLabel> m_statusText;
    QPointer<QWidget> m_statusDot;
    QPointer<QWidget> m_hint;
    QPointer<CardButton> m_done;
    QPointer<CardButton> m_cancel;
    QPointer<CardButton> m_keepGoing;
    QPointer<CardButton> m_continue;
    QPointer<CardButton> m_save;
    QPointer<CardButton> m_notPassword;
    QPointer<CardButton> m_expand;
};

} // namespace quillstead
