/*
 * Checks ControlBindings against a four-control window: entry 1 with a definition variable, entry
 * 2 without one, and lists 3 and 4. The fixture gives it a one-row queue and a two-row text table
 * to bind. The tests cover override order, unbinding and ignored numbers, and also show that a
 * queue adapter keeps its address across a move assignment.
 */
#include "ui/control_bindings.h"

#include <gtest/gtest.h>

#include "runtime/queue.h"
#include "runtime/value_ref.h"
#include "ui/text_table_rows.h"

namespace ordilan {
namespace {

class ControlBindingsTest : public ::testing::Test {
 protected:
  ControlBindingsTest() {
    // Only control 1 has a `use` variable, so it is the only one with a variable when nothing is
    // bound.
    definition_.controls = {{.number = 1, .type = ControlType::kEntry, .use = &defined_},
                            {.number = 2, .type = ControlType::kEntry},
                            {.number = 3, .type = ControlType::kList},
                            {.number = 4, .type = ControlType::kList}};
    queue_.ClearBuffer();
    queue_.BufferField(0)->SetText("queued");
    // Setting the buffer's first field and appending gives the queue exactly one row, "queued".
    queue_.Append();
    text_rows_.AddRow({"one"});
    text_rows_.AddRow({"two"});
  }

  static std::string FirstCell(const ListRows* rows) {
    if (rows == nullptr || rows->RowCount() == 0) return "<none>";
    // Rows and fields are 1-based, so this is the first field of the first row.
    return rows->Field(1, 1)->GetText();
  }

  char defined_bytes_[4] = {};
  char bound_bytes_[4] = {};
  std::unique_ptr<ValueRef> defined_owner_ =
      MakeValueRef(TypeCode::kString, defined_bytes_, sizeof defined_bytes_);
  std::unique_ptr<ValueRef> bound_ =
      MakeValueRef(TypeCode::kString, bound_bytes_, sizeof bound_bytes_);
  ValueRef& defined_ = *defined_owner_;
  // The layout's "@s6" picture is what FieldPicture later reports through the adapter.
  Queue queue_{RecordLayout{{{TypeCode::kString, 0, 6, "NAME", "@s6"}}, 6}};
  TextTableRows text_rows_{{3}, {""}};
  WindowDefinition definition_;
};

TEST_F(ControlBindingsTest, VariablesComeFromTheBindingsElseTheDefinition) {
  const ControlBindings none(definition_, {});
  EXPECT_EQ(none.VariableOf(1), &defined_);
  EXPECT_EQ(none.VariableOf(2), nullptr);

  // Control 2 is bound twice and control 1 is bound to null, which covers both last-wins and
  // unbinding.
  const ControlBindings bound(
      definition_, WindowBindings().Bind(2, &defined_).Bind(2, bound_.get()).Bind(1, nullptr));
  EXPECT_EQ(bound.VariableOf(1), nullptr);       // a binding to nothing unbinds
  EXPECT_EQ(bound.VariableOf(2), bound_.get());  // the last binding wins
  EXPECT_EQ(bound.VariableOf(99), nullptr);
}

TEST_F(ControlBindingsTest, EachListGetsOneRowSourceWhateverFormItWasGivenIn) {
  // List 3 is bound to the text rows and then to the queue, so it should show the queue's single
  // row; control 99 does not exist in the window, so its binding is dropped.
  const ControlBindings bindings(definition_, WindowBindings()
                                                  .BindList(3, &text_rows_)
                                                  .BindList(3, &queue_)
                                                  .BindList(4, &text_rows_)
                                                  .BindList(99, &queue_));
  ASSERT_NE(bindings.RowsOf(3), nullptr);
  EXPECT_EQ(bindings.RowsOf(3)->RowCount(), 1);
  EXPECT_EQ(FirstCell(bindings.RowsOf(3)), "queued");
  EXPECT_EQ(bindings.RowsOf(3)->FieldPicture(1), "@s6");
  EXPECT_EQ(bindings.RowsOf(4), &text_rows_);
  EXPECT_EQ(bindings.RowsOf(99), nullptr);  // the window has no control 99
  EXPECT_EQ(bindings.RowsOf(1), nullptr);

  // The adapter lives with the bindings, wherever they are moved.
  ControlBindings moved = ControlBindings(definition_, WindowBindings().BindList(3, &queue_));
  const ListRows* rows = moved.RowsOf(3);
  ControlBindings kept;
  // Move assignment carries the adapter's unique_ptr over, so the pointer taken before the move
  // still reads the queue.
  kept = std::move(moved);
  EXPECT_EQ(kept.RowsOf(3), rows);
  EXPECT_EQ(FirstCell(kept.RowsOf(3)), "queued");
}

}  // namespace
}  // namespace ordilan
