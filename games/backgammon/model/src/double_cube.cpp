#include <tavla_ledger/double_cube.h>

#include <database/settings.h>

namespace backgammon::tavla_ledger {

namespace {

std::string template_file() {
    return vantorin::database::xml_path + "/" + "double_cube.xml";
}

}  // namespace

double_cube::double_cube() : protocol::serializer(template_file()) {
    register_properties();
}

double_cube::double_cube(double_cube const& other)
    : protocol::serializer(other), place(other.place), value(other.value) {
    register_properties();
}

double_cube& double_cube::operator=(double_cube const& other) {
    protocol::serializer::operator=(other);
    place = other.place;
    value = other.value;
    return *this;
}

double_cube::~double_cube() = default;

void double_cube::register_properties() {
    add_property("place", &place);
    add_property("value", &value);
}

}  // namespace backgammon::tavla_ledger
