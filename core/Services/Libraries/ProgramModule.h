#pragma once

namespace quillstead::ProgramModule {

// A part of this program built as a module of its own (modules/), opened on first use so that the
// libraries only it needs are not loaded at every start. Looked for beside the program, then in the
// build's module folder. The module's entry point `symbol`; null, logged once per module, when the
// module or the entry is missing. Opened once and never closed; safe from any thread.
void *entry(const char *module, const char *symbol);

// The module's table: its entry point is a function of no arguments that returns it.
template <typename Table>
const Table *table(const char *module, const char *symbol)
{
    using Make = const Table *();
    auto *make = reinterpret_cast<Make *>(entry(module, symbol));
    return make ? make() : nullptr;
}

} // namespace quillstead::ProgramModule
