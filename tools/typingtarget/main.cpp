// A small window of another process for the dictation tests under a virtual X server: a few lines of
// text, a filled password field and a message field holding "Hi Ana, ". It tells its driver what it shows
// on standard output, one JSON array a line:
//   ["window", <X11 window id>]   once shown
//   ["field", <text>]             the message field's text, whenever it changes
//   ["active", <true|false>]      whether one of its windows has the keyboard, whenever that changes
//   ["password", <length>]        the password field's length, whenever it changes
// and takes commands on standard input, one a line: "focus" (activate the window and give the
// message field the focus anew, so an accessibility listener that came late hears of it), "password"
// (the same for the password field) and "quit".

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void tell(const QJsonArray &line)
{
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TypingTarget"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Trip to Lisbon \u2014 Notes"));
    auto *layout = new QVBoxLayout(&window); // parent: window
    for (const char *line : {"Trip to Lisbon",
                             "The flights land at nine on Thursday morning, so the first meeting with the venue "
                             "team can start at eleven.",
                             "Bring the printed contracts and the spare projector cable; the hotel has neither.",
                             "Dinner is booked for eight at the place by the river."}) {
        auto *label = new QLabel(QString::fromUtf8(line), &window); // parent: window
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto *password = new QLineEdit(&window); // parent: window
    password->setAccessibleName(QStringLiteral("Password"));
    password->setEchoMode(QLineEdit::Password);
    password->setText(QStringLiteral("hunter2"));
    layout->addWidget(password);
    auto *field = new QLineEdit(QStringLiteral("Hi Ana, "), &window); // parent: window
    field->setAccessibleName(QStringLiteral("Message"));
    layout->addWidget(field);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString &text) {
        tell({QStringLiteral("field"), text});
    });

    // Under Wayland no other program can ask who has the keyboard: the window says so itself.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [](QWindow *focused) {
        tell({QStringLiteral("active"), focused != nullptr});
    });

    QObject::connect(password, &QLineEdit::textChanged, [](const QString &text) {
        tell({QStringLiteral("password"), int(text.size())});
    });
    const auto focusField = [&window, field, password] {
        window.activateWindow();
        password->setFocus();
        field->setFocus();
    };
    const auto focusPassword = [&window, field, password] {
        window.activateWindow();
        field->setFocus();
        password->setFocus();
    };
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&commands, focusField, focusPassword] {
        char buffer[256];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            // The driver is gone.
            commands.setEnabled(false);
            QApplication::quit();
            return;
        }
        const QByteArray text(buffer, int(read));
        if (text.contains("quit"))
            QApplication::quit();
        else if (text.contains("password"))
            focusPassword();
        else if (text.contains("focus"))
            focusField();
    });

    window.resize(420, 300);
    window.show();
    focusField();
    tell({QStringLiteral("window"), QString::number(window.winId())});
    return application.exec();
}
