#pragma once

#include "app/Main/MainAppView.h"

class QWidget;

namespace quillstead {

class UpdateService;

// The main window's pieces that live in their own areas: the tour's overlay and automatic start,
// the setup checklist's integrations check, the integrations sheet and the invite sheet.
MainWindowSlots mainWindowAreas();

// The update-required screen bound to the update service, for the root's overlay.
QWidget *boundUpdateRequiredView(UpdateService &updates);

} // namespace quillstead
