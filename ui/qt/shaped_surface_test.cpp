/*
 * Checks that the outline mask keeps the tab and cuts the corners of a frameless window. It also
 * checks that the mouse hook reports both buttons and drags the window only after BeginMove. The
 * fixture covers the window with a mouse-transparent label, the way a skin picture would cover it.
 */
#include "ui/qt/shaped_surface.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <vector>

namespace ordilan::qt {
namespace {

// The same outline shape is built from integer percentages; for 300x200 the tab ends at x=24 on
// top and x=27 at y=20.
QPolygon MainWindowOutline(int w, int h) {
  // The narrow tab at the top left and the notch at the bottom left of the main window.
  return QPolygon({{0, 0},
                   {w * 8 / 100, 0},
                   {w * 9 / 100, h / 10},
                   {w, h / 10},
                   {w, h},
                   {w * 2 / 100, h},
                   {w / 100, h * 9 / 10},
                   {0, h * 9 / 10}});
}

TEST(ShapedSurface, OutlineCutsTheCornersOfAFramelessWindow) {
  QWidget window;
  window.resize(300, 200);
  ApplyWindowOutline(&window, MainWindowOutline(300, 200), Qt::WindingFill);
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  QRegion mask = window.mask();
  EXPECT_TRUE(mask.contains(QPoint(5, 5)));      // the tab
  // Below y=20 only the tab is kept, and x=200 lies far right of it.
  EXPECT_FALSE(mask.contains(QPoint(200, 5)));   // cut away right of the tab
  EXPECT_TRUE(mask.contains(QPoint(150, 100)));  // body
  // The notch edge runs from (3,180) to (6,200), so (1,195) falls outside it.
  EXPECT_FALSE(mask.contains(QPoint(1, 195)));   // the notch
  EXPECT_TRUE(mask.contains(QPoint(298, 198)));
}

class SurfaceMouseHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(200, 150);
    window_.move(100, 100);
    label_ = new QLabel(QStringLiteral("skin"), &window_);
    label_->setGeometry(0, 0, 200, 150);
    // The label is transparent to mouse events, as the header asks of such children, so presses
    // belong to window_ and its hook.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The hook is a child of window_ and is deleted with it, so the test never deletes it.
    hook_ = new SurfaceMouseHook(&window_, [this](SurfaceButton b) { seen_.push_back(b); });
    window_.show();
    // The window must be exposed before test events are sent and positions are checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  QWidget window_;
  QLabel* label_ = nullptr;
  SurfaceMouseHook* hook_ = nullptr;
  std::vector<SurfaceButton> seen_;
};

TEST_F(SurfaceMouseHookTest, ReportsBothButtonsDownAndUp) {
  QTest::mousePress(&window_, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseRelease(&window_, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mousePress(&window_, Qt::RightButton, {}, QPoint(20, 20));
  QTest::mouseRelease(&window_, Qt::RightButton, {}, QPoint(20, 20));
  std::vector<SurfaceButton> expected = {SurfaceButton::kLeftDown, SurfaceButton::kLeftUp,
                                         SurfaceButton::kRightDown, SurfaceButton::kRightUp};
  EXPECT_EQ(seen_, expected);
  EXPECT_EQ(window_.pos(), QPoint(100, 100));  // clicks alone move nothing
}

TEST_F(SurfaceMouseHookTest, LeftDragMovesTheWindowOnlyAfterBeginMove) {
  QTest::mousePress(&window_, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseMove(&window_, QPoint(30, 30));
  // A drag without BeginMove must leave the window where it is.
  EXPECT_EQ(window_.pos(), QPoint(100, 100));  // no move asked for yet
  ASSERT_TRUE(hook_->BeginMove());
  QTest::mouseMove(&window_, QPoint(50, 45));
  // The offset is measured from the press point (20,20), not from the earlier move: (50,45) minus
  // (20,20) is (30,25), so (100,100) becomes (130,125). This holds on the path where the window
  // follows mouse moves itself.
  EXPECT_EQ(window_.pos(), QPoint(130, 125));
  QTest::mouseRelease(&window_, Qt::LeftButton, {}, QPoint(50, 45));
  // The left release ends the follow through move_.End().
  EXPECT_FALSE(hook_->moving());
  QPoint settled = window_.pos();
  QTest::mouseMove(&window_, QPoint(80, 80));
  EXPECT_EQ(window_.pos(), settled);
  // The release cleared left_down_, so no new move can start.
  EXPECT_FALSE(hook_->BeginMove());  // the button is up again
}

}  // namespace
}  // namespace ordilan::qt
