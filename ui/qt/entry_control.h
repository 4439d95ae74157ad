#pragma once
// An entry control: a line edit whose typing goes through the shared entry editor, so that what
// the picture refuses never gets in (the same rules as the scripted runtime's). It shows its bound
// variable through the entry's picture and gives the typed value back through the editor's
// commit. Only characters with a Windows-1252 form are taken; any other is refused with a beep
// and a tip naming it, whether typed, composed or pasted, and the text stays as it was.
#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>

#include "ui/entry_editor.h"

namespace ordilan {
class ValueRef;
}

namespace ordilan::qt {

class EntryControl : public QLineEdit {
 public:
  explicit EntryControl(QWidget* parent = nullptr);

  void SetPicture(std::string_view picture);
  const CompiledPicture& picture() const { return editor_->Picture(); }
  void SetValue(ValueRef* value) { value_ = value; }
  ValueRef* value() const { return value_; }

  // Shows the variable again, dropping text typed but not yet stored.
  void ShowValue();
  // The text as the runtime's bytes.
  const std::string& AnsiText() const { return editor_->Text(); }
  // Stores the text into the variable and shows it again through the picture; false (nothing
  // stored) when it is not a value of the picture.
  bool Store();
  // Text typed since the last ShowValue or Store.
  bool edited() const { return edited_; }
  // Called after each keystroke, paste or composition that changed the text.
  void SetTextEditedHook(std::function<void()> hook) { text_edited_ = std::move(hook); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Types `text` through the editor; refuses all of it with a beep when a character has no
  // Windows-1252 form, and stops with a beep at the first character the picture refuses.
  void TypeText(const QString& text);
  // Says, beside the entry, which character of `text` has no Windows-1252 form.
  void ShowRefusal(const QString& text);
  void ShowEditor();
  void MoveEditorCursorTo(int position);

  // Calls the hook when the editor's text differs from `before`.
  void TellIfChanged(const std::string& before);

  std::unique_ptr<EntryEditor> editor_;
  ValueRef* value_ = nullptr;
  bool edited_ = false;
  std::function<void()> text_edited_;
};

}  // namespace ordilan::qt
