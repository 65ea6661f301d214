#pragma once

namespace quillstead {

// Creates the QApplication and the main window and runs the event loop; returns the exit code.
int runQuillstead(int argc, char **argv);

} // namespace quillstead
