/*
 * Builds the composer strip and joins it to the chat model. Setters such as setThread() store a
 * value and call refresh(), which derives the placeholder, microphone, footer and project chip
 * from the stored fields, while user actions leave as signals. Pastes reach the text view and
 * drops reach the box; both are staged through intake(). bindComposer() closes the circle: it
 * pushes the model's state into the setters, turns the signals into model calls and, given a
 * coordinator, links dictation. The same-text check in setText() ends that circle for typed text.
 */
#include "app/Main/Composer/ComposerView.h"

#include "app/Chat/AttachmentStaging.h"
#include "app/Chat/ComposerState.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Composer/ComposerMotion.h"
#include "app/Main/Composer/ComposerTextView.h"
#include "app/Main/Composer/FileDrop.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/TintedPill.h"
#include "app/Services/Account/GlobalKeysState.h"
#include "core/Chat/Composer/DroppedFileResolver.h"
#include "core/Chat/Composer/PasteClassifier.h"
#include "ui/AccessibleNames.h"
#include "ui/DesignTokens.h"
#include "ui/FirstFocus.h"
#include "ui/OpacityFade.h"
#include "ui/SeparatorDot.h"
#include "ui/SymbolGlyphs.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

// The text is shown literally, whatever characters it holds, and the colour goes through the
// palette rather than a style sheet. The object name may stay empty.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent,
                   const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setObjectName(name);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

// A key cap: the key's text in the mono face on a small outlined plate.
class Keycap : public QLabel
{
public:
    // The margins leave room for the plate that paintEvent() draws around the text, and they count
    // in the label's size hint, so the cap grows with its key name.
    Keycap(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(AppFont::geistMono(10));
        setContentsMargins(5, 1, 5, 1);
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, AppColor::fgSoft());
        setPalette(colours);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own: Qt allows one active
            // painter per widget at a time. The plate has to come first, or it would cover the
            // text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(AppColor::bgElev());
            painter.setPen(QPen(AppColor::hairlineStrong(), 1));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

// ---- texts

QString ComposerCopy::placeholder(const QString &threadId, const std::optional<QString> &recipientName,
                                  const QString &assistantKey, KeyReach reach)
{
    // How far the hotkey reaches matters in the assistant's own thread only. Other threads fall
    // through to the reply wording below.
    if (threadId == ChatSession::assistantId && reach != KeyReach::reaches)
        return QStringLiteral("Ask Ondi anything — or click the microphone to speak…");
    if (threadId == ChatSession::assistantId)
        return QStringLiteral("Ask Ondi anything — or hold ") + assistantKey
            + QStringLiteral(" from any app to speak…");
    // A thread without a recipient name reads “Reply to thread, or ask Ondi…”.
    return QStringLiteral("Reply to ") + recipientName.value_or(QStringLiteral("thread"))
        + QStringLiteral(", or ask Ondi…");
}

QString ComposerCopy::microphoneTooltip(bool recording, const QString &assistantKey, KeyReach reach)
{
    // Recording is tested first, since a click then stops and sends however the hotkey stands.
    if (recording)
        return QStringLiteral("Stop & send");
    // The button itself is the way on without hotkeys: its tip need not point to it.
    if (reach != KeyReach::reaches)
        return QStringLiteral("Talk to Ondi. ")
            + GlobalKeysRules::cannotReach(reach, assistantKey, GlobalKeysRules::Microphone::away);
    return QStringLiteral("Talk to Ondi (or hold ") + assistantKey + QStringLiteral(" anywhere on this computer)");
}

// Passes an empty key to the shared sentence and trims blanks left at either end.
QString ComposerCopy::footerUnreachable(KeyReach reach)
{
    // A key at fault is drawn as the keycap before the sentence.
    return GlobalKeysRules::cannotReach(reach, QString(), GlobalKeysRules::Microphone::atHand).trimmed();
}

QString ComposerCopy::longPasteAttached()
{
    // The number comes from the constant the paste handler compares with, grouped by the user's
    // locale, so notice and behaviour change together.
    return QStringLiteral("Pasted text over %1 characters goes with your message as a file")
        .arg(QLocale().toString(PasteClassifier::longTextCharacters));
}

QString ComposerCopy::projectPrompt(const QString &projectTitle)
{
    // The label renders rich text, so the title is escaped before it goes between the tags; a
    // project called “A<b” keeps its name instead of opening a tag.
    return QStringLiteral("Continue in “<span style=\"font-weight:500\">") + projectTitle.toHtmlEscaped()
        + QStringLiteral("</span>”? — your message moves there");
}

// ---- project suggestion chip

ProjectSuggestionChip::ProjectSuggestionChip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("projectSuggestionChip"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    layout->addWidget(
        plainLabel(SymbolGlyphs::text(u"rectangle.stack.fill"), SymbolGlyphs::font(11), AppColor::accentInk(), this));
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("projectPrompt"));
    m_prompt->setTextFormat(Qt::RichText);
    m_prompt->setFont(AppFont::geist(12));
    m_prompt->setWordWrap(false);
    // An ignored width hint keeps a long title from widening the whole composer: the label takes
    // what the row has left and cuts the rest, and the tooltip carries the full title.
    m_prompt->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette colours = m_prompt->palette();
    colours.setColor(QPalette::WindowText, AppColor::fg());
    m_prompt->setPalette(colours);
    layout->addWidget(m_prompt, 1);
    layout->addSpacing(8);

    auto *switchButton = new QPushButton(QStringLiteral("Switch"), this);
    switchButton->setObjectName(QStringLiteral("projectSwitch"));
    switchButton->setFlat(true);
    switchButton->setCursor(Qt::PointingHandCursor);
    switchButton->setFont(AppFont::geist(12, QFont::Medium));
    switchButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }").arg(AppColor::accentInk().name()));
    // Both buttons only report the click. The chip stays up until the view's next refresh() finds
    // that there is no suggestion for this thread.
    connect(switchButton, &QPushButton::clicked, this, &ProjectSuggestionChip::switchRequested);
    layout->addWidget(switchButton);

    auto *close = new GlyphButton({QStringLiteral("xmark"), 10, AppColor::muted()}, 18, this);
    close->setObjectName(QStringLiteral("projectDismiss"));
    close->setAccessibleName(QStringLiteral("Dismiss project suggestion"));
    connect(close, &QAbstractButton::clicked, this, &ProjectSuggestionChip::dismissRequested);
    layout->addWidget(close);
}

void ProjectSuggestionChip::setProjectTitle(const QString &title)
{
    m_prompt->setText(ComposerCopy::projectPrompt(title));
    m_prompt->setToolTip(QStringLiteral("Continue in “") + title + QStringLiteral("”?"));
}

void ProjectSuggestionChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(AppColor::faded(AppColor::accent(), 0.1));
    painter.setPen(QPen(AppColor::faded(AppColor::accent(), 0.35), 1));
    // Half a pixel inwards puts the one-pixel outline wholly inside the widget instead of half
    // outside it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---- the box

ComposerBox::ComposerBox(QWidget *parent)
    : QWidget(parent)
    , m_dropTransition(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("composerBox"));
    setAcceptDrops(true);
    m_dropTransition->setObjectName(QStringLiteral("dropTargetTransition"));
    m_dropTransition->setDuration(ComposerMotion::dropTargetMs);
    m_dropTransition->setEasingCurve(Transitions::easeOut());
    // The one animated number: 0 is the resting look and 1 the drop-target look. Fill, stroke
    // colour and stroke width are all derived from it when painting.
    connect(m_dropTransition, &QVariantAnimation::valueChanged, this, [this](const QVariant &share) {
        m_targetedShare = share.toReal();
        update();
    });
}

void ComposerBox::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    if (!isVisible()) {
        // Nothing to watch: settle at once.
        m_dropTransition->stop();
        // A stopped animation delivers no further value, so the share is set by hand and the next
        // showing paints the final look.
        m_targetedShare = targeted ? 1 : 0;
        return;
    }
    // From wherever the look is now, so a quick enter and leave turns back smoothly.
    m_dropTransition->stop();
    // Leaving when the share has reached 0.4 runs from 0.4 down to 0, still over the full
    // duration, rather than jumping to 1 first.
    m_dropTransition->setStartValue(m_targetedShare);
    m_dropTransition->setEndValue(targeted ? 1.0 : 0.0);
    m_dropTransition->start();
}

void ComposerBox::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    // Recording has no transition of its own; the stroke changes with the next paint.
    update();
}

// This and the two getters below give the look the box is heading for. The drawn… variants give
// what is on screen in the middle of a transition, and both must agree once the share is 0 or 1.
QColor ComposerBox::fillColour() const
{
    return m_dropTargeted ? AppColor::accentSoft() : AppColor::bgElev();
}

QColor ComposerBox::strokeColour() const
{
    return m_dropTargeted || m_recording ? AppColor::accent() : AppColor::hairlineStrong();
}

qreal ComposerBox::strokeWidth() const
{
    return m_dropTargeted ? 2 : 1;
}

namespace {

// Blends each channel in a straight line, alpha included: share 0 gives the first colour, 1 the
// second, and 0.5 between 0.2 and 0.6 gives 0.4.
QColor mixed(const QColor &from, const QColor &to, qreal share)
{
    const auto channel = [share](float a, float b) { return a + (b - a) * float(share); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

} // namespace

QColor ComposerBox::drawnFillColour() const
{
    return mixed(AppColor::bgElev(), AppColor::accentSoft(), m_targetedShare);
}

QColor ComposerBox::drawnStrokeColour() const
{
    // While recording both ends are the accent colour, so a drag changes only the fill and the
    // stroke width.
    return mixed(m_recording ? AppColor::accent() : AppColor::hairlineStrong(), AppColor::accent(), m_targetedShare);
}

qreal ComposerBox::drawnStrokeWidth() const
{
    // Runs from 1 to 2, the two values strokeWidth() returns.
    return 1 + m_targetedShare;
}

void ComposerBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the path moves in by half the width: 0.5 at rest, 1 at full
    // targeting. The outer edge of the stroke therefore stays at the widget's edge throughout.
    const qreal inset = drawnStrokeWidth() / 2;
    painter.setBrush(drawnFillColour());
    painter.setPen(QPen(drawnStrokeColour(), drawnStrokeWidth()));
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 14, 14);
}

void ComposerBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that carry files.
    if (!event->mimeData() || !DroppedFileResolver::namesLocalFiles(event->mimeData()->urls())) {
        // Text drags are turned down here, so the box does not light up for something it would not
        // stage.
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void ComposerBox::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void ComposerBox::dropEvent(QDropEvent *event)
{
    // A drop ends the drag without a leave event, so the highlight has to be taken back here too,
    // whether or not the handler takes the files.
    setDropTargeted(false);
    if (event->mimeData() && m_dropHandler && m_dropHandler(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- the composer

ComposerView::ComposerView(QWidget *parent)
    : QWidget(parent)
    , m_picker([](QWidget *owner) { return QFileDialog::getOpenFileUrls(owner); })
    , m_dropFolder(DroppedFileResolver::defaultFolder())
{
    // Children are made from top to bottom, with the optional rows hidden until a setter needs
    // them. The microphone, send button and keycap start without a look or text; the refresh() at
    // the end fills them in, so it must come after the last widget.
    setObjectName(QStringLiteral("composer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 14, 22, 14);
    layout->setSpacing(10);

    m_projectChip = new ProjectSuggestionChip(this);
    m_projectChip->hide();
    connect(m_projectChip, &ProjectSuggestionChip::switchRequested, this, &ComposerView::projectSwitchRequested);
    connect(m_projectChip, &ProjectSuggestionChip::dismissRequested, this, &ComposerView::projectDismissRequested);
    layout->addWidget(m_projectChip);

    m_chips = new ContextChips({}, this);
    m_chips->hide();
    connect(m_chips, &ContextChips::removeRequested, this, &ComposerView::removeAttachmentRequested);
    layout->addWidget(m_chips);

    m_pasteNotice = plainLabel(ComposerCopy::longPasteAttached(), AppFont::geist(11), AppColor::muted(), this,
                               QStringLiteral("pasteNotice"));
    m_pasteNotice->setWordWrap(true);
    m_pasteNotice->setContentsMargins(4, 0, 0, 0);
    m_pasteNotice->hide();
    layout->addWidget(m_pasteNotice);

    m_box = new ComposerBox(this);
    m_box->setDropHandler(
        [this](const QMimeData &drop) { return FileDrop::stage(drop, intake(), this, m_dropFolder); });
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    m_attach = new GlyphButton({QStringLiteral("paperclip"), 14, AppColor::muted()}, 30, m_box);
    m_attach->setObjectName(QStringLiteral("attachButton"));
    m_attach->setAccessibleName(QStringLiteral("Attach files"));
    connect(m_attach, &QAbstractButton::clicked, this, &ComposerView::pickAttachment);
    row->addWidget(m_attach, 0, Qt::AlignVCenter);

    m_text = new ComposerTextView(22, 140, true, m_box);
    m_text->setAccessibleName(QStringLiteral("Message"));
    // Where the thread starts: entering it, or the tour that opened with the window ending.
    FirstFocus::mark(*m_text);
    // Starts at the same 22 that was passed as the minimum height. The text view reports only
    // changes from that minimum, so without this line a single-line text would leave the height
    // unset.
    m_text->setFixedHeight(22);
    m_text->setPasteHandler([this](const QMimeData &clipboard) { return ComposerPaste::stage(clipboard, intake()); });
    // Rounded up, as a widget's height is a whole number: 57.4 becomes 58, where cutting it to 57
    // would clip the last line.
    connect(m_text, &ComposerTextView::measuredHeightChanged, this,
            [this](qreal height) { m_text->setFixedHeight(int(std::ceil(height))); });
    connect(m_text, &ComposerTextView::textEdited, this, [this](const QString &text) {
        // The send button is brought up to date before the signal, so listeners already find it
        // matching the text.
        refreshSend();
        Q_EMIT textEdited(text);
    });
    connect(m_text, &ComposerTextView::submitted, this, &ComposerView::sendRequested);
    row->addWidget(m_text, 1, Qt::AlignVCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_microphone = new GlyphButton({}, 30, m_box);
    m_microphone->setObjectName(QStringLiteral("microphoneButton"));
    connect(m_microphone, &QAbstractButton::clicked, this, [this] {
        // After the click has been handled, never inside it.
        QTimer::singleShot(0, this, &ComposerView::dictationToggled);
    });
    buttons->addWidget(m_microphone);
    m_send = new GlyphButton({}, 30, m_box);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    connect(m_send, &QAbstractButton::clicked, this, &ComposerView::sendRequested);
    buttons->addWidget(m_send);
    row->addLayout(buttons);
    layout->addWidget(m_box);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    const QFont footerFont = AppFont::geist(11);
    auto *sendHint = new QHBoxLayout;
    sendHint->setSpacing(4);
    sendHint->addWidget(new Keycap(QStringLiteral("↵"), this));
    sendHint->addWidget(plainLabel(QStringLiteral("send"), footerFont, AppColor::muted2(), this));
    footer->addLayout(sendHint);
    footer->addWidget(new SeparatorDot(this), 0, Qt::AlignVCenter);
    auto *holdHint = new QHBoxLayout;
    holdHint->setSpacing(4);
    // The three parts read as one hint. refresh() hides the first two or swaps the last when the
    // hotkey does not work.
    m_hold = plainLabel(QStringLiteral("Hold"), footerFont, AppColor::muted2(), this);
    holdHint->addWidget(m_hold);
    m_keycap = new Keycap(QString(), this);
    m_keycap->setObjectName(QStringLiteral("assistantKeycap"));
    holdHint->addWidget(m_keycap);
    m_speak = plainLabel(ComposerCopy::footerSpeak, footerFont, AppColor::muted2(), this);
    holdHint->addWidget(m_speak);
    footer->addLayout(holdHint);
    footer->addStretch();
    layout->addLayout(footer);

    // Follows the row from left to right. Tab leaves the text view instead of typing a tab,
    // because that view sets tabChangesFocus.
    setTabOrder(m_attach, m_text);
    setTabOrder(m_text, m_microphone);
    setTabOrder(m_microphone, m_send);
    refresh();
}

AttachmentIntake ComposerView::intake()
{
    // The callbacks may be kept longer than the paste or drop that asked for them, so they hold
    // the view weakly and do nothing once it is gone.
    QPointer<ComposerView> self(this);
    return AttachmentIntake{
        [self](QList<QUrl> files) {
            if (self)
                Q_EMIT self->filesAttached(files);
        },
        [self](QByteArray data, QString mimeType, QString filename) {
            if (self)
                Q_EMIT self->dataAttached(data, mimeType, filename);
        },
        [self](QByteArray utf8, QString filename) {
            if (!self)
                return;
            // Noted before the signal: a host that stages at once calls setStaging() from inside
            // it, and followPastedFile() needs the name by then.
            self->m_pastedFile = filename;
            Q_EMIT self->dataAttached(utf8, QStringLiteral("text/plain"), filename);
            // Shows the notice if the signal has led to an upload or a staged file. A host has to
            // report one of these before the signal returns, or the name is forgotten here.
            self->followPastedFile();
        },
    };
}

void ComposerView::setErrorExpiry(std::function<void(QString)> expire)
{
    m_chips->setExpireError(std::move(expire));
}

void ComposerView::setThread(const QString &threadId, const std::optional<QString> &recipientName)
{
    m_threadId = threadId;
    m_recipientName = recipientName;
    refresh();
}

void ComposerView::setAssistantKeyLabel(const QString &label)
{
    m_assistantKey = label;
    refresh();
}

void ComposerView::setAssistantKeyReaches(KeyReach reach)
{
    m_assistantKeyReach = reach;
    refresh();
}

void ComposerView::setRecording(bool recording)
{
    m_recording = recording;
    m_box->setRecording(recording);
    refresh();
}

void ComposerView::setText(const QString &text)
{
    // The binding hands every typed text straight back: the same text changes nothing.
    if (text == m_text->text())
        return;
    // The text view emits no textEdited for a text set from code, so nothing echoes back to the
    // host, and the send button has to be refreshed here.
    m_text->setText(text);
    refreshSend();
}

QString ComposerView::text() const
{
    return m_text->text();
}

void ComposerView::setStaging(const StagingState &state)
{
    // Shown first, so a new error line can fade in.
    if (state.isShown())
        m_chips->setVisible(true);
    m_chips->setState(state);
    // A staging state with nothing to show hides the row only after it has taken the empty state,
    // so no old chips remain for the next showing.
    m_chips->setVisible(state.isShown());
    followPastedFile();
    // Staged files alone make a message sendable, so the send button depends on this state as
    // well.
    refresh();
}

void ComposerView::followPastedFile()
{
    const StagingState &state = m_chips->state();
    // The file is recognised by its name, the one thing known about it before it is staged.
    const bool staged = m_pastedFile && std::ranges::any_of(state.staged, [this](const ChatAttachment &attachment) {
                            return attachment.filename == m_pastedFile;
                        });
    // Said only while it holds: the file is on its way or staged; refused, it has the error line.
    const bool told = staged || (m_pastedFile && state.uploading && !state.error);
    // Forgotten once the file is sent, removed or refused, so a later upload does not bring the
    // notice back.
    if (!told)
        m_pastedFile.reset();
    m_pasteNotice->setVisible(told);
}

void ComposerView::setProjectSuggestion(const std::optional<ProjectSuggestion> &suggestion)
{
    m_suggestion = suggestion;
    refresh();
}

void ComposerView::setDropTargeted(bool targeted)
{
    m_box->setDropTargeted(targeted);
}

bool ComposerView::canSend() const
{
    // Blank text does not count, but a staged file without any text does. A file still uploading
    // is not staged yet and does not enable sending.
    return !m_text->text().trimmed().isEmpty() || !m_chips->state().staged.isEmpty();
}

QString ComposerView::placeholder() const
{
    return ComposerCopy::placeholder(m_threadId, m_recipientName, m_assistantKey, m_assistantKeyReach);
}

void ComposerView::pickAttachment()
{
    if (!m_picker)
        return;
    // A cancelled dialog returns an empty list, which must not reach the host as an attachment
    // request.
    const QList<QUrl> files = m_picker(this);
    if (!files.isEmpty())
        Q_EMIT filesAttached(files);
}

// Derives everything from the stored fields and changes none of them, so setters can call it in
// any order and as often as they like.
void ComposerView::refresh()
{
    m_text->setPlaceholder(placeholder());
    m_microphone->setLook({m_recording ? QStringLiteral("stop.fill") : QStringLiteral("mic.fill"), 13,
                           m_recording ? AppColor::accent() : QColor(Qt::white),
                           m_recording ? AppColor::accentSoft() : AppColor::accent(), 9});
    m_microphone->setToolTip(ComposerCopy::microphoneTooltip(m_recording, m_assistantKey, m_assistantKeyReach));
    AccessibleNames::rename(*m_microphone,
                            m_recording ? QStringLiteral("Stop and send") : QStringLiteral("Talk to Ondi"));
    refreshSend();
    m_keycap->setText(m_assistantKey);
    // Where the desktop serves no hotkey at all, the key is not the one at fault.
    const bool reaches = m_assistantKeyReach == KeyReach::reaches;
    // Three outcomes: a working key shows “Hold”, the keycap and the speak text; a taken key shows
    // the keycap before the sentence; any other reach shows the sentence alone. An empty label
    // hides the keycap in each case.
    m_keycap->setVisible(!m_assistantKey.isEmpty() && (reaches || m_assistantKeyReach == KeyReach::keyTaken));
    m_hold->setVisible(reaches);
    m_speak->setText(reaches ? ComposerCopy::footerSpeak : ComposerCopy::footerUnreachable(m_assistantKeyReach));
    // A suggestion belongs to the thread it was made in. Moving to another thread hides the chip
    // but keeps the suggestion, so it shows again on return.
    const bool showsChip = m_suggestion && m_suggestion->fromThreadId == m_threadId;
    if (showsChip)
        m_projectChip->setProjectTitle(m_suggestion->projectTitle);
    m_projectChip->setVisible(showsChip);
}

void ComposerView::refreshSend()
{
    // Colour and enabled state come from one answer, so the button cannot look active while it is
    // disabled.
    const bool sendable = canSend();
    m_send->setLook({QStringLiteral("arrow.up"), 14, sendable ? QColor(Qt::white) : AppColor::muted2(),
                     sendable ? AppColor::accent() : AppColor::soft(), 8});
    m_send->setEnabled(sendable);
}

void ComposerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::bgElev());
    // Drawn after the ground, which would otherwise cover this top edge line.
    painter.fillRect(QRectF(0, 0, width(), 1), AppColor::hairline());
}

// ---- binding

void bindComposer(ComposerView &view, ChatViewModel &vm, AppCoordinator *coordinator)
{
    // The lambdas below capture the view by reference. That holds because their connections name
    // the view as sender or receiver, and Qt drops a connection when either end is destroyed.
    QPointer<ChatViewModel> model(&vm);
    auto staging = [model] {
        return StagingState{model->stagedAttachments(), model->isUploadingAttachment(), model->attachmentError()};
    };
    auto thread = [&view, model] {
        const ChatSession current = model->currentThread();
        view.setThread(model->currentThreadId(), current.recipientName);
    };

    // The present state is pushed in before the connections are made, as signals report only later
    // changes.
    view.setText(vm.composer().text());
    view.setStaging(staging());
    view.setProjectSuggestion(vm.projectSuggestion());
    thread();
    // The chips hold this callback outside any connection, hence the check that the model still
    // exists. The text is compared so that the expiry of an old error does not clear a newer one.
    view.setErrorExpiry([model](const QString &text) {
        if (model && model->attachmentError() == text)
            model->setAttachmentError(std::nullopt);
    });

    // A typed text goes to the model and comes back here, where setText() finds it equal and
    // stops; the cursor and the undo history stay untouched.
    QObject::connect(&vm.composer(), &ComposerState::textChanged, &view,
                     [&view, model] { view.setText(model->composer().text()); });
    QObject::connect(&view, &ComposerView::textEdited, &vm,
                     [model](const QString &text) { model->composer().setText(text); });
    QObject::connect(&view, &ComposerView::sendRequested, &vm, [model] { model->send(true); });
    // Each of the three signals sends a whole fresh snapshot, so the order in which they arrive
    // does not matter for the final state.
    for (auto changed : {&ChatViewModel::stagedAttachmentsChanged, &ChatViewModel::isUploadingAttachmentChanged,
                         &ChatViewModel::attachmentErrorChanged})
        QObject::connect(&vm, changed, &view, [&view, staging] { view.setStaging(staging()); });
    QObject::connect(&view, &ComposerView::removeAttachmentRequested, &vm, [model](const QString &id) {
        // Works on a copy and hands back the whole list; an id that is no longer staged removes
        // nothing.
        QList<ChatAttachment> staged = model->stagedAttachments();
        staged.removeIf([&id](const ChatAttachment &attachment) { return attachment.id == id; });
        model->setStagedAttachments(staged);
    });
    QObject::connect(&view, &ComposerView::filesAttached, &vm,
                     [model](const QList<QUrl> &files) { model->staging()->attach(files); });
    // Long pasted texts take this path as well, with text/plain as their type, so attachImage()
    // receives more than images.
    QObject::connect(&view, &ComposerView::dataAttached, &vm,
                     [model](const QByteArray &data, const QString &mimeType, const QString &filename) {
                         model->staging()->attachImage(data, mimeType, filename);
                     });
    QObject::connect(&vm, &ChatViewModel::currentThreadIdChanged, &view, thread);
    // The recipient's name is read from the thread, so a change in the list can alter the
    // placeholder while the current id stays the same.
    QObject::connect(&vm, &ChatViewModel::threadsChanged, &view, thread);
    QObject::connect(&vm, &ChatViewModel::projectSuggestionChanged, &view,
                     [&view, model] { view.setProjectSuggestion(model->projectSuggestion()); });
    QObject::connect(&view, &ComposerView::projectSwitchRequested, &vm, [model] { model->confirmProjectSuggestion(); });
    QObject::connect(&view, &ComposerView::projectDismissRequested, &vm,
                     [model] { model->dismissProjectSuggestion(); });

    // Without a coordinator the recording state and key label keep their defaults, and
    // dictationToggled is not connected here.
    if (!coordinator)
        return;
    auto phase
        = [&view, coordinator] { view.setRecording(coordinator->phase().is(CoordinatorPhase::Case::recording)); };
    // Label and reach are pushed together, as the placeholder, tooltip and footer combine the two;
    // either signal may bring the update.
    auto assistantKey = [&view, coordinator] {
        view.setAssistantKeyLabel(coordinator->assistantKeyLabel());
        view.setAssistantKeyReaches(coordinator->keysReach().assistant);
    };
    phase();
    assistantKey();
    QObject::connect(coordinator, &AppCoordinator::phaseChanged, &view, phase);
    QObject::connect(coordinator, &AppCoordinator::assistantKeyLabelChanged, &view, assistantKey);
    QObject::connect(coordinator, &AppCoordinator::keysReachChanged, &view, assistantKey);
    // The coordinator is the receiver, so its raw pointer is not used after it has been destroyed.
    QObject::connect(&view, &ComposerView::dictationToggled, coordinator,
                     [coordinator] { coordinator->toggleComposerDictation(); });
}

} // namespace quillstead
