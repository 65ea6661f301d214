#pragma once

// The collapsible "ACTIVITY" section under the vault's logins: one line per audit entry, with its
// symbol, who did what to which site, a "failed" mark and how long ago. It only shows what it is
// given; collapsed when made.

#include "core/Actions/Integrations/VaultClient.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class QLabel;
class QAbstractButton;
class QVBoxLayout;

namespace quillstead {

class DisclosureButton;

class VaultActivityList final : public QWidget
{
    Q_OBJECT
public:
    explicit VaultActivityList(QWidget *parent = nullptr);

    // Relative times are worded against `now`.
    void setEntries(const QList<VaultAuditEntry> &entries, const QDateTime &now);
    bool expanded() const;
    void setExpanded(bool expanded);

    QAbstractButton *header() const;
    // The count beside the heading; hidden while expanded or without entries.
    QLabel *countLabel() const { return m_count; }
    // The rows' container (one child widget per entry) and the empty line.
    QWidget *rows() const { return m_rows; }
    QLabel *emptyLine() const { return m_empty; }

private:
    void rebuild();

    QList<VaultAuditEntry> m_entries;
    QDateTime m_now;
    bool m_built = false;
    DisclosureButton *m_header = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
};

} // namespace quillstead
