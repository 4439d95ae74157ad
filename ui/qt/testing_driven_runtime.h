#pragma once
// The Qt runtime with a plan per window, for tests and benches that run the program's procedures
// on real widgets: what "the user" does once a window has opened, keyed by the window's name.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/qt/qt_runtime.h"

namespace ordilan::qt {

class DrivenQtRuntime : public QtRuntime {
 public:
  using Plan = std::function<void(WindowId)>;
  std::map<std::string, Plan> plans;
  std::vector<std::string> opened;

  WindowId OpenDefinition(const WindowDefinition& definition,
                          const WindowBindings& bindings) override {
    const WindowId id = QtRuntime::OpenDefinition(definition, bindings);
    opened.push_back(definition.name);
    const auto plan = plans.find(definition.name);
    if (id != 0 && plan != plans.end()) {
      // The first sizing is the last of the opening events: the window is up by then.
      RegisterEventHandler(id, kEventSized, 0, [id, run = plan->second](const Event&) {
        run(id);
        return HandlerResult::kPassOn;
      });
    }
    return id;
  }
};

}  // namespace ordilan::qt
