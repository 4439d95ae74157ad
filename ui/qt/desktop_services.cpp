// The Qt runtime's clipboard, browser hand-off and password reveal.
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "ui/qt/ansi_text.h"
#include "ui/qt/entry_control.h"
#include "ui/qt/qt_runtime.h"
#include "ui/qt/qt_window.h"

namespace ordilan::qt {
namespace {

// KDE's Klipper and several other clipboard managers skip entries that carry this type with the
// value "secret"; other desktops ignore it.
constexpr const char* kPasswordManagerHint = "x-kde-passwordManagerHint";

}  // namespace

std::string QtRuntime::ClipboardText() const {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return {};
  return QStringToAnsi(clipboard->text()).value_or(std::string());
}

void QtRuntime::SetClipboardText(std::string_view text, bool secret) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return;
  auto data = std::make_unique<QMimeData>();
  data->setText(AnsiToQString(text));
  if (secret) data->setData(kPasswordManagerHint, QByteArray("secret"));
  clipboard->setMimeData(data.release());  // the clipboard takes ownership
}

void QtRuntime::ClearClipboard() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
}

bool QtRuntime::OpenUrl(std::string_view url) {
  return QDesktopServices::openUrl(QUrl(AnsiToQString(url), QUrl::StrictMode));
}

void QtRuntime::SetPasswordShown(WindowId window, int control, bool shown) {
  QtWindow* found = Find(window);
  const QtControl* entry = found != nullptr ? found->Find(control) : nullptr;
  if (entry == nullptr || entry->entry == nullptr || (entry->flags & kControlPassword) == 0) return;
  // setEchoMode keeps the text, the cursor and the focus where they are.
  entry->entry->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

}  // namespace ordilan::qt
