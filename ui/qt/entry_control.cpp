/*
 * Runs every edit of a QLineEdit through an EntryEditor, so the widget only ever shows the
 * editor's text and cursor. Keys, input-method commits and pastes become editor keys or typed
 * bytes, and ShowEditor copies the result back after each one. A click moves the editor's cursor
 * toward where Qt put its own. ShowValue loads the bound ValueRef through the picture and Store
 * commits back into it. edited_ marks typing between those two calls, and the hook fires only when
 * the text really changed.
 */
#include "ui/qt/entry_control.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QToolTip>

#include "runtime/value_ref.h"
#include "ui/bound_values.h"
#include "ui/key_codes.h"
#include "ui/qt/ansi_text.h"

namespace ordilan::qt {

EntryControl::EntryControl(QWidget* parent)
    : QLineEdit(parent), editor_(std::make_unique<EntryEditor>(std::string_view("@s255"))) {}

// Replacing the editor drops any text typed under the old picture; numeric and scientific pictures
// are right-aligned.
void EntryControl::SetPicture(std::string_view picture) {
  editor_ = std::make_unique<EntryEditor>(picture);
  const CompiledPicture& compiled = editor_->Picture();
  bool numeric =
      compiled.family == PictureFamily::kNumeric || compiled.family == PictureFamily::kScientific;
  setAlignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  ShowEditor();
}

void EntryControl::ShowValue() {
  editor_->Load(value_ != nullptr ? FormatValue(*value_, editor_->Picture()) : std::string());
  edited_ = false;
  ShowEditor();
}

bool EntryControl::Store() {
  EntryCommit commit = editor_->Commit();
  // A refused commit leaves both the variable and the typed text as they are.
  if (!commit.accepted) return false;
  if (value_ != nullptr) value_->SetText(commit.value);
  ShowValue();
  return true;
}

void EntryControl::ShowRefusal(const QString& text) {
  QString refused;
  for (const char32_t character : text.toStdU32String()) {
    if (!UnicodeToAnsi(character)) {
      refused = QString::fromStdU32String(std::u32string(1, character));
      break;
    }
  }
  // The beep alone does not say why: the reason shows beside the entry until the next key.
  QToolTip::showText(mapToGlobal(cursorRect().bottomLeft()),
                     QStringLiteral("\u201c%1\u201d cannot be stored: this file keeps Western "
                                    "European text (Windows-1252) only.")
                         .arg(refused),
                     this);
}

void EntryControl::ShowEditor() {
  QString text = AnsiToQString(editor_->Text());
  if (QLineEdit::text() != text) setText(text);
  // Select-all is shown as a Qt selection only while the entry has focus; otherwise Qt's cursor is
  // put at the editor's position.
  if (editor_->AllSelected() && hasFocus()) {
    selectAll();
  } else {
    setCursorPosition(static_cast<int>(editor_->Cursor()));
  }
}

void EntryControl::TypeText(const QString& text) {
  std::optional<std::string> ansi = QStringToAnsi(text);
  // Conversion is all or nothing: one character without a Windows-1252 form refuses the whole
  // text.
  if (!ansi) {
    QApplication::beep();
    ShowRefusal(text);
    return;
  }
  const std::string before = editor_->Text();
  // Bytes go in one at a time; the loop stops at the first byte the picture refuses, and the bytes
  // typed before it stay.
  for (char c : *ansi) {
    if (!editor_->Type(static_cast<unsigned char>(c))) {
      QApplication::beep();
      break;
    }
    edited_ = true;
  }
  ShowEditor();
  TellIfChanged(before);
}

void EntryControl::TellIfChanged(const std::string& before) {
  if (text_edited_ && editor_->Text() != before) text_edited_();
}

// Goes Home first, then Right until the editor's cursor reaches Qt's position or stops moving, so
// the cursor lands only where the editor takes input.
void EntryControl::MoveEditorCursorTo(int position) {
  if (editor_->Key(kHomeKey) == EntryKeyResult::kNotEditing) return;
  std::size_t before = editor_->Cursor();
  while (static_cast<int>(editor_->Cursor()) < position) {
    editor_->Key(kRightKey);
    if (editor_->Cursor() == before) break;  // no further input position
    before = editor_->Cursor();
  }
  ShowEditor();
}

void EntryControl::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    TypeText(QApplication::clipboard()->text());
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    (void)editor_->Key(kCtrlKey | kAKey);
    ShowEditor();
    return;
  }
  // Ctrl or Alt makes a key not plain: it skips both the editing keys and typing, and ends in
  // ignore.
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  int key_code = 0;
  switch (event->key()) {
    case Qt::Key_Backspace:
      key_code = kBackspaceKey;
      break;
    case Qt::Key_Delete:
      key_code = kDeleteKey;
      break;
    case Qt::Key_Left:
      key_code = kLeftKey;
      break;
    case Qt::Key_Right:
      key_code = kRightKey;
      break;
    case Qt::Key_Home:
      key_code = kHomeKey;
      break;
    case Qt::Key_End:
      key_code = kEndKey;
      break;
    default:
      break;
  }
  if (key_code != 0 && plain) {
    std::string before = editor_->Text();
    EntryKeyResult result = editor_->Key(key_code);
    if (result == EntryKeyResult::kRefused) QApplication::beep();
    // Cursor movement alone does not count as typing.
    if (editor_->Text() != before) edited_ = true;
    ShowEditor();
    TellIfChanged(before);
    return;
  }
  QString text = event->text();
  if (plain && !text.isEmpty() && text.at(0).isPrint()) {
    TypeText(text);
    return;
  }
  event->ignore();  // Tab, Enter and the rest belong to the window
}

void EntryControl::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty()) TypeText(event->commitString());
  event->accept();
}

void EntryControl::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Text typed but not yet stored survives leaving and re-entering the entry, because the reload
  // happens only when edited_ is false.
  if (!edited_) editor_->Load(editor_->Text());  // a fresh visit starts with all selected
  ShowEditor();
}

void EntryControl::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  MoveEditorCursorTo(cursorPosition());
}

void EntryControl::mouseDoubleClickEvent(QMouseEvent* event) { mouseReleaseEvent(event); }

void EntryControl::mouseMoveEvent(QMouseEvent*) {}  // no drag selection: the editor has none

}  // namespace ordilan::qt
