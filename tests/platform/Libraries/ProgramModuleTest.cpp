#include "core/Services/Libraries/ProgramModule.h"
#include "platform/Pdf/PdfModule.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace quillstead;

TEST(ProgramModule, AModuleOfTheBuildOpensAndAMissingOneOrEntryIsNull)
{
    ASSERT_NE(PdfModule::get(), nullptr) << "the build's PDF module";
    EXPECT_EQ(ProgramModule::entry("quillstead_pdf", "quillstead_no_such_entry"), nullptr);
    EXPECT_EQ(ProgramModule::entry("quillstead_no_such_module", "quillstead_pdf_module"), nullptr);
    EXPECT_EQ(ProgramModule::entry("quillstead_no_such_module", "quillstead_pdf_module"), nullptr)
        << "asked again, still null";
}

TEST(ProgramModule, ThePdfModulesViewOfAFileThatDoesNotOpenIsAnEmptyChild)
{
    QWidget parent;
    PdfPageFacts facts{7, false};
    QWidget *view = PdfModule::get()->pageView(QStringLiteral("/nonexistent/report.pdf"), &parent, &facts);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &parent);
    EXPECT_EQ(facts.pageCount, 0);
    EXPECT_TRUE(facts.onePageAtATime);
}

// A thread that works on while the process ends (a write behind the chat store, sealing its text) may
// open a module after the statics made later than its own are gone: the registry of modules stays.
TEST(ProgramModule, OpensWhileTheProcessEnds)
{
    EXPECT_EXIT(
        {
            struct AtExit
            {
                ~AtExit() { std::_Exit(ProgramModule::entry("quillstead_pdf", "quillstead_pdf_module") ? 0 : 1); }
            };
            static AtExit atExit; // made before the registry, so it goes after it
            ProgramModule::entry("quillstead_no_such_module", "quillstead_no_such_entry");
            std::exit(2);
        },
        testing::ExitedWithCode(0), "");
}
