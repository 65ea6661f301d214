#pragma once

#include <QObject>
#include <QString>

namespace quillstead {

// The composer's text, apart from the chat view model so that typing notifies only the composer's
// observers, never those of the whole chat. Main thread only.
class ComposerState final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit ComposerState(QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    // Notifies after the change, and only when the text differs.
    void setText(const QString &text);

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};

} // namespace quillstead
