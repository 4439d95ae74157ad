/*
 * Tests ShowQtMessageBox end to end and MessageBoxPlace as a pure function. For the box tests, an
 * observer records what the box looked like and schedules a click or key press that exec's event
 * loop then delivers. The returned flag and the recorded SeenBox are then checked. The placement
 * test checks each expected point, and for every found point, that the box misses the row and lies
 * inside the screen.
 */
#include "ui/qt/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace ordilan::qt {
namespace {

// A snapshot of the box taken by the observer before the box's loop starts.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList captions;
  QString default_caption;
};

class MessageBoxTest : public ::testing::Test {
 protected:
  // Answers the next box by pressing the button with `caption` (or a key when `key` is set).
  void AnswerWith(const QString& caption, int key = 0) {
    // The caption and key are copied into the lambda. `this` is captured so the snapshot lands in
    // seen_ of the running test.
    SetMessageBoxObserver([this, caption, key](QMessageBox& box) {
      seen_.title = box.windowTitle();
      seen_.text = box.text();
      seen_.icon = box.icon();
      seen_.captions.clear();
      for (QAbstractButton* b : box.buttons()) seen_.captions << b->text();
      seen_.default_caption = box.defaultButton() ? box.defaultButton()->text() : QString();
      QMessageBox* target = &box;
      // A zero-delay timer fires only once exec has started its event loop, because the observer
      // runs before exec. Using the box as the timer's context drops the call if the box is gone
      // first.
      QTimer::singleShot(0, target, [target, caption, key] {
        if (key != 0) {
          QTest::keyClick(target, static_cast<Qt::Key>(key));
          return;
        }
        for (QAbstractButton* b : target->buttons()) {
          // Every button whose text matches is clicked. An empty caption with key 0 clicks
          // nothing.
          if (b->text() == caption) QTest::mouseClick(b, Qt::LeftButton);
        }
      });
    });
  }
  // Clears the observer so a later test's boxes are not answered by this test's lambda.
  void TearDown() override { SetMessageBoxObserver(nullptr); }

  SeenBox seen_;
};

TEST_F(MessageBoxTest, ShowsTheCaptionsInOrderAndReturnsThePressedFlag) {
  AnswerWith(QStringLiteral("&No"));
  // The text carries byte 0x80; the test expects it to come through the ANSI conversion as U+20AC.
  int answer = ShowQtMessageBox(nullptr, {.caption = "Save Record",
                                          .text = "Do you want to save? \x80 5",
                                          .icon = MessageIcon::kExclamation,
                                          .buttons = kButtonYes | kButtonNo | kButtonCancel,
                                          .default_button = kButtonCancel});
  EXPECT_EQ(answer, kButtonNo);
  EXPECT_EQ(seen_.title, QStringLiteral("Save Record"));
  EXPECT_EQ(seen_.text, QString::fromUtf16(u"Do you want to save? \u20ac 5"));
  EXPECT_EQ(seen_.icon, QMessageBox::Warning);
  EXPECT_TRUE(seen_.captions.contains(QStringLiteral("&Yes")));
  EXPECT_TRUE(seen_.captions.contains(QStringLiteral("&No")));
  EXPECT_TRUE(seen_.captions.contains(QStringLiteral("Cancel")));
  EXPECT_EQ(seen_.captions.size(), 3);
  // The default button follows the request, not the first button.
  EXPECT_EQ(seen_.default_caption, QStringLiteral("Cancel"));
}

TEST_F(MessageBoxTest, EnterTakesTheDefaultAndEscapeTheCancellingButton) {
  struct Case {
    int buttons;
    int default_button;
    Qt::Key key;
    int expected;
  };
  // Return always takes the requested default, or Ok when the box has no buttons at all. With Yes
  // and No only, Escape answers No whatever the default. Ok alone answers Ok. Abort, Retry and
  // Ignore with Retry as default answer Retry.
  static const Case kCases[] = {
      {kButtonYes | kButtonNo, kButtonYes, Qt::Key_Return, kButtonYes},
      {kButtonYes | kButtonNo | kButtonCancel, kButtonCancel, Qt::Key_Return, kButtonCancel},
      {kButtonYes | kButtonNo | kButtonCancel, kButtonYes, Qt::Key_Escape, kButtonCancel},
      {kButtonYes | kButtonNo, kButtonNo, Qt::Key_Escape, kButtonNo},
      {kButtonYes | kButtonNo, 0, Qt::Key_Escape, kButtonNo},  // never agrees to a question
      {kButtonYes | kButtonNo, kButtonYes, Qt::Key_Escape, kButtonNo},  // a delete's confirmation
      {kButtonOk, 0, Qt::Key_Escape, kButtonOk},
      {kButtonAbort | kButtonRetry | kButtonIgnore, kButtonRetry, Qt::Key_Escape, kButtonRetry},
      {0, 0, Qt::Key_Return, kButtonOk},
  };
  for (const Case& c : kCases) {
    // Each case installs a fresh observer, replacing the previous case's.
    AnswerWith({}, c.key);
    int answer = ShowQtMessageBox(
        nullptr,
        {.caption = "t", .text = "x", .buttons = c.buttons, .default_button = c.default_button});
    EXPECT_EQ(answer, c.expected) << c.buttons << " key " << c.key;
  }
}

TEST_F(MessageBoxTest, CaptionOverridesReplaceTheStandardTexts) {
  AnswerWith(QStringLiteral("&Oui"));
  int answer =
      ShowQtMessageBox(nullptr, {.caption = "c", .text = "t", .buttons = kButtonYes | kButtonNo},
                       {"", "&Oui", "&Non"});
  EXPECT_EQ(answer, kButtonYes);
  EXPECT_EQ(seen_.captions, QStringList({QStringLiteral("&Oui"), QStringLiteral("&Non")}));
}

// Traces with a box of 200x100 and a row of height 16: at y 496, below ends at 616 > 600, so above
// gives 496 - 4 - 100 = 392. At y 2, below gives 22. On a 360-high screen at y 250, below ends at
// 370, so above gives 146. On a 200-high screen at y 90, below ends at 210 and above is -14, so
// there is no place.
TEST(MessageBoxPlace, BelowTheRowElseAboveItCentredOverTheOwnerInsideTheScreen) {
  const QRect screen(0, 0, 800, 600);
  const QRect owner(100, 100, 400, 300);
  const QSize box(200, 100);
  // An owner at x -150, width 200 centres to -150 and is clamped to 0. An owner at x 1900 on a
  // screen starting at 1920 is clamped to 1920.
  const struct {
    QRect row;
    QRect owner;
    QRect screen;
    std::optional<QPoint> place;
  } cases[] = {
      {{110, 150, 380, 16}, owner, screen, QPoint(200, 170)},  // room below
      {{110, 490, 380, 16}, owner, screen, QPoint(200, 386)},  // none below: above
      {{110, 496, 380, 16}, owner, screen, QPoint(200, 392)},  // exactly fits below
      {{110, 2, 380, 16}, owner, screen, QPoint(200, 22)},
      {{110, 250, 380, 16}, owner, QRect(0, 0, 800, 360), QPoint(200, 146)},
      {{110, 90, 380, 16}, owner, QRect(0, 0, 800, 200), std::nullopt},  // fits on neither side
      {{710, 150, 380, 16}, QRect(700, 100, 400, 300), screen, QPoint(600, 170)},  // clamped
      {{10, 150, 80, 16}, QRect(-150, 100, 200, 300), screen, QPoint(0, 170)},
      {{1930, 150, 80, 16}, QRect(1900, 100, 200, 300), QRect(1920, 0, 1024, 768),
       QPoint(1920, 170)},  // a second screen's left edge
  };
  for (const auto& c : cases) {
    const std::optional<QPoint> place = MessageBoxPlace(box, c.row, c.owner, c.screen);
    EXPECT_EQ(place, c.place) << c.row.y() << " " << c.owner.x();
    if (!place) continue;
    // Whatever the case, a found place must leave the row uncovered and keep the whole box on the
    // screen.
    const QRect shown(*place, box);
    EXPECT_FALSE(shown.intersects(c.row));
    EXPECT_TRUE(c.screen.contains(shown));
  }
}

}  // namespace
}  // namespace ordilan::qt
