// Variable lists: flat-index arrays with their growth, the stream forms and the global
// store with its marks.
#include "code/Variable_Class.h"

#include <gtest/gtest.h>

#include "runner/Option_Main.h"
#include "support/Support_Stream.h"

namespace quillon {
namespace {

constexpr int32_t kA = 100001;
constexpr int32_t kB = 100002;

TEST(VariableList, FlatIndicesAndGrowth) {
    CVariableList list;
    // Writing index 3 creates a row of four entries and fills the skipped ones with real 0.
    // Reading index 4, past the end of the row, fails rather than giving 0.
    list.SetValue(kA, 3, RValue(1.0));
    RValue out;
    ASSERT_TRUE(list.GetValue(kA, 0, out));
    EXPECT_EQ(out.real(), 0);
    ASSERT_EQ(list.items()[0].array.size(), 1u);
    EXPECT_EQ(list.items()[0].array[0].size(), 4u);
    EXPECT_TRUE(list.GetValue(kA, 2, out));
    EXPECT_EQ(out.real(), 0);
    EXPECT_FALSE(list.GetValue(kA, 4, out));

    // A flat index is row * kArrayDimension + column, so this is row 2, column 5. Rows 0 to 2 come
    // into being, but row 1 stays empty and reading from it fails.
    list.SetValue(kB, 2 * kArrayDimension + 5, RValue(1.0));
    const RVariable& b = list.items()[1];
    ASSERT_EQ(b.array.size(), 3u);
    EXPECT_TRUE(b.array[1].empty());
    EXPECT_FALSE(list.GetValue(kB, kArrayDimension, out));
    EXPECT_TRUE(list.GetValue(kB, 2 * kArrayDimension + 4, out));
    EXPECT_FALSE(list.GetValue(100003, 0, out));
}

TEST(VariableList, DeclareAssignAndUninitialisedSetting) {
    CVariableList list;
    list.Declare(kA);
    // Declaring a variable again adds no second entry.
    list.Declare(kA);
    EXPECT_EQ(list.count(), 1);
    list.SetValue(kA, 7, RValue("x"));
    CVariableList copy;
    copy.Assign(list);
    // The copy must be independent: a change to the source after Assign may not show in it.
    list.SetValue(kA, 7, RValue("changed"));
    RValue out;
    ASSERT_TRUE(copy.GetValue(kA, 7, out));
    EXPECT_EQ(out.text(), "x");

    // With this setting, reading a variable that does not exist succeeds and overwrites the old
    // content of out with real 0. The setting is global, so it is put back at the end.
    Settings().uninitialised_zero = true;
    out = RValue("stale");
    EXPECT_TRUE(copy.GetValue(kB, 9, out));
    EXPECT_EQ(out.real(), 0);
    EXPECT_TRUE(out.isReal());
    Settings().uninitialised_zero = false;
}

TEST(VariableList, StreamRoundTripKeepsEveryByte) {
    CVariableList list;
    list.SetValue(kA, 0, RValue(std::string_view("a\0\xff", 3)));
    // Row 1, column 2. Index 0 lives in the variable's own value and not in the array, so row 0 is
    // still empty after the round trip while row 1 has three entries.
    list.SetValue(kA, kArrayDimension + 2, RValue(2.5));
    list.SetValue(kB, 0, RValue(-1.0));
    CStream stream;
    list.WriteToStream(stream);
    stream.Seek(0);
    // The stream form of a list opens with the marker 440.
    EXPECT_EQ(stream.ReadInteger(), 440);
    stream.Seek(0);
    CVariableList back;
    back.SetValue(999999, 0, RValue(1.0));  // replaced by what is read
    back.ReadFromStream(stream);
    // Reading has to use up exactly what was written, or data following in the same stream would
    // be misread.
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.items()[0].value.text(), std::string_view("a\0\xff", 3));
    ASSERT_EQ(back.items()[0].array.size(), 2u);
    EXPECT_TRUE(back.items()[0].array[0].empty());
    EXPECT_EQ(back.items()[0].array[1].size(), 3u);
    EXPECT_EQ(back.items()[0].array[1][2].real(), 2.5);
    EXPECT_EQ(back.items()[1].id, kB);

    CStream wrong;
    // A list with another marker is not an exception: it is read as empty, and the old content is
    // gone.
    wrong.WriteInteger(441);
    wrong.Seek(0);
    back.ReadFromStream(wrong);
    EXPECT_EQ(back.count(), 0);
}

TEST(VariableList, CorruptStreamIsAnErrorNotAHugeAllocation) {
    CStream stream;
    // Written by hand in stream order: marker, number of variables, id, value, number of rows,
    // then the length of the first row. The length has to be checked against the data left before
    // any memory is taken for it.
    stream.WriteInteger(440);
    stream.WriteInteger(1);
    stream.WriteInteger(kA);
    WriteValue(stream, RValue(1.0));
    stream.WriteInteger(1);
    stream.WriteInteger(2000000000);  // a row longer than the data
    stream.Seek(0);
    CVariableList list;
    EXPECT_THROW(list.ReadFromStream(stream), StreamError);
}

TEST(GlobalStore, MarksGrowAndRoundTrip) {
    ResetGlobals();
    EXPECT_FALSE(IsMarkedGlobal(kA));
    EXPECT_FALSE(IsMarkedGlobal(5));
    MarkGlobal(kFirstUserVariable + 12000);
    EXPECT_TRUE(IsMarkedGlobal(kFirstUserVariable + 12000));
    EXPECT_FALSE(IsMarkedGlobal(kFirstUserVariable + 12999));
    RValue out;
    EXPECT_TRUE(GetGlobal(kFirstUserVariable + 12000, 0, out));  // declared as 0
    SetGlobal(kA, 3, RValue("g"));

    CStream stream;
    WriteGlobalsToStream(stream);
    stream.Seek(0);
    EXPECT_EQ(stream.ReadInteger(), 700);
    stream.Seek(0);
    // Emptied first, so that what is found afterwards can only come from the stream.
    ResetGlobals();
    EXPECT_FALSE(GetGlobal(kA, 3, out));
    ReadGlobalsFromStream(stream);
    EXPECT_TRUE(IsMarkedGlobal(kFirstUserVariable + 12000));
    ASSERT_TRUE(GetGlobal(kA, 3, out));
    EXPECT_EQ(out.text(), "g");

    CStream wrong;
    // Globals use the marker 700. Unlike a list, the store keeps its content when the marker is
    // wrong.
    wrong.WriteInteger(701);
    wrong.Seek(0);
    ReadGlobalsFromStream(wrong);
    EXPECT_TRUE(GetGlobal(kA, 3, out));  // unchanged
    ResetGlobals();
}

TEST(RValueAppend, GrowsInPlaceOnlyWhenUnshared) {
    RValue s("ab");
    RValue shared = s;
    // The text is shared with another value at this point, so appending has to work on a copy of
    // its own.
    s.Append("cd");
    EXPECT_EQ(s.text(), "abcd");
    EXPECT_EQ(shared.text(), "ab");
    for (int i = 0; i < 1000; ++i) s.Append("x");
    EXPECT_EQ(s.text().size(), 1004u);
    RValue real(3.0);
    // Appending to a number drops it and starts from empty text, giving "t" and not "3t".
    real.Append("t");
    EXPECT_EQ(real.text(), "t");
}

}  // namespace
}  // namespace quillon
