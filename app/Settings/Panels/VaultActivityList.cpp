/*
 * Shows audit entries under a header button whose checked state is the only record of whether the
 * section is open. setEntries() stores the data, and both it and a toggle of the header end in
 * rebuild(), which picks what is visible and makes the row widgets. Rows are costly enough to be
 * put off until the section is open, so m_built tells whether the present rows match m_entries.
 * Whoever changes the entries must reset it before calling rebuild().
 */
#include "app/Settings/Panels/VaultActivityList.h"

#include "app/Settings/Panels/PanelWidgets.h"
#include "app/Settings/SettingsSection.h"
#include "core/Services/Coding/DateTexts.h"
#include "ui/DesignTokens.h"
#include "ui/DisclosureButton.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Compared exactly: an entry with any other outcome gets the muted symbol and no mark.
const QString failedOutcome = QStringLiteral("failed");

// One symbol centred in a fixed-width box.
class SymbolMark final : public QWidget
{
public:
    SymbolMark(QString symbol, qreal size, QColor colour, int width, QWidget *parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
        , m_size(size)
        , m_colour(std::move(colour))
    {
        // The height follows the symbol: size 11 gives a box 17 high. The fixed width makes the
        // texts of all rows start at the same x.
        setFixedSize(width, int(size) + 6);
        setAccessibleName(m_symbol);
    }
    const QString &symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolGlyphs::draw(painter, QRectF(rect()), m_symbol, m_size, m_colour);
    }

private:
    QString m_symbol;
    qreal m_size;
    QColor m_colour;
};

// Builds one row from left to right: symbol, sentence, the failure mark if any, then the time. The
// widgets belong to the row and the row to `parent`, so deleting the row frees them.
QWidget *auditRow(const VaultAuditEntry &entry, const QDateTime &now, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("vaultAuditRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);
    const bool failed = entry.outcome == failedOutcome;
    auto *mark = new SymbolMark(VaultAuditCopy::symbol(entry.action), 11,
                                failed ? AppColor::dangerFg() : AppColor::muted(), 18, row);
    mark->setObjectName(QStringLiteral("vaultAuditSymbol"));
    line->addWidget(mark);
    line->addWidget(textLabel(VaultAuditCopy::line(entry.action, entry.source, entry.site), AppFont::geist(12),
                              AppColor::fgSoft(), QStringLiteral("vaultAuditLine"), row));
    if (failed)
        line->addWidget(errorWordsLabel(QStringLiteral("Failed"), QStringLiteral("vaultAuditFailed"), row));
    // Takes up the spare width, which pushes the time to the right edge. An entry without a time
    // simply ends here.
    line->addStretch(1);
    if (entry.at)
        line->addWidget(textLabel(DateTexts::relativeShort(*entry.at, now, QLocale(), QTimeZone::systemTimeZone()),
                                  AppFont::geistMono(10.5), AppColor::muted2(), QStringLiteral("vaultAuditTime"), row));
    return row;
}

} // namespace

VaultActivityList::VaultActivityList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vaultActivity"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    m_header = new DisclosureButton(QStringLiteral("ACTIVITY"), settingsCaptionFont(10.5), AppColor::muted(), this);
    m_header->setObjectName(QStringLiteral("vaultActivityHeader"));
    m_header->setAccessibleName(QStringLiteral("Activity"));
    headerRow->addWidget(m_header);
    m_count
        = textLabel(QString(), AppFont::geistMono(10), AppColor::muted2(), QStringLiteral("vaultActivityCount"), this);
    headerRow->addWidget(m_count);
    headerRow->addStretch(1);
    column->addLayout(headerRow);

    m_empty = textLabel(QStringLiteral("No activity yet \u2014 every sign-in, save, and removal will show up here."),
                        AppFont::geist(12), AppColor::muted2(), QStringLiteral("vaultActivityEmpty"), this);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    m_rows = new QWidget(this);
    m_rows->setObjectName(QStringLiteral("vaultActivityRows"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addWidget(m_rows);

    // setExpanded() needs no rebuild of its own: setChecked() emits toggled when the state really
    // changes, and that arrives here.
    connect(m_header, &QAbstractButton::toggled, this, [this](bool) { rebuild(); });
    // Sets the first visibility: closed and without entries, only the heading shows.
    rebuild();
}

void VaultActivityList::setEntries(const QList<VaultAuditEntry> &entries, const QDateTime &now)
{
    // Equal entries are skipped only once their rows exist. While the section has not been opened
    // they pass, so the first rows are worded against the latest `now`.
    if (entries == m_entries && m_built)
        return;
    m_entries = entries;
    m_now = now;
    // Without this rebuild() would return early and an open section would keep the old rows.
    m_built = false;
    rebuild();
}

bool VaultActivityList::expanded() const
{
    return m_header->isChecked();
}

void VaultActivityList::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
}

void VaultActivityList::rebuild()
{
    const bool open = expanded();
    m_count->setText(QString::number(m_entries.size()));
    // At most one of the count, the empty line and the rows is visible. With three entries a
    // closed section shows "3" and an open one the rows; with none, a closed section shows nothing
    // more and an open one the empty line.
    m_count->setVisible(!open && !m_entries.isEmpty());
    m_empty->setVisible(open && m_entries.isEmpty());
    m_rows->setVisible(open && !m_entries.isEmpty());
    // Rows are made when first shown, and again only when the entries change.
    if (!open || m_built)
        return;
    // The layout may still hold the rows of the previous entries, and new ones would be appended
    // below them.
    PanelWidgets::clearLater(m_rowsLayout);
    for (const VaultAuditEntry &entry : std::as_const(m_entries))
        m_rowsLayout->addWidget(auditRow(entry, m_now, m_rows));
    // Also set for an empty list, which counts as built with no rows.
    m_built = true;
}

QAbstractButton *VaultActivityList::header() const
{
    return m_header;
}

} // namespace quillstead
