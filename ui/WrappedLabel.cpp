#include "ui/WrappedLabel.h"

#include "ui/StaleMeasurements.h"

#include <QEvent>

namespace quillstead {

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

int WrappedLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    // QLabel has no hook for a new text: the text asked about is compared instead.
    if (m_measured != text() || m_measuredFormat != textFormat()) {
        m_heights.clear();
        m_measured = text();
        m_measuredFormat = textFormat();
    }
    return m_heights.at(width, [&] { return QLabel::heightForWidth(width); });
}

void WrappedLabel::changeEvent(QEvent *event)
{
    if (makesLabelMeasurementsStale(event))
        m_heights.clear();
    QLabel::changeEvent(event);
}

} // namespace quillstead
