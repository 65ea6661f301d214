#pragma once

#include "core/Chat/Model/ChatWireEnums.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace quillstead {

// A person's circular avatar (initials on a warm gradient from the name) or the assistant's brand
// mark, with an optional channel badge reaching past the circle's lower right edge. The widget is
// 1.2 × size square so the badge has room.
class AvatarView : public QWidget
{
    Q_OBJECT

public:
    AvatarView(const QString &name, std::optional<ThreadChannel> channel, qreal size, bool isAssistant,
               QColor badgeRingColor, QWidget *parent = nullptr);

    // The first letters of the first two space-separated words, upper-cased; empty when there are none (the
    // disc then shows a person's silhouette).
    static QString initials(const QString &name);
    // 20 … 79 degrees from an 8-bit hash of the name's code points.
    static int hue(const QString &name);
    // Where the badge sits for an avatar of this size.
    static QRectF badgeRect(qreal size);

    bool showsBadge() const { return m_badge != nullptr; }
    QWidget *badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What paint draws for a person, made once: the name and the size never change.
    QString m_initials;
    QFont m_initialsFont;
    int m_hue = 0;
    qreal m_size;
    bool m_isAssistant;
    QColor m_ring;
    QWidget *m_badge = nullptr;
};

} // namespace quillstead
