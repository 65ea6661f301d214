#pragma once

#include <QString>

namespace quillstead::SymbolAccessibility {

// The text without the symbol font's code points (the private-use area), trimmed: what a person
// would hear of it. Empty when it held nothing but symbols.
QString spokenText(const QString &text);

// Makes labels that show symbols read as a person hears them: a label of symbols alone is
// decorative (no name, not reported as text), one with words is read by its words. Idempotent.
void install();

} // namespace quillstead::SymbolAccessibility
