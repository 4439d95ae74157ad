// ordilan-snap: draws sample windows of the Qt runtime into PNG files for visual checks of the
// skin, the fonts, the list columns and the shaped outline. Runs offscreen unless a display is
// chosen (QT_QPA_PLATFORM, e.g. xcb under Xvfb).
//
//   ordilan-snap [--skin PICTURE] [--hold SECONDS] OUTPUT_PREFIX
//
// --hold keeps each window on screen that long before it closes, for a screenshot of the real
// display (the outline as the X server applies it).
// writes OUTPUT_PREFIX-main.png (the shaped main window with its list), OUTPUT_PREFIX-form.png
// (a form with a sheet, prompts and entries) and OUTPUT_PREFIX-progress.png.
#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/type_codes.h"
#include "runtime/value_ref.h"
#include "ui/qt/qt_runtime.h"
#include "ui/qt/window_snapshot.h"
#include "ui/text_table_rows.h"

namespace {

using namespace ordilan;

// The main window is a skinned frame: an image control under transparent texts, panels, buttons
// and a list bound by id 8.
WindowDefinition MainWindow(const std::string& skin) {
  WindowDefinition window;
  window.module = "snap";
  window.name = "MAIN";
  window.title = "::Quessel organizer::";
  window.place = {0, 0, 234, 164};
  // A frame window: shaped, it draws its own caption, whose tab the outline keeps.
  window.flags = kWindowSystemMenu;
  window.controls = {
      MakeControl(1, ControlType::kImage, skin, {-2, 0, 235, 164}),
      MakeControl(2, ControlType::kText, "::Quessel organizer::", {18, 6, 169, 14},
                  {"Courier New", 12, kFontBold}),
      MakeControl(3, ControlType::kText, "ver.2.0", {176, 12, 22, 9}, {"Arial", 8}),
      MakeControl(4, ControlType::kText, "quessel.example", {69, 17, 74, 9}, {"Arial", 8}),
      MakeControl(5, ControlType::kText, "Q. Organizer", {7, 40, 49, 10}, {"Arial Black", 7}),
      MakeControl(6, ControlType::kPanel, "", {56, 25, 175, 112}),
      MakeControl(7, ControlType::kButton, "Exit", {214, 138, 20, 26}),
      MakeControl(8, ControlType::kList, "Browsing Records", {59, 32, 169, 100},
                  {"Courier New", 8}),
      MakeControl(11, ControlType::kPanel, "", {80, 138, 134, 21}),
      MakeControl(12, ControlType::kButton, "&Insert", {84, 143, 42, 12}),
      MakeControl(13, ControlType::kButton, "&Change", {126, 143, 42, 12}),
      MakeControl(14, ControlType::kButton, "&Delete", {168, 143, 42, 12}),
      MakeControl(15, ControlType::kButton, "", {63, 143, 11, 13}),
  };
  // Only the four caption texts are transparent; the image under them shows through.
  for (int text : {2, 3, 4, 5}) window.Control(text)->flags |= kControlTransparent;
  ControlDefinition* list = window.Control(8);
  list->list_format =
      "52L|~Company~C@s20@31L|~Rates~C@s20@37L|~Userid~C@s20@45L|~Password~C@s20@"
      "58L|~Check Received~C@s20@200L|~Ref URL~C@s50@";
  // The immediate and vertical scroll flags are added to the list's own flags, which are set when
  // it is made.
  list->flags |= kControlImmediate | kControlVScroll;
  return window;
}

// A form whose six prompt and entry pairs sit on the one tab of a sheet.
WindowDefinition Form(const std::string& skin) {
  WindowDefinition window;
  window.module = "snap";
  window.name = "FORM";
  window.title = "Changing a data Record";
  window.font = {"MS Sans Serif", 8};
  window.place = {0, 0, 209, 131};
  window.flags = kWindowSystemMenu | kWindowResizable;
  window.controls = {
      MakeControl(1, ControlType::kImage, skin, {-2, 0, 211, 132}),
      MakeControl(2, ControlType::kText, "Update!", {55, 4, kAutoSize, kAutoSize},
                  {"Courier New", 10}),
      MakeControl(3, ControlType::kSheet, "", {8, 18, 168, 98}),
      MakeControl(4, ControlType::kTab, "General", {}),
  };
  window.Control(2)->flags |= kControlTransparent;
  // The tab belongs to sheet 3, and every prompt and entry below belongs to tab 4.
  window.Control(4)->parent = 3;
  static const char* const kPrompts[] = {
      "&Company:", "&Rates:", "&Userid:", "&Password:", "&Check Received:", "&Ref URL:"};
  static const int kRows[] = {34, 46, 62, 74, 88, 102};
  // Prompts take the odd ids 5 to 15 and entries the even ids 6 to 16; main binds entries by these
  // ids. For the first row, 34-18 puts both at y=16.
  for (int i = 0; i < 6; ++i) {
    ControlDefinition prompt = MakeControl(5 + 2 * i, ControlType::kPrompt, kPrompts[i],
                                           {4, kRows[i] - 18, kAutoSize, kAutoSize});
    prompt.parent = 4;
    ControlDefinition entry =
        MakeControl(6 + 2 * i, ControlType::kEntry, "", {72, kRows[i] - 18, 84, 10});
    // The last entry, the longer field, gets a different picture from the other five.
    entry.picture = i == 5 ? "@s50" : "@s20";
    entry.parent = 4;
    window.controls.push_back(prompt);
    window.controls.push_back(entry);
  }
  window.controls.push_back(MakeControl(17, ControlType::kButton, "OK", {177, 26, 32, 31}));
  window.controls.push_back(MakeControl(18, ControlType::kButton, "Cancel", {175, 56, 33, 30}));
  return window;
}

// A progress box with two string lines and a Cancel button.
WindowDefinition Progress() {
  WindowDefinition window;
  window.module = "snap";
  window.name = "PROGRESS";
  window.title = "Progress...";
  window.place = {0, 0, 142, 59};
  window.controls = {
      MakeControl(1, ControlType::kProgress, "", {15, 15, 111, 12}),
      MakeControl(2, ControlType::kString, "", {0, 3, 141, 10}),
      MakeControl(3, ControlType::kString, "", {0, 30, 141, 10}),
      MakeControl(4, ControlType::kButton, "Cancel", {45, 42, 50, 15}),
  };
  // Indexes 1 and 2 are controls 2 and 3, the two string controls, not ids 1 and 2.
  window.controls[1].picture = "@s30";
  window.controls[2].picture = "@s30";
  return window;
}

// A plain skin when none is given: a soft gradient with a frame.
QString MakeSkin(const QTemporaryDir& folder) {
  // The picture is drawn at 470x330 and left to the image control to fit.
  QImage skin(470, 330, QImage::Format_RGB32);
  QPainter painter(&skin);
  QLinearGradient gradient(0, 0, 470, 330);
  gradient.setColorAt(0, QColor(0x2f, 0x4f, 0x6f));
  gradient.setColorAt(1, QColor(0x9f, 0xb8, 0xcf));
  painter.fillRect(skin.rect(), gradient);
  painter.setPen(QPen(QColor(0x10, 0x20, 0x30), 4));
  // The rectangle is inset by 2 so the 4-pixel pen stays inside the picture.
  painter.drawRect(skin.rect().adjusted(2, 2, -2, -2));
  painter.end();
  QString path = folder.filePath(QStringLiteral("skin.png"));
  skin.save(path);
  return path;
}

// Integer percentages of the frame size; for w=234, at(w,8) gives 18, because 18.72 rounds down.
std::vector<Point> MainOutline(int w, int h) {
  auto at = [](int size, int percent) { return size * percent / 100; };
  return {{0, 0}, {at(w, 8), 0}, {at(w, 9), at(h, 10)}, {w, at(h, 10)},
          {w, h}, {at(w, 2), h}, {at(w, 1), at(h, 90)}, {0, at(h, 90)}};
}

// This is set once from --hold and read by every Save; 0 means no hold.
int hold_milliseconds = 0;

bool Save(qt::QtRuntime& runtime, WindowId window, const QString& path) {
  // With a hold, a timer is set to a tenth of the milliseconds value; without one, a queued close
  // ends the event loop below.
  if (hold_milliseconds > 0) runtime.SetTimer(window, hold_milliseconds / 10);
  if (hold_milliseconds == 0) runtime.Post(window, kEventCloseWindow);
  // Runs the opening events so that the window is shown as a procedure would show it.
  for (Event e = runtime.Accept(window); e.code != kEventNone && e.code != kEventCloseWindow;
       e = runtime.Accept(window)) {
    // A timer event ends the loop, so a held window is captured once the timer fires.
    if (e.code == kEventTimer) break;
  }
  bool saved = qt::SaveWindowSnapshot(runtime.WindowWidget(window), path);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  // An existing QT_QPA_PLATFORM choice, such as xcb, is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString skin;
  // At least three arguments must remain, so an option's value and the output prefix are both
  // present.
  while (args.size() >= 3 && args[0].startsWith(QLatin1String("--"))) {
    if (args[0] == QLatin1String("--skin")) {
      skin = args[1];
    } else if (args[0] == QLatin1String("--hold")) {
      hold_milliseconds = static_cast<int>(args[1].toDouble() * 1000);
    } else {
      // An unknown option stops parsing, and the check below then rejects it.
      break;
    }
    args = args.mid(2);
  }
  // Exactly one argument, the prefix, may remain, and it may not look like an option.
  if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
    std::fprintf(stderr, "usage: ordilan-snap [--skin PICTURE] [--hold SECONDS] OUTPUT_PREFIX\n");
    return 2;
  }
  // The temporary folder lives until main returns, so the generated skin file stays readable while
  // the windows open.
  QTemporaryDir folder;
  if (skin.isEmpty()) skin = MakeSkin(folder);
  const std::string skin_name = skin.toStdString();
  const QString prefix = args[0];

  qt::QtRuntime runtime;
  // Six columns of widths 20 to 50 with their pictures; the third row tests non-ASCII bytes.
  TextTableRows rows({20, 20, 20, 20, 20, 50}, {"@s20", "@s20", "@s20", "@s20", "@s20", "@s50"});
  rows.AddRow(
      {"Acme Rewards", "0.02/click", "jdoe", "s3cret", "yes", "http://acme.example/r?id=7"});
  rows.AddRow({"Bright Points", "1.50/lead", "jane_d", "hunter2", "", "http://bright.example/"});
  rows.AddRow({"Caf\xe9 Cash \x80", "5%", "jd", "pw", "2026-11-30", "http://cafe.example/ref/jd"});
  bool ok = true;

  WindowId main_window =
      runtime.OpenDefinition(MainWindow(skin_name), WindowBindings().BindList(8, &rows));
  // Selects list row 2 and moves the scroll thumb before the snapshot.
  runtime.SetListSelection(main_window, 8, 2);
  runtime.SetListThumb(main_window, 8, 50);
  // The frame size is read in pixels, since the outline is given in pixels, and then dialog units
  // are restored.
  runtime.SetPixelUnits(main_window, true);
  Place size = runtime.FramePlace(main_window);
  runtime.SetWindowShape(main_window, MainOutline(size.width, size.height));
  runtime.SetPixelUnits(main_window, false);
  // Save runs before && ok, so each window is still written after an earlier failure.
  ok = Save(runtime, main_window, prefix + QStringLiteral("-main.png")) && ok;
  runtime.CloseWindow(main_window);

  // The form's fields are space-filled buffers matching the entry widths; refs keeps each ValueRef
  // alive while the form is open.
  std::vector<std::vector<char>> fields = {std::vector<char>(20, ' '), std::vector<char>(20, ' '),
                                           std::vector<char>(20, ' '), std::vector<char>(20, ' '),
                                           std::vector<char>(20, ' '), std::vector<char>(50, ' ')};
  static const char* const kValues[] = {"Acme Rewards", "0.02/click", "jdoe",
                                        "s3cret",       "yes",        "http://acme.example/r?id=7"};
  WindowBindings form_bindings;
  std::vector<std::unique_ptr<ValueRef>> refs;
  for (int i = 0; i < 6; ++i) {
    refs.push_back(MakeValueRef(TypeCode::kString, fields[i].data(), fields[i].size()));
    refs.back()->SetText(kValues[i]);
    // The bound ids 6, 8 ... 16 are the entries made in Form.
    form_bindings.Bind(6 + 2 * i, refs.back().get());
  }
  WindowId form = runtime.OpenDefinition(Form(skin_name), form_bindings);
  ok = Save(runtime, form, prefix + QStringLiteral("-form.png")) && ok;
  runtime.CloseWindow(form);

  unsigned char percent = 40;
  std::vector<char> text(30, ' ');
  // The progress bar, control 1, reads a one-byte percent; string 3 gets the text, and string 2
  // stays unbound.
  std::unique_ptr<ValueRef> percent_ref = MakeValueRef(TypeCode::kByte, &percent, 1);
  std::unique_ptr<ValueRef> text_ref = MakeValueRef(TypeCode::kString, text.data(), text.size());
  text_ref->SetText("40% Complete");
  WindowId progress = runtime.OpenDefinition(
      Progress(), WindowBindings().Bind(1, percent_ref.get()).Bind(3, text_ref.get()));
  ok = Save(runtime, progress, prefix + QStringLiteral("-progress.png")) && ok;
  runtime.CloseWindow(progress);
  // The exit code is 0 only if all three PNG files were written; bad usage returns 2.
  return ok ? 0 : 1;
}
