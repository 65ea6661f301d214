#include "app/Chat/ChatStore.h"
#include "tests/support/TempFixtures.h"

namespace {

// The chat store's later saves land before a test's temporary folder is removed (a call of the store
// waits for them), not after, in a folder they would make again.
[[maybe_unused]] const bool registered = [] {
    quillstead::test::beforeScopedAppPathsEnd() = [] { quillstead::ChatStore::shared().root(); };
    return true;
}();

} // namespace
