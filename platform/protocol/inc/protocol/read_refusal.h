#pragma once

#include <string>

namespace protocol {

// Learns, while it lives, why a read of outside JSON on this thread was refused
// (serializer::deserialize): the first value the read could not take, named by its
// path from the object read ("seats[1].bet", "values[0]"), with what its property
// takes and the JSON it was given. A value that was taken but whose property refused
// it is named without the two. Watches nest: the innermost one learns.
//
// Ask it only after a refused read; a read that succeeds may leave what a read
// inside it gave up on.
class read_refusal_watch {
public:
    read_refusal_watch();
    ~read_refusal_watch();
    read_refusal_watch(read_refusal_watch const&) = delete;
    read_refusal_watch& operator=(read_refusal_watch const&) = delete;

    // The innermost watch of this thread; null when none lives.
    static read_refusal_watch* innermost();

    bool has_refusal() const { return !m_member.empty(); }
    std::string const& member() const { return m_member; }
    // What the member takes, as "a whole number from 0 to 4294967295"; "" when the
    // value was taken and its property refused it.
    std::string const& wanted() const { return m_wanted; }
    // The value given, as compact JSON escaped as globals::escaped_text escapes outside
    // text: at most 64 bytes of it, cut between characters, and "..." beyond.
    std::string const& given() const { return m_given; }
    // "<member> takes <wanted>, not <given>", or "<member> was refused"; "" when
    // nothing was learnt.
    std::string describe() const;
    // Keeps the first refusal told.
    void note(std::string member, std::string wanted, std::string given);

private:
    read_refusal_watch* m_outer;
    std::string m_member;
    std::string m_wanted;
    std::string m_given;
};

}  // namespace protocol
