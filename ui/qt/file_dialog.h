#pragma once
// The runtime's common file dialog on Qt (ui/file_dialog.h): a QFileDialog, modal over the top
// window, that asks before it lets a save replace an existing file and returns the path in the
// file system's encoding.
#include <functional>
#include <string>

#include "ui/file_dialog.h"

class QFileDialog;
class QWidget;

namespace ordilan::qt {

// The chosen path; empty when the user cancelled.
std::string ShowQtFileDialog(QWidget* parent, const FileDialogRequest& request);

// Called with every dialog just before it is shown; tests use it to answer dialogs.
void SetFileDialogObserver(std::function<void(QFileDialog&)> observer);

}  // namespace ordilan::qt
