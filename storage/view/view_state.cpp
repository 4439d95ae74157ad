/*
 * Keeps one ViewState per view and thread in a process-wide list guarded by a mutex, creating it
 * on first use with the view's declared FILTER and ORDER compiled, and dropping it on release.
 * Filter and ORDER texts compile through CompileForView, which binds every field of the view's
 * files in a pushed evaluator scope under its own mutex. A successful compile is then turned into
 * a BufferExpression over the view. Applying either text sets needs_prepare, so the plan is built
 * again before the next read.
 */
#include "storage/view/view_state.h"

#include <list>
#include <mutex>

#include "runtime/bind_table.h"
#include "runtime/error_state.h"
#include "runtime/profile.h"
#include "runtime/value_ref.h"
#include "storage/view/order_list.h"

namespace ordilan::view {
namespace {

struct StateList {
  std::mutex mutex;
  std::list<ViewState> states;  // newest first; std::list keeps references stable
};

StateList& States() {
  static StateList list;
  return list;
}

// The evaluator's scopes are process-wide; binding the view's fields in a pushed scope must not
// interleave with another thread doing the same.
std::mutex& CompileMutex() {
  static std::mutex mutex;
  return mutex;
}

// Settings come from the "VWVIEW" section of the user profile; an empty TraceFile entry falls back
// to VIEW.LOG as if it were absent.
TraceSwitches ReadTraceSwitches() {
  TraceSwitches switches;
  const std::string profile = UserProfilePath();
  switches.enabled = GetProfileInt(profile, "VWVIEW", "Profile", 0) != 0;
  switches.into_files = GetProfileInt(profile, "VWVIEW", "TraceIntoFiles", 0) != 0;
  switches.file = GetProfileString(profile, "VWVIEW", "TraceFile", "VIEW.LOG");
  if (switches.file.empty()) switches.file = "VIEW.LOG";
  return switches;
}

}  // namespace

int CompileForView(ViewDesc& view, std::string_view text, CompiledExpression& out) {
  std::lock_guard lock(CompileMutex());
  PUSHSCOPE(true);
  for (FileDesc* file : view.Files()) {
    // Field numbers are 1-based for FieldValue while layout.fields is 0-based, hence i - 1; a
    // field with no value is left unbound, so the expression cannot name it.
    for (std::size_t i = 1; i <= file->layout.fields.size(); ++i) {
      auto value = file->FieldValue(static_cast<int>(i));
      if (value != nullptr) BIND(file->layout.fields[i - 1].name, *value);
    }
  }
  // Compiling inside the pushed scope and under the lock makes names resolve to this view's fields
  // and not to another thread's bindings.
  const int result = out.Compile(text);
  const int pop_error = POPSCOPE();  // the scope was pushed above: 0
  (void)pop_error;
  return result;
}

void ApplyFilter(ViewState& state, std::string_view text) {
  state.filter_text = std::string(text);
  // The old compiled filter is cleared first, so empty text or a failed compile leaves no filter
  // behind.
  state.filter = CompiledExpression();
  state.compiled_filter.reset();
  state.filter_error = 0;
  if (!state.filter_text.empty()) {
    state.filter_error = CompileForView(*state.view, state.filter_text, state.filter);
  }
  // Only a successful compile gets a buffer form; after a failure compiled_filter stays null.
  if (state.filter.IsCompiled()) {
    state.compiled_filter = BufferExpression::Compile(*state.filter.Root(), *state.view);
  }
  state.needs_prepare = true;
}

void ApplyOrder(ViewState& state, std::string_view text) {
  state.order_text = std::string(text);
  state.order.clear();
  state.order_holders.clear();
  int error = 0;
  // Every component is kept, even one that failed to compile, so component indexes match the ORDER
  // text; only the first error is recorded.
  for (const OrderComponentText& parsed : ParseOrderList(text)) {
    OrderComponent component;
    component.text = parsed.expression;
    component.descending = parsed.descending;
    const int result = CompileForView(*state.view, parsed.expression, component.expression);
    if (result != 0 && error == 0) error = result;
    if (component.expression.IsCompiled()) {
      component.compiled = BufferExpression::Compile(*component.expression.Root(), *state.view);
    }
    state.order.push_back(std::move(component));
  }
  // One start-value holder per component, all empty after a new ORDER.
  state.order_holders.resize(state.order.size());
  state.order_error = error;
  state.needs_prepare = true;
}

ViewState& StateFor(ViewDesc& view) {
  const int thread = CurrentThreadNumber();
  StateList& list = States();
  {
    std::lock_guard lock(list.mutex);
    for (ViewState& state : list.states) {
      if (state.view == &view && state.thread == thread) return state;
    }
  }
  // The new state is built outside the lock; no other thread can add a state for this thread, so
  // no duplicate arises between the two locked sections.
  ViewState fresh;
  fresh.view = &view;
  fresh.files = view.Files();
  fresh.thread = thread;
  fresh.trace = ReadTraceSwitches();
  std::lock_guard lock(list.mutex);
  list.states.push_front(std::move(fresh));
  ViewState& state = list.states.front();
  // When the state starts with no error posted and both texts compile, any code left by applying
  // them is cleared. A compile error stays posted, and so does an error posted before the call.
  const int saved_code = ErrorCode();
  if (!view.filter.empty()) ApplyFilter(state, view.filter);
  if (!view.order.empty()) ApplyOrder(state, view.order);
  if (state.CompileError() == 0 && saved_code == 0) ClearError();
  return state;
}

ViewState* FindState(ViewDesc& view) {
  const int thread = CurrentThreadNumber();
  StateList& list = States();
  std::lock_guard lock(list.mutex);
  for (ViewState& state : list.states) {
    if (state.view == &view && state.thread == thread) return &state;
  }
  return nullptr;
}

// Only the removed element is invalidated in a std::list, so other threads' references stay
// usable; a reference to this thread's state must not be used afterwards.
void ReleaseState(ViewDesc& view) {
  const int thread = CurrentThreadNumber();
  StateList& list = States();
  std::lock_guard lock(list.mutex);
  list.states.remove_if(
      [&](const ViewState& state) { return state.view == &view && state.thread == thread; });
}

}  // namespace ordilan::view
