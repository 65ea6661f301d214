/*
 * Shows one learned fact as a row that switches between a display line and an inline editor.
 * Clicks and typing only call the MemorySettingsModel; the row changes when refresh() reads the
 * model again, so whoever changes the model has to see that refresh() runs. The model holds one
 * editing id, one busy id and one error id, and each row compares them with its own fact id to
 * decide what to show. The editor and the spinner are built on first need and then kept, hidden
 * when not in use.
 */
#include "app/Settings/Panels/LearnedFactRow.h"

#include "app/Settings/Panels/MemorySettingsModel.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace {

// Sets both text roles, since labels draw with WindowText and text editors with Text. The widget's
// own palette is copied first so that its other colours stay as they are.
void paint(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Return saves (as the editor's default action); Shift+Return breaks the line.
class FactEditor final : public QPlainTextEdit
{
public:
    FactEditor(QPushButton *save, QWidget *parent)
        : QPlainTextEdit(parent)
        , m_save(save)
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Qt reports the main Return key and the keypad's Enter as different keys; both count
        // here.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
            // While Save is disabled the key is still swallowed, so a plain Return neither saves a
            // draft the model rejects nor adds a line break.
            if (m_save->isEnabled())
                m_save->click();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    QPushButton *m_save;
};

// "NEW" on the soft accent capsule, painted: a style sheet per badge is slow over a long list.
class NewBadge final : public QWidget
{
public:
    explicit NewBadge(QWidget *parent)
        : QWidget(parent)
    {
        m_font = AppFont::geistMono(9.5);
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        const QFontMetricsF metrics(m_font);
        // The font and its letter spacing have to be set before measuring, or the text would not
        // fit. Rounding up keeps the fraction: a text 17.2 wide gives 27.2 with its margin and so
        // a width of 28.
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(text()) + 10)), int(std::ceil(metrics.height() + 3)));
        setAccessibleName(text());
    }
    static QString text() { return QStringLiteral("NEW"); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::accentSoft());
        // A radius of half the height makes both ends full half circles.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setFont(m_font);
        painter.setPen(AppColor::accent());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QFont m_font;
};

} // namespace

QToolButton *memoryIconButton(QStringView symbol, const QString &help, QWidget *parent)
{
    // One icon per symbol for every row: five hundred rows draw two symbols.
    static QHash<QString, QIcon> icons;
    // The symbol alone is the cache key, so the size and muted colour used when it is first drawn
    // are kept for as long as the program runs. A second size or colour would have to become part
    // of the key.
    const QString key = symbol.toString();
    auto icon = icons.find(key);
    if (icon == icons.end())
        icon = icons.insert(key, SymbolGlyphs::icon(symbol, 11, AppColor::muted()));
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(*icon);
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(22, 22);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

LearnedFactRow::LearnedFactRow(MemorySettingsModel &model, const LearnedFact &fact, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_fact(fact)
{
    auto *rowLayout = new QVBoxLayout(this);
    rowLayout->setContentsMargins(0, 9, 0, 9);
    rowLayout->setSpacing(0);

    m_display = new QWidget(this);
    auto *line = new QHBoxLayout(m_display);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // A fact saved without words still has its row, to be written or deleted: it says so, not nothing.
    const bool wordless = fact.text.trimmed().isEmpty();
    // Text made only of spaces counts as wordless too. The placeholder is only displayed: m_fact
    // keeps the text as it was saved.
    m_text = new QLabel(wordless ? wordlessText.toString() : fact.text, m_display);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = AppFont::geist(13);
    font.setItalic(wordless);
    m_text->setFont(font);
    paint(m_text, wordless ? AppColor::muted() : AppColor::fg());
    line->addWidget(m_text, 1, Qt::AlignTop);
    if (fact.isNew) {
        m_badge = new NewBadge(m_display);
        line->addWidget(m_badge, 0, Qt::AlignTop);
    }
    line->addSpacing(8);
    m_edit = memoryIconButton(u"pencil", QStringLiteral("Edit"), m_display);
    m_delete = memoryIconButton(u"trash", QStringLiteral("Delete"), m_display);
    // Every fact has its own pair: each says which fact it acts on.
    m_edit->setAccessibleDescription(m_text->text());
    m_delete->setAccessibleDescription(m_text->text());
    line->addWidget(m_edit, 0, Qt::AlignTop);
    line->addWidget(m_delete, 0, Qt::AlignTop);
    rowLayout->addWidget(m_display);
    // Under the fact whose change failed, beside its Delete and Edit, where the person looks.
    m_failure = errorTextLabel(QString(), QStringLiteral("factFailure"), this);
    m_failure->setContentsMargins(0, 4, 0, 0);
    m_failure->hide();
    rowLayout->addWidget(m_failure);

    // The lambdas hold their own copy of the id, as the fact passed in may be gone by the time a
    // button is clicked.
    const QString id = fact.id;
    connect(m_edit, &QToolButton::clicked, this, [this, id] { m_model.startEdit(id); });
    connect(m_delete, &QToolButton::clicked, this, [this, id] { m_model.askDelete(id); });
    refresh();
}

bool LearnedFactRow::isSpinning() const
{
    // isHidden() and not isVisible(), so the answer is the row's own state and stays true even
    // while the tab around it is not on screen.
    return m_spinner && !m_spinner->isHidden();
}

// Called by refresh() the first time this fact is edited. The editor starts out empty; refresh()
// puts the draft in right afterwards, and also sets the message and whether Save is enabled.
void LearnedFactRow::buildEditor()
{
    m_editorBox = new QWidget(this);
    auto *box = new QVBoxLayout(m_editorBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_validation = new QLabel(m_editorBox);
    m_validation->setFont(AppFont::geist(11.5));
    paint(m_validation, AppColor::dangerFg());
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_editorBox);
    m_save = new QPushButton(QStringLiteral("Save"), m_editorBox);
    m_save->setDefault(true);
    // Save has to exist before the editor, which keeps the pointer and clicks that button on
    // Return.
    m_editor = new FactEditor(m_save, m_editorBox);
    m_editor->setAccessibleName(QStringLiteral("Fact text"));
    m_editor->setFont(AppFont::geist(13));
    // Tab moves on to the buttons instead of putting a tab character in the fact.
    m_editor->setTabChangesFocus(true);
    const int line = QFontMetrics(m_editor->font()).lineSpacing();
    m_editor->setMinimumHeight(line + 12);
    // Room for six lines, but at most 140 pixels: a line spacing of 17 gives 114, while 24 would
    // give 156 and is cut to 140.
    m_editor->setMaximumHeight(std::min(140, line * 6 + 12));
    box->addWidget(m_editor);
    buttons->addWidget(m_validation);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    box->addLayout(buttons);
    layout()->addWidget(m_editorBox);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_model.setDraft(m_editor->toPlainText()); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.cancelEdit(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_model.save(); });
}

void LearnedFactRow::refresh()
{
    const bool editing = m_model.editingId() == m_fact.id;
    const bool busy = m_model.isBusy();
    if (editing && !m_editorBox)
        buildEditor();
    if (m_editorBox) {
        // The text is replaced only when it differs from the draft. Typing has already passed the
        // same text to setDraft(), so a refresh in the middle of it leaves the cursor and undo
        // history alone; an unconditional setPlainText() would reset both.
        if (editing && m_editor->toPlainText() != m_model.draft()) {
            m_editor->setPlainText(m_model.draft());
            m_editor->moveCursor(QTextCursor::End);
        }
        const std::optional<QString> message = m_model.draftValidation().message();
        m_validation->setText(message.value_or(QString()));
        m_validation->setVisible(message.has_value());
        m_save->setEnabled(editing && m_model.canSave());
        // Read before setVisible() so that focus is taken only when the editor opens. Later
        // refreshes during the same edit leave the focus where the person moved it.
        const bool wasHidden = m_editorBox->isHidden();
        m_editorBox->setVisible(editing);
        if (editing && wasHidden)
            m_editor->setFocus();
    }
    m_display->setVisible(!editing);
    // `mine` is this fact's own call and `busy` is any call of the model. While fact A is being
    // deleted, A shows a spinner in place of its buttons, and B keeps its buttons but disabled.
    const bool mine = m_model.busyId() == m_fact.id;
    // Made when first needed: a long list would otherwise carry a spinner per row.
    if (mine && !m_spinner) {
        m_spinner = new ActivitySpinner(12, m_display);
        // The cast is needed because layout() returns a plain QLayout, which has no
        // insertWidget(); the constructor gave m_display a QHBoxLayout. Inserting at the Edit
        // button's index puts the spinner where the buttons were.
        static_cast<QHBoxLayout *>(m_display->layout())
            ->insertWidget(m_display->layout()->indexOf(m_edit), m_spinner, 0, Qt::AlignTop);
    }
    if (m_spinner)
        m_spinner->setVisible(mine);
    m_edit->setVisible(!mine);
    m_delete->setVisible(!mine);
    m_edit->setEnabled(!busy);
    m_delete->setEnabled(!busy);
    // Both parts are needed: the id keeps another fact's failure off this row, and the check for a
    // text guards the dereference below.
    const bool failedHere = m_model.errorFactId() == m_fact.id && m_model.errorText();
    m_failure->setText(failedHere ? *m_model.errorText() : QString());
    // The failure is held back while the editor is open and appears once the display line returns,
    // if the model still reports it.
    m_failure->setVisible(failedHere && !editing);
}

} // namespace quillstead
