// GCC 12 cannot see that a copy's release leaves the shared count above zero and
// warns when the surviving pointer reads it afterwards.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

#include <globals/functional.h>

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/binders.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <globals/number_to_string.h>
#include <globals/smart_pointer.h>

namespace {

// Reports its deletion through an int outside the object, which can still be read once the object
// is gone; that int must outlive the object.
struct counted {
    explicit counted(int* deletions) : deletions(deletions) {}
    // Virtual because counted_pointer deletes through a counted*: without it, deleting a
    // counted_derived that way is undefined.
    virtual ~counted() { ++*deletions; }
    int* deletions;
};

struct counted_derived : counted {
    using counted::counted;
    ~counted_derived() override { ++derived_deletions; }
    // One counter for the whole test program, so a test sets it to 0 before it counts.
    static inline int derived_deletions = 0;
};

using counted_pointer = globals::memory::smart_pointer<counted>;

class listener {
public:
    virtual ~listener() = default;
    // Appends to the caller's object, so the number of marks tells how often a call got through.
    void on_bytes(globals::byte_array& bytes) { bytes += globals::byte_array("!", -1); }
    void on_named_bytes(std::string const& name, globals::byte_array& bytes) {
        bytes += globals::byte_array(name);
    }
    void on_bytes_between(int count, globals::byte_array& bytes, std::string const& mark) {
        for (int added = 0; added < count; ++added) {
            bytes += globals::byte_array(mark);
        }
    }
    virtual void on_number(int value) { calls.push_back("base " + std::to_string(value)); }
    void on_pair(std::string const& first, unsigned second) {
        calls.push_back(first + std::to_string(second));
    }
    void on_triple(int a, int b, int c) { calls.push_back(std::to_string(a + b + c)); }
    void on_nothing() { calls.push_back("nothing"); }
    // Takes its closure's strings by value and spoils them: the bound ones must stay.
    void leave(std::string name, std::string key, int priority) {
        calls.push_back(name + "/" + key + "/" + std::to_string(priority));
        name = "spoiled";
        key.clear();
    }
    // filter is compared with null and never read through: "+" stands for a pointer that arrived,
    // "-" for null.
    void leave_filtered(std::string name, void* filter, std::string key, int priority) {
        calls.push_back(name + (filter != nullptr ? "+" : "-") + key + std::to_string(priority));
        name.clear();
    }

    std::vector<std::string> calls;
};

class derived_listener : public listener {
public:
    // Bound as &listener::on_number, this override still runs, since a call through a pointer to a
    // virtual member dispatches on the object.
    void on_number(int value) override { calls.push_back("derived " + std::to_string(value)); }
};

}  // namespace

TEST(SmartPointer, ANullPointerOwnsACounterAndDeletesNothing) {
    counted_pointer empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(empty.use_count(), 1);
    // The copy shares the counter, not just the null; when the last of the two goes, delete on a
    // null pointer does nothing.
    counted_pointer copy(empty);
    EXPECT_EQ(empty.use_count(), 2);
}

TEST(SmartPointer, CountsOwnersAndDeletesOnceThroughTheVirtualDestructor) {
    int deletions = 0;
    counted_derived::derived_deletions = 0;
    {
        counted_pointer first(new counted_derived(&deletions));
        {
            // Both lines copy-construct, so the count goes 1, 2, 3; the end of the block takes it
            // back to 1 and deletes nothing.
            counted_pointer second(first);
            counted_pointer third = second;
            EXPECT_EQ(first.use_count(), 3);
            EXPECT_EQ(third.get(), first.get());
        }
        EXPECT_EQ(first.use_count(), 1);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(counted_derived::derived_deletions, 1);
}

TEST(SmartPointer, AssignmentMovesOneShareAndKeepsSharedCountsSteady) {
    int deletions_a = 0;
    int deletions_b = 0;
    counted_pointer a(new counted(&deletions_a));
    counted_pointer b(new counted(&deletions_b));
    counted_pointer a2(a);

    // The alias puts one object on both sides: operator= leaves at its this check and the count
    // stays 2, for a and a2.
    auto& self = a;
    a = self;
    EXPECT_EQ(a.use_count(), 2);

    // The temporary copy in operator= lifts the count to 3, and its release after the swap brings
    // it back to 2.
    a2 = a;  // already sharing: nothing changes
    EXPECT_EQ(a.use_count(), 2);
    EXPECT_EQ(deletions_a, 0);

    // The swap leaves b's old object with the temporary, whose release takes that count from 1 to
    // 0 and deletes it.
    b = a;  // b's object loses its last owner
    EXPECT_EQ(deletions_b, 1);
    EXPECT_EQ(a.use_count(), 3);

    // The first object's count falls from 3 to 2, 1 and 0 over these three assignments, so the
    // last one deletes it. The null counter ends at 3 because the temporary it came from has
    // already gone.
    a = counted_pointer();
    a2 = a;
    b = a;
    EXPECT_EQ(deletions_a, 1);
    EXPECT_EQ(a.use_count(), 3);  // the null counter, now shared by the three
}

TEST(Functors, CallReachesTheMemberUntilDestroyed) {
    derived_listener target;
    globals::functional::unary_helper<quillon::stl::bbinder1st<void (listener::*)(int)>, int> unary(
        quillon::stl::bbinder1st(&listener::on_number, static_cast<listener*>(&target)));
    globals::functional::unary<int> const& shape = unary;
    shape.call(4);
    // Sets a flag that nothing clears, so the calls with 5 and 6 add no entry and the second
    // destroyed() changes nothing.
    shape.destroyed();
    shape.call(5);
    shape.destroyed();
    shape.call(6);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"derived 4"}));
}

TEST(Functors, EveryShapeCallsItsMemberWithItsArguments) {
    listener target;
    // The inner braces build the binder, which the helper then copies into itself; calls go to
    // target, so target must outlive the helper.
    globals::functional::binary_helper<quillon::stl::tbinder1st<decltype(&listener::on_pair)>,
                                       std::string, unsigned>
        binary({&listener::on_pair, &target});
    globals::functional::ternary_helper<quillon::stl::qbinder1st<decltype(&listener::on_triple)>,
                                        int, int, int>
        ternary({&listener::on_triple, &target});
    globals::functional::generator_helper<quillon::stl::ubinder<decltype(&listener::on_nothing)>>
        generator({&listener::on_nothing, &target});

    binary.call("seat ", 3u);
    ternary.call(1, 2, 3);
    generator.call();
    binary.destroyed();
    ternary.destroyed();
    generator.destroyed();
    binary.call("seat ", 4u);
    ternary.call(1, 1, 1);
    generator.call();
    EXPECT_EQ(target.calls, (std::vector<std::string>{"seat 3", "6", "nothing"}));
}

TEST(Functors, AReferenceArgumentReachesTheCallersObject) {
    listener target;
    globals::functional::unary_helper<quillon::stl::bbinder1st<decltype(&listener::on_bytes)>,
                                      globals::byte_array&>
        functor({&listener::on_bytes, &target});
    globals::byte_array bytes("data", -1);
    // Each call appends "!" to bytes itself, so two calls turn "data" into "data!!"; with a copy
    // it would stay "data".
    functor.call(bytes);
    functor.call(bytes);
    EXPECT_EQ(bytes, globals::byte_array("data!!", -1));
}

// The stores hold a handler that takes a reference under the shape of the event's
// own argument types (unary<byte_array>, not unary<byte_array&>), and call it with
// const references to the caller's values: the handler still gets the caller's
// object itself, in whichever place the reference stands.
TEST(Functors, AHandlerTakingAReferenceChangesTheCallersObjectThroughTheStoredShape) {
    using globals::byte_array;
    listener target;
    globals::functional::unary_helper<quillon::stl::bbinder1st<decltype(&listener::on_bytes)>,
                                      byte_array> const one({&listener::on_bytes, &target});
    globals::functional::binary_helper<
        quillon::stl::tbinder1st<decltype(&listener::on_named_bytes)>, std::string,
        byte_array> const two({&listener::on_named_bytes, &target});
    globals::functional::ternary_helper<
        quillon::stl::qbinder1st<decltype(&listener::on_bytes_between)>, int, byte_array,
        std::string> const three({&listener::on_bytes_between, &target});
    globals::functional::unary<byte_array> const& stored_one = one;
    globals::functional::binary<std::string, byte_array> const& stored_two = two;
    globals::functional::ternary<int, byte_array, std::string> const& stored_three = three;

    byte_array bytes("data", -1);
    // A const view of bytes, not a copy. bytes itself must not be declared const: the handlers
    // change it through this reference, which is undefined for a const object.
    byte_array const& as_stored = bytes;
    // bytes grows in call order: "data!", then "data!+name", then "data!+name**", with two marks
    // from the count of 2.
    stored_one.call(as_stored);
    stored_two.call("+name", as_stored);
    stored_three.call(2, as_stored, "*");
    EXPECT_EQ(bytes, byte_array("data!+name**", -1));
}

TEST(Functors, ClosuresHandEachCallFreshCopiesOfTheirValues) {
    listener target;
    int filter = 0;
    globals::functional::generator_helper<quillon::stl::qbinder<decltype(&listener::leave)>> leave(
        {&listener::leave, &target, "e_poker_step", "key", 2});
    globals::functional::generator_helper<
        quillon::stl::fbinder<decltype(&listener::leave_filtered)>>
        leave_filtered({&listener::leave_filtered, &target, "e_match_create", &filter, "key", 3});
    // The member spoils its parameters in the first call; an equal second entry shows that the
    // bound values were not touched.
    leave.call();
    leave.call();
    leave_filtered.call();
    leave_filtered.call();
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"e_poker_step/key/2", "e_poker_step/key/2",
                                        "e_match_create+key3", "e_match_create+key3"}));
}

TEST(Functors, SharedFunctorsLiveUntilTheirLastOwnerLetsGo) {
    listener target;
    using shape = globals::functional::generator;
    using helper =
        globals::functional::generator_helper<quillon::stl::ubinder<void (listener::*)()>>;
    globals::memory::smart_pointer<shape const> stored(
        new helper({&listener::on_nothing, &target}));
    auto walking = stored;
    // The flag lives in the shared functor, so setting it through stored also silences walking.
    stored->destroyed();  // a store drops it while a walk still holds a copy
    // Takes the count from 2 to 1: the functor stays alive for walking, so the call below reaches
    // a live object and does nothing.
    stored = globals::memory::smart_pointer<shape const>();
    walking->call();
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(walking.use_count(), 1);
}

// The compose holds no container: each call asks the owner's getter afresh, and a
// virtual getter is reached through the owner's virtual table.
TEST(Binders, AComposeCallsTheGetterAndThenTheMemberOnWhatItReturned) {
    struct owner {
        virtual ~owner() = default;
        virtual std::vector<int>* get_values() { return &first; }
        std::vector<int> first{1, 2};
    };
    struct switching_owner : owner {
        std::vector<int>* get_values() override { return is_second ? &second : &first; }
        std::vector<int> second{7};
        bool is_second = false;
    };
    using begin_type = std::vector<int>::iterator (std::vector<int>::*)();
    // std::vector overloads begin and end; begin_type picks the non-const one of each.
    quillon::stl::unary_compose<begin_type, std::vector<int>* (owner::*)()> begin(
        &std::vector<int>::begin, &owner::get_values);
    quillon::stl::unary_compose<begin_type, std::vector<int>* (owner::*)()> end(
        &std::vector<int>::end, &owner::get_values);

    switching_owner target;
    owner* seen = &target;
    // begin and end ask the getter separately, so both must get the same vector: is_second may
    // change between such pairs, never within one.
    EXPECT_EQ(std::vector<int>(begin(seen), end(seen)), (std::vector<int>{1, 2}));
    target.is_second = true;
    EXPECT_EQ(std::vector<int>(begin(seen), end(seen)), (std::vector<int>{7}));
}

TEST(NumberToString, WritesPlainDecimalDigits) {
    struct number_case {
        unsigned value;
        char const* expected;
    };
    // 0 still gives one digit because the loop body runs before its test; 120 is collected as
    // "021" and then reversed. The last case takes unsigned to be 32 bits wide.
    number_case const cases[] = {{0, "0"}, {7, "7"}, {120, "120"}, {UINT_MAX, "4294967295"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(globals::number_to_string(c.value), c.expected);
    }
}

TEST(Exception, ACopyOutlivesItsOriginal) {
    auto original = std::make_unique<globals::exception>("Table id - 7", 3, "slave", "handle");
    globals::exception const copy(*original);
    // Frees the original before the checks, so a copy that shared its text would be reading freed
    // memory.
    original.reset();
    EXPECT_STREQ(copy.what(), "Table id - 7");
    EXPECT_EQ(copy.code(), 3);
    EXPECT_EQ(copy.file(), "slave");
    EXPECT_EQ(copy.function(), "handle");
}
