#include <protocol/accessor_base.h>

#include "json_form.h"

namespace protocol {

// A list gone during a read (a temporary element, a popped record) is never put back.
accessor_base::~accessor_base() {
    json_form::forget(this);
}

}  // namespace protocol
