#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/kinds.h>
#include <events/registration.h>
#include <session/table_session.h>
#include <test_support/captured_log.h>
#include <test_support/records_traces.h>

#include "directors.h"

namespace {

namespace db = vantorin::database;
using director_tests::count_of;

// Each director's manager over a table session whose store and framework events it
// needs; the test creates and destroys the manager itself.
template <typename Director>
class ManagerLife : public test_support::RecordsTraces {
protected:
    using manager = typename Director::manager;

    void SetUp() override {
        RecordsTraces::SetUp();
        m_session = std::make_unique<session::table_session>();
    }
    void TearDown() override {
        manager::destroy();
        m_session.reset();
        RecordsTraces::TearDown();
    }

    // A table of the director's product with a match started, through the session.
    db::table* table_with_match(unsigned table_id = 7) {
        db::table* const table =
            m_session->open_table(director_tests::table_of(Director::product, table_id));
        m_session->start_match(table, 1);
        return table;
    }

    // The records of one function of the manager; a director that holds scope
    // entries adds its scope's record to every call.
    static std::size_t entries_of(std::string const& function, std::size_t calls) {
        std::size_t const records = count_of(take_entries("manager"), "manager " + function);
        return Director::holds_scopes ? records - calls : records;
    }

    std::unique_ptr<session::table_session> m_session;
};

TYPED_TEST_SUITE(ManagerLife, director_tests::all_director_types);

TYPED_TEST(ManagerLife, GetGivesWhatCreateMadeUntilDestroy) {
    using manager = typename TestFixture::manager;
    EXPECT_EQ(manager::get(), nullptr);
    manager* const made = manager::create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(manager::get(), made);
    EXPECT_EQ(manager::m_manager, made);
    manager::destroy();
    EXPECT_EQ(manager::get(), nullptr);
}

TYPED_TEST(ManagerLife, ASecondDestroyRecordsOneEntryAndChangesNothing) {
    using manager = typename TestFixture::manager;
    manager::create();
    manager::destroy();
    this->take_entries();
    manager::destroy();
    EXPECT_EQ(this->entries_of("destroy", 1), 1u);
    EXPECT_EQ(manager::get(), nullptr);
}

// A second manager would handle every creation event twice.
TYPED_TEST(ManagerLife, ASecondCreateGivesTheSameManagerThatBuildsOnce) {
    using manager = typename TestFixture::manager;
    manager* const first = manager::create();
    this->take_entries();
    EXPECT_EQ(manager::create(), first);
    EXPECT_EQ(this->entries_of("create", 1), 1u);
    db::table* const table = this->table_with_match();
    EXPECT_NE(table->get_match(0), nullptr);
    EXPECT_EQ(table->get_number_of_matches(), 1u);
}

// Under the address sanitizer a notification reaching the deleted manager would
// show as a use after free.
TYPED_TEST(ManagerLife, NothingIsBuiltAfterDestroy) {
    using manager = typename TestFixture::manager;
    manager::create();
    manager::destroy();
    db::table* const table = this->table_with_match();
    EXPECT_EQ(table->get_board(0), nullptr);
    EXPECT_EQ(table->get_match(0), nullptr);
    EXPECT_EQ(table->get_number_of_matches(), 0u);
}

TYPED_TEST(ManagerLife, CreateAfterDestroyJoinsOnce) {
    using manager = typename TestFixture::manager;
    manager::create();
    manager::destroy();
    ASSERT_NE(manager::create(), nullptr);
    this->take_entries();
    db::table* const table = this->table_with_match();
    EXPECT_NE(table->get_board(0), nullptr);
    EXPECT_EQ(table->get_number_of_matches(), 1u);
    EXPECT_EQ(count_of(this->take_entries(), "vantorin/inc/database/table create_match"), 0u);
}

// Only the backgammon manager writes a line when it is made.
TYPED_TEST(ManagerLife, OnlyBackgammonLogsItsCreation) {
    test_support::captured_log log;
    TestFixture::manager::create();
    EXPECT_EQ(log.take(), TypeParam::product == 2 ? "info manager tavla_director ...\n" : "");
}

}  // namespace
