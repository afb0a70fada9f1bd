#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fuzz_support/reading.h>

// A work folder in memory for the targets that write files: /dev/shm where the
// machine has it, else the temporary folder. Made once per process and removed
// when the process ends normally, so an input costs no folder of its own and no
// disk.
namespace fuzz_support {

namespace detail {

class owned_folder {
public:
    explicit owned_folder(std::string const& name) {
        std::filesystem::path const base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / (name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            fail("no work folder could be made", pattern);
        }
        m_path = pattern;
    }
    ~owned_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    owned_folder(owned_folder const&) = delete;
    owned_folder& operator=(owned_folder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace detail

// The process's work folder; `name` names it on the first call.
inline std::filesystem::path const& memory_folder(std::string const& name) {
    static detail::owned_folder const folder(name);
    return folder.path();
}

// Removes everything inside `folder`, which stays.
inline void empty_folder(std::filesystem::path const& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
        entries.push_back(entry.path());
    }
    for (std::filesystem::path const& entry : entries) {
        std::filesystem::remove_all(entry, error);
        if (error) {
            fail("the work folder could not be emptied", entry.string());
        }
    }
}

}  // namespace fuzz_support
