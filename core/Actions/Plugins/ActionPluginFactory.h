#pragma once

// The plugins of the action tags, one fresh instance per call: the interceptor builds its registry
// from them, and each proposal pass takes an instance of its own. Until the plugins that reach the
// mail, calendar and messaging services exist, the factory gives stand-ins: proposal plugins teach
// their tag and propose with the core builders or the plans but refuse to run; the immediate ones
// refuse with a visible line, never with a silent success.

#include "core/Actions/Plugins/ActionPlugin.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace quillstead::ActionPluginFactory {

using Make = std::function<std::unique_ptr<ActionPlugin>(const QString &tag)>;
using Registry = std::vector<std::unique_ptr<ActionPlugin>>;

// The registry's tags: the direct sends, the contact memory's and every tag of the proposal pass but
// the picker's, in the order their immediate blocks run.
const QStringList &registryTags();
// The tags a reply must never execute directly: they need a draft the user approves.
const QStringList &directSendTags();

// A stand-in for one registry tag; nullptr for any other tag.
std::unique_ptr<ActionPlugin> make(const QString &tag);
// One plugin per registry tag, in registry order; tags `make` has nothing for are left out.
Registry registry(const Make &make = ActionPluginFactory::make);
// The fragments the action-tag prompt teaches, in registry order: every plugin's but the direct sends'.
QStringList promptFragments(const Registry &registry);

} // namespace quillstead::ActionPluginFactory
