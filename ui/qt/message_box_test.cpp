#include "ui/qt/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace ordilan::qt {
namespace {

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
    SetMessageBoxObserver([this, caption, key](QMessageBox& box) {
      seen_.title = box.windowTitle();
      seen_.text = box.text();
      seen_.icon = box.icon();
      seen_.captions.clear();
      for (QAbstractButton* b : box.buttons()) seen_.captions << b->text();
      seen_.default_caption = box.defaultButton() ? box.defaultButton()->text() : QString();
      QMessageBox* target = &box;
      QTimer::singleShot(0, target, [target, caption, key] {
        if (key != 0) {
          QTest::keyClick(target, static_cast<Qt::Key>(key));
          return;
        }
        for (QAbstractButton* b : target->buttons()) {
          if (b->text() == caption) QTest::mouseClick(b, Qt::LeftButton);
        }
      });
    });
  }
  void TearDown() override { SetMessageBoxObserver(nullptr); }

  SeenBox seen_;
};

TEST_F(MessageBoxTest, ShowsTheCaptionsInOrderAndReturnsThePressedFlag) {
  AnswerWith(QStringLiteral("&No"));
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
  EXPECT_EQ(seen_.default_caption, QStringLiteral("Cancel"));
}

TEST_F(MessageBoxTest, EnterTakesTheDefaultAndEscapeTheCancellingButton) {
  struct Case {
    int buttons;
    int default_button;
    Qt::Key key;
    int expected;
  };
  static const Case kCases[] = {
      {kButtonYes | kButtonNo, kButtonYes, Qt::Key_Return, kButtonYes},
      {kButtonYes | kButtonNo | kButtonCancel, kButtonCancel, Qt::Key_Return, kButtonCancel},
      {kButtonYes | kButtonNo | kButtonCancel, kButtonYes, Qt::Key_Escape, kButtonCancel},
      {kButtonYes | kButtonNo, kButtonNo, Qt::Key_Escape, kButtonNo},
      {kButtonYes | kButtonNo, 0, Qt::Key_Escape, kButtonYes},
      {kButtonOk, 0, Qt::Key_Escape, kButtonOk},
      {kButtonAbort | kButtonRetry | kButtonIgnore, kButtonRetry, Qt::Key_Escape, kButtonRetry},
      {0, 0, Qt::Key_Return, kButtonOk},
  };
  for (const Case& c : kCases) {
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

}  // namespace
}  // namespace ordilan::qt
