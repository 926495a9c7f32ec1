/*
 * Calls the ds_ functions for stacks, queues, lists, maps, priority queues and grids through the
 * registry and checks their results, their error reports and their hexadecimal written forms. The
 * first tests use values worked out by hand; the later ones run random operations on a container
 * and on a plain reference model side by side and compare the two. The comparison precision is one
 * setting shared by the containers, so a test that changes it has to put 1e-8 back. Ids are
 * reused, so each test also has to destroy what it creates.
 */
#include "library/Function_Data_Structures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "library/Builtin_Call.h"
#include "support/Support_Stream.h"

namespace quillon {
namespace {

using namespace std::string_literals;
using test::Call;
using test::ClearErrors;
using test::ReportedError;
using test::SameValue;
using test::Str;

// The registration test compares this text with the library's own constant, so a change of wording
// shows up there and not only as failed error checks.
constexpr char kNoSuchStructure[] = "Data structure with index does not exist.";

// A container made for one test and destroyed after it, so that tests share no ids.
class Owned {
public:
    // The arguments in size go to the create function; of the six kinds only a grid takes them,
    // its width and height.
    explicit Owned(std::string kind, const std::vector<RValue>& size = {})
        : kind_(std::move(kind)), id_(Call("ds_" + kind_ + "_create", size)) {}
    // The test must not destroy the id itself. This call would then report an error, or destroy
    // another container that had been given the same id in the meantime.
    ~Owned() { Call("ds_" + kind_ + "_destroy", {id_}); }
    // A copy would destroy the same id a second time.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    operator RValue() const { return id_; }  // NOLINT: used as an argument

private:
    // Has to stay declared before id_: members are initialised in the order of declaration, and
    // the call that fills id_ builds its function name from kind_.
    std::string kind_;
    RValue id_;
};

// The string forms of a few values, worked out from the layout: int kind, double real
// (little-endian IEEE), int length and the bytes.
const std::string kReal1 = "00000000" "000000000000F03F" "00000000";
// 2.0 is 0x4000000000000000 in IEEE form; with the lowest byte first the 40 comes last. Kind 0
// stands in front and an empty text, length 0, behind.
const std::string kReal2 = "00000000" "0000000000000040" "00000000";
const std::string kReal3 = "00000000" "0000000000000840" "00000000";
const std::string kReal5 = "00000000" "0000000000001440" "00000000";
// A string carries a real of zero, just as a real carries an empty text, so both kinds have the
// same layout. Here the length is 1 and the byte 78 is the letter x.
const std::string kTextX = "01000000" "0000000000000000" "01000000" "78";
const std::string kTextAb = "01000000" "0000000000000000" "02000000" "6162";

std::string Text(const RValue& value) { return value.textCopy(); }

// The integers at the start of a written form.
std::vector<int32_t> Header(const RValue& written, int count) {
    // Decodes the hexadecimal form and takes the leading integers. The count must stay within the
    // integers that come before the first value; for a queue the tests read three: format, end
    // position and head.
    CStream stream;
    HexToStream(written.text(), stream);
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(stream.ReadInteger());
    return values;
}

TEST(FunctionDataStructures, RegistersEveryFunctionWithItsArgumentCount) {
    const std::vector<std::pair<std::string, int>> expected = {
        {"ds_set_precision", 1},
        {"ds_stack_create", 0}, {"ds_stack_destroy", 1}, {"ds_stack_clear", 1}, {"ds_stack_copy", 2},
        {"ds_stack_size", 1}, {"ds_stack_empty", 1}, {"ds_stack_push", 2}, {"ds_stack_pop", 1},
        {"ds_stack_top", 1}, {"ds_stack_write", 1}, {"ds_stack_read", 2},
        {"ds_queue_create", 0}, {"ds_queue_destroy", 1}, {"ds_queue_clear", 1}, {"ds_queue_copy", 2},
        {"ds_queue_size", 1}, {"ds_queue_empty", 1}, {"ds_queue_enqueue", 2}, {"ds_queue_dequeue", 1},
        {"ds_queue_head", 1}, {"ds_queue_tail", 1}, {"ds_queue_write", 1}, {"ds_queue_read", 2},
        {"ds_list_create", 0}, {"ds_list_destroy", 1}, {"ds_list_clear", 1}, {"ds_list_copy", 2},
        {"ds_list_size", 1}, {"ds_list_empty", 1}, {"ds_list_add", 2}, {"ds_list_insert", 3},
        {"ds_list_replace", 3}, {"ds_list_delete", 2}, {"ds_list_find_index", 2},
        {"ds_list_find_value", 2}, {"ds_list_sort", 2}, {"ds_list_shuffle", 1}, {"ds_list_write", 1},
        {"ds_list_read", 2},
        {"ds_map_create", 0}, {"ds_map_destroy", 1}, {"ds_map_clear", 1}, {"ds_map_copy", 2},
        {"ds_map_size", 1}, {"ds_map_empty", 1}, {"ds_map_add", 3}, {"ds_map_replace", 3},
        {"ds_map_delete", 2}, {"ds_map_exists", 2}, {"ds_map_find_value", 2},
        {"ds_map_find_previous", 2}, {"ds_map_find_next", 2}, {"ds_map_find_first", 1},
        {"ds_map_find_last", 1}, {"ds_map_write", 1}, {"ds_map_read", 2},
        {"ds_priority_create", 0}, {"ds_priority_destroy", 1}, {"ds_priority_clear", 1},
        {"ds_priority_copy", 2}, {"ds_priority_size", 1}, {"ds_priority_empty", 1},
        {"ds_priority_add", 3}, {"ds_priority_change_priority", 3}, {"ds_priority_find_priority", 2},
        {"ds_priority_delete_value", 2}, {"ds_priority_find_min", 1}, {"ds_priority_find_max", 1},
        {"ds_priority_delete_min", 1}, {"ds_priority_delete_max", 1}, {"ds_priority_write", 1},
        {"ds_priority_read", 2},
        {"ds_grid_create", 2}, {"ds_grid_destroy", 1}, {"ds_grid_copy", 2}, {"ds_grid_resize", 3},
        {"ds_grid_width", 1}, {"ds_grid_height", 1}, {"ds_grid_clear", 2}, {"ds_grid_set", 4},
        {"ds_grid_add", 4}, {"ds_grid_multiply", 4}, {"ds_grid_get", 3}, {"ds_grid_set_region", 6},
        {"ds_grid_add_region", 6}, {"ds_grid_multiply_region", 6}, {"ds_grid_set_disk", 5},
        {"ds_grid_add_disk", 5}, {"ds_grid_multiply_disk", 5}, {"ds_grid_set_grid_region", 8},
        {"ds_grid_add_grid_region", 8}, {"ds_grid_multiply_grid_region", 8}, {"ds_grid_get_sum", 5},
        {"ds_grid_get_max", 5}, {"ds_grid_get_min", 5}, {"ds_grid_get_mean", 5},
        {"ds_grid_get_disk_sum", 4}, {"ds_grid_get_disk_max", 4}, {"ds_grid_get_disk_min", 4},
        {"ds_grid_get_disk_mean", 4}, {"ds_grid_value_exists", 6}, {"ds_grid_value_x", 6},
        {"ds_grid_value_y", 6}, {"ds_grid_value_disk_exists", 5}, {"ds_grid_value_disk_x", 5},
        {"ds_grid_value_disk_y", 5}, {"ds_grid_shuffle", 1}, {"ds_grid_write", 1}, {"ds_grid_read", 2},
    };
    // Equal counts catch a function added to or dropped from the table, and the loop then looks up
    // each expected name in the whole registry, where a misspelt or unregistered one is not found.
    ASSERT_EQ(DataStructureFunctions().size(), expected.size());
    for (const auto& [name, argc] : expected) {
        const RFunction* f = test::FindBuiltin(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->argc, argc) << name;
    }
    EXPECT_STREQ(kMessageNoDataStructure, kNoSuchStructure);
}

TEST(FunctionDataStructures, CompareValues) {
    struct Case {
        RValue a, b;
        int at_default, at_zero;  // with precision 1e-8, and with precision 0
    };
    // Precision 0 is not simply the stricter setting. For 1e6 and 1e6 + 1e-7 the default tolerance
    // of 1e-8 is exceeded, so they differ, while at 0 the tolerance is 1e6 * 1e-12 = 1e-6 and they
    // are equal.
    const Case cases[] = {
        {0.1 + 0.2, 0.3, 0, 0},
        {1.0, 1.0 + 1e-9, 0, -1},
        {1.0, 1.0 + 1e-7, -1, -1},
        {1e6, 1e6 + 1e-7, -1, 0},      // relative tolerance 1e-12 at precision 0
        {0.0, 5e-13, 0, 0},            // absolute tolerance at least 1e-12
        {0.0, 2e-12, 0, -1},
        {2.0, 1.0, 1, 1},
        {5.0, Str("a"), -1, -1},       // a real is below any string
        {Str(""), -1e300, 1, 1},
        {Str("a"), Str("b"), -1, -1},
        {Str("b"), Str("B"), 1, 1},    // case-sensitive
        {Str("\xff"), Str("a"), 1, 1}, // bytes compare unsigned
        {Str("ab"), Str("a"), 1, 1},
        {Str("a\0b"s), Str("a\0b"s), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareValues(c.a, c.b), c.at_default) << c.a.real() << " " << c.b.real();
    }
    Call("ds_set_precision", {0.0});
    for (const Case& c : cases) {
        EXPECT_EQ(CompareValues(c.a, c.b), c.at_zero) << c.a.real() << " " << c.b.real();
    }
    // Taken as 0.5, which covers the distance of 0.4 between the two values compared next.
    Call("ds_set_precision", {-0.5});  // the magnitude counts
    EXPECT_EQ(CompareValues(1.0, 1.4), 0);
    // Puts the shared setting back for the tests that follow. The checks above are EXPECTs, which
    // go on after a failure, so this line is still reached.
    Call("ds_set_precision", {1e-8});
}

// A search by value uses the tolerant comparison. 0.1 + 0.2 is about 5.6e-17 away from the stored
// 0.3 and is found at the default precision and also at precision 0, which still allows 1e-12.
TEST(FunctionDataStructures, ListFindsWithinThePrecision) {
    Owned list("list");
    Call("ds_list_add", {list, 7.0});
    Call("ds_list_add", {list, 0.3});
    EXPECT_EQ(Call("ds_list_find_index", {list, 0.1 + 0.2}).real(), 1.0);
    Call("ds_set_precision", {0.0});
    EXPECT_EQ(Call("ds_list_find_index", {list, 0.1 + 0.2}).real(), 1.0);
    Call("ds_set_precision", {1e-8});
    // The text "0.3" is not converted to a number: a string and a real never compare equal, so the
    // search ends with -1.
    EXPECT_EQ(Call("ds_list_find_index", {list, Str("0.3")}).real(), -1.0);
}

TEST(FunctionDataStructures, InvalidIdsReportAndDoNothing) {
    Owned list("list");
    // The three bad ids are a negative one, one far beyond the table, and this one, which was
    // valid until its list was destroyed.
    const RValue destroyed = Call("ds_list_create");
    Call("ds_list_destroy", {destroyed});
    for (const RValue& bad : {RValue(-1.0), RValue(1e9), destroyed}) {
        for (const FunctionDef& f : DataStructureFunctions()) {
            const std::string name = f.name;
            // Leaves out the functions whose first argument is not an id: those without arguments,
            // the precision setter, and the grid creator, which takes a size.
            if (f.argc == 0 || name == "ds_set_precision" || name == "ds_grid_create") continue;
            // The other arguments are zeros; only the id in front is wrong, and it has to be
            // refused before they matter.
            std::vector<RValue> args(static_cast<size_t>(f.argc), RValue(0.0));
            args[0] = bad;
            ClearErrors();
            const RValue result = Call(name, args);
            EXPECT_TRUE(SameValue(result, 0.0)) << name;
            // Sorting is the exception: it ignores a bad id without a report, while its result is
            // 0 like the rest.
            EXPECT_EQ(ReportedError(), name == "ds_list_sort" ? "" : kNoSuchStructure) << name;
        }
    }
    // The copy functions check the source too and leave the destination alone.
    Call("ds_list_add", {list, 4.0});
    ClearErrors();
    // Here the destination is valid and only the source is not. The size of 1 checked below shows
    // that the destination was not cleared before the source was looked up.
    Call("ds_list_copy", {list, destroyed});
    EXPECT_EQ(ReportedError(), kNoSuchStructure);
    EXPECT_EQ(Call("ds_list_size", {list}).real(), 1.0);
    Owned grid("grid", {2.0, 2.0});
    ClearErrors();
    // The grid region functions take the source id as their second argument, and it is checked
    // like the first.
    Call("ds_grid_set_grid_region", {grid, 1e9, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0});
    EXPECT_EQ(ReportedError(), kNoSuchStructure);
}

TEST(FunctionDataStructures, IdsAreReusedLowestFirst) {
    const RValue a = Call("ds_list_create");
    const RValue b = Call("ds_list_create");
    const RValue c = Call("ds_list_create");
    EXPECT_EQ(b.real(), a.real() + 1);
    // The third list is freed before the first, yet the first id is the one handed out next: the
    // lowest free id wins, not the one that has been free longest.
    Call("ds_list_destroy", {c});
    Call("ds_list_destroy", {a});
    EXPECT_EQ(Call("ds_list_create").real(), a.real());
    EXPECT_EQ(Call("ds_list_create").real(), c.real());
    // Each kind numbers its own containers.
    const RValue stack = Call("ds_stack_create");
    EXPECT_EQ(Call("ds_stack_size", {stack}).real(), 0.0);
    // By now the first and third ids belong to the two lists created last, so this loop frees
    // three live lists.
    for (const RValue& id : {a, b, c}) Call("ds_list_destroy", {id});
    Call("ds_stack_destroy", {stack});
    EXPECT_EQ(Call("ds_list_create").real(), a.real());
    Call("ds_list_destroy", {a});
}

TEST(FunctionDataStructures, Stack) {
    Owned stack("stack");
    EXPECT_EQ(Call("ds_stack_empty", {stack}).real(), 1.0);
    Call("ds_stack_push", {stack, 5.0});
    Call("ds_stack_push", {stack, Str("ab")});
    // 0x65 is the format number 101, lowest byte first like the count 2 after it. The values
    // follow from the bottom of the stack to the top.
    EXPECT_EQ(Text(Call("ds_stack_write", {stack})), "65000000" "02000000" + kReal5 + kTextAb);
    EXPECT_EQ(Call("ds_stack_size", {stack}).real(), 2.0);
    EXPECT_EQ(Call("ds_stack_empty", {stack}).real(), 0.0);
    EXPECT_TRUE(SameValue(Call("ds_stack_top", {stack}), Str("ab")));
    EXPECT_TRUE(SameValue(Call("ds_stack_pop", {stack}), Str("ab")));
    EXPECT_TRUE(SameValue(Call("ds_stack_pop", {stack}), 5.0));
    ClearErrors();
    // Popping or reading an empty stack gives 0 and reports nothing, so a caller has to ask for
    // the size to tell it from a stored 0.
    EXPECT_TRUE(SameValue(Call("ds_stack_pop", {stack}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_stack_top", {stack}), 0.0));
    EXPECT_EQ(Call("ds_stack_size", {stack}).real(), 0.0);
    EXPECT_EQ(ReportedError(), "");

    Call("ds_stack_push", {stack, 1.0});
    Owned copy("stack");
    Call("ds_stack_copy", {copy, stack});
    // Pushed on the source after the copy was made; the copy must still hold one value.
    Call("ds_stack_push", {stack, 2.0});
    EXPECT_EQ(Call("ds_stack_size", {copy}).real(), 1.0);  // a copy, not a share
    Call("ds_stack_clear", {stack});
    EXPECT_EQ(Call("ds_stack_size", {stack}).real(), 0.0);
}

TEST(FunctionDataStructures, Queue) {
    Owned queue("queue");
    for (double v : {1.0, 2.0, 3.0}) Call("ds_queue_enqueue", {queue, v});
    EXPECT_TRUE(SameValue(Call("ds_queue_dequeue", {queue}), 1.0));
    EXPECT_TRUE(SameValue(Call("ds_queue_head", {queue}), 2.0));
    EXPECT_TRUE(SameValue(Call("ds_queue_tail", {queue}), 3.0));
    EXPECT_EQ(Call("ds_queue_size", {queue}).real(), 2.0);
    // The consumed slot stays in the form, after the end position 3 and head 1.
    const RValue written = Call("ds_queue_write", {queue});
    // 0xC9 is the format number 201. After it come the end position 3, the head 1 and the array
    // length 3, then the three slots, with the dequeued 1.0 still in the first. The size is end
    // minus head, 3 - 1 = 2.
    EXPECT_EQ(Text(written), "C9000000" "03000000" "01000000" "03000000" + kReal1 + kReal2 + kReal3);

    Owned back("queue");
    Call("ds_queue_read", {back, written});
    // Reading keeps the head at 1 instead of packing the values, so a queue read back writes the
    // same form again.
    EXPECT_EQ(Header(Call("ds_queue_write", {back}), 3), (std::vector<int32_t>{201, 3, 1}));
    EXPECT_EQ(Call("ds_queue_size", {back}).real(), 2.0);
    EXPECT_TRUE(SameValue(Call("ds_queue_dequeue", {back}), 2.0));
    EXPECT_TRUE(SameValue(Call("ds_queue_dequeue", {back}), 3.0));
    EXPECT_TRUE(SameValue(Call("ds_queue_dequeue", {back}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_queue_head", {back}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_queue_tail", {back}), 0.0));
    EXPECT_EQ(Call("ds_queue_empty", {back}).real(), 1.0);

    // A form with spare capacity after the end position (n = 4 > count 2) reads too.
    Call("ds_queue_read", {back, Str("C9000000" "02000000" "00000000" "04000000" + kReal1 + kReal2 +
                                      kReal3 + kReal5)});
    // Only the slots from head 0 to end 2 count. The tail is therefore the second value, not the
    // last of the four in the form.
    EXPECT_EQ(Call("ds_queue_size", {back}).real(), 2.0);
    EXPECT_TRUE(SameValue(Call("ds_queue_tail", {back}), 2.0));
}

// The values move to the front once more than 16 slots are consumed and these are more than half
// of the end position; both conditions are needed. The written header shows it: end and head drop
// together while the size stays the same.
TEST(FunctionDataStructures, QueueMovesToTheFrontWhenHalfConsumed) {
    Owned queue("queue");
    for (int i = 0; i < 40; ++i) Call("ds_queue_enqueue", {queue, static_cast<double>(i)});
    for (int i = 0; i < 20; ++i) Call("ds_queue_dequeue", {queue});
    // Twenty of forty is exactly half, which is not yet enough.
    EXPECT_EQ(Header(Call("ds_queue_write", {queue}), 3), (std::vector<int32_t>{201, 40, 20}));
    Call("ds_queue_dequeue", {queue});  // head 21 is more than half of 40
    // The head passed half, so the 21 consumed slots are dropped: the end becomes 40 - 21 = 19 and
    // the head 0.
    EXPECT_EQ(Header(Call("ds_queue_write", {queue}), 3), (std::vector<int32_t>{201, 19, 0}));
    EXPECT_TRUE(SameValue(Call("ds_queue_head", {queue}), 21.0));
    EXPECT_EQ(Call("ds_queue_size", {queue}).real(), 19.0);

    Owned small("queue");  // below 17 consumed slots nothing moves, even past half
    for (int i = 0; i < 20; ++i) Call("ds_queue_enqueue", {small, static_cast<double>(i)});
    for (int i = 0; i < 16; ++i) Call("ds_queue_dequeue", {small});
    EXPECT_EQ(Header(Call("ds_queue_write", {small}), 3), (std::vector<int32_t>{201, 20, 16}));
    Call("ds_queue_dequeue", {small});
    // The 17th consumed slot passes the lower limit, and 17 is more than half of 20, so three
    // values remain at the front.
    EXPECT_EQ(Header(Call("ds_queue_write", {small}), 3), (std::vector<int32_t>{201, 3, 0}));
}

TEST(FunctionDataStructures, ListPositions) {
    Owned list("list");
    Call("ds_list_add", {list, 2.0});
    Call("ds_list_add", {list, Str("x")});
    // 2D010000 is 0x12D with the lowest byte first, the format number 301, followed by the count
    // and the values in list order.
    EXPECT_EQ(Text(Call("ds_list_write", {list})), "2D010000" "02000000" + kReal2 + kTextX);
    Call("ds_list_insert", {list, 2.0, Str("end")});  // pos = size appends
    Call("ds_list_insert", {list, 4.0, Str("no")});   // beyond: nothing
    Call("ds_list_insert", {list, -1.0, Str("no")});
    Call("ds_list_insert", {list, 0.0, Str("first")});
    Call("ds_list_replace", {list, 1.0, 3.0});
    Call("ds_list_replace", {list, 4.0, Str("no")});
    Call("ds_list_delete", {list, 4.0});
    Call("ds_list_delete", {list, 2.0});  // removes "x"
    Call("ds_list_delete", {list, -1.0});
    // The list went from (2, x, end) to (first, 2, x, end), then 3 replaced the 2 at position 1,
    // and deleting position 2 took out the x. The calls at positions -1 and 4 changed nothing,
    // since 4 was the size at that time.
    const std::vector<RValue> expected = {Str("first"), 3.0, Str("end")};
    ASSERT_EQ(Call("ds_list_size", {list}).real(), 3.0);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(SameValue(Call("ds_list_find_value", {list, static_cast<double>(i)}), expected[i])) << i;
    }
    // Reading a position outside the list gives 0 and no failure, at both ends.
    EXPECT_TRUE(SameValue(Call("ds_list_find_value", {list, 3.0}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_list_find_value", {list, -1.0}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_list_find_value", {list, 1.5}), Str("end")));  // 1.5 rounds to 2
    EXPECT_EQ(Call("ds_list_find_index", {list, Str("end")}).real(), 2.0);
    // Four is neither a value of the list nor near one, and the answer for that is -1, since 0 is
    // a real position.
    EXPECT_EQ(Call("ds_list_find_index", {list, 4.0}).real(), -1.0);
    Call("ds_list_clear", {list});
    EXPECT_EQ(Call("ds_list_empty", {list}).real(), 1.0);
}

TEST(FunctionDataStructures, ListSortOrdersEqualValuesAsInsertionSort) {
    // p and q are equal within the precision but distinguishable exactly.
    const double p = 1.000000001, q = 1.0;
    const std::vector<RValue> input = {2.0, p, Str("b"), q, Str("a")};
    struct Case {
        double ascend;
        std::vector<RValue> expected;
    };
    // The values 0.5 and 0.49 mark where the direction changes: from 0.5 up the order is
    // ascending. Strings sort above reals in both directions, so they end up last in one and first
    // in the other.
    const Case cases[] = {
        {1.0, {p, q, 2.0, Str("a"), Str("b")}},
        {0.5, {p, q, 2.0, Str("a"), Str("b")}},
        {0.0, {Str("b"), Str("a"), 2.0, q, p}},  // descending reverses equal values
        {0.49, {Str("b"), Str("a"), 2.0, q, p}},
    };
    for (const Case& c : cases) {
        Owned list("list");
        for (const RValue& v : input) Call("ds_list_add", {list, v});
        Call("ds_list_sort", {list, c.ascend});
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_TRUE(SameValue(Call("ds_list_find_value", {list, static_cast<double>(i)}), c.expected[i]))
                << "ascend " << c.ascend << " position " << i;
        }
    }
}

TEST(FunctionDataStructures, ShufflesFollowTheSeed) {
    // Expected orders worked out from the generator and the draw order: a list makes 8n
    // swaps of two drawn positions; a grid draws x1, x2, y1, y2 for each of 8wh swaps.
    Owned list("list");
    for (int i = 0; i < 5; ++i) Call("ds_list_add", {list, static_cast<double>(i)});
    // The seed is set just before the shuffle, since one more draw in between would shift the
    // sequence. Five values make 40 swaps, that is 80 draws.
    Call("random_set_seed", {42.0});
    Call("ds_list_shuffle", {list});
    const double list_order[] = {1, 2, 0, 4, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Call("ds_list_find_value", {list, static_cast<double>(i)}).real(), list_order[i]) << i;
    }

    Owned grid("grid", {2.0, 3.0});
    for (int x = 0; x < 2; ++x) {
        // The value x * 10 + y names the cell it started in: a 12 found later came from column 1,
        // row 2.
        for (int y = 0; y < 3; ++y) Call("ds_grid_set", {grid, double(x), double(y), double(x * 10 + y)});
    }
    Call("random_set_seed", {7.0});
    Call("ds_grid_shuffle", {grid});
    // Indexed by column, then row. Six cells make 48 swaps of four draws each, so the order of the
    // four draws matters as much as the seed.
    const double grid_cells[2][3] = {{1, 10, 12}, {11, 2, 0}};
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(Call("ds_grid_get", {grid, double(x), double(y)}).real(), grid_cells[x][y]) << x << "," << y;
        }
    }
}

TEST(FunctionDataStructures, MapKeepsKeysSorted) {
    Owned map("map");
    Call("ds_map_add", {map, 1.0, Str("one")});
    Call("ds_map_add", {map, Str("a"), Str("letter")});
    Call("ds_map_add", {map, 2.0, Str("two")});
    // Added as 1, "a", 2, the keys stand as 1, 2, "a": reals by value first, then strings.
    EXPECT_TRUE(SameValue(Call("ds_map_find_first", {map}), 1.0));
    EXPECT_TRUE(SameValue(Call("ds_map_find_next", {map, 1.0}), 2.0));
    EXPECT_TRUE(SameValue(Call("ds_map_find_next", {map, 2.0}), Str("a")));
    // No key follows the last one, and the answer 0 looks the same as a real key 0 would.
    EXPECT_TRUE(SameValue(Call("ds_map_find_next", {map, Str("a")}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_map_find_next", {map, 1.5}), 2.0));  // keys need not exist
    EXPECT_TRUE(SameValue(Call("ds_map_find_previous", {map, Str("a")}), 2.0));
    // The empty string is below the other strings but still above every real, so its neighbour on
    // the left is the 2.
    EXPECT_TRUE(SameValue(Call("ds_map_find_previous", {map, Str("")}), 2.0));
    EXPECT_TRUE(SameValue(Call("ds_map_find_previous", {map, 1.0}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_map_find_last", {map}), Str("a")));
    // Real and string keys are different keys.
    EXPECT_TRUE(SameValue(Call("ds_map_find_value", {map, 2.0}), Str("two")));
    // The text "2" is looked up as a string and does not find the real key 2, which shows that
    // keys are not converted.
    EXPECT_TRUE(SameValue(Call("ds_map_find_value", {map, Str("2")}), 0.0));
    EXPECT_EQ(Call("ds_map_exists", {map, Str("a")}).real(), 1.0);
    EXPECT_EQ(Call("ds_map_exists", {map, Str("A")}).real(), 0.0);
    EXPECT_TRUE(SameValue(Call("ds_map_find_value", {map, 0.5 + 0.5}), Str("one")));
    // Keys match within the precision as well: 1e-9 away from 1 still finds the entry of 1.
    EXPECT_TRUE(SameValue(Call("ds_map_find_value", {map, 1.0 + 1e-9}), Str("one")));

    Owned empty("map");
    EXPECT_TRUE(SameValue(Call("ds_map_find_first", {empty}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_map_find_last", {empty}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_map_find_next", {empty, 1.0}), 0.0));
}

// Adding an existing key makes a second entry behind the earlier one. Finding, replacing and
// deleting act on the first of the equal entries.
TEST(FunctionDataStructures, MapKeepsEqualKeysInInsertionOrder) {
    Owned map("map");
    Call("ds_map_add", {map, Str("k"), 1.0});
    Call("ds_map_add", {map, Str("k"), 2.0});
    Call("ds_map_add", {map, Str("j"), 0.0});
    EXPECT_EQ(Call("ds_map_size", {map}).real(), 3.0);
    EXPECT_TRUE(SameValue(Call("ds_map_find_value", {map, Str("k")}), 1.0));
    // The entries are j:0, k:1, k:2. This makes the first k a 3, and the deletion below removes
    // that entry, so the k with 2 comes to light.
    Call("ds_map_replace", {map, Str("k"), 3.0});
    // Replacing a key that is absent must not add it; the size stays 3.
    Call("ds_map_replace", {map, Str("absent"), 9.0});
    EXPECT_EQ(Call("ds_map_size", {map}).real(), 3.0);
    EXPECT_TRUE(SameValue(Call("ds_map_find_value", {map, Str("k")}), 3.0));
    Call("ds_map_delete", {map, Str("k")});
    EXPECT_TRUE(SameValue(Call("ds_map_find_value", {map, Str("k")}), 2.0));
    Call("ds_map_delete", {map, Str("absent")});
    EXPECT_EQ(Call("ds_map_size", {map}).real(), 2.0);
}

TEST(FunctionDataStructures, MapForm) {
    Owned map("map");
    Call("ds_map_add", {map, 2.0, Str("ab")});
    Call("ds_map_add", {map, 1.0, Str("x")});
    // 0x191 is the format number 401. The keys are written first, in sorted order, then the values
    // in the same order, so "x" of key 1 comes before "ab" of key 2.
    EXPECT_EQ(Text(Call("ds_map_write", {map})), "91010000" "02000000" + kReal1 + kReal2 + kTextX + kTextAb);
}

TEST(FunctionDataStructures, PriorityQueue) {
    Owned queue("priority");
    Call("ds_priority_add", {queue, Str("x"), 2.0});
    Call("ds_priority_add", {queue, Str("ab"), 5.0});
    // 0x1F5 is the format number 501. The priorities are written first and the values after them,
    // both in the order of the entries.
    EXPECT_EQ(Text(Call("ds_priority_write", {queue})), "F5010000" "02000000" + kReal2 + kReal5 + kTextX + kTextAb);
    Call("ds_priority_clear", {queue});

    for (const auto& [value, priority] : std::vector<std::pair<const char*, double>>{
             {"a", 5}, {"b", 1}, {"c", 9}, {"d", 1}, {"e", 9}}) {
        Call("ds_priority_add", {queue, Str(value), priority});
    }
    // Both b and d have priority 1, and c and e share 9. The first entry of the equal ones is the
    // answer for the smallest as well as for the largest.
    EXPECT_TRUE(SameValue(Call("ds_priority_find_min", {queue}), Str("b")));  // first of the equal
    EXPECT_TRUE(SameValue(Call("ds_priority_find_max", {queue}), Str("c")));
    // The entries are a5 b1 c9 d1 e9. A removal fills the hole with the last entry, which leaves
    // a5 e9 c9 d1.
    EXPECT_TRUE(SameValue(Call("ds_priority_delete_min", {queue}), Str("b")));
    // "e" moved into b's slot, before "d", so it is now the first of the largest.
    EXPECT_TRUE(SameValue(Call("ds_priority_find_max", {queue}), Str("e")));
    EXPECT_TRUE(SameValue(Call("ds_priority_find_min", {queue}), Str("d")));
    EXPECT_TRUE(SameValue(Call("ds_priority_find_priority", {queue, Str("c")}), 9.0));
    // An unknown value gives priority 0, the same answer as for a value that really has priority
    // 0.
    EXPECT_TRUE(SameValue(Call("ds_priority_find_priority", {queue, Str("zz")}), 0.0));
    // With its priority at 0, a is the smallest. Removing it moves d to the front, d1 e9 c9, and
    // deleting e then moves c into its place, so d1 c9 is left for the last checks.
    Call("ds_priority_change_priority", {queue, Str("a"), 0.0});
    EXPECT_TRUE(SameValue(Call("ds_priority_delete_min", {queue}), Str("a")));
    Call("ds_priority_delete_value", {queue, Str("e")});
    EXPECT_TRUE(SameValue(Call("ds_priority_delete_max", {queue}), Str("c")));
    EXPECT_EQ(Call("ds_priority_size", {queue}).real(), 1.0);
    EXPECT_TRUE(SameValue(Call("ds_priority_delete_max", {queue}), Str("d")));
    EXPECT_TRUE(SameValue(Call("ds_priority_find_min", {queue}), 0.0));
    EXPECT_TRUE(SameValue(Call("ds_priority_delete_max", {queue}), 0.0));
    EXPECT_EQ(Call("ds_priority_empty", {queue}).real(), 1.0);
}

// Reads a grid's cells column by column into one vector.
std::vector<RValue> Cells(const RValue& grid) {
    std::vector<RValue> cells;
    const double w = Call("ds_grid_width", {grid}).real(), h = Call("ds_grid_height", {grid}).real();
    for (double x = 0; x < w; ++x) {
        // Columns are the outer loop, so the expected lists in the grid tests read (0, 0), (0, 1)
        // and so on down the first column before the second begins. It is the order of the written
        // form too.
        for (double y = 0; y < h; ++y) cells.push_back(Call("ds_grid_get", {grid, x, y}));
    }
    return cells;
}

void ExpectCells(const RValue& grid, const std::vector<RValue>& expected, const char* what) {
    const std::vector<RValue> cells = Cells(grid);
    // Keeps the loop below from indexing past the shorter list. A failure leaves only this helper,
    // so the calling test goes on with its next step.
    ASSERT_EQ(cells.size(), expected.size()) << what;
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_TRUE(SameValue(cells[i], expected[i])) << what << " cell " << i;
}

TEST(FunctionDataStructures, GridCells) {
    Owned grid("grid", {2.0, 2.0});
    EXPECT_EQ(Call("ds_grid_width", {grid}).real(), 2.0);
    ExpectCells(grid, {0.0, 0.0, 0.0, 0.0}, "new");
    Call("ds_grid_set", {grid, 0.0, 0.0, 1.0});
    Call("ds_grid_set", {grid, 0.0, 1.0, 2.0});
    Call("ds_grid_set", {grid, 1.0, 0.0, Str("x")});
    Call("ds_grid_set", {grid, 1.0, 1.0, 3.0});
    Call("ds_grid_set", {grid, 2.0, 0.0, 9.0});  // outside: ignored
    Call("ds_grid_set", {grid, -1.0, 0.0, 9.0});
    // 0x259 is the format number 601, followed by the width, the height and the cells column by
    // column; the "x" of column 1, row 0 is therefore the third cell. The two writes outside the
    // grid left no trace.
    EXPECT_EQ(Text(Call("ds_grid_write", {grid})), "59020000" "02000000" "02000000" + kReal1 + kReal2 + kTextX + kReal3);
    EXPECT_TRUE(SameValue(Call("ds_grid_get", {grid, 1.0, 2.0}), 0.0));

    Call("ds_grid_add", {grid, 0.0, 0.0, 10.0});         // reals add
    Call("ds_grid_add", {grid, 1.0, 0.0, Str("y")});     // strings join
    Call("ds_grid_add", {grid, 0.0, 1.0, Str("s")});     // otherwise the value is stored
    Call("ds_grid_multiply", {grid, 1.0, 1.0, 2.0});     // reals multiply
    Call("ds_grid_multiply", {grid, 1.0, 0.0, 2.0});     // otherwise unchanged
    Call("ds_grid_add", {grid, 5.0, 5.0, 1.0});
    // From 1, 2, "x", 3: 1 + 10 = 11; a string added to the real 2 takes its place; "x" and "y"
    // join to "xy", which multiplying leaves alone; and 3 * 2 = 6.
    ExpectCells(grid, {11.0, Str("s"), Str("xy"), 6.0}, "updated");

    Call("ds_grid_resize", {grid, 3.0, 1.0});
    // Cells keep their coordinates on a resize. Row 1 is cut off with "s" and 6, and the new
    // column 2 starts at 0.
    ExpectCells(grid, {11.0, Str("xy"), 0.0}, "resized");
    Call("ds_grid_clear", {grid, Str("c")});
    ExpectCells(grid, {Str("c"), Str("c"), Str("c")}, "cleared");

    Owned copy("grid", {1.0, 1.0});
    // The destination was 1 x 1; a copy brings the size of the source along with its cells.
    Call("ds_grid_copy", {copy, grid});
    EXPECT_EQ(Call("ds_grid_width", {copy}).real(), 3.0);
    EXPECT_EQ(Call("ds_grid_height", {copy}).real(), 1.0);
}

TEST(FunctionDataStructures, GridSizes) {
    // A negative width counts as 0 while the height of 2 is kept, which the last check of this
    // test relies on.
    Owned empty("grid", {-3.0, 2.0});
    EXPECT_EQ(Call("ds_grid_width", {empty}).real(), 0.0);
    Call("ds_grid_set_region", {empty, 0.0, 0.0, 5.0, 5.0, 1.0});
    Call("ds_grid_shuffle", {empty});
    // With no cell to look at, the maximum stays at its starting value of minus a hundred million.
    EXPECT_EQ(Call("ds_grid_get_max", {empty, 0.0, 0.0, 5.0, 5.0}).real(), -100000000.0);
    for (const auto& [w, h] : std::vector<std::pair<double, double>>{{1e6, 1e6}, {1e300, 1.0}, {3.0, 1e12}}) {
        ClearErrors();
        // A refused creation answers -1, which is no valid id, and adds a report. The sizes
        // include 1e300, far outside the range of an integer, and a grid with one small side.
        EXPECT_TRUE(SameValue(Call("ds_grid_create", {w, h}), -1.0)) << w << "x" << h;
        EXPECT_EQ(ReportedError(), kMessageGridTooLarge);
    }
    ClearErrors();
    Call("ds_grid_resize", {empty, 1e6, 1e6});
    EXPECT_EQ(ReportedError(), kMessageGridTooLarge);
    // A refused resize leaves the grid as it was; the height is still 2.
    EXPECT_EQ(Call("ds_grid_height", {empty}).real(), 2.0);
}

TEST(FunctionDataStructures, GridRegionsAndDisks) {
    Owned grid("grid", {4.0, 3.0});
    // Corners in any order, clipped to the grid.
    Call("ds_grid_set_region", {grid, 9.0, 1.0, 2.0, -5.0, 1.0});
    // The corners give columns 2 to 9 and rows -5 to 1. Clipped to the grid these are columns 2
    // and 3 and rows 0 and 1, four cells.
    ExpectCells(grid, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0, 0.0}, "set region");
    Call("ds_grid_add_region", {grid, 1.0, 1.0, 2.0, 2.0, 5.0});
    Call("ds_grid_multiply_region", {grid, 2.0, 0.0, 2.0, 2.0, 3.0});
    // Adding 5 to columns 1 and 2, rows 1 and 2 makes column 2 hold 1, 6, 5; multiplied by 3 it is
    // 3, 18, 15.
    ExpectCells(grid, {0.0, 0.0, 0.0, 0.0, 5.0, 5.0, 3.0, 18.0, 15.0, 1.0, 1.0, 0.0}, "add, multiply region");
    // Clipping must leave nothing of this region. Pulling its corners to the nearest column
    // instead would overwrite column 3, and the sum below would no longer be 48.
    Call("ds_grid_set_region", {grid, 5.0, 0.0, 7.0, 2.0, 9.0});  // wholly outside
    EXPECT_EQ(Call("ds_grid_get_sum", {grid, 0.0, 0.0, 3.0, 2.0}).real(), 48.0);

    Owned disk("grid", {5.0, 5.0});
    // A cell belongs to the disk when its distance from the centre is at most the radius. The
    // neighbours at distance 1 count, the diagonal ones at about 1.41 do not, though the radius of
    // 1.5 in the next call takes them in.
    Call("ds_grid_set_disk", {disk, 2.0, 2.0, 1.0, 1.0});  // centre and its four neighbours
    Call("ds_grid_add_disk", {disk, 0.0, 0.0, 1.5, 10.0}); // (0,0), (1,0), (0,1), (1,1)
    // A radius of 0.5 reaches no neighbour, so only the centre is multiplied, from 1 to 7.
    Call("ds_grid_multiply_disk", {disk, 2.0, 2.0, 0.5, 7.0});
    ExpectCells(disk,
                {10.0, 10.0, 0.0, 0.0, 0.0,
                 10.0, 10.0, 1.0, 0.0, 0.0,
                 0.0, 1.0, 7.0, 1.0, 0.0,
                 0.0, 0.0, 1.0, 0.0, 0.0,
                 0.0, 0.0, 0.0, 0.0, 0.0},
                "disks");
    Call("ds_grid_set_disk", {disk, std::numeric_limits<double>::quiet_NaN(), 2.0, 1.0, 5.0});
    // Neither the NaN centre nor a negative radius may select a cell. The square of -1e300
    // overflows to infinity, so a test on squared distances alone would select the whole grid.
    Call("ds_grid_set_disk", {disk, 2.0, 2.0, -1e300, 5.0});
    // The huge radius covers the whole grid: four cells of 10, four of 1 and the 7 make 51.
    EXPECT_EQ(Call("ds_grid_get_disk_sum", {disk, 2.0, 2.0, 1e300}).real(), 51.0);
}

TEST(FunctionDataStructures, GridRegionFromAGrid) {
    // Fills the row with 1, 2, 3, 4; called again before each use because the region calls write
    // over it.
    const auto filled = [](const RValue& grid) {
        for (double x = 0; x < 4; ++x) Call("ds_grid_set", {grid, x, 0.0, x + 1});
    };
    Owned row("grid", {4.0, 1.0});
    // Onto an overlapping part of itself, as from an untouched copy, in both directions.
    filled(row);
    // Copied cell by cell from the left, the 1 would be carried along and fill the row with ones.
    // The expected 1, 1, 2, 3 needs the source as it was before the call.
    Call("ds_grid_set_grid_region", {row, row, 0.0, 0.0, 2.0, 0.0, 1.0, 0.0});
    ExpectCells(row, {1.0, 1.0, 2.0, 3.0}, "shift right");
    filled(row);
    // The corners are given right to left. The region is still columns 1 to 3, and its left edge
    // is what lands on column 0.
    Call("ds_grid_set_grid_region", {row, row, 3.0, 0.0, 1.0, 0.0, 0.0, 0.0});
    ExpectCells(row, {2.0, 3.0, 4.0, 4.0}, "shift left");
    // A destination left of 0 skips the clipped source cells; past the end is cut.
    filled(row);
    Owned target("grid", {3.0, 1.0});
    // Source columns 0 and 1 would land on -2 and -1 and are dropped, and columns 2 and 3 land on
    // 0 and 1. The cells are not pushed right to start at 0.
    Call("ds_grid_set_grid_region", {target, row, 0.0, 0.0, 3.0, 0.0, -2.0, 0.0});
    ExpectCells(target, {3.0, 4.0, 0.0}, "clipped left");
    // From column 1 on only two source cells fit: 4 + 1 = 5 and 0 + 2 = 2.
    Call("ds_grid_add_grid_region", {target, row, 0.0, 0.0, 3.0, 0.0, 1.0, 0.0});
    ExpectCells(target, {3.0, 5.0, 2.0}, "added");
    Call("ds_grid_multiply_grid_region", {target, row, -5.0, -5.0, 0.0, 9.0, 2.0, 0.0});
    ExpectCells(target, {3.0, 5.0, 2.0}, "multiplied by 1");
    Call("ds_grid_multiply_grid_region", {target, row, 3.0, 0.0, 3.0, 0.0, 0.0, 0.0});
    ExpectCells(target, {12.0, 5.0, 2.0}, "multiplied by 4");
    // A destination this far off cannot be held in an integer; it must count as outside instead of
    // wrapping round into the grid.
    Call("ds_grid_set_grid_region", {target, row, 0.0, 0.0, 3.0, 0.0, 1e300, -1e300});
    ExpectCells(target, {12.0, 5.0, 2.0}, "far away");
}

TEST(FunctionDataStructures, GridAggregatesAndSearches) {
    Owned grid("grid", {3.0, 2.0});
    Call("ds_grid_set", {grid, 0.0, 0.0, 4.0});
    Call("ds_grid_set", {grid, 0.0, 1.0, Str("s")});
    Call("ds_grid_set", {grid, 1.0, 0.0, -2.0});
    Call("ds_grid_set", {grid, 1.0, 1.0, 7.0});
    Call("ds_grid_set", {grid, 2.0, 0.0, 7.0});
    Call("ds_grid_set", {grid, 2.0, 1.0, Str("t")});
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double expected;
    };
    // The columns hold 4 "s", -2 7 and 7 "t". Strings are left out of sum, mean, maximum and
    // minimum: 4 - 2 + 7 + 7 = 16, and 16 / 4 = 4. With no real in the region the maximum and
    // minimum keep their starting values and the mean is 0. The position functions answer 0 when
    // nothing is found, which could also be column or row 0; only the exists functions tell the
    // two apart.
    const Case cases[] = {
        {"ds_grid_get_sum", {0.0, 0.0, 2.0, 1.0}, 16.0},
        {"ds_grid_get_mean", {2.0, 1.0, 0.0, 0.0}, 4.0},  // of the four reals
        {"ds_grid_get_max", {0.0, 0.0, 2.0, 1.0}, 7.0},
        {"ds_grid_get_min", {0.0, 0.0, 2.0, 1.0}, -2.0},
        {"ds_grid_get_max", {0.0, 1.0, 0.0, 1.0}, -100000000.0},  // strings only
        {"ds_grid_get_min", {2.0, 1.0, 2.0, 1.0}, 100000000.0},
        {"ds_grid_get_mean", {2.0, 1.0, 2.0, 1.0}, 0.0},
        {"ds_grid_get_disk_sum", {1.0, 0.0, 1.0}, 16.0},      // (0,0) (1,0) (2,0) (1,1)
        {"ds_grid_get_disk_mean", {0.0, 0.0, 1.0}, 1.0},      // 4 and -2
        {"ds_grid_get_disk_max", {0.0, 1.0, 0.0}, -100000000.0},
        {"ds_grid_get_disk_min", {1.0, 1.0, 1.0}, -2.0},
        // Columns outer: 7 at (1,1) is met before 7 at (2,0).
        {"ds_grid_value_exists", {0.0, 0.0, 2.0, 1.0, 7.0}, 1.0},
        {"ds_grid_value_x", {0.0, 0.0, 2.0, 1.0, 7.0}, 1.0},
        {"ds_grid_value_y", {0.0, 0.0, 2.0, 1.0, 7.0}, 1.0},
        {"ds_grid_value_x", {2.0, 0.0, 2.0, 1.0, 7.0}, 2.0},
        {"ds_grid_value_y", {0.0, 0.0, 2.0, 1.0, Str("t")}, 1.0},
        {"ds_grid_value_exists", {0.0, 0.0, 2.0, 1.0, Str("u")}, 0.0},
        {"ds_grid_value_x", {0.0, 0.0, 2.0, 1.0, Str("u")}, 0.0},
        {"ds_grid_value_exists", {0.0, 0.0, 2.0, 1.0, 7.000000001}, 1.0},
        {"ds_grid_value_disk_exists", {2.0, 1.0, 1.0, 7.0}, 1.0},
        {"ds_grid_value_disk_x", {2.0, 1.0, 1.0, 7.0}, 1.0},
        {"ds_grid_value_disk_y", {2.0, 1.0, 1.0, 7.0}, 1.0},
        {"ds_grid_value_disk_exists", {0.0, 0.0, 1.0, 7.0}, 0.0},
        {"ds_grid_value_disk_y", {0.0, 0.0, 1.0, 7.0}, 0.0},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args = {grid};
        // The functions take the grid id first, so the rows of the table list only what comes
        // after it.
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_TRUE(SameValue(Call(c.name, args), c.expected)) << c.name << " " << c.args[0].real();
    }
}

// One filled container of each kind, by its function prefix.
struct Fixture {
    const char* kind;
    // A plain function pointer, so the lambdas of the table can't capture anything and take their
    // values from kMixed.
    void (*fill)(const RValue& id);
};

// Holds what a careless writer or reader would lose: a fraction, a huge real, an empty string, and
// a string with a zero byte and a byte above 0x7F. That one needs its length of 3 given, or it
// would end at the zero byte. The order is unsorted on purpose of no container: maps have to sort
// it themselves.
const RValue kMixed[] = {RValue(-1.5), RValue(std::string_view("a\0\xff", 3)), RValue(1e300), RValue(""),
                         RValue(0.0)};

const Fixture kFixtures[] = {
    {"stack", [](const RValue& id) { for (const RValue& v : kMixed) Call("ds_stack_push", {id, v}); }},
    {"queue", [](const RValue& id) {
         for (const RValue& v : kMixed) Call("ds_queue_enqueue", {id, v});
         // Moves the head to 1, so that the form has a consumed slot in front.
         Call("ds_queue_dequeue", {id});
     }},
    {"list", [](const RValue& id) { for (const RValue& v : kMixed) Call("ds_list_add", {id, v}); }},
    {"map", [](const RValue& id) { for (const RValue& v : kMixed) Call("ds_map_add", {id, v, v}); }},
    {"priority", [](const RValue& id) {
         for (const RValue& v : kMixed) Call("ds_priority_add", {id, v, Str(v.textCopy() + "p")});
     }},
    {"grid", [](const RValue& id) {
         Call("ds_grid_resize", {id, 2.0, 3.0});
         // Column i / 3 and row i % 3: the fifth value goes to (1, 1). The sixth cell, (1, 2), is
         // never set and keeps the 0 of a new cell.
         for (double i = 0; i < 5; ++i) Call("ds_grid_set", {id, std::floor(i / 3), std::fmod(i, 3), kMixed[int(i)]});
     }},
};

std::string Write(const std::string& kind, const RValue& id) { return Text(Call("ds_" + kind + "_write", {id})); }

TEST(FunctionDataStructures, WrittenFormsReadBackEqual) {
    for (const Fixture& f : kFixtures) {
        Owned original(f.kind, f.kind == "grid"s ? std::vector<RValue>{0.0, 0.0} : std::vector<RValue>{});
        f.fill(original);
        const std::string written = Write(f.kind, original);
        // The grid to read into has another size than the written one, so reading must replace the
        // size together with the cells.
        Owned copy(f.kind, f.kind == "grid"s ? std::vector<RValue>{1.0, 1.0} : std::vector<RValue>{});
        Call("ds_"s + f.kind + "_read", {copy, Str(written)});
        EXPECT_EQ(Write(f.kind, copy), written) << f.kind;
        // Lower-case hexadecimal reads the same.
        std::string lower = written;
        // The step through unsigned char is required by tolower, which is undefined for negative
        // values other than EOF.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Owned again(f.kind, f.kind == "grid"s ? std::vector<RValue>{1.0, 1.0} : std::vector<RValue>{});
        Call("ds_"s + f.kind + "_read", {again, Str(lower)});
        EXPECT_EQ(Write(f.kind, again), written) << f.kind;
    }
}

TEST(FunctionDataStructures, OtherKindsAndGarbageLeaveTheContainer) {
    // The forms of all six kinds are collected first, because each container below is offered the
    // forms of the other five.
    std::vector<std::string> forms;
    for (const Fixture& f : kFixtures) {
        Owned filled(f.kind, f.kind == "grid"s ? std::vector<RValue>{0.0, 0.0} : std::vector<RValue>{});
        f.fill(filled);
        forms.push_back(Write(f.kind, filled));
    }
    for (size_t k = 0; k < std::size(kFixtures); ++k) {
        const Fixture& f = kFixtures[k];
        Owned target(f.kind, f.kind == "grid"s ? std::vector<RValue>{1.0, 1.0} : std::vector<RValue>{});
        f.fill(target);
        const std::string before = Write(f.kind, target);
        // The bad forms are: empty, not hexadecimal, a format number cut short, an unknown format,
        // the right form without its last byte, and the right format followed by 2147483647 or -1
        // where the first count or size belongs. Such a number must be refused before room is made
        // for it.
        std::vector<std::string> bad = {"", "zz", "65", "00000000", forms[k].substr(0, forms[k].size() - 2),
                                        forms[k].substr(0, 8) + "FFFFFF7F", forms[k].substr(0, 8) + "FFFFFFFF"};
        for (size_t other = 0; other < forms.size(); ++other) {
            // Forms of other kinds are well made in themselves and can be told apart only by the
            // format number in front.
            if (other != k) bad.push_back(forms[other]);
        }
        // A value of kind 2 does not exist.
        std::string bad_kind = forms[k];
        // Looks for the first string value by its kind 1 and its zero real and changes only the
        // kind. The fillings all contain a string; without one, find would return npos and replace
        // would throw.
        bad_kind.replace(bad_kind.find("01000000" "0000000000000000"), 8, "02000000");
        bad.push_back(bad_kind);
        for (const std::string& text : bad) {
            ClearErrors();
            Call("ds_"s + f.kind + "_read", {target, Str(text)});
            // The container must be unchanged as a whole: values read before the fault was noticed
            // may not be left in it. Reading bad data is also not reported as an error.
            EXPECT_EQ(Write(f.kind, target), before) << f.kind << " read " << text;
            EXPECT_EQ(ReportedError(), "");
        }
    }
}

TEST(FunctionDataStructures, QueueFormsOutOfOrderAreRefused) {
    Owned queue("queue");
    // One value is stored first, so that a refused form which emptied the queue would be noticed.
    Call("ds_queue_enqueue", {queue, 5.0});
    const std::string before = Write("queue", queue);
    const std::string bad[] = {
        "C9000000" "02000000" "03000000" "02000000" + kReal1 + kReal2,  // head past the end
        "C9000000" "02000000" "FFFFFFFF" "02000000" + kReal1 + kReal2,  // negative head
        "C9000000" "03000000" "00000000" "02000000" + kReal1 + kReal2,  // end past the array
    };
    for (const std::string& text : bad) {
        Call("ds_queue_read", {queue, Str(text)});
        EXPECT_EQ(Write("queue", queue), before) << text;
    }
}

// Truncated, corrupted and random forms: the reader never reads outside its data (the
// sanitizer build checks), and whatever it accepts is a container that writes and reads
// back the same.
TEST(FunctionDataStructures, ReadingMalformedFormsIsSafe) {
    // A fixed seed keeps the damaged forms the same from run to run.
    std::mt19937 random(777);
    const char digits[] = "0123456789ABCDEF";
    for (const Fixture& f : kFixtures) {
        Owned filled(f.kind, f.kind == "grid"s ? std::vector<RValue>{0.0, 0.0} : std::vector<RValue>{});
        f.fill(filled);
        const std::string written = Write(f.kind, filled);
        Owned target(f.kind, f.kind == "grid"s ? std::vector<RValue>{0.0, 0.0} : std::vector<RValue>{});
        // The target is not renewed between rounds, so each text is read into whatever the last
        // accepted form left there. The four kinds of damage take turns, 100 rounds each.
        for (int i = 0; i < 400; ++i) {
            std::string text = written;
            switch (i % 4) {
                // Cuts at any place from nothing to the full length, also in the middle of a
                // byte's two digits.
                case 0: text.resize(random() % (text.size() + 1)); break;
                case 1:
                    // The first 8 digits, the format number, are spared, so that the damage gets
                    // past the format check and reaches the counts and values.
                    for (int n = 0; n < 3; ++n) text[8 + random() % (text.size() - 8)] = digits[random() % 16];
                    break;
                case 2:
                    // The right format number with up to 119 random digits after it.
                    text = written.substr(0, 8);
                    for (unsigned n = random() % 120; n > 0; --n) text.push_back(digits[random() % 16]);
                    break;
                default:
                    text.clear();
                    // Up to 59 arbitrary bytes, most of which are not hexadecimal digits at all.
                    for (unsigned n = random() % 60; n > 0; --n) text.push_back(static_cast<char>(random() % 256));
            }
            Call("ds_"s + f.kind + "_read", {target, Str(text)});
            const std::string now = Write(f.kind, target);
            Owned check(f.kind, f.kind == "grid"s ? std::vector<RValue>{0.0, 0.0} : std::vector<RValue>{});
            // Whether the text was accepted or refused does not matter here; the target's own
            // form, read into a fresh container, must produce that form again.
            Call("ds_"s + f.kind + "_read", {check, Str(now)});
            ASSERT_EQ(Write(f.kind, check), now) << f.kind << " after reading " << text;
        }
    }
}


// ---- Fast structures against the plain algorithms ----------------------------------
//
// Maps, priority queues, sorting and id tables keep indexes and take shortcuts. Each
// reference below is the behaviour written down directly, on one flat array: the map
// searched by halving (std::partition_point) and inserted into, the priority queue scanned
// from the front with the last entry moved into a hole, the list insertion-sorted, ids
// the lowest free. Random operation sequences run on both and every result and written
// form must agree, the values chosen to make the comparison hard: reals within and just
// beyond the precision of each other, exact repeats, both zeros, strings, infinities and
// NaN, with the precision changed on the way (0 included).

// A registered function looked up once, for calling in long loops.
class Builtin {
public:
    // The name must be a registered one: the result of the lookup is used later without a test for
    // null.
    explicit Builtin(std::string_view name) : f_(test::FindBuiltin(name)) {}
    // Unlike Call, it does not compare the number of arguments with the registered one, so the
    // caller has to pass the right number and no more than kMaxArguments. The slots after them
    // hold default values.
    RValue operator()(std::initializer_list<RValue> arguments) const {
        RValue args[kMaxArguments];
        std::copy(arguments.begin(), arguments.end(), args);
        RValue result;
        f_->handler(nullptr, nullptr, static_cast<int>(arguments.size()), args, result);
        return result;
    }

private:
    const RFunction* f_;
};

// Same kind and the same bits: NaN equals NaN, -0 differs from 0.
::testing::AssertionResult Identical(const RValue& actual, const RValue& expected) {
    const double a = actual.real(), b = expected.real();
    if (actual.kind() == expected.kind() && actual.text() == expected.text() && std::memcmp(&a, &b, sizeof a) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got kind " << actual.kind() << " " << a << " \"" << actual.text()
                                         << "\", expected kind " << expected.kind() << " " << b << " \""
                                         << expected.text() << "\"";
}

// The written form of a format number, counts and runs of values.
class Form {
public:
    explicit Form(int32_t format) { stream_.WriteInteger(format); }
    Form& Count(size_t count) {
        stream_.WriteInteger(static_cast<int32_t>(count));
        return *this;
    }
    // Kind, real and text are written for both kinds of value, in this order, as in the constants
    // worked out by hand above. Returning the form lets calls be chained.
    Form& Value(const RValue& value) {
        stream_.WriteInteger(value.kind());
        stream_.WriteDouble(value.real());
        stream_.WriteString(value.text());
        return *this;
    }
    std::string Hex() const { return StreamToHex(stream_); }

private:
    CStream stream_;
};

// The form of a map (keys, then values) or a priority queue (priorities, then values).
std::string PairsForm(int32_t format, const std::vector<std::pair<RValue, RValue>>& entries) {
    Form form(format);
    form.Count(entries.size());
    // Two passes, since the form keeps the halves apart: entries (k1, v1) and (k2, v2) are written
    // as k1, k2, v1, v2.
    for (const auto& e : entries) form.Value(e.first);
    for (const auto& e : entries) form.Value(e.second);
    return form.Hex();
}

// Random values that make the comparison hard; `odd` allows infinities and NaN.
class Values {
public:
    // The draws depend on nothing but the seed, so the seed named in a failure message is enough
    // to repeat that run.
    explicit Values(uint32_t seed, bool odd = true) : random_(seed), odd_(odd) {}
    RValue Next() {
        static const char* const kTexts[] = {"", "a", "b", "ab", "B"};
        static const double kBases[] = {0.0, 1.0, -1.0, 2.0, 0.3, 1e6, -1e6};
        // Within 1e-8 of each other and beyond it; at precision 0 the tolerance is 1e-12,
        // or a millionth at 1e6.
        static const double kOffsets[] = {1e-9, -1e-9, 4e-9, -6e-9, 9e-9, 1.5e-8, -1.5e-8, 3e-13, -7e-13, 1e-7};
        // Of 20 picks three give a string, one an odd value, eight a bare base and eight a base
        // with an offset. When odd values are off, pick 3 falls through to the bare bases.
        const unsigned pick = random_() % 20;
        if (pick < 3) return Str(kTexts[random_() % std::size(kTexts)]);
        if (pick == 3 && odd_) {
            const double kOdd[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(), -0.0};
            return kOdd[random_() % std::size(kOdd)];
        }
        const double base = kBases[random_() % std::size(kBases)];
        if (pick < 12) return base;
        // Being equal within a tolerance does not carry over: at 1e-8 both 1 - 6e-9 and 1 + 9e-9
        // equal 1, but they are 1.5e-8 apart and differ from each other. With such keys the result
        // depends on which pairs are compared, and that is what a shortcut could get wrong.
        return base + kOffsets[random_() % std::size(kOffsets)];
    }
    // A precision to switch to now and then.
    double Precision() {
        // The default is listed twice and so comes up in two of five draws. At 0.5 even the bases
        // 0 and 0.3 are equal.
        const double kPrecisions[] = {1e-8, 0.0, 5e-9, 1e-8, 0.5};
        return kPrecisions[random_() % std::size(kPrecisions)];
    }
    uint32_t operator()() { return random_(); }

private:
    std::mt19937 random_;
    bool odd_;
};

// Restores the initial precision when a test ends, however it ends.
struct PrecisionGuard {
    ~PrecisionGuard() { Call("ds_set_precision", {1e-8}); }
};

// The expected map: one array of key and value pairs, with equal keys in the order they were
// added. Find returns the number of entries when the key is absent, and callers compare with that
// before they index.
struct ReferenceMap {
    std::vector<std::pair<RValue, RValue>> entries;

    // Gives the first position not below the key or, with or_equal, the first one after the keys
    // equal to it. For the keys 1, 2, 2, 5 and the key 2 these are 1 and 3: finding starts at 1,
    // adding inserts at 3, the previous key is at 0 and the next one at 3.
    size_t Partition(const RValue& key, bool or_equal) const {
        // Near-equal keys, NaN or a changed precision can leave the array without a clean split.
        // The position found then depends on which entries the halving visits, and the real map
        // has to arrive at the same one.
        return static_cast<size_t>(
            std::partition_point(entries.begin(), entries.end(),
                                 [&](const auto& e) {
                                     const int order = CompareValues(e.first, key);
                                     return or_equal ? order <= 0 : order < 0;
                                 }) -
            entries.begin());
    }
    size_t Find(const RValue& key) const {
        const size_t at = Partition(key, false);
        // The partition point is only a candidate: it may be the end or a larger key, so equality
        // is checked on its own.
        return at < entries.size() && CompareValues(entries[at].first, key) == 0 ? at : entries.size();
    }
    std::string Write() const { return PairsForm(401, entries); }
};

// Runs `steps` random map operations on a map and on the reference; keys come from
// `key()` (added ones from `add_key()`), so long runs with many distinct keys reach beyond
// one storage block. A run that drains deletes present keys in its last third; one with
// `search_stretches` only searches in every other stretch of 500 steps, long enough for
// the map to index its keys again after a change.
template <class Key, class AddKey>
void CompareMapRun(Values& values, Key key, AddKey add_key, int steps, int write_every, bool drain,
                   const std::string& what, bool search_stretches = false) {
    // Static, so that the registry is searched once and not again for each of the thousands of
    // short runs.
    static const Builtin add("ds_map_add"), replace("ds_map_replace"), erase("ds_map_delete"),
        exists("ds_map_exists"), find("ds_map_find_value"), previous("ds_map_find_previous"),
        next("ds_map_find_next"), first("ds_map_find_first"), last("ds_map_find_last"), size("ds_map_size"),
        write("ds_map_write"), read("ds_map_read"), copy("ds_map_copy"), precision("ds_set_precision");
    Owned map("map");
    ReferenceMap reference;
    for (int step = 0; step < steps; ++step) {
        RValue k = key();
        // The step number serves as the value, so each added entry is different and a search that
        // hits the wrong one of several equal keys is noticed.
        const RValue v = static_cast<double>(step);
        unsigned op = values() % 20;
        // In the last third the operations below 14, adding among them, become deletions of keys
        // taken from the reference, so the map shrinks through its storage instead of only
        // growing.
        if (drain && step >= steps * 2 / 3 && op < 14 && !reference.entries.empty()) {
            op = 8;
            k = reference.entries[values() % reference.entries.size()].first;
        }
        // Steps 500 to 999, 1500 to 1999 and so on only search. This comes after the draining rule
        // and overrides it; operation 15 is let through so that the precision can still change in
        // the middle of a stretch.
        if (search_stretches && step / 500 % 2 == 1 && op != 15) {
            op = 11;
            // About half of the searches use a key that is held, as random keys alone would often
            // miss.
            if (values() % 2 == 0 && !reference.entries.empty()) {
                k = reference.entries[values() % reference.entries.size()].first;
            }
        }
        const std::string where = what + " step " + std::to_string(step) + " op " + std::to_string(op);
        if (op < 8) {
            // Drawn only when a key is really added, because an ascending generator moves on with
            // each call and would otherwise leave gaps.
            k = add_key();
            add({map, k, v});
            // The position after the equal keys, which keeps the order of adding among them.
            const auto at = static_cast<std::ptrdiff_t>(reference.Partition(k, true));
            reference.entries.insert(reference.entries.begin() + at, {k, v});
        } else if (op < 10) {
            erase({map, k});
            const size_t at = reference.Find(k);
            if (at < reference.entries.size()) {
                reference.entries.erase(reference.entries.begin() + static_cast<std::ptrdiff_t>(at));
            }
        } else if (op == 10) {
            replace({map, k, v});
            // Only the value changes. The stored key stays as it is, even when the key searched
            // for differs from it within the precision.
            const size_t at = reference.Find(k);
            if (at < reference.entries.size()) reference.entries[at].second = v;
        } else if (op == 11) {
            const size_t at = reference.Find(k);
            ASSERT_TRUE(Identical(exists({map, k}), at < reference.entries.size() ? 1.0 : 0.0)) << where;
            ASSERT_TRUE(Identical(find({map, k}), at < reference.entries.size() ? reference.entries[at].second : 0.0))
                << where;
        } else if (op == 12) {
            // The entry before the first key not below k, so neither k itself nor its equals can
            // be the answer.
            const size_t at = reference.Partition(k, false);
            ASSERT_TRUE(Identical(previous({map, k}), at > 0 ? reference.entries[at - 1].first : 0.0)) << where;
        } else if (op == 13) {
            // The first entry beyond all equals of k, so repeated keys are skipped in one step.
            const size_t at = reference.Partition(k, true);
            ASSERT_TRUE(Identical(next({map, k}), at < reference.entries.size() ? reference.entries[at].first : 0.0))
                << where;
        } else if (op == 14) {
            const bool empty = reference.entries.empty();
            ASSERT_TRUE(Identical(first({map}), empty ? 0.0 : reference.entries.front().first)) << where;
            ASSERT_TRUE(Identical(last({map}), empty ? 0.0 : reference.entries.back().first)) << where;
            ASSERT_TRUE(Identical(size({map}), static_cast<double>(reference.entries.size()))) << where;
        } else if (op == 15 && values() % 8 == 0) {
            // The entries stay where the old precision put them and are searched with the new one
            // from now on. The reference does not sort again either, and so shows what the map
            // must do.
            precision({values.Precision()});
        } else if (op == 16 && values() % 8 == 0) {
            // Replaces the map by a copy of its own written form. The reference is not touched, so
            // an entry lost or moved on the way fails a later comparison.
            Owned other("map");  // through the written form and a copy
            read({other, write({map})});
            copy({map, other});
        }
        // Writing the whole map is slow for long runs, so it is done only now and then, and once
        // more at the end.
        if (step % write_every == 0) {
            ASSERT_EQ(Text(write({map})), reference.Write()) << where;
        }
    }
    ASSERT_EQ(Text(write({map})), reference.Write()) << what;
}

TEST(FunctionDataStructures, MapAgreesWithTheFlatArray) {
    PrecisionGuard guard;
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        Values values(seed);
        Call("ds_set_precision", {values.Precision()});
        const auto next = [&] { return values.Next(); };
        CompareMapRun(values, next, next, 1 + static_cast<int>(values() % 60), 3, false,
                      "seed " + std::to_string(seed));
        // A fatal failure in the helper leaves only the helper. Without this check the remaining
        // seeds would go on and bury the first message.
        if (HasFatalFailure()) return;
    }
    // Long runs with many distinct keys, near-equal and equal ones among them, fill and
    // thin out many storage blocks.
    for (uint32_t seed = 0; seed < 4; ++seed) {
        Values values(seed + 100000);
        Call("ds_set_precision", {values.Precision()});
        auto key = [&]() -> RValue {
            // Picks one of 3000 whole numbers. A quarter of the keys are texts, a quarter get a
            // small random part, and of the rest about half lie 4e-9 above the whole number, equal
            // to it at the default precision.
            const double spread = static_cast<double>(values() % 3000);
            switch (values() % 4) {
                case 0: {
                    char text[16];
                    std::snprintf(text, sizeof text, "k%u", values() % 3000);
                    return Str(text);
                }
                case 1: return spread + values.Next().real() * 1e-3;
                default: return spread + (values() % 2 ? 4e-9 : 0.0);
            }
        };
        // With 6000 steps the first two thirds build the map up and the last third drains it.
        CompareMapRun(values, key, key, 6000, 1000, true, "long run " + std::to_string(seed));
        if (HasFatalFailure()) return;
    }
    // Keys added in ascending order, reals (repeats, and steps within and beyond the
    // precision) and strings, keep the map in exact order, where its searches may take
    // any path; searched for near them, and beyond, at every precision.
    for (uint32_t seed = 0; seed < 4; ++seed) {
        Values values(seed + 200000);
        Call("ds_set_precision", {1e-8});
        double real = -1.0;
        // Starts with one entry because a search key may be drawn before the first key is added,
        // and the modulo by the size needs something to divide by.
        std::vector<double> reals{real};
        unsigned text = 0;
        const auto add_key = [&]() -> RValue {
            // Steps smaller than the precision add up: three steps of 3e-9 stay within 1e-8 of the
            // start, a fourth goes beyond it, so chains form in which neighbours are equal and the
            // ends are not.
            static const double kSteps[] = {0.0, 3e-9, 6e-9, 1e-8, 1.5e-8, 0.25, 1.0};
            if (values() % 4 == 0) {
                char name[16];
                // The leading zeros make the order of the texts that of the numbers; without them
                // k10 would come before k9. Steps of 0 repeat a text.
                std::snprintf(name, sizeof name, "k%05u", text += values() % 3);
                return Str(name);
            }
            reals.push_back(real += kSteps[values() % std::size(kSteps)]);
            return real;
        };
        const auto key = [&]() -> RValue {
            static const double kOffsets[] = {0.0, 4e-9, -4e-9, 9e-9, -9e-9, 1e-8, -1e-8, 1.5e-8, -1.5e-8};
            if (values() % 4 == 0) return values.Next();
            // Aims next to a key that was generated, on either side and at, just under and beyond
            // the default precision.
            return reals[values() % reals.size()] + kOffsets[values() % std::size(kOffsets)];
        };
        CompareMapRun(values, key, add_key, 6000, 1000, true, "ascending run " + std::to_string(seed));
        if (HasFatalFailure()) return;
        // Starts with an empty map, but the generators carry on from where the first run stopped,
        // so many of the searched keys were never added to this map.
        CompareMapRun(values, key, add_key, 6000, 1000, true, "ascending run with searches " + std::to_string(seed),
                      true);
        if (HasFatalFailure()) return;
    }
    // Keys at random with long stretches of searches between the changes, also of keys
    // held exactly: the map indexes them again after each change.
    for (uint32_t seed = 0; seed < 4; ++seed) {
        Values values(seed + 300000);
        Call("ds_set_precision", {1e-8});
        // The whole number spreads the keys and the added value puts them in close groups; a text
        // from Next counts with its real part.
        const auto key = [&]() -> RValue { return static_cast<double>(values() % 2000) + values.Next().real(); };
        CompareMapRun(values, key, key, 6000, 1000, true, "run with searches " + std::to_string(seed), true);
        if (HasFatalFailure()) return;
    }
}


// The expected priority queue: an unsorted array whose order matters, because ties go to the entry
// nearest the front and a removal rearranges the array.
struct ReferencePriority {
    std::vector<std::pair<RValue, RValue>> entries;  // priority, value

    size_t Find(const RValue& value) const {
        // Stops at the first entry whose value compares equal and gives the number of entries when
        // there is none.
        size_t at = 0;
        while (at < entries.size() && CompareValues(entries[at].second, value) != 0) ++at;
        return at;
    }
    // Takes -1 for the smallest priority and 1 for the largest. Only a strictly better entry
    // replaces the best so far, so the first of equal ones is kept. For an empty array it returns
    // 0, which is no entry, and callers have to test for that first.
    size_t Extreme(int sign) const {
        size_t best = 0;
        for (size_t i = 1; i < entries.size(); ++i) {
            if (CompareValues(entries[i].first, entries[best].first) == sign) best = i;
        }
        return best;
    }
    RValue Remove(size_t at) {
        // Saved first, since the slot is overwritten next. Removing position 1 of a, b, c, d gives
        // a, d, c; for the last position the entry is assigned to itself and then dropped.
        const RValue value = entries[at].second;
        entries[at] = entries.back();
        entries.pop_back();
        return value;
    }
    std::string Write() const { return PairsForm(501, entries); }
};

TEST(FunctionDataStructures, PriorityQueueAgreesWithTheScan) {
    PrecisionGuard guard;
    static const Builtin add("ds_priority_add"), change("ds_priority_change_priority"),
        find_priority("ds_priority_find_priority"), delete_value("ds_priority_delete_value"),
        find_min("ds_priority_find_min"), find_max("ds_priority_find_max"), delete_min("ds_priority_delete_min"),
        delete_max("ds_priority_delete_max"), write("ds_priority_write"), read("ds_priority_read"),
        copy("ds_priority_copy"), precision("ds_set_precision");
    for (uint32_t seed = 0; seed < 2500; ++seed) {
        Values values(seed, seed % 4 == 0);  // infinities and NaN in a quarter of the runs
        precision({values.Precision()});
        Owned queue("priority");
        ReferencePriority reference;
        // Every hundredth seed makes a long run of 1500 steps. As those seeds are also multiples
        // of 4, the long runs all include infinities and NaN.
        const int steps = seed % 100 == 0 ? 1500 : 1 + static_cast<int>(values() % 60);
        for (int step = 0; step < steps; ++step) {
            // Values are small integers, so that searches by value find something.
            const RValue value = static_cast<double>(values() % 12);
            const RValue priority = values.Next();
            const unsigned op = values() % 20;
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const bool empty = reference.entries.empty();
            if (op < 7) {
                add({queue, value, priority});
                reference.entries.emplace_back(priority, value);
            } else if (op < 9) {
                // Operation 7 asks for the smallest and 8 for the largest; neither changes the
                // queue.
                const int sign = op == 7 ? -1 : 1;
                const RValue found = (sign < 0 ? find_min : find_max)({queue});
                ASSERT_TRUE(Identical(found, empty ? 0.0 : reference.entries[reference.Extreme(sign)].second)) << where;
            } else if (op < 13) {
                const int sign = op < 11 ? -1 : 1;
                const RValue removed = (sign < 0 ? delete_min : delete_max)({queue});
                // An empty queue answers 0. Otherwise the reference removes its entry inside the
                // comparison, which keeps both sides in step.
                ASSERT_TRUE(Identical(removed, empty ? 0.0 : reference.Remove(reference.Extreme(sign)))) << where;
            } else if (op == 13) {
                change({queue, value, priority});
                // Only the first entry with this value gets the new priority, and it keeps its
                // place in the array, which decides later ties.
                const size_t at = reference.Find(value);
                if (at < reference.entries.size()) reference.entries[at].first = priority;
            } else if (op == 14) {
                const size_t at = reference.Find(value);
                ASSERT_TRUE(Identical(find_priority({queue, value}),
                                      at < reference.entries.size() ? reference.entries[at].first : 0.0))
                    << where;
            } else if (op == 15) {
                delete_value({queue, value});
                const size_t at = reference.Find(value);
                // Uses the same move of the last entry into the hole as removing the smallest or
                // largest.
                if (at < reference.entries.size()) reference.Remove(at);
            } else if (op == 16 && values() % 8 == 0) {
                precision({values.Precision()});
            } else if (op == 17 && values() % 8 == 0) {
                Owned other("priority");  // through the written form and a copy
                read({other, write({queue})});
                copy({queue, other});
            }
            // Short runs are compared every third step, long ones every hundredth, since each
            // comparison writes out the whole queue.
            if (step % (steps < 100 ? 3 : 100) == 0) {
                ASSERT_EQ(Text(write({queue})), reference.Write()) << where;
            }
        }
        ASSERT_EQ(Text(write({queue})), reference.Write()) << "seed " << seed;
    }
}

// Moves each item towards the front by swapping neighbours until the order holds. Ascending stops
// at an equal neighbour, so equal items keep their order; descending stops only at a strictly
// larger one, so equal items pass each other and end up reversed: p, q becomes q, p. When equality
// does not carry over from pair to pair, the result is defined by exactly these comparisons.
void InsertionSort(std::vector<RValue>& items, bool ascending) {
    for (size_t i = 1; i < items.size(); ++i) {
        for (size_t j = i; j > 0; --j) {
            const int order = CompareValues(items[j - 1], items[j]);
            if (ascending ? order <= 0 : order > 0) break;
            std::swap(items[j - 1], items[j]);
        }
    }
}

std::string ListForm(const std::vector<RValue>& items) {
    Form form(301);
    form.Count(items.size());
    for (const RValue& item : items) form.Value(item);
    return form.Hex();
}

TEST(FunctionDataStructures, ListSortAgreesWithInsertionSort) {
    PrecisionGuard guard;
    static const Builtin add("ds_list_add"), clear("ds_list_clear"), sort("ds_list_sort"), write("ds_list_write");
    Owned list("list");
    for (uint32_t seed = 0; seed < 2500; ++seed) {
        // Three kinds of list: anything; integers with repeats and strings, which compare
        // consistently; and reals spread wider than the precision with exact repeats.
        Values values(seed);
        Call("ds_set_precision", {values.Precision()});
        const unsigned profile = seed % 3;
        // Most lists have up to 39 items. The five seeds that are multiples of 500 give 1000
        // items, and between them they cover all three kinds of list.
        const size_t length = seed % 500 == 0 ? 1000 : values() % 40;
        std::vector<RValue> items;
        for (size_t i = 0; i < length; ++i) {
            if (profile == 0) {
                items.push_back(values.Next());
            } else if (profile == 1) {
                // One item in five is a string. The whole numbers are at least 1 apart unless
                // repeated, so even the precision of 0.5 keeps them distinct.
                items.push_back(values() % 5 == 0 ? Str(values() % 2 ? "x" : "y") : RValue(double(values() % 50)));
            } else {
                // Different items are at least about 1e-3 apart, far above the small precisions.
                // At 0.5, however, neighbours 0.37 apart are equal while those 0.74 apart are not.
                items.push_back(static_cast<double>(values() % 100) * 0.37 + (values() % 2 ? 0.0 : 1e-3));
            }
        }
        for (const double ascend : {1.0, 0.5, 0.49, 0.0}) {
            // The same list is emptied and filled again for each direction, so that each sort
            // starts from the unsorted items and not from the last result.
            clear({list});
            for (const RValue& item : items) add({list, item});
            sort({list, ascend});
            std::vector<RValue> expected = items;
            // The directions split at 0.5, as in the table of the small sort test.
            InsertionSort(expected, ascend >= 0.5);
            ASSERT_EQ(Text(write({list})), ListForm(expected)) << "seed " << seed << " ascend " << ascend;
        }
    }
}

TEST(FunctionDataStructures, CreateTakesTheLowestFreeIdAsAScanWould) {
    static const Builtin create("ds_queue_create"), destroy("ds_queue_destroy");
    // Other tests leave no queue behind, so the first id handed out is the table's first
    // free one and every id above it is free.
    const auto first = static_cast<size_t>(create({}).real());
    // Ids below the first one handed out count as taken, because this test never frees them.
    std::vector<bool> taken(first + 1, true);
    std::vector<size_t> mine = {first};
    // There are 20000 steps and each creates at most one queue, so a free entry is always left and
    // the search below cannot run off the end.
    taken.resize(first + 40000, false);
    ClearErrors();
    std::mt19937 random(5);
    for (int step = 0; step < 20000; ++step) {
        // Creating is slightly more likely than destroying, by 52 to 48, so the table grows slowly
        // while holes keep opening at random places. With nothing left to destroy it has to
        // create.
        if (mine.empty() || random() % 100 < 52) {
            const auto lowest = static_cast<size_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
            ASSERT_TRUE(Identical(create({}), static_cast<double>(lowest))) << "step " << step;
            taken[lowest] = true;
            mine.push_back(lowest);
        } else {
            // Any of the live queues may go, so the freed ids are spread over the table and not
            // only at its end.
            const size_t pick = random() % mine.size();
            destroy({static_cast<double>(mine[pick])});
            taken[mine[pick]] = false;
            // Moves the last id into the gap, which avoids shifting the list; its order has no
            // meaning here.
            mine[pick] = mine.back();
            mine.pop_back();
        }
    }
    for (size_t id : mine) destroy({static_cast<double>(id)});
    // No report means that each id destroyed was alive, so the table and the reference agreed to
    // the end.
    EXPECT_EQ(ReportedError(), "");
}

}  // namespace
}  // namespace quillon
