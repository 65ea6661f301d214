/*
 * Stores the composer text behind an equality check, which ends the echo of a two-way binding.
 */
#include "app/Chat/ComposerState.h"

namespace quillstead {

ComposerState::ComposerState(QObject *parent)
    : QObject(parent)
{
}

void ComposerState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

} // namespace quillstead
