/*
 * Shows a proposed skill in an editable form and saves what the fields hold, not what the payload
 * suggested. The three fields are made once and move into each new drawing, while the header,
 * status rows and buttons are rebuilt from the message. Typing updates just the Save button and
 * the note on what is missing. The first loaded suggestion fills the fields; from then on they are
 * the source for a save and for a retry after a failure.
 */
#include "app/Main/Thread/Cards/SaveSkillCard.h"

#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/TextLabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QPlainTextEdit *textArea(const QString &accessibleName, const QFont &font, int minHeight, int maxHeight,
                         QWidget *parent)
{
    auto *area = new QPlainTextEdit(parent); // parent: the card until placed
    area->setAccessibleName(accessibleName);
    area->setFont(font);
    // Tab moves on to the next field instead of typing a tab character, so the form can be walked
    // by keyboard.
    area->setTabChangesFocus(true);
    area->setMinimumHeight(minHeight);
    area->setMaximumHeight(maxHeight);
    // Until a layout places it, a child would sit in the card's top left corner over the rest.
    area->hide();
    return area;
}

// A caption in the mono face over its field.
QWidget *fieldGroup(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    QFont font = AppFont::geistMono(9.5);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    column->addWidget(MailCardParts::wrappedText(caption, font, AppColor::muted(), QString(), group));
    // Adding the field to the layout also makes the group its parent, so the field leaves the card
    // or the group of an earlier drawing.
    column->addWidget(field);
    return group;
}

} // namespace

SaveSkillCard::SaveSkillCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : RedrawnCard(MessageKind::saveSkillProposal, message, CardHue::skill(), actions, parent, CardSkin::Kind::b)
    , m_name(new QLineEdit(this)) // parent: this until placed
{
    setObjectName(QStringLiteral("saveSkillCard"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setFont(AppFont::geist(13, QFont::DemiBold));
    m_name->setTextMargins(4, 4, 4, 4);
    m_name->hide();
    const QFont body = AppFont::geist(12.5);
    // The height follows the font: with a line spacing of 15, the description is between 2 * 15 +
    // 16 = 46 and 3 * 15 + 16 = 61 high.
    const int line = QFontMetrics(body).lineSpacing();
    m_description = textArea(QStringLiteral("When to use"), body, 2 * line + 16, 3 * line + 16, this);
    m_instructions = textArea(QStringLiteral("Instructions"), body, 120, 220, this);
    // Every redraw uses these same fields, so they are registered before the first one. If a field
    // went with an old body, its typed text would be lost and its pointer would dangle.
    for (QWidget *field : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_description),
                           static_cast<QWidget *>(m_instructions)})
        keep(field);
    // Connected once all three fields exist, as the slot reads all of them whichever one changed.
    connect(m_name, &QLineEdit::textChanged, this, &SaveSkillCard::inputChanged);
    connect(m_description, &QPlainTextEdit::textChanged, this, &SaveSkillCard::inputChanged);
    connect(m_instructions, &QPlainTextEdit::textChanged, this, &SaveSkillCard::inputChanged);
    redraw();
}

std::optional<SaveSkillProposalPayload> SaveSkillCard::payload() const
{
    return payloadAs<SaveSkillProposalPayload>();
}

bool SaveSkillCard::canSave() const
{
    // Two separate conditions: an approval may start now, and the three texts pass the skill
    // rules. The texts are read from the fields, so the answer changes while typing.
    return canStartApproval()
        && SkillCardRules::canSave(m_name->text(), m_description->toPlainText(), m_instructions->toPlainText());
}

void SaveSkillCard::inputChanged()
{
    // Only the button follows the typing: a redraw would move the focus.
    // A disabled button draws faded.
    if (m_save)
        m_save->setEnabled(canSave());
    // With nothing missing the label is emptied and hidden.
    if (m_missing) {
        const std::optional<QString> missing
            = SkillCardRules::missingText(m_name->text(), m_description->toPlainText(), m_instructions->toPlainText());
        m_missing->setText(missing.value_or(QString()));
        m_missing->setVisible(missing.has_value());
    }
}

void SaveSkillCard::save()
{
    // Read from the fields, which keep their text while no form is shown; a retry therefore sends
    // the user's edits again.
    const QString name = m_name->text().trimmed();
    const QString description = m_description->toPlainText().trimmed();
    const QString instructions = m_instructions->toPlainText().trimmed();
    // The last guard before sending: a text of blanks only is empty after trimming. Retry is
    // enabled without a look at the texts, so for that button this is the check that counts.
    if (name.isEmpty() || description.isEmpty() || instructions.isEmpty())
        return;
    const std::optional<SaveSkillProposalPayload> skill = payload();
    // Triggers have no field in the form and go back as the payload has them, or as an empty list
    // without a payload.
    const QStringList triggers = skill ? skill->triggers : QStringList();
    const QString id = m_message.id;
    // The callback holds copies of the texts and the id, not the card, so typing or a redraw
    // during the save can't alter what is sent.
    runApproval(
        [id, name, description, instructions, triggers](CardActions &cards) {
            return cards.apply(id,
                               {.skillName = name,
                                .skillDescription = description,
                                .skillInstructions = instructions,
                                .skillTriggers = triggers});
        },
        "SaveSkillCard.save");
}

// The fields move into the form, and a widget has one parent, so only one form can hold them at a
// time.
QWidget *SaveSkillCard::form(QWidget *parent)
{
    auto *form = new QWidget(parent);
    form->setObjectName(QStringLiteral("skillForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(fieldGroup(QStringLiteral("Name"), m_name, form));
    column->addWidget(fieldGroup(QStringLiteral("When to use"), m_description, form));
    column->addWidget(fieldGroup(QStringLiteral("Instructions"), m_instructions, form));
    return form;
}

void SaveSkillCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    // Must come before the seeding below: setting a field's text fires inputChanged(), which would
    // otherwise reach for the button and label of the previous drawing. Null makes it skip them.
    m_save = m_dismiss = m_retry = nullptr;
    m_missing = nullptr;
    const std::optional<SaveSkillProposalPayload> skill = payload();
    const std::optional<ProposalStatus> status = skill ? std::optional(skill->status) : std::nullopt;
    skin()->setRejected(status == ProposalStatus::rejected);
    // Seeded once, from the first suggestion: later payload changes never overwrite what was typed.
    if (skill && !m_seeded && skill->suggestionLoaded) {
        // Depends on a loaded suggestion and not on the pending state, so a card first built from
        // a failed message is filled too and its Retry has texts to send.
        m_seeded = true;
        m_name->setText(skill->name);
        m_description->setPlainText(skill->description);
        m_instructions->setPlainText(skill->instructions);
    }
    body->addWidget(
        new CardBandHeader({QString::fromLatin1(MessageBodyDispatch::lookOf(MessageKind::saveSkillProposal).icon),
                            SkillCardRules::headerLabel(skill), SkillCardRules::statusText(skill), CardHue::skill(),
                            status == ProposalStatus::applied || status == ProposalStatus::rejected, std::nullopt},
                           host));
    // Without a payload the card is its header alone.
    if (!skill)
        return;

    auto *content = new QWidget(host);
    content->setObjectName(QStringLiteral("skillBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    if (!skill->reason.isEmpty()) {
        auto *reason = new LineLimitedText(content);
        reason->setObjectName(QStringLiteral("skillReason"));
        reason->setTextFont(AppFont::geist(11.5));
        reason->setColour(AppColor::muted());
        reason->setMaximumLines(2);
        reason->setText(skill->reason);
        column->addWidget(reason);
    }
    // A target id means an existing skill is being changed; in this method it affects the wording
    // only.
    const bool update = skill->targetSkillId.has_value();
    // A proposal can be pending before its suggestion has arrived. It then shows a progress row,
    // with no form and no footer.
    const bool editable = skill->status == ProposalStatus::pending && skill->suggestionLoaded;
    switch (skill->status) {
    case ProposalStatus::pending:
        if (editable)
            column->addWidget(form(content));
        else
            column->addWidget(CardStatusRow::executing(QStringLiteral("Reading the conversation\u2026"), content));
        break;
    case ProposalStatus::executing:
        column->addWidget(CardStatusRow::executing(QStringLiteral("Saving helper\u2026"), content));
        break;
    case ProposalStatus::applied:
        // The name comes from the field, so a skill renamed before saving is reported under its
        // new name.
        column->addWidget(CardStatusRow::applied(SkillCardRules::appliedText(update, m_name->text()), content));
        break;
    case ProposalStatus::failed: {
        column->addWidget(
            CardStatusRow::failed(skill->errorMessage.value_or(QStringLiteral("Couldn't save the helper.")), content));
        if (OrgPolicyCopy::isBlockedMessage(skill->errorMessage)) {
            // The organisation refused it; saving again would be refused again.
            m_dismiss = makeRejectButton(QStringLiteral("Dismiss"), content);
            column->addWidget(m_dismiss, 0, Qt::AlignLeft);
            // Leaves before the Retry button is made, so m_retry stays null.
            break;
        }
        m_retry = new CardButton(CardButton::Look::primary, QStringLiteral("Retry"), std::nullopt, content);
        m_retry->setObjectName(QStringLiteral("retryButton"));
        // Not while a save runs (here or in the view model): a second save would race the first.
        m_retry->setEnabled(canStartApproval());
        connect(m_retry, &QAbstractButton::clicked, this, &SaveSkillCard::save);
        column->addWidget(m_retry, 0, Qt::AlignLeft);
        break;
    }
    case ProposalStatus::rejected:
        column->addWidget(CardStatusRow::rejected(QStringLiteral("Dismissed"), content));
        break;
    }
    body->addWidget(content);
    // Locked while a save is under way, so the fields keep showing what was sent; a later fill()
    // with no save running unlocks them.
    for (QWidget *field : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_description),
                           static_cast<QWidget *>(m_instructions)})
        field->setEnabled(!m_inFlight);
    // Save, its Dismiss button and the missing note belong to the form. In the other states m_save
    // and m_missing stay null, and inputChanged() leaves them alone.
    if (!editable)
        return;

    CardFooterWell *footer = CardFooterWell::buttonRow(host);
    QWidget *row = footer->content();
    m_save = new CardButton(CardButton::Look::primary,
                            update ? QStringLiteral("Save changes") : QStringLiteral("Save helper"),
                            CardButton::Symbol{QStringLiteral("checkmark"), 11, 6}, row);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QAbstractButton::clicked, this, &SaveSkillCard::save);
    footer->add(m_save);
    m_dismiss = makeRejectButton(QStringLiteral("Dismiss"), row);
    footer->add(m_dismiss);
    m_missing = textLabel(QString(), AppFont::geist(11.5), AppColor::muted(), QStringLiteral("skillMissing"), row);
    m_missing->setWordWrap(true);
    footer->add(m_missing);
    // The rest of the row, so it wraps only when the card is too narrow for it.
    static_cast<QBoxLayout *>(row->layout())->setStretchFactor(m_missing, 1);
    body->addWidget(footer);
    // Sets the first state of the new button and note. Seeding ran before they existed, and a
    // plain redraw changes no text and so fires no signal; without this call Save would be enabled
    // whatever the fields hold.
    inputChanged();
}

} // namespace quillstead
