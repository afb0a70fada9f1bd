#include "cross_library.h"

namespace cross_library {

bool notify_as_typed(events::base_event* event) {
    auto* const typed = dynamic_cast<event_tests::event3*>(event);
    if (typed == nullptr) {
        return false;
    }
    typed->notify();
    return true;
}

}  // namespace cross_library
