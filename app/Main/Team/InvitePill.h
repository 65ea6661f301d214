#pragma once

#include <QAbstractButton>

namespace quillstead {

// The capsule button of the invite panels: its title in white on the accent, or on muted2 while
// disabled. It is as wide as its title and insets and never stretches; its title is its accessible
// name.
class InvitePill : public QAbstractButton
{
    Q_OBJECT

public:
    explicit InvitePill(const QString &title, QWidget *parent = nullptr);

    // Title and disabled flag from the panel's state on each refresh.
    void setTitle(const QString &title);
    QColor fillColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace quillstead
