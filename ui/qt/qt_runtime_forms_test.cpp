// The Qt runtime's sheets, pictures, registry look-up and program stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "ui/qt/message_box.h"
#include "ui/qt/qt_runtime.h"

namespace ordilan::qt {
namespace {

// Posted by Drain to mark the end of what was queued.
constexpr int kMarker = kEventUser + 501;

// parent is the number of the containing control (a sheet or tab), or 0 for the window itself.
ControlDefinition Control(int number, ControlType type, std::string text, Place place,
                          int parent = 0) {
  ControlDefinition control;
  control.number = number;
  control.type = type;
  control.text = std::move(text);
  control.place = place;
  control.parent = parent;
  return control;
}

std::vector<Event> Drain(QtRuntime& runtime, WindowId window) {
  QApplication::processEvents();
  runtime.Post(window, kMarker);
  std::vector<Event> events;
  // Stops at the marker, so only events queued before it come back; kEventNone ends the loop if
  // the window closed.
  for (Event e = runtime.Accept(window); e.code != kMarker && e.code != kEventNone;
       e = runtime.Accept(window)) {
    events.push_back(e);
  }
  return events;
}

TEST(QtRuntimeForms, SheetShowsOnlyTheSelectedTabsControls) {
  WindowDefinition form;
  form.module = "test";
  form.name = "TABS";
  form.place = {0, 0, 200, 120};
  // Tab controls 4 and 7 (parent 3) become pages of sheet 3, and controls whose parent is a tab
  // sit on that page.
  form.controls = {
      Control(3, ControlType::kSheet, "", {8, 8, 180, 100}),
      Control(4, ControlType::kTab, "General", {}, 3),
      Control(5, ControlType::kPrompt, "&Company:", {4, 20, kAutoSize, kAutoSize}, 4),
      Control(6, ControlType::kEntry, "", {60, 20, 80, 10}, 4),
      Control(7, ControlType::kTab, "More", {}, 3),
      Control(8, ControlType::kButton, "Go", {4, 20, 40, 14}, 7),
  };
  // controls[3] is entry 6 here, not control 3.
  form.controls[3].picture = "@s20";
  QtRuntime runtime;
  WindowId window = runtime.OpenDefinition(form);
  Drain(runtime, window);
  auto* sheet = runtime.WindowWidget(window)->findChild<QTabWidget*>(QStringLiteral("control3"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->count(), 2);
  EXPECT_EQ(sheet->tabText(1), QStringLiteral("More"));
  // SelectedTab answers the tab's control number, not its page index, so the first page reads as
  // 4.
  EXPECT_EQ(runtime.SelectedTab(window, 3), 4);
  EXPECT_TRUE(runtime.IsVisible(window, 6));
  EXPECT_FALSE(runtime.IsVisible(window, 8));
  // The prompt's mnemonic belongs to the entry after it.
  auto* prompt = runtime.WindowWidget(window)->findChild<QLabel*>(QStringLiteral("control5"));
  ASSERT_NE(prompt, nullptr);
  // A prompt's mnemonic is handed to the entry that follows it, through the label's buddy.
  EXPECT_EQ(prompt->buddy(),
            runtime.WindowWidget(window)->findChild<QWidget*>(QStringLiteral("control6")));

  // Changing the index directly still reaches Accept as a new-selection event on the sheet, 3.
  sheet->setCurrentIndex(1);  // as a click on the tab does
  std::vector<Event> events = Drain(runtime, window);
  EXPECT_NE(std::find(events.begin(), events.end(), Event{kEventNewSelection, 3}), events.end());
  EXPECT_EQ(runtime.SelectedTab(window, 3), 7);
  EXPECT_FALSE(runtime.IsVisible(window, 6));
  EXPECT_TRUE(runtime.IsVisible(window, 8));

  // Entry 6 is on the page that is not shown, so selecting it flips the sheet back to tab 4.
  runtime.SelectControl(window, 6);  // selecting a control brings its tab forward
  EXPECT_EQ(runtime.SelectedTab(window, 3), 4);
  // IsHidden is the control's own flag; IsVisible is false both when the control is hidden and
  // when its page is not shown.
  runtime.SetHidden(window, 6, true);
  EXPECT_TRUE(runtime.IsHidden(window, 6));
  EXPECT_FALSE(runtime.IsVisible(window, 6));
}

// A picture of one colour written into `folder` in the format its suffix names; its path, or
// empty when it could not be written.
std::string SavePicture(const QTemporaryDir& folder, const char* file, QSize size, QColor color) {
  QImage picture(size, QImage::Format_ARGB32);
  picture.fill(color);
  const QString path = folder.filePath(QString::fromLatin1(file));
  // QImage::save picks the format from the suffix and returns false when it cannot write, which
  // yields the empty path.
  return picture.save(path) ? path.toStdString() : std::string();
}

WindowDefinition PictureWindow(std::vector<ControlDefinition> controls) {
  WindowDefinition window;
  window.module = "test";
  window.name = "PICTURES";
  window.place = {0, 0, 100, 60};
  window.controls = std::move(controls);
  return window;
}

TEST(QtRuntimeForms, PicturesLoadThroughQtsReaders) {
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  // Checked first, so a missing image plugin shows up as such instead of as a blank picture below.
  for (const char* format : {"png", "bmp", "gif", "jpeg", "ico"}) {
    EXPECT_TRUE(formats.contains(format)) << format;
  }
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string logo_file = SavePicture(folder, "logo.bmp", QSize(30, 20), QColor(200, 30, 40));
  ASSERT_FALSE(logo_file.empty());

  const WindowDefinition window = PictureWindow({
      Control(9, ControlType::kImage, logo_file, {0, 0, kAutoSize, kAutoSize}),
      Control(10, ControlType::kImage, "no-such-picture.png", {40, 0, 20, 20}),
  });
  QtRuntime runtime;
  WindowId id = runtime.OpenDefinition(window);
  auto* logo = runtime.WindowWidget(id)->findChild<QLabel*>(QStringLiteral("control9"));
  auto* missing = runtime.WindowWidget(id)->findChild<QLabel*>(QStringLiteral("control10"));
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(logo->pixmap().size(), QSize(30, 20));
  // A kAutoSize width and height take the picture's 30 by 20 pixels.
  EXPECT_EQ(logo->size(), QSize(30, 20));  // an image without a size takes the picture's
  EXPECT_EQ(logo->pixmap().toImage().pixelColor(5, 5), QColor(200, 30, 40));
  EXPECT_TRUE(missing->pixmap().isNull());
  EXPECT_EQ(runtime.Icon(id, 10), "no-such-picture.png");
}

TEST(QtRuntimeForms, AButtonShowsItsIconWithinItsFaceAndWithoutOneWhenUnreadable) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string icon_file = SavePicture(folder, "print.png", QSize(48, 48), QColor(20, 35, 60));
  ASSERT_FALSE(icon_file.empty());
  WindowDefinition window =
      PictureWindow({Control(1, ControlType::kButton, "", {4, 4, 11, 13}),
                     Control(2, ControlType::kButton, "&Print", {20, 4, 40, 13}),
                     Control(3, ControlType::kButton, "", {64, 4, 11, 13})});
  // Button 1 is bare, button 2 also has text, and button 3 has an icon file that does not exist.
  window.controls[0].icon = icon_file;
  window.controls[1].icon = icon_file;
  window.controls[2].icon = "no-such-icon.png";
  QtRuntime runtime;
  const WindowId id = runtime.OpenDefinition(window);
  ASSERT_NE(id, 0);
  struct Case {
    int control;
    bool shown;
  };
  for (const Case& each : {Case{1, true}, Case{2, true}, Case{3, false}}) {
    const auto* button = runtime.WindowWidget(id)->findChild<QPushButton*>(
        QStringLiteral("control%1").arg(each.control));
    ASSERT_NE(button, nullptr) << each.control;
    EXPECT_EQ(!button->icon().isNull(), each.shown) << each.control;
    EXPECT_EQ(runtime.Icon(id, each.control), window.controls[each.control - 1].icon);
    if (!each.shown) continue;
    const QSize face = button->size();
    // The icon is scaled below the button's shorter side but kept at least 8 pixels wide.
    EXPECT_LT(button->iconSize().width(), std::min(face.width(), face.height())) << each.control;
    EXPECT_GE(button->iconSize().width(), 8) << each.control;
  }
}

TEST(QtRuntimeForms, WindowsOpenByModuleAndNameFromTheRegistry) {
  DefinitionRegistry registry;
  WindowDefinition window;
  window.module = "ordilan$ordil010";
  window.name = "P1$WINDOW";
  window.title = "Main";
  window.place = {0, 0, 100, 60};
  registry.Add(window);
  QtRuntime runtime(&registry);
  // The look-up ignores letter case in both module and name.
  WindowId id = runtime.OpenWindow("ORDILAN$ordil010", "p1$window");
  ASSERT_NE(id, 0);
  EXPECT_EQ(runtime.Title(id), "Main");
  // An unknown window name opens nothing and answers 0.
  EXPECT_EQ(runtime.OpenWindow("ordilan$ordil010", "P1$NONE"), 0);

  WindowDefinition twice = window;
  twice.controls = {Control(1, ControlType::kButton, "A", {0, 0, 10, 10}),
                    Control(1, ControlType::kButton, "B", {0, 12, 10, 10})};
  // A definition with two controls numbered 1 is refused as a whole.
  EXPECT_EQ(runtime.OpenDefinition(twice), 0);  // a repeated control number
}

TEST(QtRuntimeForms, HaltShowsItsMessageAndEndsTheProcessWithTheExitCode) {
  // The threadsafe style re-runs the test binary for each death test, so the child does not
  // inherit the running Qt state in a forked copy.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto halt = [](int code, const char* message) {
    // The observer prints the box text to stderr for the death test's matcher, then accepts the
    // box once its loop runs.
    SetMessageBoxObserver([](QMessageBox& box) {
      std::fprintf(stderr, "box shown: %s\n", qPrintable(box.text()));
      QTimer::singleShot(0, &box, [&box] { box.accept(); });
    });
    QtRuntime runtime;
    runtime.Halt(code, message);
  };
  EXPECT_EXIT(halt(7, "Stopped"), ::testing::ExitedWithCode(7), "box shown: Stopped");
  // An empty message ends the process without any box.
  EXPECT_EXIT(halt(0, ""), ::testing::ExitedWithCode(0),
              ::testing::Not(::testing::HasSubstr("box shown")));

  // A fatal error's box names the error in its caption and halts with it: shown once only.
  auto after_box = [](const char* caption) {
    SetMessageBoxObserver([](QMessageBox& box) {
      std::fprintf(stderr, "box shown: %s\n", qPrintable(box.text()));
      QTimer::singleShot(0, &box, [&box] { box.accept(); });
    });
    QtRuntime runtime;
    (void)runtime.ShowMessageBox({.caption = caption,
                                  .text = "File (data) could not be opened.",
                                  .buttons = kButtonOk});
    // This message only repeats the caption of the box just closed. Through closed_box_caption_,
    // that box is not shown a second time.
    runtime.Halt(0, "File Access Error");
  };
  EXPECT_EXIT(after_box("File Access Error"), ::testing::ExitedWithCode(0),
              ::testing::AllOf(::testing::HasSubstr("box shown: File (data)"),
                               ::testing::Not(::testing::HasSubstr("box shown: File Access"))));
  // With a different caption before it, Halt shows its own box.
  EXPECT_EXIT(after_box("Another caption"), ::testing::ExitedWithCode(0),
              ::testing::HasSubstr("box shown: File Access Error"));
}

}  // namespace
}  // namespace ordilan::qt
