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
    QString databasePath;   // where the Messages database is read from
    QString contactsFolder; // the vCard folder

    static IMessageSheetFacts of(const IMessagePermissions &permissions);
    bool fullyConnected() const;
    bool operator==(const IMessageSheetFacts &) const = default;
};

namespace IMessageSheetRules {

enum class Badge { granted, pending, unavailable };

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
inline const QString title = QStringLiteral("Connect iMessage");
inline const QString sub = QStringLiteral("Three quick permissions, one minute total");
inline const QString intro = QStringLiteral(
    "iMessage doesn't use OAuth like Slack or Gmail — it lives with your Messages history. On this computer Ondi "
    "reads a copy of the Messages database and your vCard contacts, so names resolve to numbers.");
inline const QString databaseTitle = QStringLiteral("Messages database");
inline const QString databaseWhy = QStringLiteral(
    "So Ondi can read your iMessage history, mirror conversations inline, learn how you actually talk — so delegated "
    "texts go out in your voice, not a robot's — and include incoming texts in Catchup, drafting replies to the ones "
    "that need one. Incoming texts are used only to draft and are never stored on our servers.");
inline const QString databaseGranted = QStringLiteral("We're reading your iMessage history now.");
// %1: the database file.
inline const QString databaseMissing = QStringLiteral(
    "Put a copy of the Messages database at %1 and make it readable. The state below turns ✓ as soon as it is.");
inline const QString sendingTitle = QStringLiteral("Sending iMessages");
inline const QString sendingWhy = QStringLiteral("So Ondi can send an iMessage when you delegate a text.");
inline const QString sendingUnavailable
    = QStringLiteral("Sending iMessages isn't available on this computer: there is no Messages app to send through.");
inline const QString contactsTitle = QStringLiteral("Contacts");
inline const QString contactsWhy = QStringLiteral(
    "So when you say “Text Marlo”, Ondi can look up Marlo's phone number from your address book — no need to paste "
    "digits.");
inline const QString contactsGranted = QStringLiteral(
    "Ondi only reads the entries it needs to resolve a name — your address book stays on this computer.");
// %1: the vCard folder.
inline const QString contactsMissing = QStringLiteral(
    "Put your contacts as vCard files (.vcf) in %1. The state below turns ✓ as soon as the folder can be read.");
inline const QString granted = QStringLiteral("Granted ✓");
inline const QString grantedBadge = QStringLiteral("GRANTED");
inline const QString pendingBadge = QStringLiteral("PENDING");
inline const QString unavailableBadge = QStringLiteral("NOT AVAILABLE");
inline const QString successTitle = QStringLiteral("Ondi can now send + read iMessages on your behalf.");
inline const QString successSub = QStringLiteral("All set — closing this in a moment.");
inline const QString done = QStringLiteral("Done");
inline const QString later = QStringLiteral("I'll do this later");
inline const QString close = QStringLiteral("Close");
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
