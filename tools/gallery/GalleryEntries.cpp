/*
 * Fills a GalleryRegistry by calling the areas' registration functions one after another. The
 * registry keeps entries in the order they are added, so the order of the calls here is the order
 * in which entries() gives the areas.
 */
#include "tools/gallery/GalleryRegistry.h"

namespace quillstead::gallery {

// add() appends without looking for duplicates, so call this once for each registry. A new area
// needs its call here as well as its declaration in the header.
void registerAllViews(GalleryRegistry &registry)
{
    registerDesignViews(registry);
    registerComposerViews(registry);
    registerThreadViews(registry);
    registerMessageTextViews(registry);
    registerTourViews(registry);
    registerTeamViews(registry);
    registerMainWindowViews(registry);
    registerScheduleCardViews(registry);
    registerMailCardViews(registry);
    registerApprovalCardViews(registry);
    registerIntegrationCardViews(registry);
    registerHudViews(registry);
    registerSkillsViews(registry);
    registerCatchupViews(registry);
    registerHelpersViews(registry);
    registerRemindersViews(registry);
    registerTasksViews(registry);
    registerGettingToKnowYouViews(registry);
    registerSettingsViews(registry);
    registerSettingsVaultViews(registry);
    registerOnboardingViews(registry);
    registerOnboardingPermissionViews(registry);
    registerOnboardingVoiceViews(registry);
    registerOnboardingWaitViews(registry);
    registerSettingsVoiceViews(registry);
    registerSettingsMemoryViews(registry);
    registerSidebarViews(registry);
}

} // namespace quillstead::gallery
