#pragma once

#include "core/Services/Http/HttpClient.h"

namespace quillstead {

// Answers that a provider's API never gives: what a network in the way (a captive portal, a filtering
// proxy) puts in their place. A write that gets one was not confirmed, whatever its status says.
namespace ForeignAnswer {

// A 2xx whose body is a web page (declared HTML, or markup where JSON belongs).
bool isPage(const HttpResponse &response);

} // namespace ForeignAnswer

} // namespace quillstead
