#pragma once

// Chat sessions and messages: the values every part of the application passes around, stores and syncs.

#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Model/ChatSession.h"
