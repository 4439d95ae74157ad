// A list's rows with a masked column: the mask hides the value and its length, the rows
// underneath keep the real values.
#include "ui/masked_list_rows.h"

#include <gtest/gtest.h>

#include "runtime/queue.h"
#include "runtime/value_ref.h"
#include "ui/queue_rows.h"

namespace ordilan {
namespace {

// Two 10-byte string fields side by side in a 20-byte record; the values read back padded with
// spaces to 10 bytes.
RecordLayout TwoStrings() {
  RecordLayout layout;
  for (std::size_t i = 0; i < 2; ++i) {
    FieldDesc field;
    field.type = TypeCode::kString;
    field.offset = i * 10;
    field.size = 10;
    layout.fields.push_back(field);
  }
  layout.size = 20;
  return layout;
}

// Passwords of length 1 and 9 both read as the same eight bullets, and the empty one reads as one
// space. The unmasked first field shows the stored "user" with its padding.
TEST(MaskedListRows, AMaskedColumnShowsAFixedMaskOrBlankAndTheQueueKeepsItsValues) {
  Queue queue(TwoStrings());
  const char* passwords[] = {"a", "longer pw", ""};
  for (const char* password : passwords) {
    queue.BufferField(0)->SetText("user");
    queue.BufferField(1)->SetText(password);
    queue.Append();
  }
  QueueRows rows(&queue);
  MaskedListRows masked(rows);
  masked.SetMasked(2, true);
  const std::string mask = MaskedListRows::kMask;
  struct Case {
    int row;
    int field;
    std::string shown;
  };
  const Case cases[] = {{1, 2, mask}, {2, 2, mask}, {3, 2, " "}, {1, 1, "user      "}};
  for (const Case& each : cases) {
    auto value = masked.Field(each.row, each.field);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetText(), each.shown) << each.row << "/" << each.field;
  }
  // Reading through QueueRows directly bypasses the mask, the way the browse list reads a row when
  // copying it back.
  EXPECT_EQ(rows.Field(2, 2)->GetText(), "longer pw ") << "the queue is untouched";
  masked.SetMasked(2, false);
  EXPECT_EQ(masked.Field(2, 2)->GetText(), "longer pw ");
  // Row 9 is past the three rows, so even a masked field yields nullptr there rather than a mask.
  EXPECT_EQ(masked.Field(9, 2), nullptr) << "outside the queue";
  EXPECT_EQ(masked.RowCount(), 3);
}

}  // namespace
}  // namespace ordilan
