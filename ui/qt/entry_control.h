#pragma once
// An entry control: a line edit that shows its bound variable through the entry's picture and
// gives the typed text back through the same picture. Only characters with a Windows-1252 form
// are taken; any other is refused with a beep, whether typed, composed or pasted.
#include <QLineEdit>
#include <string>

#include "runtime/picture.h"

namespace ordilan {
class ValueRef;
}

namespace ordilan::qt {

class EntryControl : public QLineEdit {
 public:
  explicit EntryControl(QWidget* parent = nullptr);

  void SetPicture(std::string_view picture);
  const CompiledPicture& picture() const { return picture_; }
  void SetValue(ValueRef* value) { value_ = value; }
  ValueRef* value() const { return value_; }

  // Shows the variable again, dropping text typed but not yet stored.
  void ShowValue();
  // The text as the runtime's bytes.
  std::string AnsiText() const;
  // Stores the text into the variable; false when it is not a value of the picture.
  bool Store();
  // Text typed since the last ShowValue or Store.
  bool edited() const { return isModified(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  bool Acceptable(const QString& text) const;
  void Refuse();

  CompiledPicture picture_;
  ValueRef* value_ = nullptr;
};

}  // namespace ordilan::qt
