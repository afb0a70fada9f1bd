/*
 * Turns a director's name into three callable functions from its shared library. The name is
 * checked first, because the file name and the exported symbols are built from it; then the
 * library is opened and each symbol looked up, and a failure at any step throws
 * globals::exception. A library that has all three stays open, since the returned pointers lead
 * into it.
 */
#include <session/director_binding.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

#include <globals/exception.h>
#include <globals/outside_text.h>

namespace session {
namespace {

bool is_director_name(std::string const& director) {
    // A slash, dot or space would change the path or the symbol built from the name, so it is
    // refused. Taking unsigned char keeps isalnum within its defined range.
    return !director.empty() && director.size() <= 64 &&
           std::all_of(director.begin(), director.end(), [](unsigned char letter) {
               return std::isalnum(letter) != 0 || letter == '_';
           });
}

// The function of that name in the library; dlsym returns an object pointer, which
// POSIX lets a function pointer be converted from.
template <typename Function>
Function find_function(void* library, std::string const& path, std::string const& symbol) {
    dlerror();
    void* const found = dlsym(library, symbol.c_str());
    if (found == nullptr) {
        dlclose(library);
        throw globals::exception("Director library " + globals::escaped_text(path) +
                                 " has no function " + symbol);
    }
    return reinterpret_cast<Function>(found);
}

}  // namespace

std::string bind_symbol(std::string const& director) {
    return director + "_bind";
}

std::string unbind_symbol(std::string const& director) {
    return director + "_unbind";
}

std::string make_slave_symbol(std::string const& director) {
    return director + "_make_slave";
}

director_binding load_director(std::string const& director, std::string const& folder) {
    if (!is_director_name(director)) {
        throw globals::exception("No director name - " + globals::quoted_text(director));
    }
    std::string const file = "lib" + director + ".so";
    // Folder "libs" and director "poker" give libs/libpoker.so; an empty folder gives a bare file
    // name, which the loader looks for on its own search path.
    std::string const path = folder.empty() ? file : folder + "/" + file;
    dlerror();
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_GLOBAL
    // offers the library's symbols to those loaded later.
    void* const library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
        char const* const reason = dlerror();
        // The loader's reason names the path again.
        throw globals::exception(
            "Cannot load director library " + globals::escaped_text(path) + ": " +
            globals::escaped_text(reason != nullptr ? reason : "unknown reason"));
    }
    director_binding found;
    found.name = director;
    found.bind = find_function<bind_function>(library, path, bind_symbol(director));
    found.unbind = find_function<unbind_function>(library, path, unbind_symbol(director));
    found.make_slave =
        find_function<make_slave_function>(library, path, make_slave_symbol(director));
    return found;
}

}  // namespace session
