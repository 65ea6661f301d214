/*
 * Shows the state of on-device speech, speech detection, hotkeys and the clipboard tools, and
 * turns the same state into a text report. DiagnosticsRules chooses the symbols, tints and
 * wording, the local helpers build rows and cards, and DiagnosticsView puts them together. The
 * view holds the hotkey and clipboard state itself and reads speech state from its source. A
 * change to either rebuilds the whole lower part of the page through render(). Both buttons go
 * through copyToPasteboard, since the support mail only asks for a paste.
 */
#include "app/Main/Diagnostics/DiagnosticsView.h"

#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillstead {

// Green, orange and blue are fixed values; muted leaves the switch and takes its colour from the
// design tokens.
QColor DiagnosticsRules::colour(Tint tint)
{
    switch (tint) {
    case Tint::green:
        return QColor(0x34, 0xc7, 0x59);
    case Tint::orange:
        return QColor(0xff, 0x95, 0x00);
    case Tint::blue:
        return QColor(0x00, 0x7a, 0xff);
    case Tint::muted:
        break;
    }
    return AppColor::muted2();
}

// The tests run from best to worst and the first match wins. An active neural engine is green
// whatever else failed; any other active path shows the cpu symbol; only with no active path does
// a failed fast path bring up the warning. What is left, nothing active and nothing failed, is the
// dashed circle.
DiagnosticsRules::Mark DiagnosticsRules::transcriptionMark(const SpeechStatus::Transcription &state)
{
    using SpeechStatus::ComputePath;
    using SpeechStatus::PathState;
    // activePath is optional: while it is empty this comparison is false and the next test fails
    // too.
    if (state.activePath == ComputePath::neuralEngine)
        return {QStringLiteral("bolt.fill"), Tint::green};
    // Orange means speech works but on a fallback: a neural engine in state failed, or a set
    // fastFallbackReason, is enough. With neither, the same cpu symbol is blue.
    if (state.activePath)
        return {QStringLiteral("cpu"),
                state.neuralEngine == PathState::failed || state.fastFallbackReason ? Tint::orange : Tint::blue};
    if (state.fast == PathState::failed)
        return {QStringLiteral("exclamationmark.triangle"), Tint::orange};
    return {QStringLiteral("circle.dashed"), Tint::muted};
}

// The bridge decides first, and the upgrade counts only once the bridge is ready. So a bridge
// still loading shows the dashed circle even if the upgrade has already failed.
DiagnosticsRules::Mark DiagnosticsRules::detectionMark(const SpeechStatus::Detection &state)
{
    using SpeechStatus::DetectionPath;
    using SpeechStatus::DetectionUpgrade;
    switch (state.bridge) {
    case DetectionPath::loading:
        return {QStringLiteral("circle.dashed"), Tint::muted};
    case DetectionPath::failed:
        return {QStringLiteral("exclamationmark.triangle"), Tint::orange};
    case DetectionPath::ready:
        break;
    }
    switch (state.neuralEngineUpgrade) {
    case DetectionUpgrade::ready:
        return {QStringLiteral("bolt.fill"), Tint::green};
    // A failed upgrade leaves the ready bridge in use, hence the cpu symbol in orange and not the
    // warning triangle.
    case DetectionUpgrade::failed:
        return {QStringLiteral("cpu"), Tint::orange};
    // Every other upgrade state is no fault: the bridge serves on the CPU.
    default:
        return {QStringLiteral("cpu"), Tint::blue};
    }
}

// Breaking out of the switch means the warning triangle at the end; the quiet outcomes return from
// inside it.
DiagnosticsRules::Mark DiagnosticsRules::globalKeysMark(const GlobalKeysState &keys)
{
    using Availability = GlobalKeysState::Availability;
    switch (keys.availability) {
    case Availability::available:
        // Available is not enough for green: a single entry in `unreachable` turns the row into a
        // warning.
        if (!keys.unreachable.empty())
            break;
        return {QStringLiteral("keyboard"), Tint::green};
    case Availability::unknown:
        return {QStringLiteral("circle.dashed"), Tint::muted};
    case Availability::unassigned:
    case Availability::declined:
    case Availability::none:
        break;
    }
    return {QStringLiteral("exclamationmark.triangle"), Tint::orange};
}

namespace DiagnosticsCopy {
const QString clipboardTitle = QStringLiteral("wl-clipboard isn't installed");
const QString clipboardDetail = QStringLiteral(
    "Without wl-copy and wl-paste, Ondi can't copy a dictation or paste one it can't type, so a dictation with a "
    "character your keyboard layout lacks is lost. Install wl-clipboard, then restart Ondi.");
// The report's short form of the same finding; the title and detail above are for the page.
const QString clipboardReportLine = QStringLiteral("Clipboard: wl-copy and wl-paste not found");
} // namespace DiagnosticsCopy

// Joins the parts with blank lines in the order the page shows them. The clipboard line appears
// only when the tools are not reachable, so a report without it was made with `clipboardReachable`
// true.
QString DiagnosticsRules::report(const SpeechStatus::Transcription &transcription,
                                 const SpeechStatus::Detection &detection, const GlobalKeysState &keys,
                                 bool clipboardReachable)
{
    QString made = SpeechStatus::transcriptionReport(transcription) + QStringLiteral("\n\n")
        + SpeechStatus::detectionReport(detection) + QStringLiteral("\n\n") + GlobalKeysRules::reportLine(keys);
    if (!clipboardReachable)
        made += QStringLiteral("\n\n") + DiagnosticsCopy::clipboardReportLine;
    return made;
}

// The body carries no report, only the request to paste it and a footer with the app and system
// versions, so the clipboard must be filled before the mail opens. The result may be empty and has
// to be checked.
std::optional<QUrl> DiagnosticsRules::supportMailURL(const std::optional<QString> &supportEmail)
{
    const QString body = QStringLiteral("Diagnostics are on your clipboard — paste them here.")
        + SupportLinks::diagnosticFooter(AppVersion::shortVersion(), AppVersion::buildNumber(),
                                         SupportLinks::currentOSVersion());
    return SupportLinks::mailtoURL(supportEmail, QStringLiteral("Ondi diagnostics"), body);
}

QString DiagnosticsRules::introLine(const std::optional<QString> &supportEmail)
{
    // Without an address the line leaves out the button, as render() then builds none.
    if (!supportEmail)
        return QStringLiteral("Everything here is local to this computer.");
    return QStringLiteral("Everything here is local to this computer. Use “Email to support” to send it to ")
        + *supportEmail + QStringLiteral(".");
}

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // HexArgb writes the alpha too; the default name() would drop it and draw a translucent
    // hairline solid.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColor::hairline().name(QColor::HexArgb)));
    return line;
}

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    return textLabel(text, trackedMono(10.5, 0.6), AppColor::muted(), QStringLiteral("diagnosticsSection"), parent);
}

QLabel *paragraph(const QString &text, QWidget *parent)
{
    QLabel *label
        = textLabel(text, AppFont::geist(11.5), AppColor::muted2(), QStringLiteral("diagnosticsParagraph"), parent);
    label->setWordWrap(true);
    return label;
}

// The symbol, the title and its detail line.
QWidget *statusRow(const DiagnosticsRules::Mark &mark, const QString &title, const QString &detail, const QString &name,
                   QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(9);
    auto *icon = new GlyphIcon(std::nullopt, mark.symbol, 11, QFont::Medium, DiagnosticsRules::colour(mark.tint), row);
    icon->setObjectName(QStringLiteral("statusSymbol"));
    // A fixed width makes the titles of all status rows start at the same x, whichever symbol is
    // shown.
    icon->setFixedWidth(14);
    icon->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(
        textLabel(title, AppFont::geist(12, QFont::Medium), AppColor::fg(), QStringLiteral("statusTitle"), row));
    // An empty detail adds no label, so the title stands alone without an empty line and its
    // spacing below.
    if (!detail.isEmpty()) {
        QLabel *second
            = textLabel(detail, AppFont::geist(10.5), AppColor::muted(), QStringLiteral("statusDetail"), row);
        second->setWordWrap(true);
        column->addWidget(second);
    }
    layout->addLayout(column, 1);
    return row;
}

// A card of label/value rows with dividers between them.
QWidget *detailCard(const QList<std::pair<QString, QString>> &rows, const QString &name, QWidget *parent)
{
    auto *card = new RoundedPanel(AppColor::soft(), 8, std::nullopt, parent);
    card->setObjectName(name);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The divider goes before every row but the first, so four rows get three dividers and
        // none lies at the card's edge.
        if (i > 0)
            column->addWidget(divider(card));
        auto *row = new QHBoxLayout;
        row->setContentsMargins(12, 9, 12, 9);
        row->setSpacing(12);
        QLabel *label
            = textLabel(rows[i].first, AppFont::geist(12), AppColor::muted(), QStringLiteral("detailLabel"), card);
        // The same label width in every row lines the values up in one column; the value takes the
        // rest and wraps.
        label->setFixedWidth(150);
        row->addWidget(label, 0, Qt::AlignTop);
        QLabel *value
            = textLabel(rows[i].second, AppFont::geistMono(11.5), AppColor::fg(), QStringLiteral("detailValue"), card);
        value->setWordWrap(true);
        // Lets a single value be selected and copied without taking the whole report.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(value, 1);
        column->addLayout(row);
    }
    return card;
}

} // namespace

// The header is built once here, while everything under the divider belongs to m_speech and is
// rebuilt by render(). The view uses `source` by reference for as long as it lives, so the source
// must outlive it.
DiagnosticsView::DiagnosticsView(SpeechStatusSource &source, const std::optional<QString> &supportEmail,
                                 QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_supportEmail(supportEmail)
{
    setObjectName(QStringLiteral("diagnosticsView"));
    setMinimumSize(520, 420);
    auto *content = new QWidget;
    // render() looks the content widget up by this name, so the two strings must stay equal.
    content->setObjectName(QStringLiteral("diagnosticsContent"));
    setGround(content, AppColor::bgElev());
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(20);

    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(textLabel(QStringLiteral("Diagnostics"), AppFont::geist(18, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("diagnosticsTitle"), content));
    QLabel *line = textLabel(DiagnosticsRules::introLine(m_supportEmail), AppFont::geist(12), AppColor::muted(),
                             QStringLiteral("diagnosticsIntro"), content);
    line->setWordWrap(true);
    header->addWidget(line);
    stack->addLayout(header);
    stack->addWidget(divider(content));

    m_speech = new QVBoxLayout;
    m_speech->setSpacing(14);
    stack->addLayout(m_speech);
    // Takes the spare height, so the sections stay at the top of a tall window.
    stack->addStretch(1);

    auto *scroll = new AppScrollView(ScrollerChrome::automatic, content, this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setAccessibleName(QStringLiteral("Diagnostics"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Connected before viewed() is called, so a change the source signals from then on redraws the
    // page. The first render() needs m_speech, which exists by now.
    connect(&m_source, &SpeechStatusSource::changed, this, &DiagnosticsView::render);
    render();
    m_source.viewed();
}

// Throws away all the sections and builds them again from the current state, so no row has to be
// updated in place. Pointers to widgets in m_speech are invalid after it.
void DiagnosticsView::render()
{
    // takeAt hands over the layout item but leaves its widget under the host, so both are deleted
    // here. The widgets go at once, not through the event loop, so render() must not be called
    // from a signal of a button it built. takeAt returns null once the layout is empty, which ends
    // the loop.
    while (QLayoutItem *item = m_speech->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *host = findChild<QWidget *>(QStringLiteral("diagnosticsContent"));
    // Each state is read once, so a section's symbol, title and card all describe the same moment.
    const SpeechStatus::Transcription model = m_source.transcription();
    const SpeechStatus::Detection detection = m_source.detection();

    m_speech->addWidget(sectionLabel(QStringLiteral("ON-DEVICE SPEECH"), host));
    m_speech->addWidget(statusRow(DiagnosticsRules::transcriptionMark(model), model.headline(), model.detail,
                                  QStringLiteral("transcriptionStatusRow"), host));
    m_speech->addWidget(
        detailCard({{QStringLiteral("Active path"),
                     model.activePath ? SpeechStatus::name(*model.activePath) : QStringLiteral("None yet")},
                    {QStringLiteral("Recognizer"), model.recogniserText()},
                    {QStringLiteral("Fast path (") + SpeechStatus::name(model.fastPath) + QStringLiteral(")"),
                     model.fastStatusText()},
                    {QStringLiteral("Accelerator"), model.neuralEngineStatusText()}},
                   QStringLiteral("speechModelCard"), host));
    m_speech->addWidget(paragraph(
        QStringLiteral("Speech runs entirely on this computer, on the CPU. PocketSphinx serves out of the box; a "
                       "Whisper model you put in the speech models folder serves instead once its files pass their "
                       "check."),
        host));
    m_speech->addWidget(divider(host));
    m_speech->addWidget(sectionLabel(QStringLiteral("SPEECH DETECTION (VAD)"), host));
    m_speech->addWidget(statusRow(DiagnosticsRules::detectionMark(detection), detection.title(), detection.detail,
                                  QStringLiteral("detectionStatusRow"), host));
    m_speech->addWidget(detailCard({{QStringLiteral("Bridge (cpuOnly)"), detection.bridgeText()},
                                    {QStringLiteral("Accelerator"), detection.neuralEngineStatusText()}},
                                   QStringLiteral("detectionCard"), host));
    m_speech->addWidget(paragraph(
        QStringLiteral("Checks whether captured audio actually contains speech before it's transcribed, so background "
                       "noise or silence doesn't get turned into hallucinated text. Loads on the CPU, near-instant."),
        host));
    m_speech->addWidget(divider(host));
    m_speech->addWidget(sectionLabel(QStringLiteral("HOTKEYS"), host));
    // There may be no notice; the row then gets an empty detail and shows just its status line.
    const std::optional<GlobalKeysRules::Notice> keysNotice = GlobalKeysRules::notice(m_keys);
    m_speech->addWidget(statusRow(DiagnosticsRules::globalKeysMark(m_keys), GlobalKeysRules::statusLine(m_keys),
                                  keysNotice ? keysNotice->body : QString(), QStringLiteral("globalKeysStatusRow"),
                                  host));
    // This section exists only while the tools are out of reach; there is no row for the good
    // case.
    if (!m_clipboardReachable) {
        m_speech->addWidget(divider(host));
        m_speech->addWidget(sectionLabel(QStringLiteral("TYPING INTO OTHER APPS"), host));
        m_speech->addWidget(statusRow({QStringLiteral("exclamationmark.triangle"), DiagnosticsRules::Tint::orange},
                                      DiagnosticsCopy::clipboardTitle, DiagnosticsCopy::clipboardDetail,
                                      QStringLiteral("clipboardStatusRow"), host));
    }

    // The buttons sit in m_speech too, so they follow the last section, and each rebuild makes and
    // connects them anew. Stretches on both sides centre them.
    auto *buttons = new QWidget(host);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto *copy = new QPushButton(QStringLiteral("Copy diagnostics"), buttons);
    copy->setObjectName(QStringLiteral("copyDiagnostics"));
    copy->setAccessibleName(copy->text());
    connect(copy, &QPushButton::clicked, this, &DiagnosticsView::copyToPasteboard);
    row->addWidget(copy);
    // Without a support address the copy button stands alone.
    if (m_supportEmail) {
        auto *mail = new QPushButton(QStringLiteral("Email to support"), buttons);
        mail->setObjectName(QStringLiteral("emailDiagnostics"));
        mail->setAccessibleName(mail->text());
        // The default button is drawn as the primary one.
        mail->setDefault(true);
        connect(mail, &QPushButton::clicked, this, &DiagnosticsView::emailToSupport);
        row->addWidget(mail);
    }
    row->addStretch(1);
    m_speech->addWidget(buttons);
}

// exchange stores the new state and returns the old one for the comparison, so m_keys is already
// current when render() reads it. Passing an equal state again rebuilds nothing, which keeps any
// text selection on the page.
void DiagnosticsView::setGlobalKeys(const GlobalKeysState &state)
{
    if (std::exchange(m_keys, state) != state)
        render();
}

// Works as setGlobalKeys does; the flag decides both the extra section and the extra report line.
void DiagnosticsView::setClipboardReachable(bool reachable)
{
    if (std::exchange(m_clipboardReachable, reachable) != reachable)
        render();
}

// The report is made from the source's state at the time of the click, not from the text on the
// page.
void DiagnosticsView::copyToPasteboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(
        DiagnosticsRules::report(m_source.transcription(), m_source.detection(), m_keys, m_clipboardReachable));
}

// The copy comes first because the mail's text says the diagnostics are already on the clipboard.
// If no URL can be made, nothing opens but the report has still been copied.
void DiagnosticsView::emailToSupport()
{
    copyToPasteboard();
    if (const auto url = DiagnosticsRules::supportMailURL(m_supportEmail))
        SupportLinks::open(*url);
}

} // namespace quillstead
