#pragma once

// The application's plugin maker: the real plugin of a tag where one exists, else the core stand-in
// (ActionPluginFactory::make). The interceptor, the chat's approvals and the shared PluginDispatch
// all make their plugins here, so a plugin registered below serves all three.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Plugins/ActionPluginFactory.h"

#include <memory>

namespace quillstead::ApplicationPlugins {

// A fresh plugin for `tag`, given services(); nullptr for a tag nothing serves.
std::unique_ptr<ActionPlugin> make(const QString &tag);

// The application's own: its appliers, contact resolver and local calendar, and whatever notification
// centre and helpers' jobs are registered when a plugin asks.
PluginServices services();

// Makes `make` the maker of PluginDispatch::shared() for the life of the process.
void installDispatch();

} // namespace quillstead::ApplicationPlugins
