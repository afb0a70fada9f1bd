#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include <protocol/serializer.h>

#include "property_entries.h"

// A kind that references in the tests point at.
namespace test_references {

// A referenced kind with the look-ups a reference relies on, over a small registry
// that counts each look-up and can refuse creation: enough to see which look-up a
// validation makes and when.
struct item : protocol::serializer {
    struct finder : protocol::serializer {
        finder() : protocol::serializer("item_finder.xml") { add_property("id", &id); }
        bool denotes_same(finder const& other) const { return id == other.id; }
        unsigned id = 0;
    };

    explicit item(unsigned id) : protocol::serializer("item.xml"), id(id) {
        add_property("label", &label);
    }
    finder const& generate_finder() const {
        m_finder.id = id;
        return m_finder;
    }

    static item* get_by_finder(finder const& key) {
        ++calls().get;
        return find(key.id);
    }
    static item* create_by_finder(finder const& key) {
        ++calls().create;
        return make(key.id);
    }
    static item* creating_by_finder(finder const& key) {
        ++calls().creating;
        return make(key.id);
    }

    struct counts {
        int get = 0;
        int create = 0;
        int creating = 0;
        bool operator==(counts const& other) const {
            return get == other.get && create == other.create && creating == other.creating;
        }
    };
    static counts& calls() {
        static counts value;
        return value;
    }
    static std::map<unsigned, std::unique_ptr<item>>& registry() {
        static std::map<unsigned, std::unique_ptr<item>> value;
        return value;
    }
    static bool& is_creation_refused() {
        static bool value = false;
        return value;
    }
    // Empties the registry and the counts; creation allowed.
    static void reset() {
        registry().clear();
        calls() = {};
        is_creation_refused() = false;
    }
    static item* add(unsigned id) { return (registry()[id] = std::make_unique<item>(id)).get(); }
    static item* find(unsigned id) {
        auto const found = registry().find(id);
        return found != registry().end() ? found->second.get() : nullptr;
    }
    static item* make(unsigned id) { return is_creation_refused() ? nullptr : add(id); }

    unsigned id;
    std::string label = "label";

private:
    mutable finder m_finder;
};

inline std::ostream& operator<<(std::ostream& out, item::counts const& c) {
    return out << "get " << c.get << ", create " << c.create << ", creating " << c.creating;
}

// Sees the property entries of tests whose references point at items; every test
// starts and ends with an empty registry.
class ItemReferences : public PropertyEntries {
protected:
    void SetUp() override {
        item::reset();
        PropertyEntries::SetUp();
    }
    void TearDown() override {
        PropertyEntries::TearDown();
        item::reset();
    }
};

}  // namespace test_references
