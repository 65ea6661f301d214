#include "tests/support/RunAllTests.h"
#include "ui/AppAppearance.h"

#include <QApplication>
#include <gtest/gtest.h>

// View tests run offscreen in the application's own appearance (fonts, style, light palette). The
// accessibility tests' script asks for the X11 platform instead (its windows must be on the bus).
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QUILLSTEAD_TEST_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillstead"));
    QApplication::setApplicationName(QStringLiteral("QuillsteadTests"));
    quillstead::AppAppearance::install();
    ::testing::InitGoogleTest(&argc, argv);
    return quillstead::test::runAllTestsThenSettle();
}
