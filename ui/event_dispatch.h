// The boundary between the event loop and the handlers: no exception gets past it.
#pragma once

#include <functional>

#include "ui/window_ops.h"

namespace flintwise {

// Runs one handler; a failure that leaves it is shown in the default error dialog with its text.
void dispatch_event(WindowOps& ops, const std::function<void()>& handler);

}  // namespace flintwise
