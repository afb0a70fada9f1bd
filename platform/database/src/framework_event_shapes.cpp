#include <database/framework_events.h>

#include <string>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/model_objects.h>
#include <database/multi_parent_finder.h>
#include <globals/byte_array.h>

// Builds every event shape that register_framework_events() registers: the event
// class and its wrapper, which bring the small tables of those argument types (how
// their filter values compare, how their listeners are called) and their argument
// properties. The listener stores and everything else of the events machinery are
// built once, in the events library.
//
// A library that registers events of a new shape adds two lines here (or in a file
// of its own, like this one) and the same two, with `extern`, to the header that
// its users include; a shape already listed costs nothing more than its
// registration:
//     template class ternary_event<table const*, player const*, bool>;
//     template class wrapper<ternary_event<table const*, player const*, bool>>;
namespace events {

using vantorin::database::board;
using vantorin::database::cash_game;
using vantorin::database::cyclone_distributor;
using vantorin::database::match;
using vantorin::database::player;
using vantorin::database::table;
using vantorin::database::table_category;
using vantorin::database::tournament;

template class unary_event<cash_game*>;
template class wrapper<unary_event<cash_game*>>;
template class unary_event<cyclone_distributor*>;
template class wrapper<unary_event<cyclone_distributor*>>;
template class unary_event<board const*>;
template class wrapper<unary_event<board const*>>;

template class ternary_event<tournament*, int, std::string>;
template class wrapper<ternary_event<tournament*, int, std::string>>;
template class ternary_event<table_category*, int, std::string>;
template class wrapper<ternary_event<table_category*, int, std::string>>;
template class ternary_event<cash_game*, int, std::string>;
template class wrapper<ternary_event<cash_game*, int, std::string>>;
template class ternary_event<table*, int, std::string>;
template class wrapper<ternary_event<table*, int, std::string>>;
template class ternary_event<match*, unsigned, std::string>;
template class wrapper<ternary_event<match*, unsigned, std::string>>;
template class ternary_event<table*, player const*, unsigned>;
template class wrapper<ternary_event<table*, player const*, unsigned>>;

template class binary_event<table*, int>;
template class wrapper<binary_event<table*, int>>;
template class binary_event<match*, unsigned>;
template class wrapper<binary_event<match*, unsigned>>;
template class binary_event<std::string, globals::byte_array>;
template class wrapper<binary_event<std::string, globals::byte_array>>;
template class binary_event<void*, std::string>;
template class wrapper<binary_event<void*, std::string>>;

}  // namespace events
