/*
 * Runs bodies that throw or return through ObjCException::catching and checks what comes out.
 * Foreign exceptions arrive as ObjCExceptionError, described as type name and reason, while an
 * AudioEngineError keeps its type and text.
 */
#include "core/Services/Audio/ObjCException.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace quillstead;

namespace {
// Has no what(), so the description can offer only the type name and "(no reason)".
struct NotAnException
{
};
} // namespace

TEST(ObjCException, ForeignExceptionsBecomeBridgeErrorsAndOwnErrorsPassUnchanged)
{
    const struct
    {
        const char *name;
        std::function<void()> body;
        bool bridged;
        const char *description;
    } rows[] = {
        {"libraryException", [] { throw std::runtime_error("device busy"); }, true, "std::runtime_error: device busy"},
        {"emptyReason", [] { throw std::runtime_error(""); }, true, "std::runtime_error: (no reason)"},
        {"notAStdException", [] { throw NotAnException(); }, true,
         "(anonymous namespace)::NotAnException: (no reason)"},
        {"ownError", [] { throw AudioEngineError(QStringLiteral("start refused")); }, false, "start refused"},
    };
    for (const auto &row : rows) {
        try {
            ObjCException::catching(row.body);
            // Reached only if the exception was swallowed, which would otherwise let the row pass
            // unnoticed.
            ADD_FAILURE() << row.name << ": nothing thrown";
        } catch (const ObjCExceptionError &error) {
            EXPECT_TRUE(row.bridged) << row.name;
            EXPECT_EQ(error.description().toStdString(), row.description) << row.name;
        } catch (const AudioEngineError &error) {
            EXPECT_FALSE(row.bridged) << row.name;
            EXPECT_STREQ(error.what(), row.description) << row.name;
        }
    }
}

TEST(ObjCException, ReturnsTheValueUnchangedAlsoWhenAbsent)
{
    EXPECT_EQ(ObjCException::catching([] { return 7; }), 7);
    // An empty optional is an ordinary result here and must not be taken for a failure.
    EXPECT_EQ(ObjCException::catching([] { return std::optional<int>(); }), std::nullopt);
}
