#include "app/Main/StorageBanner.h"

#include "app/Main/BannerStrip.h"
#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "ui/DesignTokens.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

namespace {

const QString kept = QStringLiteral("What you see stays while Ondi is open, and is saved as soon as it can "
                                    "write again: it tries by itself.");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString whyText(UnreadableFile::Reason reason)
{
    switch (reason) {
    case UnreadableFile::Reason::cannotOpen:
        return QStringLiteral("It cannot be opened. ");
    case UnreadableFile::Reason::tooLarge:
        return QStringLiteral("It is too large to read. ");
    case UnreadableFile::Reason::tooManyItems:
        return QStringLiteral("It holds more entries than are read; the first ones are. ");
    case UnreadableFile::Reason::notText:
        return QStringLiteral("Part of it is not text: it may have been zeroed or garbled. ");
    case UnreadableFile::Reason::notUtf8:
        return QStringLiteral("Part of it is not UTF-8 text, so some characters could not be read. ");
    case UnreadableFile::Reason::truncated:
        return QStringLiteral("It ends in the middle of an entry, as if cut short. ");
    case UnreadableFile::Reason::notThisFormat:
        return QStringLiteral("It is not in the format it should be. ");
    }
    return QString();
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

StorageNotice damagedNotice(const QList<DamagedFile> &damaged)
{
    StorageNotice notice;
    notice.action = StorageNotice::Action::acknowledge;
    notice.actionText = QStringLiteral("OK");
    const DamagedFile &first = damaged.first();
    if (damaged.size() == 1) {
        const QString name = QFileInfo(first.path).fileName();
        notice.title = QStringLiteral("Ondi couldn't read %1").arg(name);
        const std::optional<int> count = first.keptEntries;
        const QString readable = !count ? QStringLiteral("What could be read of it is kept. ")
            : *count == 0               ? QStringLiteral("Nothing in it could be read. ")
            : *count == 1               ? QStringLiteral("The one entry that could be read is kept. ")
                                        : QStringLiteral("The %1 entries that could be read are kept. ").arg(*count);
        const QString where = first.movedTo.isEmpty()
            ? QStringLiteral("It was left as it is at %1, and nothing is written over it. ").arg(shown(first.path))
            : QStringLiteral("The damaged file was moved aside to %1, not written over. ").arg(shown(first.movedTo));
        notice.body = (first.reason ? whyText(*first.reason) : QString()) + where + readable
            + QStringLiteral("Check %1.").arg(first.lookAfter);
        notice.actionAccessibleName = QStringLiteral("Dismiss the notice about %1").arg(name);
    } else {
        notice.title = QStringLiteral("Ondi couldn't read %1 of its files").arg(damaged.size());
        QStringList names;
        QStringList places;
        for (const DamagedFile &file : damaged) {
            names.append(QFileInfo(file.path).fileName());
            if (!places.contains(file.lookAfter))
                places.append(file.lookAfter);
        }
        notice.body = QStringLiteral("%1 could not be read. None of them was written over (each damaged one is beside "
                                     "where it was, its name ending in \".damaged-\" and the time), and what could "
                                     "be read of them is kept. Check %2.")
                          .arg(names.join(QStringLiteral(", ")), places.join(QStringLiteral(" and ")));
        notice.actionAccessibleName = QStringLiteral("Dismiss the notice about the damaged files");
    }
    return notice;
}

} // namespace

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
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        if (!m_notice)
            return;
        if (m_notice->action == StorageNotice::Action::retry)
            Q_EMIT retryRequested();
        else
            Q_EMIT acknowledged();
    });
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
    for (QWidget *part : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_title),
                          static_cast<QWidget *>(m_body), static_cast<QWidget *>(m_action)})
        part->setVisible(showing);
    BannerStrip::setFolded(this, !showing);
}

void StorageBanner::paintEvent(QPaintEvent *)
{
    if (m_notice)
        BannerStrip::paint(this);
}

} // namespace quillstead
