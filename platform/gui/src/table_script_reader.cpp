/*
 * Turns one line of script text into a script_line, or hands refuse a message that quotes or names
 * the part at fault. read_script_line wraps the line in a tokens cursor, takes the verb, and lets
 * that verb's branch pull its parts from the same cursor, strictly left to right. Parts that hold
 * a colon are split again by read_product and read_seat. A blank line has no verb and is refused,
 * so is_passed_over has to sort out blank lines and # lines beforehand. find_game_type stands
 * apart: it looks up a product and game type id pair in a fixed table, since the reader checks
 * only the range of the id.
 */
#include <gui/table_script.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <database/options.h>
#include <globals/outside_text.h>

#include "script_refusal.h"

namespace frontend::gui {
namespace {

constexpr std::uint64_t largest_id = std::numeric_limits<std::uint32_t>::max();

using detail::refuse;
using globals::quoted_text;

// A line holds no line end: a CR ends the line as an LF does.
bool is_blank(char letter) {
    // Neither byte occurs inside a multi-byte UTF-8 character, so splitting at them byte by byte
    // cannot cut a character in two.
    return letter == ' ' || letter == '\t';
}

// Unicode's space separators but the ASCII space: they look like a space, yet part
// no words. Pasted from a document or typed on some keyboards, one makes two words one.
bool is_space_like(char32_t code) {
    return code == 0x00A0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) ||
           code == 0x202F || code == 0x205F || code == 0x3000;
}

// The ones met most are named; the rest are told by their code point.
char const* name_of_space(char32_t code) {
    switch (code) {
        case 0x00A0:
            return "a no-break space";
        case 0x202F:
            return "a narrow no-break space";
        case 0x3000:
            return "an ideographic space";
        default:
            return "a space character";
    }
}

// Refuses a word that holds a character that looks like a space, naming the first.
void refuse_space_like(std::string const& word) {
    std::string_view rest = word;
    while (!rest.empty()) {
        std::optional<globals::utf8_character> const character =
            globals::first_utf8_character(rest);
        if (character && is_space_like(character->code)) {
            refuse(fmt::format("{} (U+{:04X}) stands between the words of {}",
                               name_of_space(character->code),
                               static_cast<std::uint32_t>(character->code), quoted_text(word)));
        }
        // Bytes that decode to no character are stepped over one at a time, so the loop goes on
        // and still finds a space further along.
        rest.remove_prefix(character ? character->length : 1);
    }
}

// Walks a line token by token; tokens are separated by blanks.
class tokens {
public:
    explicit tokens(std::string const& line) : m_line(line) {}

    // The next token, or "" at the end of the line.
    std::string next() {
        skip_blanks();
        std::size_t const start = m_position;
        while (m_position < m_line.size() && !is_blank(m_line[m_position])) {
            ++m_position;
        }
        // At the end of the line start equals the size, which substr accepts, giving the "" that
        // callers take as the end.
        std::string token = m_line.substr(start, m_position - start);
        refuse_space_like(token);
        return token;
    }

    // For a part that must be there: `what` names it in the message, as in "no table id".
    std::string required(char const* what) {
        std::string token = next();
        if (token.empty()) {
            refuse(fmt::format("no {}", what));
        }
        return token;
    }

    // The rest of the line without its outer blanks.
    std::string rest() {
        // Unlike next(), this does not look for space-like characters, because JSON strings may
        // hold them as ordinary text.
        skip_blanks();
        std::size_t end = m_line.size();
        while (end > m_position && is_blank(m_line[end - 1])) {
            --end;
        }
        std::string const text = m_line.substr(m_position, end - m_position);
        // The cursor also passes the trailing blanks, so a later next() returns "".
        m_position = m_line.size();
        return text;
    }

    void finish() {
        std::string const surplus = next();
        if (!surplus.empty()) {
            refuse("more than the line takes: " + quoted_text(surplus));
        }
    }

private:
    void skip_blanks() {
        while (m_position < m_line.size() && is_blank(m_line[m_position])) {
            ++m_position;
        }
    }

    // Held by reference, so the string must outlive the cursor and stay unchanged meanwhile.
    std::string const& m_line;
    std::size_t m_position = 0;
};

// Decimal digits only, from `lowest` to `highest`.
unsigned read_number(std::string const& token, std::uint64_t lowest, std::uint64_t highest,
                     char const* what) {
    // Parsed in 64 bits so that a value just past the range is seen rather than wrapped:
    // 4294967296 parses, then fails against largest_id. Anything beyond 64 bits comes back as an
    // error from from_chars.
    std::uint64_t value = 0;
    char const* const end = token.data() + token.size();
    auto const [stop, error] = std::from_chars(token.data(), end, value);
    // from_chars stops quietly at the first character it cannot use, so "12x" would read as 12
    // without the check that stop reached the end. Leading zeros pass: "007" is 7.
    if (token.empty() || token.front() < '0' || token.front() > '9' || error != std::errc() ||
        stop != end || value < lowest || value > highest) {
        refuse(fmt::format("{} {} is not a number from {} to {}", what, quoted_text(token), lowest,
                           highest));
    }
    // The cast loses nothing as long as callers keep `highest` within unsigned, as largest_id does
    // for ids.
    return static_cast<unsigned>(value);
}

unsigned read_id(std::string const& token, char const* what) {
    return read_number(token, 1, largest_id, what);
}

double read_balance(std::string const& token) {
    double value = 0.0;
    char const* const end = token.data() + token.size();
    auto const [stop, error] = std::from_chars(token.data(), end, value);
    // from_chars accepts "inf" and "nan", hence the test for a finite value. Negative amounts and
    // exponents such as "1e3" pass; a leading plus does not.
    if (token.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        refuse("balance " + quoted_text(token) + " is not a finite number");
    }
    return value;
}

// "<product>" or "<product>:<container>".
void read_product(std::string const& token, script_line& read) {
    std::size_t const colon = token.find(':');
    // Without a colon, substr(0, npos) is the whole token, and the container keeps the value
    // script_line starts with. "3:cyclone" gives product 3 and the cyclone container; "3:" is
    // refused, as its container is empty.
    read.product = read_number(token.substr(0, colon), 1, 4, "product");
    if (colon == std::string::npos) {
        return;
    }
    std::string const container = token.substr(colon + 1);
    if (container == "cash_game") {
        read.container = session::container_kind::cash_game;
    } else if (container == "tournament") {
        read.container = session::container_kind::tournament;
    } else if (container == "cyclone") {
        read.container = session::container_kind::cyclone;
    } else {
        refuse("unknown table owner " + quoted_text(container));
    }
}

// "<player id>[:<balance>]", or "0" for a seat without a player.
session::seat_setup read_seat(std::string const& token) {
    session::seat_setup seat;
    std::size_t const colon = token.find(':');
    // Only the bare "0" is an empty seat. "0:50" goes on to read_id, which starts at 1 and refuses
    // it.
    if (token == "0") {
        return seat;
    }
    seat.player_id = read_id(token.substr(0, colon), "player");
    if (colon != std::string::npos) {
        seat.balance = read_balance(token.substr(colon + 1));
    }
    return seat;
}

void read_table(tokens& line, script_line& read) {
    read_product(line.required("product"), read);
    read.table_id = read_id(line.required("table id"), "table id");
    unsigned const seats =
        read_number(line.required("number of seats"), 1,
                    vantorin::database::table_options::max_number_of_seats, "number of seats");
    read.game_type = read_id(line.required("game type"), "game type");
    // Players take seats in the order written, so an empty seat before a player needs its "0".
    // With 6 seats, "17 0 25:100" fills the first and third, and the resize below adds three empty
    // ones. The loop runs to the end of the line, so no finish() is needed.
    for (std::string token = line.next(); !token.empty(); token = line.next()) {
        if (read.seats.size() == seats) {
            refuse(fmt::format("more players than {} seats", seats));
        }
        read.seats.push_back(read_seat(token));
    }
    read.seats.resize(seats);
}

script_object read_object(std::string const& token) {
    if (token == "board") {
        return script_object::board;
    }
    if (token == "match") {
        return script_object::match;
    }
    if (token == "game") {
        return script_object::game;
    }
    if (token == "options") {
        return script_object::options;
    }
    // No return follows, so this relies on refuse never coming back.
    refuse("unknown object " + quoted_text(token));
}

// Takes everything left on the line, so it must be the last part read. The text is only checked
// for being there, not parsed.
std::string read_json(tokens& line) {
    std::string json = line.rest();
    if (json.empty()) {
        refuse("no JSON");
    }
    return json;
}

}  // namespace

// Only a # that comes first after blanks counts; one later in the line is ordinary text.
bool is_passed_over(std::string const& line) {
    for (char const letter : line) {
        if (!is_blank(letter)) {
            return letter == '#';
        }
    }
    return true;
}

script_line read_script_line(std::string const& line) {
    // A line of exactly max_script_line bytes is still read.
    if (line.size() > max_script_line) {
        refuse(fmt::format("a line of {} bytes, more than {}", line.size(), max_script_line));
    }
    tokens words(line);
    std::string const verb = words.required("verb");
    script_line read;
    if (verb == "table") {
        read.verb = script_verb::table;
        read_table(words, read);
    } else if (verb == "command") {
        read.verb = script_verb::command;
        read.slave = words.required("slave");
        read.json = read_json(words);
    } else if (verb == "update") {
        read.verb = script_verb::update;
        read.table_id = read_id(words.required("table id"), "table id");
        read.object = read_object(words.required("object"));
        read.json = read_json(words);
    } else if (verb == "end") {
        read.verb = script_verb::end;
        read.table_id = read_id(words.required("table id"), "table id");
        words.finish();
    } else {
        refuse("unknown verb " + quoted_text(verb));
    }
    return read;
}

// Both numbers must match: id 10 is found under product 1 but not under product 2. On false,
// `found` is left as it was.
bool find_game_type(unsigned product, unsigned id, session::game_type_setup& found) {
    struct known_type {
        unsigned product;
        session::game_type_setup type;
    };
    // Backgammon's ids name its start variants (3 is hyper, three checkers a side).
    static known_type const known[] = {
        {2, {1, 0, 15, false}},  {2, {2, 0, 15, false}}, {2, {3, 0, 3, false}},
        {2, {4, 0, 15, false}},  {2, {5, 0, 15, false}}, {2, {6, 0, 15, false}},
        {2, {7, 0, 15, false}},  {2, {8, 0, 15, false}}, {2, {9, 0, 15, false}},
        {1, {10, 0, 13, false}},  // open-face: 13 places a seat
        {3, {11, 0, 2, false}},   // hold'em
        {3, {12, 0, 2, true}},    // short-deck hold'em
        {3, {13, 1, 4, false}},   // omaha
        {3, {14, 5, 4, false}},   // badugi
        {4, {15, 0, 3, false}},   // seka
    };
    for (known_type const& each : known) {
        if (each.product == product && each.type.id == id) {
            found = each.type;
            return true;
        }
    }
    return false;
}

}  // namespace frontend::gui
