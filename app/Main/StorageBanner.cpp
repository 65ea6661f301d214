/*
 * Turns the state of the application's own files into at most one notice and shows it as a strip
 * with a single button. StorageNotice::from chooses between a failing save and files found
 * damaged, and the helpers above it build the wording from sentences that carry a trailing space
 * where another may follow. StorageBanner keeps the current notice in m_notice, which decides what
 * the labels say, whether the strip is painted and which signal a click sends. The strip itself
 * neither retries nor dismisses: the notice stays until setNotice is called again.
 */
#include "app/Main/StorageBanner.h"

#include "app/Main/BannerStrip.h"
#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "core/Services/Coding/DateTexts.h"
#include "ui/DesignTokens.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

namespace {

// Closes each of the three bodies of a failed save, so it has no trailing space. In damagedNotice
// a local list of the same name hides it.
const QString kept = QStringLiteral("What you see stays while Ondi is open, and is saved as soon as it can "
                                    "write again: it tries by itself.");

// For reading only: on Windows the slashes become backslashes, elsewhere the path comes back
// unchanged.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Where a damaged file was set aside, in words: the file it was and, from the stamp its new name carries
// ("schedule.json.damaged-20261228T091500Z"), when; the stamp itself is no text for a person.
QString setAside(const QString &movedTo)
{
    const QFileInfo moved(movedTo);
    const QString name = moved.fileName();
    // The last mark counts, so a file whose own name holds the same text keeps it:
    // "a.damaged-b.damaged-20261228T091500Z" gives "a.damaged-b". A mark at 0 would leave no name
    // in front of it, so then, as with no mark at all (-1), the whole name is shown and no time is
    // given.
    const qsizetype mark = name.lastIndexOf(QStringLiteral(".damaged-"));
    QString text = QStringLiteral("a copy of ") + (mark > 0 ? name.left(mark) : name);
    if (mark > 0) {
        // The mark is nine characters long, so mid(mark + 9) is the bare stamp. The quoted Z is
        // matched as a plain letter and sets no zone, so the result counts as local time until
        // setTimeZone relabels the same digits as UTC: 09:15 then reads 10:15 for a person one
        // hour ahead. A stamp that doesn't parse only drops the "from" part.
        QDateTime at = QDateTime::fromString(name.mid(mark + 9), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        if (at.isValid()) {
            at.setTimeZone(QTimeZone::utc());
            text += QStringLiteral(" from ") + DateTexts::mediumDateTime(at, QLocale(), QTimeZone::systemTimeZone());
        }
    }
    return text + QStringLiteral(" in ") + shown(moved.path());
}

// Gives the cause as whole sentences with a trailing space, ready to stand in front of the next
// one. The empty text after the switch is reached only by a value outside the listed cases, and
// joins on without leaving a gap.
QString whyText(UnreadableFile::Reason reason)
{
    switch (reason) {
    case UnreadableFile::Reason::cannotOpen:
        return QStringLiteral("Its file cannot be opened. ");
    case UnreadableFile::Reason::tooLarge:
        return QStringLiteral("Its file is too large to read. ");
    case UnreadableFile::Reason::tooManyItems:
        return QStringLiteral("Its file holds more entries than are read; the first ones are. ");
    case UnreadableFile::Reason::notText:
        return QStringLiteral("Part of its file is not text: it may have been zeroed or garbled. ");
    case UnreadableFile::Reason::notUtf8:
        return QStringLiteral("Part of its file is not UTF-8 text, so some characters could not be read. ");
    case UnreadableFile::Reason::truncated:
        return QStringLiteral("Its file ends in the middle of an entry, as if cut short. ");
    case UnreadableFile::Reason::notThisFormat:
        return QStringLiteral("Its file is not in the format it should be. ");
    case UnreadableFile::Reason::notOpenedWithKey:
        return QStringLiteral("It doesn't open with the key your keyring holds for it, so what you say from now "
                              "on starts a new history here. ");
    }
    return QString();
}

// What the file held, as the person knows it: lookAfter up to where it says where to look
// ("your reminders (Reminders in the sidebar)" and "your preferences in Settings" give "your reminders"
// and "your preferences").
QString heldText(const QString &lookAfter)
{
    // The earliest of the three marks wins, whatever order they are tried in: in "your reminders
    // (Reminders in the sidebar)" the bracket is at 14 and " in " at 25, so 14 characters are
    // kept. A mark at 0 is passed over, since cutting there would leave nothing to name, and text
    // without a mark is kept whole.
    qsizetype end = lookAfter.size();
    for (const QString &mark : {QStringLiteral(" ("), QStringLiteral(": "), QStringLiteral(" in ")}) {
        if (const qsizetype at = lookAfter.indexOf(mark); at > 0)
            end = std::min(end, at);
    }
    return lookAfter.left(end);
}

StorageNotice saveNotice(const SaveFailure &failure)
{
    StorageNotice notice;
    notice.action = StorageNotice::Action::retry;
    notice.actionText = QStringLiteral("Try again");
    notice.actionAccessibleName = QStringLiteral("Try saving again");
    switch (failure.trouble) {
    case SaveTrouble::diskFull:
        notice.title = QStringLiteral("Ondi can't save: the disk is full");
        notice.body = QStringLiteral("Free some space on the disk that holds %1. ").arg(shown(failure.folder)) + kept;
        break;
    case SaveTrouble::readOnly:
        notice.title = QStringLiteral("Ondi can't save: the folder %1 is read-only").arg(shown(failure.folder));
        notice.body = QStringLiteral("Make it writable again, or mount its disk for writing. ") + kept;
        break;
    case SaveTrouble::other:
        notice.title = QStringLiteral("Ondi can't save its files in %1").arg(shown(failure.folder));
        notice.body = QStringLiteral("Check that the disk is there and the folder can be written. ") + kept;
        break;
    }
    return notice;
}

// The list must not be empty, since first() is taken at once; from() sees to that. One file gets
// its own account with reason, count and place, while several share one body that gives no
// reasons.
StorageNotice damagedNotice(const QList<DamagedFile> &damaged)
{
    // The headline says what was lost in the person's words; the files come last, for whoever looks.
    StorageNotice notice;
    notice.action = StorageNotice::Action::acknowledge;
    notice.actionText = QStringLiteral("OK");
    const DamagedFile &first = damaged.first();
    if (damaged.size() == 1) {
        const QString held = heldText(first.lookAfter);
        notice.title = QStringLiteral("Ondi couldn't read %1").arg(held);
        // A file that could not be opened, or was too large to read, gave nothing, counted or not.
        const bool unread = first.reason
            && (*first.reason == UnreadableFile::Reason::cannotOpen
                || *first.reason == UnreadableFile::Reason::tooLarge);
        const std::optional<int> count = unread ? std::optional<int>(0) : first.keptEntries;
        // No count is told apart from a count of zero: without one the text says only that what
        // could be read is kept. The empty case is tested first because the other branches read
        // the value.
        const QString readable = !count ? QStringLiteral("What could be read is kept. ")
            : *count == 0               ? QStringLiteral("Nothing of it could be read. ")
            : *count == 1               ? QStringLiteral("The one entry that could be read is kept. ")
                                        : QStringLiteral("The %1 entries that could be read are kept. ").arg(*count);
        // A file left in place is the person's own: where it is comes before what to check there.
        const QString why = first.reason ? whyText(*first.reason) : QString();
        const QString done = first.consequence.isEmpty() ? QString() : first.consequence + u' ';
        const QString check = QStringLiteral("Check %1.").arg(first.lookAfter);
        // A missing reason compares unequal here, so such a file goes on to the two branches
        // below.
        if (first.reason == UnreadableFile::Reason::notOpenedWithKey) {
            // Nothing of it was readable to check: what is left to say is where it is.
            notice.body = why + done
                + QStringLiteral("The old files were kept, not written over: %1.")
                      .arg(first.movedTo.isEmpty() ? shown(first.path) : setAside(first.movedTo));
        } else if (first.movedTo.isEmpty()) {
            notice.body = why
                + QStringLiteral("Ondi left the file as it is and won't change it: %1. ").arg(shown(first.path))
                + readable + done + check;
        } else {
            notice.body = why + readable + done + check
                + QStringLiteral(" The damaged file was kept, not written over: %1.").arg(setAside(first.movedTo));
        }
        notice.actionAccessibleName = QStringLiteral("Dismiss the notice about %1").arg(held);
    } else {
        // What was held and where to look are listed without repeats, but each file keeps its own
        // place: two files with the same lookAfter read as one thing lost, with two paths at the
        // end.
        QStringList held;
        QStringList places;
        QStringList kept;
        QString done;
        for (const DamagedFile &file : damaged) {
            if (!file.consequence.isEmpty())
                done += file.consequence + u' ';
            if (const QString what = heldText(file.lookAfter); !held.contains(what))
                held.append(what);
            if (!places.contains(file.lookAfter))
                places.append(file.lookAfter);
            kept.append(file.movedTo.isEmpty() ? shown(file.path) : setAside(file.movedTo));
        }
        // One item stands alone, two give "a and b", three give "a, b and c".
        const auto listed = [](const QStringList &items) {
            return items.size() < 2
                ? items.join(QString())
                : items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
        };
        notice.title = QStringLiteral("Ondi couldn't read %1").arg(listed(held));
        // Both texts go in with one arg call, which fills the markers in a single pass, so a "%2"
        // inside a name or path is left as it is.
        notice.body = QStringLiteral("What could be read is kept. ") + done
            + QStringLiteral("Check %1. None of the damaged files was written over: %2.")
                  .arg(listed(places), kept.join(QStringLiteral(", ")));
        notice.actionAccessibleName = QStringLiteral("Dismiss the notice about the damaged files");
    }
    return notice;
}

} // namespace

// A failing save hides the damaged files without forgetting them: the list is the caller's, so the
// next call without a failure and with the same list gives their notice.
std::optional<StorageNotice> StorageNotice::from(const std::optional<SaveFailure> &failure,
                                                 const QList<DamagedFile> &damaged)
{
    if (failure)
        return saveNotice(*failure);
    if (!damaged.isEmpty())
        return damagedNotice(damaged);
    return std::nullopt;
}

StorageBanner::StorageBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storageBanner"));
    QHBoxLayout *row = BannerStrip::row(this);
    m_icon = BannerStrip::addIcon(row, this, QStringLiteral("exclamationmark.triangle.fill"));
    const BannerStrip::Texts texts = BannerStrip::addTexts(row, this, QStringLiteral("storageBanner"));
    m_title = texts.title;
    m_body = texts.body;
    // A long path may not fit: the title wraps, and the folder can be selected and copied.
    m_title->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_action = new AccentPillButton(QString(), AppFont::geist(12, QFont::DemiBold), QMargins(12, 5, 12, 5), this);
    m_action->setObjectName(QStringLiteral("storageBannerAction"));
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    // The notice is read at the time of the click, so this one connection serves both kinds of
    // notice.
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        if (!m_notice)
            return;
        if (m_notice->action == StorageNotice::Action::retry)
            Q_EMIT retryRequested();
        else
            Q_EMIT acknowledged();
    });
    // Has to come last: it touches the icon, both labels and the button, which must all exist by
    // then. The strip starts folded.
    setNotice(std::nullopt);
}

void StorageBanner::setNotice(const std::optional<StorageNotice> &notice)
{
    m_notice = notice;
    const bool showing = notice.has_value();
    // Without a notice the labels hold no words: a label at no height is still read out by a screen reader.
    m_title->setText(showing ? notice->title : QString());
    m_body->setText(showing ? notice->body : QString());
    m_action->setText(showing ? notice->actionText : QString());
    m_action->setAccessibleName(showing ? notice->actionAccessibleName : QString());
    // The casts give the braced list a single element type, which the loop needs to compile.
    for (QWidget *part : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_title),
                          static_cast<QWidget *>(m_body), static_cast<QWidget *>(m_action)})
        part->setVisible(showing);
    BannerStrip::setFolded(this, !showing);
}

// Without a notice nothing is drawn, whatever size the strip still has.
void StorageBanner::paintEvent(QPaintEvent *)
{
    if (m_notice)
        BannerStrip::paint(this);
}

} // namespace quillstead
