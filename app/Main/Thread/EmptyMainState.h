#pragma once

#include "app/Services/Account/GlobalKeysState.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace quillstead {

// What fills a conversation that has no messages: a brand tile, a greeting for the thread (the
// assistant's own thread is greeted differently) and four hint cards, the third naming the
// assistant hot key. Nothing in it takes clicks.
class EmptyMainState : public QWidget
{
    Q_OBJECT

public:
    struct Greeting
    {
        QString title;
        QString body;
    };
    struct Hint
    {
        QString eyebrow; // shown in capitals
        QString body;
    };

    static Greeting greetingFor(const QString &threadId);
    // The third tells the person to hold the assistant key, or, where it never reaches Ondi, says so
    // and what to do; the fourth names the connected integrations, or says where to connect one.
    static QList<Hint> hints(const QString &assistantKeyLabel, KeyReach reach,
                             const std::optional<QStringList> &connected);
    // The built-in integrations whose last status read was connected, in the client's order.
    static std::optional<QStringList> connectedNow();

    EmptyMainState(QString assistantKeyLabel, QString threadId, QWidget *parent = nullptr);

    void setAssistantKeyLabel(const QString &label);
    void setAssistantKeyReaches(KeyReach reach);
    void setThreadId(const QString &threadId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    QString m_assistantKeyLabel;
    KeyReach m_assistantKeyReach = KeyReach::reaches;
    QString m_threadId;
    QLabel *m_title;
    QLabel *m_body;
    QList<QLabel *> m_hintBodies;
};

} // namespace quillstead
