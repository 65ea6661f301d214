/*
 * Builds the voice profile tab once, in the constructor, and afterwards only updates it. Clicks go
 * to the model, the model answers with changed(), and render() copies its state into the widgets;
 * no handler changes a label itself. The page has three sections split by dividers: the
 * explanation, the rebuild row and the nudges. Labels whose text depends on the model are created
 * empty and get their text and visibility from render().
 */
#include "app/Settings/Panels/VoiceProfileSettings.h"

#include "app/Settings/Panels/PanelWidgets.h"
#include "app/Settings/Panels/VoiceProfileModel.h"
#include "app/Settings/SettingsPanelScroll.h"
#include "core/Services/Async/Async.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

// The model is a child of this widget and is destroyed with it; nudge writes still under way then
// finish without the model.
VoiceProfileSettings::VoiceProfileSettings(VoiceProfileService &service, QWidget *parent)
    : QWidget(parent)
    , m_model(new VoiceProfileModel(service, this))
{
    setObjectName(QStringLiteral("voiceProfileSettings"));
    // The returned parts are filled below: the explainer layout takes one more paragraph, the
    // column takes the sections, and the page joins the scroll area last, when it is complete.
    const PanelWidgets::ExplainerPage built = PanelWidgets::explainerPage(
        this, QStringLiteral("HOW THIS WORKS"), QStringLiteral("voiceHowHeading"),
        QStringLiteral("Ondi reads your sent emails and Slack messages to learn your writing voice \u2014 greeting, "
                       "sign-off, sentence rhythm, emoji habits. When the AI drafts on your behalf, it matches that "
                       "voice instead of producing generic assistant prose."),
        QStringLiteral("voiceHowText"));
    QWidget *page = built.page;
    QVBoxLayout *column = built.column;
    QVBoxLayout *explainer = built.explainer;
    explainer->addWidget(PanelWidgets::wrapped(
        QStringLiteral("Your sent items stay on Google's servers. We process them server-side to derive style "
                       "descriptors; the descriptors live in your customer row encrypted with your CMK."),
        12, AppColor::muted(), QStringLiteral("voiceHowPrivacy")));
    column->addWidget(divider(page));

    auto *rebuild = new QVBoxLayout;
    rebuild->setSpacing(12);
    rebuild->addWidget(PanelWidgets::heading(QStringLiteral("REBUILD PROFILE"), QStringLiteral("voiceRebuildHeading")));
    rebuild->addWidget(PanelWidgets::wrapped(
        QStringLiteral("Pull the most recent 90 days of sent messages and re-derive your voice \u2014 tone, phrasing, "
                       "punctuation, capitalization, emoji habits. Builds automatically when you connect Gmail and "
                       "refreshes weekly; click here if you want it updated right now after a tone shift (new job, "
                       "change in formality)."),
        13, AppColor::fgSoft(), QStringLiteral("voiceRebuildText")));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    m_spinner = new ActivitySpinner(12, page);
    m_spinner->setObjectName(QStringLiteral("voiceRebuildSpinner"));
    buttonRow->addWidget(m_spinner);
    m_rebuild = new QPushButton(QStringLiteral("Rebuild profile"), page);
    m_rebuild->setObjectName(QStringLiteral("voiceRebuild"));
    m_rebuild->setFont(AppFont::geist(13, QFont::Medium));
    // As wide as its words, with or without the summary beside it.
    m_rebuild->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonRow->addWidget(m_rebuild);
    m_summary = PanelWidgets::wrapped(QString(), 12, AppColor::muted(), QStringLiteral("voiceSummary"), page);
    // With a stretch factor of 1 the summary takes the spare width of the row and wraps inside it.
    buttonRow->addWidget(m_summary, 1);
    // Holds the button at the leading edge while the summary is hidden.
    buttonRow->addStretch(0);
    rebuild->addLayout(buttonRow);
    m_error = PanelWidgets::wrapped(QString(), 12, AppColor::dangerFg(), QStringLiteral("voiceRebuildError"), page);
    rebuild->addWidget(m_error);
    // The section's layout was created without a parent; adding it here gives its ownership to the
    // column. The same holds for the nudges below.
    column->addLayout(rebuild);
    column->addWidget(divider(page));

    auto *nudges = new QVBoxLayout;
    nudges->setSpacing(12);
    nudges->addWidget(PanelWidgets::heading(QStringLiteral("TONE NUDGES"), QStringLiteral("voiceNudgesHeading")));
    nudges->addWidget(PanelWidgets::wrapped(
        QStringLiteral("Force-set tone hints on top of the inferred profile. These apply to ALL drafts \u2014 use "
                       "per-recipient adjustments (via the chat) for one-off changes."),
        12, AppColor::muted(), QStringLiteral("voiceNudgesText")));
    // The label comes from VoiceProfileCopy because nudgeFailed() quotes the same string, so a
    // failed save names the box just as the user sees it.
    m_terse = new QCheckBox(VoiceProfileCopy::terseLabel, page);
    m_terse->setObjectName(QStringLiteral("voiceNudgeTerse"));
    nudges->addWidget(m_terse);
    m_greeting = new QCheckBox(VoiceProfileCopy::greetingLabel, page);
    m_greeting->setObjectName(QStringLiteral("voiceNudgeGreeting"));
    nudges->addWidget(m_greeting);
    m_nudgeError = PanelWidgets::wrapped(QString(), 12, AppColor::dangerFg(), QStringLiteral("voiceNudgeError"), page);
    nudges->addWidget(m_nudgeError);
    column->addLayout(nudges);
    built.scroll->addItem(page);

    connect(m_model, &VoiceProfileModel::changed, this, &VoiceProfileSettings::render);
    // A click handler cannot wait for the coroutine, so the task is detached; its result comes
    // back through changed().
    connect(m_rebuild, &QPushButton::clicked, this, [this] { detach(m_model->rebuild(), "VoiceProfile.rebuild"); });
    // clicked, not toggled: only the user's changes write.
    connect(m_terse, &QCheckBox::clicked, this, [this](bool on) { m_model->setNudge(VoiceProfileCopy::terseKey, on); });
    connect(m_greeting, &QCheckBox::clicked, this,
            [this](bool on) { m_model->setNudge(VoiceProfileCopy::greetingKey, on); });
    // The model has not emitted changed() yet, so this first pass is what hides the spinner, the
    // summary and both error lines.
    render();
}

// Sets the widgets from the model's current state alone, so repeated calls do no harm. The two
// checkboxes are left out: they start unchecked like the model's nudges, and a click changes the
// box first and the model right after, so the two agree even when a write fails.
void VoiceProfileSettings::render()
{
    const bool building = m_model->isBuilding();
    m_spinner->setVisible(building);
    // Mirrors the guard in rebuild(), which ignores a call made while another one runs.
    m_rebuild->setEnabled(!building);
    m_rebuild->setText(building ? QStringLiteral("Rebuilding\u2026") : QStringLiteral("Rebuild profile"));
    const std::optional<VoiceBuildSummary> &summary = m_model->buildSummary();
    m_summary->setText(summary ? VoiceProfileCopy::summaryLine(*summary) : QString());
    // Summary and error are shown independently: when a good rebuild is followed by a failed one,
    // the old summary stays visible above the new error.
    m_summary->setVisible(summary.has_value());
    m_error->setText(m_model->lastError().value_or(QString()));
    m_error->setVisible(m_model->lastError().has_value());
    // One line serves both nudges, and changing either of them clears it.
    m_nudgeError->setText(m_model->nudgeError().value_or(QString()));
    m_nudgeError->setVisible(m_model->nudgeError().has_value());
}

} // namespace quillstead
