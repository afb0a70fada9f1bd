#include <events/wrapper.h>

#include <string>

#include <globals/byte_array.h>

// The argument properties of the plain types that most events share, built here
// once instead of in every library that makes events with such arguments.
namespace events::detail {

template void add_argument_property(base_event&, std::string const&, argument<bool>&);
template void add_argument_property(base_event&, std::string const&, argument<int>&);
template void add_argument_property(base_event&, std::string const&, argument<unsigned>&);
template void add_argument_property(base_event&, std::string const&, argument<std::string>&);
template void add_argument_property(base_event&, std::string const&,
                                    argument<globals::byte_array>&);

}  // namespace events::detail
