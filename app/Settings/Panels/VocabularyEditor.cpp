/*
 * Edits the list of dictation terms, split into a model that owns the terms, the text being typed
 * and the feedback line, and a widget that mirrors them. Typing, Return, the Add button and the
 * row buttons all call the model; it changes its state, emits changed(), and the widget's
 * refresh() copies that state back. A changed list is handed to the persist callback after the
 * signal. The loop from field to model and back ends because both sides ignore a text they already
 * have.
 */
#include "app/Settings/Panels/VocabularyEditor.h"

#include "app/Services/Account/DictationVocabulary.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Config/Defaults.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace quillstead {

namespace {

// Used for both the input field and the rows, so their widths share one limit.
constexpr int fieldMaxWidth = 340;

// One term on its light rounded ground, with the button that removes it.
class TermRow final : public QWidget
{
public:
    // `remove` runs on each click. The row is the connection's context object, so the connection
    // ends with the row.
    TermRow(const QString &term, std::function<void()> remove, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("vocabularyRow"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(8);
        layout->addWidget(textLabel(term, AppFont::geist(13), AppColor::fg(), QStringLiteral("vocabularyTerm"), this));
        layout->addStretch(1);
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("vocabularyRemove"));
        button->setAutoRaise(true);
        button->setIcon(SymbolGlyphs::icon(u"xmark", 9, AppColor::muted()));
        const QString help = QStringLiteral("Remove \"") + term + u'"';
        button->setToolTip(help);
        button->setAccessibleName(help);
        QObject::connect(button, &QToolButton::clicked, this, std::move(remove));
        layout->addWidget(button);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColor::muted();
        // 8 percent opacity lets the panel's background through, so the tint follows whatever lies
        // below the row.
        fill.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

} // namespace

// The stored list is normalised on the way in but not written back; the cleaned form is persisted
// with the first add or remove. `persist` may be empty, and then changes stay in memory.
VocabularyEditorModel::VocabularyEditorModel(const QStringList &stored, Persist persist, QObject *parent)
    : QObject(parent)
    , m_terms(DictationVocabulary::normalize(stored))
    , m_persist(std::move(persist))
{
}

QStringList VocabularyEditorModel::load(const Defaults &defaults)
{
    // A missing setting counts as an empty list.
    return DictationVocabulary::normalize(
        defaults.stringList(UserSettingsKeys::dictationVocab).value_or(QStringList()));
}

// Looks just at the typed text: blanks alone do not count as a term. Whether the term is
// acceptable beside the existing ones is decided in addTerm(), which can then say why not.
bool VocabularyEditorModel::canAdd() const
{
    return !m_newTerm.trimmed().isEmpty();
}

QString VocabularyEditorModel::countText() const
{
    return QStringLiteral("%1 of %2 terms").arg(m_terms.size()).arg(DictationVocabulary::countLimit);
}

void VocabularyEditorModel::setNewTerm(const QString &text)
{
    // Stops the echo: when refresh() writes the model's text into the field, textChanged comes
    // back here with that same text and must not signal again.
    if (text == m_newTerm)
        return;
    m_newTerm = text;
    // The message was about the previous text, so the first edit after a rejection takes it away.
    m_addFeedback.reset();
    Q_EMIT changed();
}

// Return in the field arrives here even while the Add button is disabled, so validation must cope
// with blank text too.
void VocabularyEditorModel::addTerm()
{
    const auto outcome = DictationVocabulary::validateAdd(m_newTerm, m_terms);
    if (outcome.rejected) {
        // The typed text is kept so the user can correct it, and nothing is persisted.
        m_addFeedback = DictationVocabulary::message(*outcome.rejected);
        Q_EMIT changed();
        return;
    }
    // The validated form is stored, not the raw text of the field.
    m_terms.append(*outcome.accepted);
    m_newTerm.clear();
    m_addFeedback.reset();
    Q_EMIT changed();
    if (m_persist)
        m_persist(m_terms);
}

void VocabularyEditorModel::remove(const QString &term)
{
    // Compares in composed form, so an "é" typed as one character matches one made of "e" and a
    // combining accent. `term` is not read after this line, which matters because the signal below
    // can lead to the calling row being replaced.
    const QString wanted = term.normalized(QString::NormalizationForm_C);
    m_terms.removeIf([&](const QString &item) { return item.normalized(QString::NormalizationForm_C) == wanted; });
    m_addFeedback.reset();
    Q_EMIT changed();
    if (m_persist)
        m_persist(m_terms);
}

// The widget refers to the model without owning it, so the model has to live at least as long.
VocabularyEditor::VocabularyEditor(VocabularyEditorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_field(new QLineEdit(this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
    , m_feedback(
          textLabel(QString(), AppFont::geist(12), AppColor::warnFg(), QStringLiteral("vocabularyFeedback"), this))
    , m_empty(textLabel(QStringLiteral("No terms yet."), AppFont::geistMono(11), AppColor::muted(),
                        QStringLiteral("vocabularyEmpty"), this))
    , m_rows(new QWidget(this))
    , m_rowsLayout(new QVBoxLayout(m_rows))
    , m_count(
          textLabel(QString(), AppFont::geistMono(10.5), AppColor::muted2(), QStringLiteral("vocabularyCount"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    m_field->setObjectName(QStringLiteral("vocabularyField"));
    m_field->setAccessibleName(QStringLiteral("Add a term"));
    m_field->setPlaceholderText(QStringLiteral("Add a term — e.g. Ondi, Kubernetes, OKR"));
    m_field->setFont(AppFont::geist(13));
    m_field->setMaximumWidth(fieldMaxWidth);
    m_add->setObjectName(QStringLiteral("vocabularyAdd"));
    addRow->addWidget(m_field, 1);
    addRow->addWidget(m_add);
    addRow->addStretch(0);
    layout->addLayout(addRow);
    m_feedback->setWordWrap(true);
    layout->addWidget(m_feedback);
    layout->addWidget(m_empty);

    m_rows->setObjectName(QStringLiteral("vocabularyRows"));
    m_rows->setMaximumWidth(fieldMaxWidth);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    layout->addWidget(m_rows);
    layout->addWidget(m_count);

    // Connected before the first refresh(), so a text already in the model is echoed to
    // setNewTerm() and ignored there as unchanged.
    connect(m_field, &QLineEdit::textChanged, &m_model, &VocabularyEditorModel::setNewTerm);
    connect(m_field, &QLineEdit::returnPressed, &m_model, &VocabularyEditorModel::addTerm);
    connect(m_add, &QPushButton::clicked, &m_model, &VocabularyEditorModel::addTerm);
    connect(&m_model, &VocabularyEditorModel::changed, this, &VocabularyEditor::refresh);
    refresh();
}

void VocabularyEditor::refresh()
{
    // Writing the same text again would move the cursor to the end while the user types in the
    // middle. In practice the field is written after a successful add, which clears the model's
    // text.
    if (m_field->text() != m_model.newTerm())
        m_field->setText(m_model.newTerm());
    m_add->setEnabled(m_model.canAdd());
    m_feedback->setText(m_model.addFeedback().value_or(QString()));
    m_feedback->setVisible(m_model.addFeedback().has_value());
    // The "No terms yet." line and the rows with their count take turns.
    const bool empty = m_model.terms().isEmpty();
    m_empty->setVisible(empty);
    m_rows->setVisible(!empty);
    m_count->setVisible(!empty);
    m_count->setText(m_model.countText());
    // Each keystroke signals a change as well; comparing the lists keeps typing from recreating
    // all rows.
    if (m_shownTerms != m_model.terms())
        rebuildRows();
}

void VocabularyEditor::rebuildRows()
{
    // A row's own button may be the caller: rows leave the tree now and are deleted later.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // A widget without a parent is a window of its own, so the row is hidden before it is
            // detached.
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting that does not delete the widget it
        // held.
        delete item;
    }
    // Copied first: it records what the rows show for the next refresh(), and the loop runs over
    // this copy and not over the model's list.
    m_shownTerms = m_model.terms();
    // Each callback holds its own copy of the term, so it stays valid after m_shownTerms is
    // replaced.
    for (const QString &term : m_shownTerms)
        m_rowsLayout->addWidget(new TermRow(
            term, [this, term] { m_model.remove(term); }, m_rows));
}

} // namespace quillstead
