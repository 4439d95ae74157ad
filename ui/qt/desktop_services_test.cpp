// The Qt runtime's clipboard and password reveal on real widgets (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

#include "ui/qt/qt_runtime.h"

namespace ordilan::qt {
namespace {

// Each case sets the clipboard and reads it back through the runtime. The password-manager hint
// must be present exactly when the case is secret. After the loop, clearing must leave the runtime
// reading an empty string.
TEST(QtDesktopServices, ThePasswordIsMarkedSecretForClipboardManagersAndClearingEmptiesIt) {
  QtRuntime runtime;
  struct Case {
    std::string text;
    bool secret;
  };
  // 0xE9: an accented letter crosses to Unicode and back.
  for (const Case& each : {Case{"pw-\xE9t\xE9", true}, Case{"user7", false}}) {
    runtime.SetClipboardText(each.text, each.secret);
    EXPECT_EQ(runtime.ClipboardText(), each.text);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->hasFormat("x-kde-passwordManagerHint"), each.secret);
    if (each.secret) {
      EXPECT_EQ(data->data("x-kde-passwordManagerHint"), QByteArray("secret"));
    }
  }
  runtime.ClearClipboard();
  EXPECT_EQ(runtime.ClipboardText(), "");
}

// Opens a window with one entry carrying kControlPassword, so it starts masked. SetPasswordShown
// on control 2 must switch the echo mode both ways while the typed text stays.
TEST(QtDesktopServices, RevealingAPasswordEntryKeepsItsText) {
  QtRuntime runtime;
  WindowDefinition form;
  form.module = "test";
  form.name = "PASSWORD";
  form.place = {0, 0, 120, 60};
  ControlDefinition entry;
  entry.number = 2;
  entry.type = ControlType::kEntry;
  entry.picture = "@s20";
  entry.place = {10, 10, 80, 10};
  entry.flags = kControlPassword;
  form.controls.push_back(entry);
  const WindowId window = runtime.OpenDefinition(form);
  ASSERT_NE(window, 0);
  QWidget* top = runtime.WindowWidget(window);
  ASSERT_NE(top, nullptr);
  // The form defines a single control, so the first QLineEdit found is taken to be that entry.
  auto* line = top->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->echoMode(), QLineEdit::Password);
  line->setText("typed");
  runtime.SetPasswordShown(window, 2, true);
  EXPECT_EQ(line->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(line->text(), "typed");
  runtime.SetPasswordShown(window, 2, false);
  EXPECT_EQ(line->echoMode(), QLineEdit::Password);
  runtime.CloseWindow(window);
}

}  // namespace
}  // namespace ordilan::qt
