/*
 * Builds a modal QFileDialog from a FileDialogRequest in save or open mode. It returns the chosen
 * path re-encoded with QFile::encodeName, or an empty string on cancel or when nothing is
 * selected. A process-wide observer, set through SetFileDialogObserver, gets each dialog just
 * before exec.
 */
#include "ui/qt/file_dialog.h"

#include <QFile>
#include <QFileDialog>

#include "ui/qt/ansi_text.h"
#include "ui/qt/qt_runtime.h"
#include "ui/qt/qt_window.h"

namespace ordilan::qt {
namespace {

std::function<void(QFileDialog&)>& Observer() {
  static std::function<void(QFileDialog&)> observer;
  return observer;
}

}  // namespace

std::string ShowQtFileDialog(QWidget* parent, const FileDialogRequest& request) {
  const bool save = request.purpose == FileDialogRequest::Purpose::kSave;
  QFileDialog dialog(parent, AnsiToQString(request.title),
                     QFile::decodeName(QByteArray::fromStdString(request.start_path)),
                     AnsiToQString(request.filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Open accepts only an existing file; save accepts any name.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.default_suffix.empty()) {
    dialog.setDefaultSuffix(AnsiToQString(request.default_suffix));
  }
  if (Observer()) Observer()(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  return QFile::encodeName(chosen.front()).toStdString();
}

void SetFileDialogObserver(std::function<void(QFileDialog&)> observer) {
  Observer() = std::move(observer);
}

std::string QtRuntime::ChooseFile(const FileDialogRequest& request) {
  QtWindow* owner = TopWindow();
  // With no top window the dialog has no parent.
  return ShowQtFileDialog(owner != nullptr ? owner->top() : nullptr, request);
}

}  // namespace ordilan::qt
