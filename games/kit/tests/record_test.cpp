#include <game_kit/record.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/settings.h>
#include <database/step.h>
#include <globals/byte_array.h>
#include <test_support/record_properties.h>

namespace {

struct pot_values {
    static constexpr char const* template_name = "test_pot.xml";

    double value = 0.0;
    std::vector<unsigned> positions;

    std::vector<unsigned>* get_positions() { return &positions; }
    void register_fields(protocol::serializer& record) {
        record.add_property("value", &value);
        games::kit::add_list(record, "positions", this, &pot_values::get_positions);
    }
};

class pot : public games::kit::record<pot_values> {};

struct step_values {
    static constexpr char const* template_name = "test_step.xml";

    int type = 0;

    void register_fields(protocol::serializer& record) { record.add_property("step_type", &type); }
};

class step : public games::kit::record<step_values, vantorin::database::step> {};

using test_support::json_of;
using test_support::property_names;

// The template lies in the folder of the moment a record registers.
class Record : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved_path = vantorin::database::xml_path;
        vantorin::database::xml_path = "templates";
    }
    void TearDown() override { vantorin::database::xml_path = m_saved_path; }

private:
    std::string m_saved_path;
};

}  // namespace

TEST_F(Record, RegistersItsFieldsOnItsTemplate) {
    pot fresh;
    EXPECT_EQ(fresh.get_template_file(), "templates/test_pot.xml");
    EXPECT_EQ(property_names(fresh), (std::vector<std::string>{"value", "positions"}));
    EXPECT_EQ(fresh.properties()[0].second->get_data(), &fresh.value);

    fresh.value = 2.5;
    fresh.positions = {1, 3};
    pot read;
    globals::byte_array bytes = json_of(fresh);
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.value, 2.5);
    EXPECT_EQ(read.positions, (std::vector<unsigned>{1, 3}));
}

// A copy reads into its own fields and leaves the source alone; an assignment copies the
// fields and keeps the properties the target had.
TEST_F(Record, CopiesAndAssignmentsKeepTheirPropertiesOnTheirOwnFields) {
    pot source;
    source.value = 4.0;
    source.positions = {2};
    pot copy(source);
    EXPECT_EQ(copy.value, 4.0);
    EXPECT_EQ(copy.properties()[0].second->get_data(), &copy.value);
    globals::byte_array bytes(R"({"value":"9","positions":["5","6"]})");
    ASSERT_TRUE(copy.deserialize(bytes));
    EXPECT_EQ(copy.value, 9.0);
    EXPECT_EQ(copy.positions, (std::vector<unsigned>{5, 6}));
    EXPECT_EQ(source.value, 4.0);
    EXPECT_EQ(source.positions, (std::vector<unsigned>{2}));

    pot target;
    auto const* const target_property = target.properties()[0].second.get();
    target = copy;
    EXPECT_EQ(target.properties()[0].second.get(), target_property);
    EXPECT_EQ(target.properties()[0].second->get_data(), &target.value);
    EXPECT_EQ(json_of(target), json_of(copy));
}

// A framework record as the base: its properties come first, its fields copy with ours.
TEST_F(Record, RegistersAfterItsBase) {
    step fresh;
    fresh.type = 3;
    fresh.set_current_player(2);
    std::vector<std::string> const registered = property_names(fresh);
    ASSERT_FALSE(registered.empty());
    EXPECT_EQ(registered.back(), "step_type");
    EXPECT_EQ(fresh.get_template_file(), "templates/test_step.xml");

    step const copy(fresh);
    EXPECT_EQ(property_names(copy), registered);
    EXPECT_EQ(copy.type, 3);
    EXPECT_EQ(copy.get_current_player(), 2u);
    step assigned;
    assigned = fresh;
    EXPECT_EQ(json_of(assigned), json_of(fresh));
}

// The template name is worked out once per folder: a record made after the folder
// changes lies in the new one, while a copy keeps its original's.
TEST_F(Record, FollowsTheTemplateFolderOfTheMomentItIsMade) {
    pot first;
    vantorin::database::xml_path = "other templates";
    pot second;
    pot const copy_of_first(first);
    step step_in_other;
    EXPECT_EQ(first.get_template_file(), "templates/test_pot.xml");
    EXPECT_EQ(second.get_template_file(), "other templates/test_pot.xml");
    EXPECT_EQ(copy_of_first.get_template_file(), "templates/test_pot.xml");
    EXPECT_EQ(step_in_other.get_template_file(), "other templates/test_step.xml");
    vantorin::database::xml_path = "templates";
    EXPECT_EQ(pot().get_template_file(), "templates/test_pot.xml");
}
