#include "app/Settings/Panels/DictationPanelCopy.h"

#include "app/Services/Account/DictationVocabulary.h"

namespace quillstead::DictationPanelCopy {

QString vocabularyFootnote()
{
    return QStringLiteral("Up to %1 terms, %2 characters each. Synced across your computers.")
        .arg(DictationVocabulary::countLimit)
        .arg(DictationVocabulary::termLimit);
}

QString speechModelFootnote(bool acceleratorAvailable, bool slowHardwareDowngraded)
{
    if (!acceleratorAvailable)
        return QStringLiteral("Automatic uses Fastest on this computer: it has no speech accelerator, so the full "
                              "model would be too slow.");
    if (slowHardwareDowngraded)
        return QStringLiteral("Automatic switched this computer to Fastest after several dictations took longer than "
                              "you spoke. Choose Most accurate to switch back.");
    return QStringLiteral("Automatic uses Most accurate on this computer, and switches to Fastest by itself if "
                          "dictation turns out too slow.");
}

} // namespace quillstead::DictationPanelCopy
