// The boundary between the event loop and the handlers: no exception gets past it.
#include "ui/event_dispatch.h"

#include <exception>
#include <new>

namespace flintwise {

void dispatch_event(WindowOps& ops, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ops.ShowErrorDialog("Out of memory.");
    } catch (const std::exception& e) {
        ops.ShowErrorDialog(e.what());
    } catch (...) {
        ops.ShowErrorDialog("Unknown error.");
    }
}

}  // namespace flintwise
