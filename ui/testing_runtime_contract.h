#pragma once
// The behaviour every WindowRuntime owes its callers, checked once for all runtimes: each runtime's
// test executable supplies a RuntimeUnderTest that performs the user's actions its own way (queued
// actions for the scripted runtime, widget input for the Qt one) and instantiates the suite with
// INSTANTIATE_TEST_SUITE_P(Name, WindowRuntimeContract, ::testing::Values(&MakeMine)).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window_runtime.h"

namespace ordilan {

class RuntimeUnderTest {
 public:
  virtual ~RuntimeUnderTest() = default;
  virtual WindowRuntime& Runtime() = 0;

  // Opens the window, shows it and returns the events its opening delivered in *opening.
  virtual WindowId Open(const WindowDefinition& definition, const WindowBindings& bindings,
                        std::vector<Event>* opening) = 0;

  // What the user does; the events follow at the next Drain.
  virtual void Press(WindowId window, int button) = 0;
  // Puts the focus into the entry and types `text` there, without leaving it.
  virtual void TypeInto(WindowId window, int entry, std::string_view text) = 0;
  // Tab, Enter or Esc (key_codes.h) in the focused control.
  virtual void Key(WindowId window, int key_code) = 0;
  // A left click on row `row` (1-based) of the list.
  virtual void ClickRow(WindowId window, int list, int row) = 0;
  // A left click on the heading of column `column` (1-based) of the list.
  virtual void ClickHeading(WindowId window, int list, int column) = 0;
  // The close button of the window's frame.
  virtual void CloseFromFrame(WindowId window) = 0;
  // How the user answers the next file dialog: picks `path` (typed into the dialog's name field)
  // or, when it is empty, cancels.
  virtual void AnswerNextFileDialog(const std::string& path) = 0;
  // How the user answers the next popup menu: clicks the item with `text` (as the menu text
  // writes it, "&" included; an item of a submenu through its title), or dismisses the menu when
  // `text` is empty. A greyed item cannot be clicked: that is a problem.
  virtual void AnswerNextPopupMenu(const std::string& text) = 0;
  // The items of the last popup menu shown, in order, a submenu's items after its title, a greyed
  // one with "~" in front; separators left out.
  virtual std::vector<std::string> LastPopupItems() const = 0;

  // Every event Accept returns until what the user did so far has been delivered.
  virtual std::vector<Event> Drain(WindowId window) = 0;
  // The cells a list shows on screen, as Windows-1252 text.
  virtual std::vector<std::vector<std::string>> ShownRows(WindowId window, int list) = 0;
  // Anything the runtime reported as going wrong (an action it could not carry out).
  virtual std::vector<std::string> Problems() const = 0;
};

using RuntimeFactory = std::unique_ptr<RuntimeUnderTest> (*)();

class WindowRuntimeContract : public ::testing::TestWithParam<RuntimeFactory> {};

// An event the drivers post to find the end of what is pending.
inline constexpr int kContractMarkerEvent = kEventUser + 900;

}  // namespace ordilan
