#pragma once
// What a browse list needs of the locator of a sort order: the object that turns keys typed on the
// list into a value of the order's free element. A browse reaches it only through these three
// operations; the application defines no locator, so none is built here.
//
// The browse calls Reset when the locator's sort order becomes current, RegisterListKeys from its
// own RegisterListKeys, and TakeKey for every key of the list that is not one of its shortcuts.
// Locators are owned by whoever registers them with the browse, used on the browse's thread.
#include "ui/window_runtime.h"

namespace ordilan {

class StepLocator {
 public:
  virtual ~StepLocator() = default;
  virtual void Reset() = 0;
  // Registers the keys the locator wants as alert keys of `list`.
  virtual void RegisterListKeys(WindowRuntime& runtime, WindowId window, int list) = 0;
  // A key of the list; true when the locator changed the free element's value, so that the browse
  // reloads its page from the record buffer.
  virtual bool TakeKey(int key_code) = 0;
};

}  // namespace ordilan
