#pragma once

#include "core/Services/Coding/StorageHealth.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quillstead {

class AccentPillButton;
class GlyphIcon;

// What the strip says of the kept files: a write that waits for room or a writable folder comes
// first, since it goes on; then the files found damaged and moved aside.
struct StorageNotice
{
    enum class Action { retry, acknowledge };

    QString title;
    QString body;
    Action action = Action::retry;
    QString actionText;
    QString actionAccessibleName;

    static std::optional<StorageNotice> from(const std::optional<SaveFailure> &failure,
                                             const QList<DamagedFile> &damaged);
};

// The strip at the top of the main window that tells the person the application cannot save, or
// could not read a file of its own, and gives the way on. Takes no space when there is nothing to tell.
class StorageBanner : public QWidget
{
    Q_OBJECT

public:
    explicit StorageBanner(QWidget *parent = nullptr);

    void setNotice(const std::optional<StorageNotice> &notice);
    bool isShowing() const { return m_notice.has_value(); }

Q_SIGNALS:
    void retryRequested();
    void acknowledged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<StorageNotice> m_notice;
    GlyphIcon *m_icon;
    QLabel *m_title;
    QLabel *m_body;
    AccentPillButton *m_action;
};

} // namespace quillstead
