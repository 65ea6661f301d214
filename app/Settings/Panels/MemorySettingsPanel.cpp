#include "app/Settings/Panels/MemorySettingsPanel.h"

#include "app/Settings/Panels/LearnedFactRow.h"
#include "app/Settings/Panels/LearnedTermsSection.h"
#include "app/Settings/Panels/MemoryGatherSection.h"
#include "ui/ActivitySpinner.h"
#include "ui/ConfirmPrompt.h"
#include "ui/DesignTokens.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(AppColor::hairline().name(QColor::HexArgb)));
    return line;
}

QWidget *centred(QWidget *inner, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

MemorySettingsPanel::MemorySettingsPanel(MemoryViewSource source, MemorySettingsModel::Calls calls,
                                         EffectivePolicyStore *policy, QWidget *parent)
    : QWidget(parent)
    , m_model(new MemorySettingsModel(source, std::move(calls), this))
    , m_policy(policy)
{
    m_pages = new QStackedLayout(this);
    m_loadingPage = centred(new ActivitySpinner(16), this);

    auto *failed = new QWidget;
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->setSpacing(10);
    failedColumn->addWidget(
        textLabel(MemorySettingsModel::loadFailedText, AppFont::geist(13), AppColor::muted(), failed), 0,
        Qt::AlignHCenter);
    m_tryAgain = new QPushButton(QStringLiteral("Try again"), failed);
    failedColumn->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    m_failedPage = centred(failed, this);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_failedPage);
    m_pages->addWidget(m_scroll);

    connect(m_tryAgain, &QPushButton::clicked, m_model, &MemorySettingsModel::load);
    connect(m_model, &MemorySettingsModel::phaseChanged, this, &MemorySettingsPanel::showPhase);
    connect(m_model, &MemorySettingsModel::memoryChanged, this, [this] {
        if (m_model->phase() == MemorySettingsModel::Phase::loaded)
            rebuild();
    });
    connect(m_model, &MemorySettingsModel::rowsChanged, this, &MemorySettingsPanel::refreshRows);
    connect(m_model, &MemorySettingsModel::errorTextChanged, this, &MemorySettingsPanel::refreshError);
    // Queued: the prompt is modal and must not run inside the click that asked for it.
    connect(m_model, &MemorySettingsModel::pendingDeleteChanged, this, &MemorySettingsPanel::confirmDelete,
            Qt::QueuedConnection);
    showPhase();
}

void MemorySettingsPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_started, true))
        return;
    m_model->load();
}

void MemorySettingsPanel::showPhase()
{
    switch (m_model->phase()) {
    case MemorySettingsModel::Phase::loading:
        m_pages->setCurrentWidget(m_loadingPage);
        break;
    case MemorySettingsModel::Phase::failed:
        m_pages->setCurrentWidget(m_failedPage);
        break;
    case MemorySettingsModel::Phase::loaded:
        if (!m_content)
            rebuild();
        m_pages->setCurrentWidget(m_scroll);
        break;
    }
}

QWidget *MemorySettingsPanel::section(const QString &title, const std::optional<QString> &description,
                                      QVBoxLayout *&content)
{
    auto *box = new QWidget(m_content);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QFont heading = AppFont::geistMono(10.5);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QLabel *titleLabel = textLabel(title, heading, AppColor::muted(), box);
    m_sectionTitles.append(titleLabel);
    column->addWidget(titleLabel);
    if (description)
        column->addWidget(textLabel(*description, AppFont::geist(13), AppColor::muted(), box));
    content = new QVBoxLayout;
    content->setSpacing(0);
    column->addLayout(content);
    return box;
}

void MemorySettingsPanel::rebuild()
{
    m_factRows.clear();
    m_termRows.clear();
    m_sectionTitles.clear();
    m_headerTitle = nullptr;
    m_error = nullptr;
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(24);
    const LearnedMemoryResponse &memory = m_model->memory();

    const auto addEmptyText
        = [&] { column->addWidget(textLabel(emptyText, AppFont::geist(13), AppColor::muted(), m_content)); };

    if (m_model->isEmpty()) {
        addEmptyText();
    } else {
        auto *header = new QWidget(m_content);
        auto *lines = new QVBoxLayout(header);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        m_headerTitle = textLabel(m_model->headerTitle(), AppFont::geist(15, QFont::DemiBold), AppColor::fg(), header);
        lines->addWidget(m_headerTitle);
        if (const std::optional<QString> line = LearnedMemoryCopy::newThisWeek(memory.newCount()))
            lines->addWidget(textLabel(*line, AppFont::geist(12.5), AppColor::accent(), header));
        if (const std::optional<QString> line = LearnedMemoryCopy::namesSpelled(memory.namesSpelled()))
            lines->addWidget(textLabel(*line, AppFont::geist(12.5), AppColor::muted(), header));
        column->addWidget(header);

        m_error = textLabel(QString(), AppFont::geist(12), AppColor::dangerFg(), m_content);
        column->addWidget(m_error);
        refreshError();

        if (memory.facts.isEmpty())
            addEmptyText();

        for (const LearnedFactGroup &group : LearnedMemoryGrouping::groups(memory.facts, memory.categories)) {
            QVBoxLayout *rows = nullptr;
            column->addWidget(section(group.title.toUpper(), std::nullopt, rows));
            for (qsizetype i = 0; i < group.facts.size(); ++i) {
                auto *row = new LearnedFactRow(*m_model, group.facts.at(i), m_content);
                m_factRows.append(row);
                rows->addWidget(row);
                if (i + 1 < group.facts.size())
                    rows->addWidget(divider(m_content));
            }
        }

        if (!memory.learnedTerms.isEmpty()) {
            QVBoxLayout *rows = nullptr;
            column->addWidget(section(LearnedTermsCopy::title, LearnedTermsCopy::description, rows));
            const QString &last = memory.learnedTerms.last().term;
            for (const LearnedTerm &term : memory.learnedTerms) {
                auto *row = new LearnedTermRow(*m_model, term, m_content);
                m_termRows.append(row);
                rows->addWidget(row);
                if (term.term != last)
                    rows->addWidget(divider(m_content));
            }
        }
    }

    QVBoxLayout *gatherContent = nullptr;
    column->addWidget(section(MemoryGatherSection::title, MemoryGatherSection::description, gatherContent));
    m_gather = new MemoryGatherSection(*m_model, m_content);
    gatherContent->addWidget(m_gather);
    column->addStretch(1);

    // The old content goes with the scroll area's replacement.
    m_scroll->setWidget(m_content);
}

void MemorySettingsPanel::refreshRows()
{
    for (LearnedFactRow *row : std::as_const(m_factRows))
        row->refresh();
    for (LearnedTermRow *row : std::as_const(m_termRows))
        row->refresh();
}

void MemorySettingsPanel::refreshError()
{
    if (!m_error)
        return;
    const std::optional<QString> &error = m_model->errorText();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void MemorySettingsPanel::confirmDelete()
{
    if (!m_model->pendingDelete())
        return;
    const bool confirmed = ConfirmPrompt::ask(this,
                                              {.message = LearnedMemoryCopy::deleteConfirmTitle,
                                               .informativeText = QString(),
                                               .cancelText = QStringLiteral("Keep"),
                                               .confirmText = QStringLiteral("Delete"),
                                               .destructive = true});
    if (confirmed)
        m_model->confirmDelete();
    else
        m_model->keep();
}

QStringList MemorySettingsPanel::sectionTitles() const
{
    QStringList titles;
    for (const QLabel *label : m_sectionTitles)
        titles.append(label->text());
    return titles;
}

LearnedFactRow *MemorySettingsPanel::factRow(const QString &id) const
{
    for (LearnedFactRow *row : m_factRows) {
        if (row->factId() == id)
            return row;
    }
    return nullptr;
}

} // namespace quillstead
