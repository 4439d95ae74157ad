#include "ui/qt/entry_control.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include "runtime/value_ref.h"
#include "ui/qt/ansi_text.h"
#include "ui/qt/value_text.h"

namespace ordilan::qt {

EntryControl::EntryControl(QWidget* parent) : QLineEdit(parent) {}

void EntryControl::SetPicture(std::string_view picture) {
  CompilePicture(picture, picture_);
  if (picture_.Valid() && picture_.display_width > 0) setMaxLength(picture_.display_width);
  bool numeric = picture_.family == PictureFamily::kNumeric ||
                 picture_.family == PictureFamily::kScientific;
  setAlignment(numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void EntryControl::ShowValue() {
  if (value_ == nullptr) return;
  std::string shown = picture_.Valid() ? FormatValue(*value_, picture_) : value_->GetText();
  bool text_like = !picture_.Valid() || picture_.family == PictureFamily::kString ||
                   picture_.family == PictureFamily::kKeyIn;
  QString text = AnsiToQString(text_like ? TrimRight(shown) : std::string_view(shown));
  if (!text_like) text = text.trimmed();
  setText(text);
  setModified(false);
}

std::string EntryControl::AnsiText() const {
  // Only convertible text ever gets in, so the conversion cannot fail here.
  return QStringToAnsi(text()).value_or(std::string());
}

bool EntryControl::Store() {
  if (value_ == nullptr) {
    setModified(false);
    return true;
  }
  if (!StoreDisplayText(AnsiText(), picture_, *value_)) return false;
  setModified(false);
  return true;
}

bool EntryControl::Acceptable(const QString& text) const {
  return QStringToAnsi(text).has_value();
}

void EntryControl::Refuse() { QApplication::beep(); }

void EntryControl::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    if (!Acceptable(QApplication::clipboard()->text())) {
      Refuse();
      return;
    }
  } else if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
             !Acceptable(event->text())) {
    Refuse();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void EntryControl::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() && !Acceptable(event->commitString())) {
    Refuse();
    event->accept();
    return;
  }
  QLineEdit::inputMethodEvent(event);
}

}  // namespace ordilan::qt
