// The runtime contract run against the Qt runtime (offscreen): the user's actions are input
// events sent to the window's widgets.
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <deque>

#include "ui/qt/ansi_text.h"
#include "ui/qt/file_dialog.h"
#include "ui/qt/list_control.h"
#include "ui/qt/popup_menu.h"
#include "ui/qt/qt_runtime.h"
#include "ui/qt/user_input_probe.h"
#include "ui/testing_runtime_contract.h"

namespace ordilan::qt {
namespace {

// Adapts QtRuntime to the shared contract suite. User actions become Qt input events sent to the
// widgets named "control<number>", and file dialogs and popup menus are answered from queues
// filled before they show. Anything that cannot be done is recorded in problems_ rather than
// failing the test at once, so the suite can report it with its own checks.
class QtRuntimeUnderTest : public RuntimeUnderTest {
 public:
  QtRuntimeUnderTest() {
    // The user types the name into the dialog's own name field and presses Enter, once it shows.
    SetFileDialogObserver([this](QFileDialog& dialog) {
      // The Qt-drawn dialog is forced so that findChild can reach its "fileNameEdit" line edit; a
      // native dialog has no such child widget.
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      // The answer is taken when the dialog shows, not when it is queued, so answers pair with
      // dialogs in the order they appear. An empty answer, or none queued, cancels the dialog.
      const std::string path = NextAnswer(file_answers_, "a file dialog");
      // The zero-delay timer lets the dialog enter its own exec loop before the typing starts.
      // With the dialog as context object, the call is dropped if the dialog is destroyed first.
      QTimer::singleShot(0, &dialog, [&dialog, path] {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (path.empty() || name == nullptr) {
          dialog.reject();
          return;
        }
        name->setText(QFile::decodeName(QByteArray::fromStdString(path)));
        QTest::keyClick(name, Qt::Key_Return);
      });
    });
    // The user reads the menu, then picks the item with the keyboard as a click would.
    SetPopupMenuObserver([this](QMenu& menu) {
      // The items are read again for every menu, so LastPopupItems reports the latest menu only.
      popup_items_.clear();
      ReadItems(menu, popup_items_);
      const std::string text = NextAnswer(popup_answers_, "a popup menu");
      // Choose is deferred for the same reason as the file answer. The menu is captured by
      // reference, which the menu as context object guards.
      QTimer::singleShot(0, &menu, [this, &menu, text] { Choose(menu, text); });
    });
  }
  ~QtRuntimeUnderTest() override {
    SetFileDialogObserver(nullptr);
    SetPopupMenuObserver(nullptr);
  }

  WindowRuntime& Runtime() override { return runtime_; }

  WindowId Open(const WindowDefinition& definition, const WindowBindings& bindings,
                std::vector<Event>* opening) override {
    // The events returned as opening are those queued before activation. The second Drain discards
    // whatever activation adds, so each test starts from an empty queue.
    const WindowId window = runtime_.OpenDefinition(definition, bindings);
    *opening = Drain(window);
    if (QWidget* top = runtime_.WindowWidget(window)) {
      top->activateWindow();
      // A failed activation is recorded, not asserted, and is reported with the other problems.
      if (!QTest::qWaitForWindowActive(top)) problems_.push_back("the window never became active");
    }
    Drain(window);  // what the activation delivered
    return window;
  }

  void Press(WindowId window, int button) override {
    if (QWidget* widget = Widget(window, button)) QTest::mouseClick(widget, Qt::LeftButton);
  }
  void TypeInto(WindowId window, int entry, std::string_view text) override {
    QWidget* widget = Widget(window, entry);
    if (widget == nullptr) return;
    // Focus is set first so the keys reach an entry that has the focus, as after a click. The text
    // goes through AnsiToQString so the contract's Windows-1252 text arrives as the same
    // characters.
    widget->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(widget, AnsiToQString(text));
  }
  void Key(WindowId window, int key_code) override {
    // A key goes to whichever widget holds the focus, as a real keystroke would, and falls back to
    // the window itself.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = runtime_.WindowWidget(window);
    if (target == nullptr) return;
    switch (key_code) {
      case kTabKey:
        QTest::keyClick(target, Qt::Key_Tab);
        break;
      case kEnterKey:
        QTest::keyClick(target, Qt::Key_Return);
        break;
      case kEscKey:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
      case kCtrlKey | kAKey:
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        break;
      // Only Tab, Enter, Esc and Ctrl+A are mapped; any other key code becomes a problem.
      default:
        problems_.push_back("no Qt key for key code " + std::to_string(key_code));
    }
  }
  void ClickRow(WindowId window, int list, int row) override {
    auto* control = qobject_cast<ListControl*>(Widget(window, list));
    if (control == nullptr) return;
    QWidget* viewport = control->view()->viewport();
    // Contract rows are 1-based, so row 1 is model row 0 in column 0. An invalid rect means the
    // row does not exist or is not laid out.
    const QRect rect = control->view()->visualRect(control->view()->model()->index(row - 1, 0));
    if (!rect.isValid()) {
      problems_.push_back("list " + std::to_string(list) + " shows no row " + std::to_string(row));
      return;
    }
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
  }
  void ClickHeading(WindowId window, int list, int column) override {
    auto* control = qobject_cast<ListControl*>(Widget(window, list));
    if (control == nullptr) return;
    QHeaderView* header = control->view()->header();
    // Columns are 1-based as well. A hidden header has no headings to click.
    if (header->isHidden() || column < 1 || column > header->count()) {
      problems_.push_back("list " + std::to_string(list) + " shows no heading " +
                          std::to_string(column));
      return;
    }
    // Clicks the middle of the section in header viewport coordinates. For example, a section at 0
    // with size 100 is clicked at x = 50, at half the header's height.
    const QPoint middle(header->sectionViewportPosition(column - 1) +
                            header->sectionSize(column - 1) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
  }
  void CloseFromFrame(WindowId window) override {
    if (QWidget* top = runtime_.WindowWidget(window)) top->close();
  }
  void AnswerNextFileDialog(const std::string& path) override { file_answers_.push_back(path); }
  void AnswerNextPopupMenu(const std::string& text) override { popup_answers_.push_back(text); }
  std::vector<std::string> LastPopupItems() const override { return popup_items_; }

  std::vector<Event> Drain(WindowId window) override {
    // processEvents first delivers pending Qt input. The marker posted last then bounds the loop,
    // so only events queued before it are returned. kEventNone ends the loop if the window closed.
    QApplication::processEvents();
    runtime_.Post(window, kContractMarkerEvent);
    std::vector<Event> events;
    for (Event e = runtime_.Accept(window); e.code != kContractMarkerEvent && e.code != kEventNone;
         e = runtime_.Accept(window)) {
      events.push_back(e);
    }
    return events;
  }

  std::vector<std::vector<std::string>> ShownRows(WindowId window, int list) override {
    if (Widget(window, list) == nullptr) return {};
    return ListCells(runtime_, window, list);
  }

  std::vector<std::string> Problems() const override { return problems_; }

 private:
  // The answer queued for what just showed; empty, and a problem, when none was.
  std::string NextAnswer(std::deque<std::string>& answers, const char* shown) {
    if (answers.empty()) {
      problems_.push_back(std::string(shown) + " showed with no answer");
      return {};
    }
    std::string answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }

  // Text with no Windows-1252 form reads as "?".
  static std::string AnsiOf(const QString& text) { return QStringToAnsi(text).value_or("?"); }

  static void ReadItems(const QMenu& menu, std::vector<std::string>& items) {
    for (const QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      // A greyed item is listed with a leading "~". Submenu items follow their parent entry in one
      // flat list.
      items.push_back((action->isEnabled() ? "" : "~") + AnsiOf(action->text()));
      if (const QMenu* submenu = action->menu()) ReadItems(*submenu, items);
    }
  }

  // Moves to the item through its submenu, if any, and presses Enter on it; Esc for none.
  void Choose(QMenu& menu, const std::string& text) {
    if (text.empty()) {
      QTest::keyClick(&menu, Qt::Key_Escape);
      return;
    }
    // A top-level item matches by its own text. A submenu entry matches when one of its inner
    // items does, and the last matching inner item wins.
    for (QAction* action : menu.actions()) {
      QMenu* submenu = action->menu();
      QAction* item = action;
      if (submenu != nullptr) {
        item = nullptr;
        for (QAction* inner : submenu->actions()) {
          if (AnsiOf(inner->text()) == text) item = inner;
        }
        if (item == nullptr) continue;
      } else if (AnsiOf(action->text()) != text) {
        continue;
      }
      // A disabled match ends the search and falls through to the problem and Escape below.
      if (!item->isEnabled()) break;
      // Keyboard path: activate the entry, open its submenu with Right, activate the inner item
      // there, then press Return.
      menu.setActiveAction(action);
      if (submenu != nullptr) {
        QTest::keyClick(&menu, Qt::Key_Right);
        submenu->setActiveAction(item);
        QTest::keyClick(submenu, Qt::Key_Return);
      } else {
        QTest::keyClick(&menu, Qt::Key_Return);
      }
      return;
    }
    problems_.push_back("the popup menu has no item to click for \"" + text + "\"");
    QTest::keyClick(&menu, Qt::Key_Escape);
  }

  QWidget* Widget(WindowId window, int control) {
    QWidget* top = runtime_.WindowWidget(window);
    // The runtime names each control's widget "control<number>"; controls are only looked up
    // inside the window's own widget.
    QWidget* found = top != nullptr
                         ? top->findChild<QWidget*>(QStringLiteral("control%1").arg(control))
                         : nullptr;
    if (found == nullptr) problems_.push_back("no widget for control " + std::to_string(control));
    return found;
  }

  // Built with a null registry instead of ProgramDefinitions().
  QtRuntime runtime_{nullptr};
  std::vector<std::string> problems_;
  std::deque<std::string> file_answers_;
  std::deque<std::string> popup_answers_;
  std::vector<std::string> popup_items_;
};

// Factory passed to the parameterized contract suite, which builds a fresh adapter for each test.
std::unique_ptr<RuntimeUnderTest> MakeQt() { return std::make_unique<QtRuntimeUnderTest>(); }

INSTANTIATE_TEST_SUITE_P(Qt, WindowRuntimeContract, ::testing::Values(&MakeQt));

}  // namespace
}  // namespace ordilan::qt
