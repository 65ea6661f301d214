#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;

namespace quillstead {

// A spinner with the words of what it waits for: a turning mark alone says neither what is coming nor that
// anything is. The words are its label, named objectName + "Text"; the line is its accessible name.
class LoadingLine : public QWidget
{
    Q_OBJECT

public:
    LoadingLine(const QString &text, const QString &objectName, QWidget *parent = nullptr, int diameter = 12,
                const QFont &font = defaultFont());

    QLabel *label() const { return m_label; }

    static QFont defaultFont();

private:
    QLabel *m_label;
};

} // namespace quillstead
