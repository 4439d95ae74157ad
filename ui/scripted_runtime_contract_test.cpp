// The runtime contract run against the scripted runtime: the user's actions are queued.
#include "ui/menu_text.h"
#include "ui/scripted_runtime.h"
#include "ui/testing_runtime_contract.h"

namespace ordilan {
namespace {

// Adapts the scripted runtime to the runtime contract: each user action the contract asks for is
// queued, and it takes effect when the window under test next calls Accept.
class ScriptedRuntimeUnderTest : public RuntimeUnderTest {
 public:
  ScriptedRuntimeUnderTest() {
    // Failures are collected instead of failing at once, so the contract can read them through
    // Problems.
    runtime_.SetFailureHandler(
        [this](const std::string& message) { problems_.push_back(message); });
  }

  WindowRuntime& Runtime() override { return runtime_; }

  WindowId Open(const WindowDefinition& definition, const WindowBindings& bindings,
                std::vector<Event>* opening) override {
    const WindowId window = runtime_.OpenDefinition(definition, bindings);
    *opening = Drain(window);
    return window;
  }

  // The window argument is unused because a queued action goes to whichever window takes it next.
  void Press(WindowId, int button) override { runtime_.QueuePress(button); }
  void TypeInto(WindowId, int entry, std::string_view text) override {
    // The typed text stays in the entry's editor rather than being accepted into its variable.
    runtime_.QueueTypeWithoutAccepting(entry, std::string(text));
  }
  // Control 0 is passed, not a particular control.
  void Key(WindowId, int key_code) override { runtime_.QueueKey(0, key_code); }
  void ClickRow(WindowId, int list, int row) override { runtime_.QueueSelectRow(list, row); }
  void ClickHeading(WindowId, int list, int column) override {
    runtime_.QueueHeadingClick(list, column);
  }
  void CloseFromFrame(WindowId) override { runtime_.QueueCloseWindow(); }
  void AnswerNextFileDialog(const std::string& path) override { runtime_.QueueFileChoice(path); }
  void AnswerNextPopupMenu(const std::string& text) override {
    if (text.empty()) {
      runtime_.QueueMenuChoice(0);
    } else {
      runtime_.QueueMenuChoice(text);
    }
  }
  std::vector<std::string> LastPopupItems() const override {
    MenuText menu;
    if (runtime_.MenusShown().empty() || !ParseMenuText(runtime_.MenusShown().back(), menu).ok()) {
      return {};
    }
    std::vector<std::string> items;
    AddItems(menu.items, items);
    return items;
  }

  std::vector<Event> Drain(WindowId window) override {
    // The marker is queued behind any pending actions, so Accept returns the events they produce
    // first; the loop also ends on kEventNone once the runtime has stopped.
    runtime_.QueueEvent(kContractMarkerEvent);
    std::vector<Event> events;
    for (Event e = runtime_.Accept(window); e.code != kContractMarkerEvent && e.code != kEventNone;
         e = runtime_.Accept(window)) {
      events.push_back(e);
    }
    return events;
  }

  std::vector<std::vector<std::string>> ShownRows(WindowId, int list) override {
    const std::vector<ShownListRows>& shown = runtime_.ListRowsShown();
    // Scanning from the back returns the latest recording of a list with this control number, from
    // any window.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      if (it->control == list) return it->rows;
    }
    return {};
  }

  std::vector<std::string> Problems() const override { return problems_; }

 private:
  // Flattens the menu depth-first: separators are skipped, greyed items get a "~" prefix, and
  // submenu items follow their parent.
  static void AddItems(const std::vector<MenuItem>& menu, std::vector<std::string>& items) {
    for (const MenuItem& item : menu) {
      if (item.separator) continue;
      items.push_back((item.greyed ? "~" : "") + item.text);
      AddItems(item.submenu, items);
    }
  }

  // Constructed with a null definition registry instead of the default ProgramDefinitions().
  ScriptedRuntime runtime_{nullptr};
  std::vector<std::string> problems_;
};

std::unique_ptr<RuntimeUnderTest> MakeScripted() {
  return std::make_unique<ScriptedRuntimeUnderTest>();
}

INSTANTIATE_TEST_SUITE_P(Scripted, WindowRuntimeContract, ::testing::Values(&MakeScripted));

}  // namespace
}  // namespace ordilan
