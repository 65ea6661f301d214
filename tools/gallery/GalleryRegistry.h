#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace quillstead::gallery {

// One rendered state of one view.
struct GalleryEntry
{
    QString view;  // file-name safe: "mail-thread"
    QString state; // "loading", "live", "long-text", "narrow" ...
    int width = 360;
    std::function<std::unique_ptr<QWidget>()> make;

    QString name() const { return view + u'-' + state; }
};

// Every view the gallery renders. Each area adds its entries from one function listed in
// registerAllViews (GalleryEntries.cpp).
class GalleryRegistry
{
public:
    void add(QString view, QString state, int width, std::function<std::unique_ptr<QWidget>()> make);
    const std::vector<GalleryEntry> &entries() const { return m_entries; }

private:
    std::vector<GalleryEntry> m_entries;
};

// The areas' registration functions, one line each.
void registerAllViews(GalleryRegistry &registry);

void registerDesignViews(GalleryRegistry &registry);
void registerComposerViews(GalleryRegistry &registry);
void registerThreadViews(GalleryRegistry &registry);
void registerMessageTextViews(GalleryRegistry &registry);
void registerTourViews(GalleryRegistry &registry);
void registerTeamViews(GalleryRegistry &registry);
void registerMainWindowViews(GalleryRegistry &registry);
void registerScheduleCardViews(GalleryRegistry &registry);
void registerMailCardViews(GalleryRegistry &registry);
void registerApprovalCardViews(GalleryRegistry &registry);
void registerIntegrationCardViews(GalleryRegistry &registry);
void registerHudViews(GalleryRegistry &registry);
void registerSkillsViews(GalleryRegistry &registry);
void registerCatchupViews(GalleryRegistry &registry);
void registerHelpersViews(GalleryRegistry &registry);
void registerRemindersViews(GalleryRegistry &registry);
void registerTasksViews(GalleryRegistry &registry);
void registerOnboardingPermissionViews(GalleryRegistry &registry);
void registerGettingToKnowYouViews(GalleryRegistry &registry);
void registerSettingsViews(GalleryRegistry &registry);
void registerSettingsVaultViews(GalleryRegistry &registry);
void registerOnboardingViews(GalleryRegistry &registry);
void registerOnboardingVoiceViews(GalleryRegistry &registry);
void registerOnboardingWaitViews(GalleryRegistry &registry);
void registerSettingsVoiceViews(GalleryRegistry &registry);
void registerSettingsMemoryViews(GalleryRegistry &registry);
void registerSidebarViews(GalleryRegistry &registry);

// The view on a paper ground with a margin, so every image has the same surroundings.
std::unique_ptr<QWidget> framed(QWidget *view);

// Lays a widget out at the entry's width and its height for that width, shows it offscreen and lets
// queued work (fixture loads, layout) settle; scroll areas free to grow get their content's height.
// Animations end or are held at one point, so that every run draws the same picture.
void settle(QWidget &widget, int width);

} // namespace quillstead::gallery
