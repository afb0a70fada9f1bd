#include <game_kit/pot.h>

#include <algorithm>
#include <cstddef>

#include <game_kit/record.h>

namespace games::kit {

void pot_fields::register_fields(protocol::serializer& record) {
    record.add_property("value", &value);
    add_list(record, "positions", this, &pot_fields::get_positions);
    add_list(record, "bets", this, &pot_fields::get_bets);
}

bool pot_fields::lists(std::uint32_t seat) const {
    return std::find(positions.begin(), positions.end(), seat) != positions.end();
}

double const* pot_fields::share_of(std::uint32_t seat) const {
    auto const place = std::find(positions.begin(), positions.end(), seat);
    if (place == positions.end()) {
        return nullptr;
    }
    auto const index = static_cast<std::size_t>(place - positions.begin());
    return index < bets.size() ? &bets[index] : nullptr;
}

double* pot_fields::share_of(std::uint32_t seat) {
    return const_cast<double*>(static_cast<pot_fields const&>(*this).share_of(seat));
}

void pot_fields::set_share(std::uint32_t seat, double amount) {
    if (lists(seat)) {
        if (double* const share = share_of(seat)) {
            *share = amount;
        }
        return;
    }
    // The share goes beside the seat's place: where the server's data sent fewer bets
    // than positions, the seats before it are given none first, or the share would show
    // at another seat.
    std::size_t const place = positions.size();
    positions.push_back(seat);
    if (bets.size() < place) {
        bets.resize(place, 0.0);
    }
    bets.insert(bets.begin() + static_cast<std::ptrdiff_t>(place), amount);
}

}  // namespace games::kit
