#pragma once

#include <QWidget>

#include <functional>

namespace quillstead {

// The capsule "Invite team" button of the conversation and helpers headers.
QWidget *makeInviteHeaderButton(std::function<void()> onInvite, QWidget *parent);

} // namespace quillstead
