#include "app/Main/Catchup/CatchupReplyCard.h"

#include "core/Chat/Catchup/CatchupDiscuss.h"
#include "core/Chat/Catchup/CatchupSummary.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QPushButton *actionButton(const QString &text, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(text, parent); // parent: the card
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *textLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent); // parent: the card
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString summaryHtml(const QString &summary)
{
    QString html;
    for (const CatchupSummarySegment &segment : CatchupSummary::segments(summary)) {
        const QString text = segment.text.toHtmlEscaped();
        html += segment.highlighted ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
    }
    return html;
}

QString bubbleText(const QList<CatchupContextMessage> &messages)
{
    QStringList lines;
    for (const CatchupContextMessage &m : messages)
        lines.append((m.fromMe ? QStringLiteral("You") : m.sender) + QStringLiteral(": ") + m.text);
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<void> loadPage(QPointer<CatchupReplyCard> card, CatchupContextRegistry::Loader loader, QString cursor,
                           std::function<void(QPointer<CatchupReplyCard>, std::optional<CatchupEarlierPage>)> done)
{
    std::optional<CatchupEarlierPage> page;
    try {
        page = co_await loader(std::move(cursor));
    } catch (const std::exception &) {
    }
    if (card)
        done(card, page);
}

QCoro::Task<void> awaitFlag(QPointer<CatchupReplyCard> card, QCoro::Task<bool> task,
                            std::function<void(QPointer<CatchupReplyCard>, bool)> done)
{
    bool ok = false;
    try {
        ok = co_await std::move(task);
    } catch (const std::exception &) {
    }
    if (card)
        done(card, ok);
}

} // namespace

CatchupReplyCard::CatchupReplyCard(QString messageId, CatchupDraftPayload payload, Callbacks callbacks,
                                   std::optional<CatchupContextRegistry::Loader> loadEarlier, QWidget *parent)
    : QFrame(parent)
    , m_messageId(std::move(messageId))
    , m_payload(std::move(payload))
    , m_callbacks(std::move(callbacks))
    , m_loadEarlier(std::move(loadEarlier))
    , m_pager(m_loadEarlier && m_payload.canLoadEarlier(),
              m_payload.context ? m_payload.context->before : std::nullopt)
{
    setObjectName(QStringLiteral("catchupReplyCard"));
    setAccessibleName(QStringLiteral("Reply to ") + m_payload.sender);
    setFrameShape(QFrame::StyledPanel);
    build();
    refreshTexts();
}

void CatchupReplyCard::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    m_header = textLabel(QStringLiteral("catchupCardHeader"), this);
    m_header->setFont(AppFont::geist(14, QFont::DemiBold));
    m_tag = textLabel(QStringLiteral("catchupCardTag"), this);
    top->addWidget(m_header, 1);
    top->addWidget(m_tag);
    column->addLayout(top);

    m_summary = textLabel(QStringLiteral("catchupCardSummary"), this);
    m_summary->setTextFormat(Qt::RichText);
    column->addWidget(m_summary);

    m_earlierToggle = actionButton(QStringLiteral("Show earlier messages"), QStringLiteral("catchupCardEarlier"),
                                   QStringLiteral("Shows earlier messages of this conversation"), this);
    m_earlierToggle->setFlat(true);
    connect(m_earlierToggle, &QPushButton::clicked, this, &CatchupReplyCard::showMoreEarlier);
    column->addWidget(m_earlierToggle);
    m_earlier = textLabel(QStringLiteral("catchupCardEarlierText"), this);
    column->addWidget(m_earlier);

    m_inbound = textLabel(QStringLiteral("catchupCardInbound"), this);
    column->addWidget(m_inbound);

    m_draft = new QPlainTextEdit(this); // parent: this
    m_draft->setObjectName(QStringLiteral("catchupCardDraft"));
    m_draft->setAccessibleName(QStringLiteral("Drafted reply"));
    m_draft->setReadOnly(true);
    m_draft->setMaximumHeight(120);
    column->addWidget(m_draft);

    m_options = new QWidget(this); // parent: this
    m_options->setObjectName(QStringLiteral("catchupCardOptions"));
    new QHBoxLayout(m_options);
    m_options->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_options);

    auto *actions = new QHBoxLayout;
    m_send = actionButton(QStringLiteral("Send"), QStringLiteral("catchupCardSend"),
                          QStringLiteral("Sends this reply on its channel; it can't be unsent"), this);
    auto *skip = actionButton(QStringLiteral("Skip"), QStringLiteral("catchupCardSkip"),
                              QStringLiteral("Sets this draft aside; you can undo it below"), this);
    auto *dismiss = actionButton(QStringLiteral("Dismiss"), QStringLiteral("catchupCardDismiss"),
                                 QStringLiteral("Removes this draft for good"), this);
    m_edit = actionButton(QStringLiteral("Edit"), QStringLiteral("catchupCardEdit"),
                          QStringLiteral("Edits the reply before it goes out"), this);
    m_regenerate = actionButton(QStringLiteral("Regenerate"), QStringLiteral("catchupCardRegenerate"),
                                QStringLiteral("Offers another wording of the same reply"), this);
    auto *discuss = actionButton(QStringLiteral("Discuss"), QStringLiteral("catchupCardDiscuss"),
                                 QStringLiteral("Talks this reply through with the assistant; nothing is sent"), this);
    m_showLess = actionButton(QStringLiteral("Less like this"), QStringLiteral("catchupCardShowLess"),
                              QStringLiteral("Shows fewer mails like this one and dismisses the draft"), this);
    for (QPushButton *b : {m_send, skip, dismiss, m_edit, m_regenerate, discuss, m_showLess})
        actions->addWidget(b);
    actions->addStretch(1);
    column->addLayout(actions);

    m_error = textLabel(QStringLiteral("catchupCardError"), this);
    m_error->setStyleSheet(QStringLiteral("color: %1").arg(AppColor::dangerFg().name()));
    m_error->hide();
    column->addWidget(m_error);

    connect(m_send, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onSend)
            runFlag(m_callbacks.onSend(), sendFailed);
    });
    connect(skip, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onSkip)
            m_callbacks.onSkip();
    });
    connect(dismiss, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onDismiss)
            runFlag(m_callbacks.onDismiss(), dismissFailed);
    });
    connect(m_showLess, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onShowLess)
            m_callbacks.onShowLess();
    });
    connect(discuss, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onDiscuss)
            m_callbacks.onDiscuss();
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        m_editing = !m_editing;
        m_draft->setReadOnly(!m_editing);
        m_edit->setText(m_editing ? QStringLiteral("Done") : QStringLiteral("Edit"));
        m_edit->setAccessibleName(m_edit->text());
        if (!m_editing && m_draft->toPlainText() != m_payload.draft() && m_callbacks.onEditDraft)
            m_callbacks.onEditDraft(m_draft->toPlainText());
    });
    connect(m_regenerate, &QPushButton::clicked, this, [this] {
        if (m_payload.regenerateNeedsLiveRewrite()) {
            if (m_callbacks.onRegenerateLive)
                runFlag(m_callbacks.onRegenerateLive(), rewriteFailed);
        } else if (m_callbacks.onRegenerate) {
            m_callbacks.onRegenerate();
        }
    });
}

void CatchupReplyCard::setPayload(const CatchupDraftPayload &payload)
{
    if (payload == m_payload)
        return;
    m_payload = payload;
    refreshTexts();
}

void CatchupReplyCard::refreshTexts()
{
    QString header = m_payload.sender + QStringLiteral(" · ") + CatchupDiscuss::channelLabel(m_payload.channel);
    if (!m_payload.time.isEmpty())
        header += QStringLiteral(" · ") + m_payload.time;
    m_header->setText(header);
    m_tag->setText(m_payload.tagLabel);
    m_summary->setVisible(m_payload.summary.has_value());
    m_summary->setText(m_payload.summary ? summaryHtml(*m_payload.summary) : QString());
    QString inbound = m_payload.inbound;
    if (m_payload.quote)
        inbound += QStringLiteral("\n“") + *m_payload.quote + QStringLiteral("”");
    m_inbound->setText(inbound);
    if (!m_editing)
        m_draft->setPlainText(m_payload.draft());
    m_send->setEnabled(m_payload.isSendable() && !m_busy);
    m_regenerate->setVisible(!m_payload.alt.isEmpty() || m_payload.regenerateNeedsLiveRewrite());
    m_showLess->setVisible(m_payload.channel == QLatin1String("email"));

    // Options: one button per complete alternative, the active one checked.
    QLayout *row = m_options->layout();
    // Later: the option clicked may be the one going.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_options->setVisible(m_payload.hasOptions());
    if (m_payload.hasOptions()) {
        const qsizetype active = m_payload.activeOptionIndex().value_or(0);
        for (qsizetype i = 0; i < m_payload.draftOptions->size(); ++i) {
            auto *option = actionButton(QStringLiteral("Option %1").arg(i + 1), QStringLiteral("catchupCardOption"),
                                        QStringLiteral("Uses this version of the reply"), m_options);
            option->setCheckable(true);
            option->setChecked(i == active);
            connect(option, &QPushButton::clicked, this, [this, i] {
                if (m_callbacks.onSelectOption)
                    m_callbacks.onSelectOption(int(i));
            });
            row->addWidget(option);
        }
    }
    refreshEarlier();
}

void CatchupReplyCard::refreshEarlier()
{
    const QList<CatchupContextMessage> seeded = m_payload.earlierContext();
    const QList<CatchupContextMessage> shown = m_pager.visible(seeded) + m_payload.defaultContext();
    m_earlier->setVisible(!shown.isEmpty());
    m_earlier->setText(bubbleText(shown));
    switch (m_pager.control(seeded)) {
    case CatchupEarlierPager::Control::showMore:
        m_earlierToggle->setText(m_pager.failed ? earlierFailed : QStringLiteral("Show earlier messages"));
        m_earlierToggle->setEnabled(true);
        m_earlierToggle->show();
        break;
    case CatchupEarlierPager::Control::hide:
        m_earlierToggle->setText(QStringLiteral("Hide earlier messages"));
        m_earlierToggle->setEnabled(true);
        m_earlierToggle->show();
        break;
    case CatchupEarlierPager::Control::loading:
        m_earlierToggle->setText(QStringLiteral("Loading…"));
        m_earlierToggle->setEnabled(false);
        m_earlierToggle->show();
        break;
    case CatchupEarlierPager::Control::none:
        m_earlierToggle->hide();
        break;
    }
    m_earlierToggle->setAccessibleName(m_earlierToggle->text());
}

void CatchupReplyCard::showMoreEarlier()
{
    const QList<CatchupContextMessage> seeded = m_payload.earlierContext();
    if (m_pager.control(seeded) == CatchupEarlierPager::Control::hide) {
        m_pager.tapHide();
        refreshEarlier();
        return;
    }
    const CatchupEarlierPager::Action action = m_pager.tapShowMore(seeded);
    refreshEarlier();
    if (!action.fetch || !m_loadEarlier)
        return;
    detach(loadPage(QPointer<CatchupReplyCard>(this), *m_loadEarlier, action.cursor,
                    [](QPointer<CatchupReplyCard> card, std::optional<CatchupEarlierPage> page) {
                        if (page)
                            card->m_pager.didFetch(*page);
                        else
                            card->m_pager.didFail();
                        card->refreshEarlier();
                    }),
           "CatchupReplyCard.loadEarlier");
}

void CatchupReplyCard::runFlag(QCoro::Task<bool> task, QString failure)
{
    setBusy(true);
    m_error->hide();
    detach(awaitFlag(QPointer<CatchupReplyCard>(this), std::move(task),
                     [failure](QPointer<CatchupReplyCard> card, bool ok) {
                         card->setBusy(false);
                         if (!ok)
                             card->showError(failure);
                     }),
           "CatchupReplyCard.action");
}

void CatchupReplyCard::setBusy(bool busy)
{
    m_busy = busy;
    m_send->setEnabled(m_payload.isSendable() && !busy);
}

void CatchupReplyCard::showError(const QString &text)
{
    m_error->setText(text);
    m_error->show();
}

CatchupDoneCard::CatchupDoneCard(QString messageId, const CatchupDraftPayload &payload, std::function<void()> onUndo,
                                 QWidget *parent)
    : QFrame(parent)
    , m_messageId(std::move(messageId))
{
    setObjectName(QStringLiteral("catchupDoneCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    const bool sent = payload.userState == QLatin1String("sent");
    auto *label = textLabel(QStringLiteral("catchupDoneText"), this);
    label->setText((sent ? QStringLiteral("Sent to ") : QStringLiteral("Skipped ")) + payload.sender);
    auto *undo = actionButton(QStringLiteral("Undo"), QStringLiteral("catchupDoneUndo"),
                              sent ? QStringLiteral("Brings the card back; the reply already went out")
                                   : QStringLiteral("Brings the draft back to the list"),
                              this);
    connect(undo, &QPushButton::clicked, this, [onUndo = std::move(onUndo)] {
        if (onUndo)
            onUndo();
    });
    row->addWidget(label, 1);
    row->addWidget(undo);
}

} // namespace quillstead
