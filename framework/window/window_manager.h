#pragma once
// WindowManager: runs one procedure's window. It hands each event to its own handlers and then to
// the registered browse lists and file drops in registration order, carries the procedure's
// request (insert, change, delete, select) through to the database operation that completes it,
// asks before changes are lost, and keeps a per-form ditto history the user recalls field by field.
// Procedures derive from it and override single operations.
//
// A procedure: sets REQUEST (from CallRequest) in its Init override, calls the base Init, opens
// its window and hands it over with SetWindow, registers its parts; then Run. Run returns the
// response the procedure gives back (CallResponse).
//
// Ownership: BROWSES, BUTTONS and FILEDROPS are created by Init, HISTORY and FILES by their first
// registration; Kill releases all of them and kills the browse lists, file drops, toolbar and
// resizer, which are not owned otherwise. The runtime, error manager and file managers are not
// owned. One window manager serves one window on one thread.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/data/error_manager.h"
#include "framework/window/window_parts.h"
#include "runtime/field_desc.h"
#include "ui/window_runtime.h"

namespace ordilan {

class FileManager;
class RelationManager;

enum Request : std::uint8_t {
  kRequestNone = 0,
  kRequestInsert = 1,
  kRequestChange = 2,
  kRequestDelete = 3,
  kRequestSelect = 4,
};

enum Response : std::uint8_t {
  kResponseNone = 0,
  kResponseCompleted = 1,
  kResponseCancelled = 2,
};

// The toolbar's history button.
inline constexpr int kToolbarHistoryButton = 2011;
// The alert slot a ditto field's history key takes.
inline constexpr int kHistoryAlertSlot = 255;

struct ButtonResponse {
  std::int32_t CONTROL = 0;
  std::uint8_t RESPONSE = 0;
};

struct SavedFileEntry {
  FileManager* FILE = nullptr;
  std::int32_t SAVED = 0;  // the state pushed for this form; 0 none
};

struct DittoEntry {
  std::span<std::uint8_t> RECORD;
  std::span<std::uint8_t> HISTORYRECORD;
  const RecordLayout* LAYOUT = nullptr;  // of both records
  std::int32_t CONTROL = 0;
  std::int32_t FIELD = 0;  // 1-based in LAYOUT
};

// Whether the manager's record buffer equals the copy saved as state `id` (false when no such
// state exists: an unknown state cannot prove that nothing changed).
bool SameAsSaved(FileManager& file, std::int32_t id);

class WindowManager {
 public:
  explicit WindowManager(WindowRuntime& runtime) : runtime_(runtime) {}
  virtual ~WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Virtual slots, in slot order.
  virtual void EventLoop();
  virtual Level Init();
  virtual Level Kill();
  virtual void OnOpened();
  virtual void PrimeNewRecord() {}
  virtual Level PrepareRequest();
  virtual void RefreshAll(bool force);
  virtual void RestoreField(int control);
  virtual std::uint8_t Run();
  virtual std::uint8_t CallProcedure(std::uint16_t number, std::uint8_t request);
  virtual void RegisterAlerts();
  virtual void CloseWithResponse(std::uint8_t response);
  virtual Level OnAccepted();
  virtual Level OnCompleted();
  virtual Level OnCloseEvent();
  virtual Level OnEvent();
  virtual Level OnFieldEvent() { return kLevelBenign; }
  virtual Level OnNewSelection();
  virtual Level OnRejected();
  virtual Level OnSelected() { return kLevelBenign; }
  virtual Level OnWindowEvent();
  virtual void SyncBrowses();

  // Registration, after the base Init.
  void AddButton(int control, std::uint8_t response);
  void AddBrowse(WindowBrowse& browse);
  void AddFileDrop(WindowFileDrop& drop);
  void AddSavedFile(FileManager& file);
  // The record the form edits and its history copy, both laid out by `layout`; the following
  // AddDittoField calls bind controls to fields of them.
  void SetHistoryRecord(std::span<std::uint8_t> record, std::span<std::uint8_t> history,
                        const RecordLayout& layout);
  void AddDittoField(int control, int field);
  void AddToolbar(WindowToolbar& toolbar);
  void AddResizer(WindowResizer& resizer) { RESIZE = &resizer; }
  void AddToolbarTarget(WindowFormTarget& target);
  // Starts saving the form: the accept-all pass for an insert or change, else a completed event.
  void SignalCompleted();

  // The window the manager runs; the procedure hands it over after opening it.
  void SetWindow(WindowId window) { window_ = window; }
  WindowId Window() const { return window_; }
  WindowRuntime& Runtime() const { return runtime_; }
  // The event being handled.
  const Event& CurrentEvent() const { return event_; }

  // Fields, in declaration order.
  std::uint8_t AUTOREFRESH = 0;
  std::uint8_t AUTOTOOLBAR = 0;
  std::unique_ptr<std::vector<WindowBrowse*>> BROWSES;
  std::unique_ptr<std::vector<ButtonResponse>> BUTTONS;
  std::unique_ptr<std::vector<WindowFileDrop*>> FILEDROPS;
  std::uint8_t CANCELACTION = 0;
  std::uint8_t CHANGEACTION = 0;
  std::uint8_t DEAD = 0;
  std::uint8_t DELETEACTION = 0;
  ErrorManager* ERRORS = nullptr;
  std::unique_ptr<std::vector<SavedFileEntry>> FILES;
  std::int32_t FIRSTFIELD = 0;
  std::uint8_t FORCEDRESET = 0;
  std::uint8_t RESETONGAINFOCUS = 0;
  std::unique_ptr<std::vector<DittoEntry>> HISTORY;
  std::int32_t HISTORYKEY = 0;
  std::uint8_t INITED = 0;
  std::uint8_t INSERTACTION = 0;
  std::string LASTINSERTEDPOSITION;
  std::int32_t OKCONTROL = 0;
  std::uint8_t OPENED = 0;
  std::uint8_t ORIGINALREQUEST = 0;
  RelationManager* PRIMARY = nullptr;
  std::uint8_t REQUEST = 0;
  WindowResizer* RESIZE = nullptr;
  std::uint8_t RESPONSE = 0;
  std::int32_t SAVED = 0;
  WindowToolbar* TOOLBAR = nullptr;
  const void* TRANSLATOR = nullptr;  // no translator exists in this program
  std::int32_t* VCRREQUEST = nullptr;

 protected:
  // The steps of OnCompleted, by request.
  void StoreDitto();
  Level InsertDone();
  Level ChangeDone();
  Level DeleteDone();
  // After an insert in add-another mode: a fresh record on the same form.
  Level AddAnother();
  FileManager* PrimaryFile() const;
  // Redisplays every control and gives FIRSTFIELD the focus (a save refused or abandoned).
  void BackToFirstField();
  void PostClose();
  bool IsFormRequest() const { return REQUEST == kRequestInsert || REQUEST == kRequestChange; }

 private:
  WindowRuntime& runtime_;
  WindowId window_ = 0;
  Event event_{};
  DittoEntry pending_ditto_{};
};

}  // namespace ordilan
