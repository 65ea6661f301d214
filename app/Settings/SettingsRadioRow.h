#pragma once

#include <QAbstractButton>

class QLabel;

namespace quillstead {

// One choice of a single-choice list: the radio symbol, the name over a mono subtitle, and blank
// space to the right; a click anywhere on the row is the choice. It reads as a radio button, but a
// click does not check it: the owner says which row is selected, so a click on the selected row
// chooses it again.
class SettingsRadioRow final : public QAbstractButton
{
    Q_OBJECT
public:
    SettingsRadioRow(bool selected, const QString &name, const QString &subtitle, QWidget *parent = nullptr);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    QString name() const { return text(); }
    QString subtitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void nextCheckState() override;
    // Its labels draw the row.
    void paintEvent(QPaintEvent *) override { }

private:
    void restyle();

    QLabel *m_symbol;
    QLabel *m_subtitle;
};

} // namespace quillstead
