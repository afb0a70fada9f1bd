#pragma once

#include <string>

namespace vantorin::controller {
class slave;
}

// How the session binds a game's director library. A director exports three plain
// functions with C linkage, named after its library (here "holdem_director"):
//
//   void holdem_director_bind() noexcept;    // its manager::create()
//   void holdem_director_unbind() noexcept;  // its manager::destroy()
//   vantorin::controller::slave* holdem_director_make_slave(void* connection,
//                                                           char const* slave_name) noexcept;
//
// The slave factory builds the director's table slave on the connection (a token
// the session owns, never null) with that name, "" and an empty client_info, and
// returns it, or null when it makes none; the session deletes it. Declare them with
// SESSION_DIRECTOR_FUNCTIONS(holdem_director) and define them in the director.
//
// The client loads "lib<director>.so" and finds the functions with dlsym
// (load_director); a test that links the director takes them directly
// (SESSION_LINKED_DIRECTOR). No C++ name is ever looked up.
namespace session {

using bind_function = void (*)();
using unbind_function = void (*)();
using make_slave_function = vantorin::controller::slave* (*)(void* connection,
                                                             char const* slave_name);

struct director_binding {
    std::string name;
    bind_function bind = nullptr;
    unbind_function unbind = nullptr;
    make_slave_function make_slave = nullptr;
};

// The names the functions of a director are exported under.
std::string bind_symbol(std::string const& director);
std::string unbind_symbol(std::string const& director);
std::string make_slave_symbol(std::string const& director);

// Loads "lib<director>.so" from the folder (the loader's search path when empty)
// with RTLD_NOW | RTLD_GLOBAL and finds its three functions. A director name of
// other characters than letters, digits and '_', a library that does not load and
// a function it lacks each throw globals::exception saying which; a library missing
// a function is closed again. A loaded director stays loaded until the process ends:
// the events it registered live as long.
director_binding load_director(std::string const& director, std::string const& folder = "");

}  // namespace session

#define SESSION_DIRECTOR_FUNCTIONS(director)                                        \
    extern "C" void director##_bind() noexcept;                                     \
    extern "C" void director##_unbind() noexcept;                                   \
    extern "C" vantorin::controller::slave* director##_make_slave(void* connection, \
                                                                  char const* slave_name) noexcept

#define SESSION_LINKED_DIRECTOR(director)                                       \
    ::session::director_binding {                                               \
#director, &director##_bind, &director##_unbind, &director##_make_slave \
    }
