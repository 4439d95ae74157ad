/*
 * Drives a shown ListControl fed by a vector of rows and records every reported action. The tests
 * check tips, cell contents and layout, mouse selection, key and scroll-bar scrolling, thumb
 * dragging, the wheel and double-clicks. Each test starts from the fixture's two columns and five
 * rows.
 */
#include "ui/qt/list_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <vector>

namespace ordilan::qt {
namespace {

// Rows and columns are 0-based, as ListCellSource expects; reads out of range are not guarded.
class VectorRows : public ListCellSource {
 public:
  std::vector<std::vector<QString>> rows;
  int RowCount() const override { return static_cast<int>(rows.size()); }
  QString CellText(int row, int column) const override {
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
};

class ListControlTest : public ::testing::Test {
 protected:
  // The first column is 90 pixels wide with a right border; the second is 60 pixels wide and
  // right-aligned.
  void SetUp() override {
    list_.SetColumns({{.heading = QStringLiteral("Company"),
                       .width = 90,
                       .alignment = Qt::AlignLeft,
                       .heading_alignment = Qt::AlignHCenter,
                       .right_border = true},
                      {.heading = QStringLiteral("Rates"),
                       .width = 60,
                       .alignment = Qt::AlignRight,
                       .heading_alignment = Qt::AlignHCenter}});
    for (int i = 1; i <= 5; ++i) {
      rows_.rows.push_back({QStringLiteral("Company %1").arg(i), QString::number(i * 10)});
    }
    list_.SetCellSource(&rows_);
    list_.SetActionSink([this](const ListAction& a) { actions_.push_back(a); });
    // Tall enough for the five rows plus the heading and frame, so every row has a visible centre
    // to click.
    list_.resize(200, list_.RowHeight() * 5 + 60);
    list_.show();
    // Mouse and help events need an exposed window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
  }

  // The centre of a 1-based row's first cell, in the control's coordinates.
  QPoint RowCenter(int row) {
    QRect rect = list_.view()->visualRect(list_.view()->model()->index(row - 1, 0));
    return list_.view()->viewport()->mapTo(&list_, rect.center());
  }

  VectorRows rows_;  // outlives the list that reads it
  ListControl list_;
  std::vector<ListAction> actions_;
};

TEST_F(ListControlTest, ACellItsColumnCutsOffShowsItsWholeTextAsATip) {
  // Only row 2 is wider than its 90-pixel column.
  rows_.rows[1][0] = QStringLiteral("A company name far too wide for ninety pixels");
  list_.Reload();
  const struct {
    int row;
    QString tip;
  } cases[] = {{1, QString()}, {2, rows_.rows[1][0]}};  // a tip goes after a delay: none first
  for (const auto& c : cases) {
    QWidget* viewport = list_.view()->viewport();
    const QPoint at =
        list_.view()->visualRect(list_.view()->model()->index(c.row - 1, 0)).center();
    // Sent straight to the viewport at the cell's centre, which reaches the delegate's helpEvent.
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    // Row 1 fits and shows no tip; row 2 shows its whole text.
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip) << c.row;
  }
  // Hidden so that the tip does not carry over into later tests.
  QToolTip::hideText();
}

TEST_F(ListControlTest, ShowsExactlyTheSourceRowsWithHeadingsWidthsAndJustification) {
  EXPECT_EQ(list_.RowCount(), 5);
  EXPECT_EQ(list_.CellText(3, 1), QStringLiteral("Company 3"));
  EXPECT_EQ(list_.CellText(3, 2), QStringLiteral("30"));
  QAbstractItemModel* model = list_.view()->model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Company"));
  EXPECT_EQ(list_.view()->header()->sectionSize(0), 90);
  EXPECT_EQ(list_.view()->header()->sectionSize(1), 60);
  auto alignment = [&](int column) {
    return model->data(model->index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
  };
  EXPECT_TRUE(alignment(0) & Qt::AlignLeft);
  EXPECT_TRUE(alignment(1) & Qt::AlignRight);
  EXPECT_FALSE(list_.view()->isHeaderHidden());

  // Shrinking the source and reloading updates the row count.
  rows_.rows.resize(2);
  list_.Reload();
  EXPECT_EQ(list_.RowCount(), 2);
  // The control's size is unchanged, so it still has room for at least five rows.
  EXPECT_GE(list_.VisibleRows(), 5);
}

TEST_F(ListControlTest, ClickSelectsTheRowAndReportsANewSelection) {
  // A left click at row 3's centre gives exactly one action and selects the row.
  QTest::mouseClick(list_.view()->viewport(), Qt::LeftButton, {},
                    list_.view()->viewport()->mapFrom(&list_, RowCenter(3)));
  ASSERT_EQ(actions_.size(), 1u);
  EXPECT_EQ(actions_[0].kind, ListAction::kNewSelection);
  EXPECT_EQ(actions_[0].row, 3);
  EXPECT_FALSE(actions_[0].right_button);
  EXPECT_EQ(list_.SelectedRow(), 3);

  actions_.clear();
  QPoint row2 = list_.view()->viewport()->mapFrom(&list_, RowCenter(2));
  // The right press selects the row and reports with right_button set; the release adds
  // kRightRelease on the same row.
  QTest::mousePress(list_.view()->viewport(), Qt::RightButton, {}, row2);
  QTest::mouseRelease(list_.view()->viewport(), Qt::RightButton, {}, row2);
  ASSERT_EQ(actions_.size(), 2u);
  EXPECT_TRUE(actions_[0].right_button);
  EXPECT_EQ(actions_[1].kind, ListAction::kRightRelease);
  EXPECT_EQ(actions_[1].row, 2);

  list_.SetSelectedRow(5);
  EXPECT_EQ(list_.SelectedRow(), 5);
  // Row 0 clears the selection.
  list_.SetSelectedRow(0);
  EXPECT_EQ(list_.SelectedRow(), 0);
}

TEST_F(ListControlTest, KeysAndScrollBarBecomeScrollActionsWithoutMovingTheThumb) {
  list_.SetSelectedRow(1);
  list_.SetThumb(50);
  struct Case {
    Qt::Key key;
    ListScroll scroll;
  };
  static const Case kKeys[] = {
      {Qt::Key_Up, ListScroll::kUp},         {Qt::Key_Down, ListScroll::kDown},
      {Qt::Key_PageUp, ListScroll::kPageUp}, {Qt::Key_PageDown, ListScroll::kPageDown},
      {Qt::Key_Home, ListScroll::kTop},      {Qt::Key_End, ListScroll::kBottom},
  };
  for (const Case& c : kKeys) {
    actions_.clear();
    // The key goes to the view, whose handler reports one scroll and leaves the highlight where it
    // is.
    QTest::keyClick(list_.view(), c.key);
    ASSERT_EQ(actions_.size(), 1u) << c.key;
    EXPECT_EQ(actions_[0].kind, ListAction::kScroll);
    EXPECT_EQ(actions_[0].scroll, c.scroll);
    EXPECT_EQ(list_.SelectedRow(), 1);  // the owner moves the highlight
  }

  static const std::pair<QAbstractSlider::SliderAction, ListScroll> kBar[] = {
      {QAbstractSlider::SliderSingleStepAdd, ListScroll::kDown},
      {QAbstractSlider::SliderPageStepSub, ListScroll::kPageUp},
      {QAbstractSlider::SliderToMaximum, ListScroll::kBottom},
  };
  for (auto [action, scroll] : kBar) {
    actions_.clear();
    // triggerAction goes through actionTriggered, and the value must stay at the owner's 50.
    list_.scroll_bar()->triggerAction(action);
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_EQ(actions_[0].scroll, scroll);
    EXPECT_EQ(list_.scroll_bar()->value(), 50);
  }

  // A real click on the bar's lower arrow area.
  actions_.clear();
  QScrollBar* bar = list_.scroll_bar();
  // A left click 3 pixels above the bar's bottom edge must report kDown first and leave the value
  // at 50.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
  ASSERT_FALSE(actions_.empty());
  EXPECT_EQ(actions_[0].scroll, ListScroll::kDown);
  EXPECT_EQ(bar->value(), 50);

  list_.SetThumb(100);
  EXPECT_EQ(bar->value(), 100);
  // A thumb above 100 is clamped to 100.
  list_.SetThumb(250);
  EXPECT_EQ(list_.thumb(), 100);
}

TEST_F(ListControlTest, DraggingTheThumbReportsWhereItWasLet_Go) {
  QScrollBar* bar = list_.scroll_bar();
  list_.SetThumb(0);
  // Pressing, moving and releasing the slider in code emits sliderReleased, which reports the
  // position 40.
  bar->setSliderDown(true);
  bar->setSliderPosition(40);
  bar->setSliderDown(false);
  ASSERT_FALSE(actions_.empty());
  EXPECT_EQ(actions_.back().kind, ListAction::kThumbDrag);
  EXPECT_EQ(actions_.back().thumb, 40);
}

TEST_F(ListControlTest, WheelAndDoubleClickAreReported) {
  QPoint row4 = list_.view()->viewport()->mapFrom(&list_, RowCenter(4));
  // The double-click must be the last action reported.
  QTest::mouseDClick(list_.view()->viewport(), Qt::LeftButton, {}, row4);
  ASSERT_FALSE(actions_.empty());
  EXPECT_EQ(actions_.back().kind, ListAction::kDoubleClick);
  EXPECT_EQ(actions_.back().row, 4);

  actions_.clear();
  // An angle delta of -240 is two notches down, so two scroll actions are expected.
  QWheelEvent wheel(QPointF(row4), QPointF(list_.view()->viewport()->mapToGlobal(row4)), QPoint(),
                    QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(list_.view()->viewport(), &wheel);
  ASSERT_EQ(actions_.size(), 2u);
  EXPECT_EQ(actions_[0].scroll, ListScroll::kDown);
}

}  // namespace
}  // namespace ordilan::qt
