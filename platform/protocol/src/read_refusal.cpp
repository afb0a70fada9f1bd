#include <protocol/read_refusal.h>

#include <utility>

namespace protocol {
namespace {

// A plain pointer: it needs no destructor, so objects destroyed at exit may still
// read (and find no watch).
thread_local read_refusal_watch* innermost_watch = nullptr;

}  // namespace

read_refusal_watch::read_refusal_watch() : m_outer(innermost_watch) {
    innermost_watch = this;
}

read_refusal_watch::~read_refusal_watch() {
    innermost_watch = m_outer;
}

read_refusal_watch* read_refusal_watch::innermost() {
    return innermost_watch;
}

std::string read_refusal_watch::describe() const {
    if (!has_refusal()) {
        return std::string();
    }
    if (m_wanted.empty()) {
        return m_member + " was refused";
    }
    return m_member + " takes " + m_wanted + ", not " + m_given;
}

void read_refusal_watch::note(std::string member, std::string wanted, std::string given) {
    if (has_refusal() || member.empty()) {
        return;
    }
    m_member = std::move(member);
    m_wanted = std::move(wanted);
    m_given = std::move(given);
}

}  // namespace protocol
