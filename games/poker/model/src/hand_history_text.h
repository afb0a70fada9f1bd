#pragma once

#include <cstdint>
#include <vector>

#include <fmt/format.h>
#include <QString>

#include <globals/byte_array.h>
#include <holdem_ledger/card.h>
#include <holdem_ledger/table_history.h>

// The texts of a hand's data and of the hand-history file, formatted here whatever the
// locale: ids in decimal, money with six decimals, cards as "suit rank" pairs.
namespace poker::holdem_ledger::detail {

inline globals::byte_array unsigned_text(std::uint32_t value) {
    return globals::byte_array(fmt::format("{}", value));
}

inline globals::byte_array signed_text(std::int64_t value) {
    return globals::byte_array(fmt::format("{}", value));
}

// As "%f": fixed, six decimals.
inline globals::byte_array money_text(double value) {
    return globals::byte_array(fmt::format("{:f}", value));
}

inline globals::byte_array key_of(QString const& label) {
    return globals::byte_array(label.toStdString());
}

// "PLAYER <id> <suffix>".
inline globals::byte_array player_key(std::uint32_t player_id, globals::byte_array const& suffix) {
    return globals::byte_array(fmt::format("{}{} {}", table_history::m_player_id_label.to_string(),
                                           player_id, suffix.to_string()));
}

// Each card as its suit number, a blank and its rank number; cards apart by commas.
inline globals::byte_array cards_text(std::vector<card> const& cards) {
    std::string text;
    for (card const& each : cards) {
        if (!text.empty()) {
            text += ',';
        }
        text += fmt::format("{} {}", static_cast<std::int32_t>(each.suit),
                            static_cast<std::int32_t>(each.rank));
    }
    return globals::byte_array(text);
}

inline QString qt_text(globals::byte_array const& bytes) {
    std::string const text = bytes.to_string();
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace poker::holdem_ledger::detail
