#pragma once
// Event codes the windowing runtime delivers through Accept, with the number of the control
// concerned (0 for window events). The numbers are shared with the framework and the application;
// they never change. User events start at kEventUser; the runtime never produces them itself.
namespace ordilan {

// Control events.
inline constexpr int kEventAccepted = 1;      // a control's value was entered or a button pressed
inline constexpr int kEventNewSelection = 2;  // a list row or a tab changed
// List scrolling: only lists that leave scrolling to their caller (the immediate flag) send these;
// the list itself does not move, the caller changes the rows, the highlight and the thumb.
inline constexpr int kEventScrollUp = 3;
inline constexpr int kEventScrollDown = 4;
inline constexpr int kEventPageUp = 5;
inline constexpr int kEventPageDown = 6;
inline constexpr int kEventScrollTop = 7;
inline constexpr int kEventScrollBottom = 8;
inline constexpr int kEventLocate = 9;
inline constexpr int kEventAlertKey = 15;    // a registered alert key was pressed; see KeyCode()
inline constexpr int kEventScrollDrag = 20;  // the thumb was dragged; see ListThumb()
inline constexpr int kEventHeadingPressed = 21;  // a list's column heading was clicked; see
                                                 // ListHeadingColumn()
inline constexpr int kEventRejected = 26;    // a control refused its input
inline constexpr int kEventSelected = 257;   // a control got the focus

// Window events (control 0).
inline constexpr int kEventCloseWindow = 513;
inline constexpr int kEventCloseDown = 514;
inline constexpr int kEventOpenWindow = 515;
inline constexpr int kEventLoseFocus = 517;
inline constexpr int kEventGainFocus = 518;
inline constexpr int kEventTimer = 523;
inline constexpr int kEventCompleted = 549;  // the accept-all pass accepted every entry control
inline constexpr int kEventSized = 561;

inline constexpr int kEventUser = 1024;  // first user event

// Accept returns this code once the window has closed: the event loop ends.
inline constexpr int kEventNone = 0;

// True for the window events above (delivered with control 0).
constexpr bool IsWindowEvent(int code) { return code >= 512 && code < kEventUser; }

}  // namespace ordilan
