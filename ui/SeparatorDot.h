#pragma once

#include <QWidget>

namespace quillstead {

// The small muted dot that stands between two items of a line of text.
class SeparatorDot : public QWidget
{
public:
    explicit SeparatorDot(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillstead
