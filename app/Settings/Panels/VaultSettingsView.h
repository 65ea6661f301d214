#pragma once

// The vault tab: the stored logins with their icons, user names and update times, the add and
// remove actions, the failed removal's line above the list, and the vault's activity. Loads once
// when first shown; the header's refresh loads again.

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quillstead {

class AccentPillButton;
class ActivitySpinner;
class GlyphButton;
class VaultActivityList;
class VaultAddLoginSheet;
class VaultPanelModel;
class VaultPanelService;

class VaultSettingsView final : public QWidget
{
    Q_OBJECT
public:
    // `service` outlives the panel.
    explicit VaultSettingsView(VaultPanelService &service, QWidget *parent = nullptr);

    VaultPanelModel &model() const { return *m_model; }

    // What the content area shows.
    enum class Content { error, empty, list };
    Content content() const;

    void refresh();
    // Presents the add-login sheet (made afresh).
    void showAddSheet();
    VaultAddLoginSheet *addSheet() const;
    // Asks to remove the site's login; removes it when the user confirms.
    void confirmRemoval(const QString &site);

    // The row of a site (nothing when it has none) and its removal button.
    QWidget *row(const QString &site) const;
    GlyphButton *removeButton(const QString &site) const;
    VaultActivityList *activity() const { return m_activity; }

private:
    void render();
    void rebuildRows();
    QWidget *makeRow(const QString &site, const QString &username, const std::optional<QDateTime> &updatedAt);

    VaultPanelModel *m_model = nullptr;
    GlyphButton *m_refresh = nullptr;
    ActivitySpinner *m_spinner = nullptr;
    AccentPillButton *m_add = nullptr;
    QLabel *m_removalError = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QStringList m_rowSites;
    QHash<QString, QWidget *> m_rowBySite;
    VaultActivityList *m_activity = nullptr;
    QPointer<VaultAddLoginSheet> m_sheet;
};

} // namespace quillstead
