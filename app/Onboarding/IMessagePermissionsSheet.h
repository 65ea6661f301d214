#pragma once

// The sheet that walks through what iMessage needs on this computer, in order: the Messages
// database (read from a copy of the file), sending (not available here: there is no Messages app
// to drive) and contacts (vCard files). Shows the live answers of IMessagePermissions while open,
// and closes itself 0.9 s after the last one arrives.

#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Services/Async/Cancellation.h"

#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QLabel;

namespace quillstead {

class Clock;
class OnbButton;

struct IMessageSheetFacts
{
    using State = IMessagePermissions::State;
    State database = State::unknown;
    State sending = State::unknown;
    State contacts = State::unknown;
    bool contactsDenied = false;
    // The copy of the Messages database MESSAGES_DATABASE_PATH names; none when it names none (the
    // default is where another desktop keeps it, which this computer does not have).
    std::optional<QString> databasePath;
    QString contactsFolder; // the vCard folder

    static IMessageSheetFacts of(const IMessagePermissions &permissions);
    bool fullyConnected() const;
    bool operator==(const IMessageSheetFacts &) const = default;
};

namespace IMessageSheetRules {

// notSetUp: nothing to wait for until the configuration names a file (and Ondi restarts).
enum class Badge { granted, pending, unavailable, notSetUp };

struct Row
{
    int number = 0;
    QString title;
    QString why;
    IMessagePermissions::State state = IMessagePermissions::State::unknown;
    Badge badge = Badge::pending;
    QString hint;
    // "Granted ✓" (disabled) once granted; nothing to press on this computer otherwise.
    std::optional<QString> primaryTitle;
};

QList<Row> rows(const IMessageSheetFacts &facts);

} // namespace IMessageSheetRules

namespace IMessageSheetCopy {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString title;
extern const QString sub;
extern const QString intro;
extern const QString databaseTitle;
extern const QString databaseWhy;
extern const QString databaseGranted;
// %1: the database file.
extern const QString databaseMissing;
extern const QString databaseUnnamed;
extern const QString sendingTitle;
extern const QString sendingWhy;
extern const QString sendingUnavailable;
extern const QString contactsTitle;
extern const QString contactsWhy;
extern const QString contactsGranted;
// %1: the vCard folder.
extern const QString contactsMissing;
extern const QString granted;
extern const QString grantedBadge;
extern const QString pendingBadge;
extern const QString unavailableBadge;
extern const QString notSetUpBadge;
extern const QString successTitle;
extern const QString successSub;
extern const QString done;
extern const QString later;
extern const QString close;
} // namespace IMessageSheetCopy

// The square iMessage mark: a green rounded square with a white speech bubble.
class IMessageBubbleIcon : public QWidget
{
    Q_OBJECT
public:
    explicit IMessageBubbleIcon(qreal size, QWidget *parent = nullptr);
    qreal markSize() const { return m_size; }
    QSize sizeHint() const override;
    static QColor gradientTop() { return QColor(52, 199, 89); }
    static QColor gradientBottom() { return QColor(31, 174, 69); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};

// The sheet's content from one reading. Values in, intents out.
class IMessagePermissionsSheetView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sheetWidth = 580;
    static constexpr int sheetHeight = 720;

    explicit IMessagePermissionsSheetView(QWidget *parent = nullptr);
    void setFacts(const IMessageSheetFacts &facts);
    const IMessageSheetFacts &facts() const { return m_facts; }

Q_SIGNALS:
    void dismissRequested();

private:
    void render();

    IMessageSheetFacts m_facts;
    QWidget *m_banner = nullptr;  // parent: the scroll area's content
    OnbButton *m_done = nullptr;  // parent: this
    OnbButton *m_later = nullptr; // parent: this
};

// The live sheet: polls the permissions while shown, calls `onConnected` once each time they all
// turn granted while open and then asks to be dismissed 0.9 s later on the clock.
class IMessagePermissionsSheet : public QWidget
{
    Q_OBJECT
public:
    IMessagePermissionsSheet(IMessagePermissions &permissions, Clock &clock, std::function<void()> onConnected,
                             QWidget *parent = nullptr);
    ~IMessagePermissionsSheet() override;
    IMessagePermissionsSheetView *view() const { return m_view; }

    void appeared();
    void disappeared();

Q_SIGNALS:
    void dismissRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();

    IMessagePermissions &m_permissions;
    Clock &m_clock;
    std::function<void()> m_onConnected;
    IMessagePermissionsSheetView *m_view = nullptr; // parent: this
    bool m_wasConnected = false;
    CancellationSource m_lifetime;
};

// The sheet in a modal dialog that closes when the sheet asks; deletes itself on close.
QDialog *makeIMessagePermissionsDialog(QWidget *parent, IMessagePermissions &permissions, Clock &clock,
                                       std::function<void()> onConnected);

} // namespace quillstead
