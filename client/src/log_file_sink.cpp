#include "log_file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include <globals/write_all.h>

namespace client {
namespace {

constexpr int log_rotation_hour = 23;
constexpr int log_rotation_minute = 59;

std::tm local_date_of(spdlog::log_clock::time_point at) {
    std::time_t const seconds = spdlog::log_clock::to_time_t(at);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

std::string dated_log_name(std::string const& base_name, spdlog::log_clock::time_point at) {
    std::tm const date = local_date_of(at);
    return fmt::format("{}_{:04d}-{:02d}-{:02d}", base_name, date.tm_year + 1900, date.tm_mon + 1,
                       date.tm_mday);
}

// Each folder on the way to the file, as spdlog's file sinks make them; what cannot
// be made shows when the file is opened.
void make_log_folders(std::string const& file_name) {
    for (std::size_t slash = file_name.find('/', 1); slash != std::string::npos;
         slash = file_name.find('/', slash + 1)) {
        ::mkdir(file_name.substr(0, slash).c_str(), 0755);
    }
}

}  // namespace

log_file_sink::log_file_sink(std::string base_name, clock now)
    : m_base_name(std::move(base_name)), m_now(std::move(now)) {}

log_file_sink::~log_file_sink() {
    close();
}

void log_file_sink::sink_it_(spdlog::details::log_msg const& message) {
    if (m_file >= 0 && message.time >= m_rotation) {
        open(message.time);
    }
    if (!is_open()) {
        return;
    }
    spdlog::memory_buf_t formatted;
    formatter_->format(message, formatted);
    // One write(2) for the entry: with O_APPEND it lands whole at the file's end,
    // whoever else appends at the same time.
    if (!globals::write_all(m_file, std::string_view(formatted.data(), formatted.size()))) {
        int const error = errno;
        spdlog::throw_spdlog_ex("Failed writing to file " + m_file_name, error);
    }
}

bool log_file_sink::is_open() {
    if (m_file < 0 && !m_has_failed) {
        open(m_now());
    }
    return m_file >= 0;
}

// O_NONBLOCK keeps the open from waiting for a FIFO's reader (it fails with ENXIO
// then); it is cleared once the file is known to be a regular one.
void log_file_sink::open(spdlog::log_clock::time_point date) {
    close();
    m_file_name = dated_log_name(m_base_name, date);
    m_rotation = next_rotation();
    make_log_folders(m_file_name);
    int const file =
        ::open(m_file_name.c_str(),
               O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (file < 0) {
        int const error = errno;
        refuse(error == ENXIO ? "not a regular file" : std::generic_category().message(error));
        return;
    }
    struct stat status {};
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(file);
        refuse("not a regular file");
        return;
    }
    ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
    m_file = file;
}

void log_file_sink::refuse(std::string const& reason) {
    m_has_failed = true;
    std::cerr << "Log initialization failed: Failed opening file " << m_file_name
              << " for writing: " << reason << std::endl;
}

void log_file_sink::close() {
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
}

// The next 23:59 after now, local time.
spdlog::log_clock::time_point log_file_sink::next_rotation() const {
    spdlog::log_clock::time_point const now = m_now();
    std::tm date = local_date_of(now);
    date.tm_hour = log_rotation_hour;
    date.tm_min = log_rotation_minute;
    date.tm_sec = 0;
    auto const rotation = spdlog::log_clock::from_time_t(std::mktime(&date));
    return rotation > now ? rotation : rotation + std::chrono::hours(24);
}

}  // namespace client
