#include <protocol/accessor_base.h>

namespace protocol {

accessor_base::~accessor_base() = default;

}  // namespace protocol
