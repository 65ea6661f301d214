#pragma once

#include "app/Coordinator/HudMode.h"
#include "app/HUD/HudApprovalCard.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace quillstead {

class Clock;
class DictationSettings;
class HotkeyBinding;
class HudCard;
class HudState;
class SlackDirectorySource;

// The panel's root view: the one card of the current mode, resting on the bottom edge, 16 pixels in
// from the sides. A change of mode (a new payload counts) brings the new card in with a 0.32 s fade
// and a slide from the bottom; other changes of the state update the card in place.
class HudView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int enterMs = 320;
    static constexpr int slideDistance = 14;

    HudView(HudState &state, DictationSettings &dictation, HotkeyBinding &binding, Clock &clock,
            QWidget *parent = nullptr);

    // None while hidden.
    HudCard *card() const { return m_card; }
    // The assistant hot key's label ("Right Alt"); the cards draw its short cap or name it whole.
    QString assistantKeyLabel() const;

    // Where the approval card's Slack body reads the directory; the contact memory's by default.
    void setSlackDirectory(std::shared_ptr<SlackDirectorySource> directory);
    // What draws the booking preview of a mail, Slack or delegation body; none by default.
    void setBookingPreview(BookingPreviewFactory factory);

    // Cards drawn square and solid, coming in without a fade: for a desktop that shows translucent
    // pixels black, where the panel is cut to the card (cardPlaced).
    void setOpaque(bool opaque);
    bool isOpaque() const { return m_opaque; }

Q_SIGNALS:
    // The card took a new place in the view, or another card came.
    void cardPlaced();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class CardKind { none, glass, dictation, inserted, copied, axLost, routed, error, cancelled, approval };
    static CardKind kindOf(HudMode::Case mode);

    void onModeChanged();
    void refreshCard();
    HudCard *build(CardKind kind);
    void placeCard();

    HudState &m_state;
    DictationSettings &m_dictation;
    HotkeyBinding &m_binding;
    Clock &m_clock;
    std::shared_ptr<SlackDirectorySource> m_directory;
    BookingPreviewFactory m_bookingPreview;
    QPointer<HudCard> m_card; // child
    CardKind m_kind = CardKind::none;
    HudMode m_shownMode;
    QVariantAnimation *m_enter; // parent: this
    qreal m_slide = 0;
    bool m_opaque = false;
};

} // namespace quillstead
