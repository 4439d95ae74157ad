/*
 * Drives Queue through its buffer and list statements with a three-field layout. The tests check
 * positions, the current pointer, error 30 on failures, keyed finding and sorting, and clearing by
 * direction. Add fills the buffer and appends it, while Fill only sets the buffer. Names reads
 * each stored row's name field and trims the blank padding of the fixed-width string.
 */
#include "runtime/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/error_state.h"

namespace ordilan {
namespace {

// NAME STRING(8), AMOUNT DECIMAL(7,2), COUNT LONG.
RecordLayout PeopleLayout() {
  RecordLayout layout;
  // STRING at offset 0 with 8 bytes; the DECIMAL at 8 gets its size from 7 and 2; the LONG at 12
  // declares size 0 and relies on its fixed size.
  layout.fields.push_back({TypeCode::kString, 0, 8, "Q:NAME", "@s8", 0, 0});
  layout.fields.push_back({TypeCode::kDecimal, 8, 0, "Q:AMOUNT", "", 7, 2});
  layout.fields.push_back({TypeCode::kLong, 12, 0, "Q:COUNT", "", 0, 0});
  return layout;
}

// Field indices in layout order, used both for Field and as QueueKey.field.
constexpr std::size_t kName = 0, kAmount = 1, kCount = 2;

class QueueTest : public ::testing::Test {
 protected:
  void Add(const char* name, const char* amount, int count) {
    Fill(name, amount, count);
    queue_.Append();
  }
  void Fill(const char* name, const char* amount, int count) {
    queue_.BufferField(kName)->SetText(name);
    queue_.BufferField(kAmount)->SetText(amount);
    queue_.BufferField(kCount)->SetLong(count);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= queue_.Records(); ++i) {
      names.push_back(Clip(queue_.Field(i, kName)->GetText()));
    }
    return names;
  }
  static std::string Clip(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  Queue queue_{PeopleLayout()};
};

TEST_F(QueueTest, LayoutCoversEveryField) {
  EXPECT_EQ(queue_.RecordSize(), 16u);  // LONG at 12 takes 4 bytes although its size says 0
}

TEST_F(QueueTest, AppendInsertGetPutDelete) {
  Add("ann", "1.50", 1);
  Add("bob", "2.00", 2);
  EXPECT_EQ(queue_.Pointer(), 2u);
  Fill("cy", "3", 3);
  // Inserting before position 1 puts "cy" first and makes it current.
  queue_.Insert(1);
  EXPECT_EQ(queue_.Pointer(), 1u);
  Fill("dee", "4", 4);
  // 99 is past the end, so "dee" is appended.
  queue_.Insert(99);
  EXPECT_EQ(Names(), (std::vector<std::string>{"cy", "ann", "bob", "dee"}));
  EXPECT_EQ(queue_.Records(), 4u);

  ASSERT_TRUE(queue_.Get(2));
  EXPECT_EQ(queue_.Pointer(), 2u);
  EXPECT_EQ(queue_.BufferField(kAmount)->GetText(), "1.50");
  // Editing the buffer changes nothing stored until Put copies the whole record back to position
  // 2; count stays 1 because Get loaded it.
  queue_.BufferField(kAmount)->SetText("9.99");
  ASSERT_TRUE(queue_.Put());
  EXPECT_EQ(queue_.Field(2, kAmount)->GetText(), "9.99");
  EXPECT_EQ(queue_.Field(2, kCount)->GetLong(), 1);

  ASSERT_TRUE(queue_.Delete());
  EXPECT_EQ(queue_.Pointer(), 0u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"cy", "bob", "dee"}));
  queue_.Free();
  EXPECT_EQ(queue_.Records(), 0u);
}

TEST_F(QueueTest, FailuresPostEntryNotFoundAndChangeNothing) {
  Add("ann", "1", 1);
  ASSERT_TRUE(queue_.Delete());  // nothing is current now
  Fill("zed", "5", 5);
  ClearError();
  EXPECT_FALSE(queue_.Put());
  EXPECT_EQ(ErrorCode(), 30);
  EXPECT_EQ(ErrorText(), "Entry Not Found");
  EXPECT_FALSE(queue_.Delete());
  EXPECT_FALSE(queue_.Get(0));
  EXPECT_FALSE(queue_.Get(1));
  EXPECT_EQ(queue_.BufferField(kName)->GetText(), "zed     ");  // the buffer is untouched
  // With the queue empty, Find has no row to match.
  EXPECT_FALSE(queue_.Find({{kName}}));
  EXPECT_EQ(queue_.Field(1, kName), nullptr);
  EXPECT_EQ(queue_.Field(0, kName), nullptr);
  EXPECT_EQ(queue_.BufferField(7), nullptr);
  ClearError();
}

TEST_F(QueueTest, KeyedFindSortedInsertAndSort) {
  Add("bob", "2", 20);
  Add("Ann", "1", 10);
  Add("cy", "3", 30);
  Add("ann", "5", 50);
  Fill("", "3.00", 0);
  // Amounts compare as numbers: "3.00" equals the stored "3", found at position 3.
  ASSERT_TRUE(queue_.Find({{kAmount}}));
  EXPECT_EQ(queue_.Pointer(), 3u);
  EXPECT_EQ(queue_.BufferField(kCount)->GetLong(), 30);
  Fill("ANN", "", 0);
  ASSERT_TRUE(queue_.Find({{kName, false, true}}));  // case-insensitive: the first "Ann"
  EXPECT_EQ(queue_.Pointer(), 2u);

  queue_.Sort({{kName, false, true}});  // stable: Ann before ann as added
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "ann", "bob", "cy"}));
  // Descending by amount gives 5, 3, 2, 1.
  queue_.Sort({{kAmount, true}});
  EXPECT_EQ(Names(), (std::vector<std::string>{"ann", "cy", "bob", "Ann"}));

  // The counts become 10, 20, 30, 50. Then 25 goes to position 3, the second 30 after the first,
  // and 99 to position 7, which becomes current.
  queue_.Sort({{kCount}});
  Fill("mid", "0", 25);
  queue_.InsertSorted({{kCount}});
  Fill("dup", "0", 30);  // after the existing equal entry
  queue_.InsertSorted({{kCount}});
  Fill("last", "0", 99);
  queue_.InsertSorted({{kCount}});
  EXPECT_EQ(queue_.Pointer(), 7u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "bob", "mid", "cy", "dup", "ann", "last"}));
}

TEST_F(QueueTest, ClearBufferByDirection) {
  // Direction 1 fills each field with its highest value.
  queue_.ClearBuffer(1);
  EXPECT_EQ(queue_.BufferField(kCount)->GetLong(), 2147483647);
  EXPECT_EQ(queue_.BufferField(kAmount)->GetText(), "99999.99");
  // The default direction gives blanks and zeros.
  queue_.ClearBuffer();
  EXPECT_EQ(queue_.BufferField(kName)->GetText(), "        ");
  EXPECT_EQ(queue_.BufferField(kAmount)->GetText(), "0.00");
}

}  // namespace
}  // namespace ordilan
