#pragma once

#include "app/Services/Diagnostics/SupportLinks.h"

#include <QDialog>

namespace quillstead {

// The About dialog: product name with its environment label, version and build, and the credits
// with the support mail and the web site's help, privacy and terms pages.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(const std::optional<QString> &supportEmail, QWidget *parent = nullptr);

    // "Support: <address>", a line break, then "Help center · Privacy · Terms"; each piece is a link
    // when its address can be made (the web pages need a web base). Without an address the support
    // line is left out.
    static QList<SupportLinks::TextRun> credits(const std::optional<QString> &supportEmail, const QString &webBase);

    // Shows the one dialog, raised, creating it on first use.
    static void present(QWidget *parent);
};

} // namespace quillstead
