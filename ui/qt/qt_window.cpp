/*
 * Maps a window definition onto Qt widgets: a top-level frame that holds an optional drawn caption
 * strip and a client widget where the controls live. The constructor uses units_, built from the
 * window font, to turn definition units into pixels. It then sets flags, modality and position,
 * builds the controls, and posts opening events to queue_. The accessors look controls up by
 * number in controls_ and send each read or write to the matching widget kind: label, button, tab,
 * entry, list or progress bar. Placement keeps each control's unit-based place next to its widget
 * geometry, and pixel_units_ switches the public coordinate calls between units and pixels. Close
 * tears everything down once, and the destructor calls it.
 */
#include "ui/qt/qt_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

#include "runtime/value_ref.h"
#include "ui/bound_values.h"
#include "ui/qt/ansi_text.h"
#include "ui/qt/caption_strip.h"
#include "ui/qt/entry_control.h"
#include "ui/qt/image_loader.h"
#include "ui/qt/list_control.h"
#include "ui/qt/shaped_surface.h"

namespace ordilan::qt {
namespace {

// Bold maps to weight 700 and any other style to 0; italic and underline each come from their own
// style bit.
FontRequest WindowFontRequest(const FontSpec& font) {
  return {.face = font.name,
          .point_size = font.points,
          .weight = (font.style & kFontBold) ? 700 : 0,
          .italic = (font.style & kFontItalic) != 0,
          .underline = (font.style & kFontUnderline) != 0};
}

}  // namespace

QtWindow::QtWindow(QtRuntime* runtime, WindowId id, const WindowDefinition& definition,
                   const WindowBindings& bindings, QtWindow* opener)
    : runtime_(runtime),
      id_(id),
      definition_(definition),
      font_(ResolveFont(WindowFontRequest(definition.font))),
      units_(font_) {
  // Without the maximize flag, the frame is customised so only the title, close and, if
  // kWindowMinimizeBox is set, minimize hints remain, which leaves out the maximize button.
  Qt::WindowFlags flags = Qt::Window;
  if (definition_.flags & kWindowNoFrame) flags |= Qt::FramelessWindowHint;
  if (!(definition_.flags & kWindowMaximizeBox))
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
             ((definition_.flags & kWindowMinimizeBox) ? Qt::WindowMinimizeButtonHint
                                                       : Qt::WindowType(0));
  // Giving the opener's top widget as parent ties this window to its opener, while Qt::Window
  // keeps it a separate top-level window.
  top_ = new QWidget(opener != nullptr ? opener->top() : nullptr, flags);
  // A user close does not delete top_; deletion happens only in Close.
  top_->setAttribute(Qt::WA_DeleteOnClose, false);
  if (opener != nullptr) {
    // With an opener, the modal flag gives ApplicationModal and its absence gives WindowModal;
    // without an opener, modality is set only when the modal flag is present.
    top_->setWindowModality((definition_.flags & kWindowModal) ? Qt::ApplicationModal
                                                               : Qt::WindowModal);
  } else if (definition_.flags & kWindowModal) {
    top_->setWindowModality(Qt::ApplicationModal);
  }
  top_->setFont(font_);
  top_->setWindowTitle(AnsiToQString(definition_.title));
  client_ = new QWidget(top_);
  client_->setObjectName(QStringLiteral("client"));
  // Negative sizes are clamped to 0 before conversion to pixels.
  QSize size =
      units_.ToPixels(std::max(0, definition_.place.width), std::max(0, definition_.place.height));
  // ResizeFrame adds the caption height, which is 0 unless a caption strip exists.
  ResizeFrame(size);
  if (definition_.flags & kWindowCentered) {
    QWidget* over = opener != nullptr ? opener->top() : nullptr;
    QRect area =
        over != nullptr ? over->geometry() : QGuiApplication::primaryScreen()->availableGeometry();
    // The window is centred on the opener's geometry or the primary screen's available area; for
    // example, centre (960,540) and size 400x300 give a position of (760,390).
    top_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  } else {
    top_->move(units_.ToPixelsX(definition_.place.x), units_.ToPixelsY(definition_.place.y));
  }
  // Removed again in Close before the widget is hidden and deleted.
  top_->installEventFilter(this);
  Build(bindings);
  // Recorded after Build so later size changes are measured against the built client size.
  last_size_ = client_->size();

  // Timer ticks go through PostOnce, unlike the opening events below, which use Post.
  connect(&timer_, &QTimer::timeout, this, [this] { queue_.PostOnce({.event = kEventTimer}); });
  // The timer starts at open only when the flag is set and the interval is positive.
  if ((definition_.flags & kWindowTimerAtOpen) && definition_.timer > 0) {
    SetTimer(definition_.timer);
  }
  focus_connection_ = connect(
      qApp, &QApplication::focusChanged, this,
      [this](QWidget* old_widget, QWidget* new_widget) { OnFocusChanged(old_widget, new_widget); });
  // The opening events are queued in this order: open, gain focus, sized.
  queue_.Post({.event = kEventOpenWindow});
  queue_.Post({.event = kEventGainFocus});
  queue_.Post({.event = kEventSized});
}

QtWindow::~QtWindow() { Close(); }

void QtWindow::Close() {
  // closed_ makes Close run only once, whether it is called directly or from the destructor.
  if (closed_) return;
  closed_ = true;
  timer_.stop();
  disconnect(focus_connection_);
  queue_.Clear();
  queue_.Abandon();
  if (top_) {
    closing_ = true;
    // The filter is removed first so the hide and deletion events do not reach this object's
    // eventFilter.
    top_->removeEventFilter(this);
    top_->hide();
    // Deleting top_ also deletes its child widgets, the client, the caption and the controls,
    // because they were created with it as parent.
    delete top_.data();
  }
}

// Linear search that returns the first control with this number, or null if none matches.
QtControl* QtWindow::Find(int control) {
  for (auto& c : controls_) {
    if (c->number == control) return c.get();
  }
  return nullptr;
}

const QtControl* QtWindow::Find(int control) const {
  // The const overload reuses the non-const search, which changes nothing.
  return const_cast<QtWindow*>(this)->Find(control);
}

std::vector<int> QtWindow::Controls() const {
  std::vector<int> numbers;
  for (const auto& c : controls_) numbers.push_back(c->number);
  return numbers;
}

std::string QtWindow::Text(int control) const {
  const QtControl* c = Find(control);
  // Returns the stored text, not what the widget shows now; ShownText reads from the widgets.
  return c != nullptr ? c->text : std::string();
}

void QtWindow::SetText(int control, std::string_view text) {
  QtControl* c = Find(control);
  if (c == nullptr || !c->widget) return;
  c->text = std::string(text);
  QString shown = AnsiToQString(text);
  if (auto* label = qobject_cast<QLabel*>(c->widget.data())) {
    // For image controls the text names the image source; a failed load clears the pixmap.
    if (c->type == ControlType::kImage) {
      QImage image = LoadImage(text);
      label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    } else {
      label->setText(LabelText(text, label->buddy() != nullptr));
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(c->widget.data())) {
    button->setText(shown);
  } else if (c->type == ControlType::kTab) {
    // A tab's text becomes the title of its entry in the parent sheet, at tab_index.
    if (const QtControl* sheet = Find(c->definition->parent); sheet && sheet->sheet) {
      sheet->sheet->setTabText(c->tab_index, shown);
    }
  }
  // Auto-sized controls are placed again because the new text can change their size hint.
  if (c->place.width == kAutoSize || c->place.height == kAutoSize) PlaceWidget(*c);
}

std::string QtWindow::ShownText(int control) const {
  const QtControl* c = Find(control);
  if (c == nullptr || !c->widget) return {};
  // Checked in this order: entry, list, progress bar, string label, then the stored text.
  if (c->entry != nullptr) return c->entry->AnsiText();
  if (c->list != nullptr) {
    int row = c->list->SelectedRow();
    // Row 0 means nothing is selected. Columns are 1-based, so cells "a" and "b" give "a | b", and
    // a cell that cannot be converted adds an empty string.
    if (row == 0) return {};
    std::string joined;
    for (std::size_t column = 1; column <= c->list->columns().size(); ++column) {
      if (column > 1) joined += " | ";
      joined += QStringToAnsi(c->list->CellText(row, static_cast<int>(column))).value_or("");
    }
    return joined;
  }
  if (auto* bar = qobject_cast<QProgressBar*>(c->widget.data())) {
    return std::to_string(bar->value());
  }
  if (c->type == ControlType::kString) {
    return QStringToAnsi(static_cast<QLabel*>(c->widget.data())->text()).value_or("");
  }
  return c->text;
}

void QtWindow::SetTip(int control, std::string_view tip) {
  QtControl* c = Find(control);
  if (c == nullptr) return;
  // The tip is stored even when there is no widget yet.
  c->tip = std::string(tip);
  if (c->widget) c->widget->setToolTip(AnsiToQString(tip));
}

bool QtWindow::IsEnabled(int control) const {
  const QtControl* c = Find(control);
  // isEnabledTo(top_) is false when the control or any ancestor up to the top widget is disabled.
  return c != nullptr && c->widget && c->widget->isEnabledTo(top_);
}

void QtWindow::SetEnabled(int control, bool enabled) {
  QtControl* c = Find(control);
  if (c == nullptr || !c->widget) return;
  // For a tab, both the sheet's tab entry and the page widget are switched.
  if (c->type == ControlType::kTab) {
    if (const QtControl* sheet = Find(c->definition->parent); sheet && sheet->sheet) {
      sheet->sheet->setTabEnabled(c->tab_index, enabled);
    }
  }
  c->widget->setEnabled(enabled);
}

void QtWindow::SetHidden(int control, bool hidden) {
  QtControl* c = Find(control);
  if (c == nullptr) return;
  c->hidden = hidden;
  // A tab's hidden state only toggles its entry in the sheet and skips ApplyVisibility.
  if (c->type == ControlType::kTab) {
    if (const QtControl* sheet = Find(c->definition->parent); sheet && sheet->sheet) {
      sheet->sheet->setTabVisible(c->tab_index, !hidden);
    }
    return;
  }
  ApplyVisibility(*c);
}

bool QtWindow::IsVisible(int control) const {
  const QtControl* c = Find(control);
  // A hidden window makes every control invisible; a tab counts as visible only when its sheet is
  // visible and it is the current tab.
  if (c == nullptr || !c->widget || window_hidden_ || c->hidden) return false;
  if (c->type == ControlType::kTab) {
    const QtControl* sheet = Find(c->definition->parent);
    return sheet != nullptr && IsVisible(sheet->number) &&
           sheet->sheet->currentIndex() == c->tab_index;
  }
  return c->widget->isVisibleTo(top_);
}

bool QtWindow::IsChecked(int control) const {
  const QtControl* c = Find(control);
  auto* button = c != nullptr ? qobject_cast<QAbstractButton*>(c->widget.data()) : nullptr;
  return button != nullptr && button->isCheckable() && button->isChecked();
}

void QtWindow::SetChecked(int control, bool checked) {
  QtControl* c = Find(control);
  auto* button = c != nullptr ? qobject_cast<QAbstractButton*>(c->widget.data()) : nullptr;
  if (button == nullptr) return;
  // The button is made checkable first so that setChecked has an effect.
  if (!button->isCheckable()) button->setCheckable(true);
  button->setChecked(checked);
}

void QtWindow::SetTransparent(int control, bool transparent) {
  QtControl* c = Find(control);
  if (c == nullptr) return;
  c->transparent = transparent;
  if (c->widget) {
    // Only text, prompt and string controls fill their background, and only when they are not
    // transparent.
    c->widget->setAutoFillBackground(!transparent && (c->type == ControlType::kText ||
                                                      c->type == ControlType::kPrompt ||
                                                      c->type == ControlType::kString));
    c->widget->update();
  }
}

// In pixel mode all four conversions return their input unchanged.
int QtWindow::ToUnitsX(int pixels) const { return pixel_units_ ? pixels : units_.ToUnitsX(pixels); }
int QtWindow::ToUnitsY(int pixels) const { return pixel_units_ ? pixels : units_.ToUnitsY(pixels); }
int QtWindow::FromUnitsX(int units) const { return pixel_units_ ? units : units_.ToPixelsX(units); }
int QtWindow::FromUnitsY(int units) const { return pixel_units_ ? units : units_.ToPixelsY(units); }

Place QtWindow::PlaceOf(int control) const {
  const QtControl* c = Find(control);
  if (c == nullptr || !c->widget) return {};
  if (c->type == ControlType::kTab) {
    const QtControl* sheet = Find(c->definition->parent);
    return sheet != nullptr ? PlaceOf(sheet->number) : Place{};
  }
  // In unit mode the stored place is returned, with auto-sized dimensions filled in from the
  // widget's current geometry.
  if (!pixel_units_) {
    // What was set is what is read back: no drift through rounding.
    Place place = c->place;
    QRect geometry = c->widget->geometry();
    if (place.width == kAutoSize) place.width = units_.ToUnitsX(geometry.width());
    if (place.height == kAutoSize) place.height = units_.ToUnitsY(geometry.height());
    return place;
  }
  QRect geometry = c->widget->geometry();
  return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

void QtWindow::SetPlace(int control, const Place& place) {
  QtControl* c = Find(control);
  // Tabs have no place of their own, so setting one is ignored.
  if (c == nullptr || !c->widget || c->type == ControlType::kTab) return;
  if (pixel_units_) {
    // In pixel mode the place is stored in units and the pixels are applied directly, with the
    // size hint standing in for auto-sized dimensions.
    c->place = {units_.ToUnitsX(place.x), units_.ToUnitsY(place.y),
                place.width == kAutoSize ? kAutoSize : units_.ToUnitsX(place.width),
                place.height == kAutoSize ? kAutoSize : units_.ToUnitsY(place.height)};
    QSize hint = c->widget->sizeHint();
    c->widget->setGeometry(place.x, place.y, place.width == kAutoSize ? hint.width() : place.width,
                           place.height == kAutoSize ? hint.height() : place.height);
    return;
  }
  c->place = place;
  PlaceWidget(*c);
}

int QtWindow::SelectedTab(int sheet) const {
  const QtControl* s = Find(sheet);
  if (s == nullptr || s->sheet == nullptr) return 0;
  int index = s->sheet->currentIndex();
  for (const auto& c : controls_) {
    // Returns the control number of the tab at the sheet's current index, or 0 if there is none.
    if (c->type == ControlType::kTab && c->definition->parent == sheet && c->tab_index == index) {
      return c->number;
    }
  }
  return 0;
}

void QtWindow::SelectTab(int sheet, int tab) {
  QtControl* s = Find(sheet);
  const QtControl* t = Find(tab);
  // The tab must belong to the given sheet.
  if (s == nullptr || s->sheet == nullptr || t == nullptr || t->definition->parent != sheet) {
    return;
  }
  s->sheet->setCurrentIndex(t->tab_index);
  UpdateTabVisibility(*s);
}

void QtWindow::SetListThumb(int list, int position) {
  QtControl* c = Find(list);
  if (c == nullptr || c->list == nullptr) return;
  // Positions are clamped to 0..100, so 130 becomes 100 and -5 becomes 0.
  c->thumb = std::clamp(position, 0, 100);
  c->list->SetThumb(c->thumb);
}

QRect QtWindow::HighlightedRowRect() const {
  auto row_of = [](const QtControl* c) {
    return c != nullptr && c->list != nullptr && c->list->isVisible() ? c->list->SelectedRowRect()
                                                                      : QRect();
  };
  // The focused list is preferred; otherwise the first visible list with a non-empty selected-row
  // rectangle, in control order.
  if (const QRect focused = row_of(focus_control_); !focused.isEmpty()) return focused;
  for (const auto& control : controls_) {
    if (const QRect row = row_of(control.get()); !row.isEmpty()) return row;
  }
  return {};
}

std::string QtWindow::Title() const {
  return top_ ? QStringToAnsi(top_->windowTitle()).value_or("") : std::string();
}

void QtWindow::SetTitle(std::string_view title) {
  if (top_) top_->setWindowTitle(AnsiToQString(title));
  if (caption_ != nullptr) caption_->update();
}

Place QtWindow::WindowPlace() const {
  if (!top_) return {};
  const QPoint at = top_->pos();
  const QSize size = client_->size();
  return {ToUnitsX(at.x()), ToUnitsY(at.y()), ToUnitsX(size.width()), ToUnitsY(size.height())};
}

Place QtWindow::FramePlace() const {
  Place frame = WindowPlace();
  // The caption height is added in whichever unit the public calls use.
  if (HasFrame()) frame.height += pixel_units_ ? units_.ToPixelsY(kCaptionHeight) : kCaptionHeight;
  return frame;
}

void QtWindow::SetWindowPlace(const Place& place) {
  if (!top_) return;
  top_->move(FromUnitsX(place.x), FromUnitsY(place.y));
  // The window is always moved, but resized only when neither dimension is auto.
  if (place.width != kAutoSize && place.height != kAutoSize) {
    ResizeFrame(QSize(FromUnitsX(place.width), FromUnitsY(place.height)));
  }
}

void QtWindow::SetMinSize(Size size) {
  min_size_ = size;
  ApplySizeLimits();
}

void QtWindow::SetMaxSize(Size size) {
  max_size_ = size;
  ApplySizeLimits();
}

int QtWindow::CaptionPixels() const { return caption_ != nullptr ? caption_->height() : 0; }

void QtWindow::ResizeFrame(QSize client_size) {
  // The frame is the client plus the caption: a client height of 300 with a 20-pixel caption gives
  // 320.
  const QSize frame(client_size.width(), client_size.height() + CaptionPixels());
  // Non-resizable windows are pinned to a fixed size on every resize.
  if (!(definition_.flags & kWindowResizable)) top_->setFixedSize(frame);
  top_->resize(frame);
  LayOutFrame();
}

void QtWindow::LayOutFrame() {
  const int caption = CaptionPixels();
  if (caption_ != nullptr) caption_->setGeometry(0, 0, top_->width(), caption);
  // The client sits below the caption, and its height is clamped at 0.
  client_->setGeometry(0, caption, top_->width(), std::max(0, top_->height() - caption));
}

void QtWindow::ApplySizeLimits() {
  // Limits apply only to resizable windows; a value of 0 or less means no limit, and height limits
  // include the caption.
  if (!top_ || !(definition_.flags & kWindowResizable)) return;
  const int caption = CaptionPixels();
  top_->setMinimumSize(min_size_.width > 0 ? FromUnitsX(min_size_.width) : 0,
                       min_size_.height > 0 ? FromUnitsY(min_size_.height) + caption : 0);
  top_->setMaximumSize(
      max_size_.width > 0 ? FromUnitsX(max_size_.width) : QWIDGETSIZE_MAX,
      max_size_.height > 0 ? FromUnitsY(max_size_.height) + caption : QWIDGETSIZE_MAX);
}

QImage QtWindow::SkinImage() const {
  // The picture under the top of the client's middle: what the caption continues.
  const QPoint top_middle(client_->width() / 2, 0);
  for (const auto& control : controls_) {
    if (control->type != ControlType::kImage || !control->widget) continue;
    // Only images placed directly in the client count.
    if (control->widget->parentWidget() != client_) continue;
    if (!control->widget->geometry().contains(top_middle)) continue;
    if (const auto* label = qobject_cast<const QLabel*>(control->widget.data())) {
      QPixmap picture = label->pixmap();
      if (!picture.isNull()) return picture.toImage();
    }
  }
  return {};
}

void QtWindow::AddCaption() {
  // The client size is taken first so the client keeps its size and the frame grows by the
  // caption.
  const QSize client = client_->size();
  caption_ = new CaptionStrip(top_, CaptionColoursOf(SkinImage(), top_->palette()));
  // The caption height is set before ResizeFrame so that CaptionPixels includes it.
  caption_->resize(client.width(), units_.ToPixelsY(kCaptionHeight));
  ApplySizeLimits();
  ResizeFrame(client);
  caption_->show();
}

void QtWindow::RemoveCaption() {
  // As in AddCaption, the client size is kept and the frame shrinks by the caption.
  const QSize client = client_->size();
  delete caption_;
  caption_ = nullptr;
  ApplySizeLimits();
  ResizeFrame(client);
}

void QtWindow::SetWindowHidden(bool hidden) {
  window_hidden_ = hidden;
  if (!top_) return;
  if (hidden) {
    top_->hide();
  } else if (accepted_once_) {
    top_->show();
    shown_once_ = true;
  }
}

void QtWindow::SetWindowShape(const std::vector<Point>& polygon) {
  if (!top_) return;
  // An empty polygon clears the mask and, if a drawn caption had been added, brings back the
  // native frame.
  if (polygon.empty()) {
    top_->clearMask();
    if (caption_ != nullptr) {
      RemoveCaption();
      // Back to the window system's frame.
      const bool was_visible = top_->isVisible();
      // In Qt, changing window flags hides the widget, so a window that was visible is shown
      // again.
      top_->setWindowFlag(Qt::FramelessWindowHint, false);
      if (was_visible) top_->show();
    }
    return;
  }
  // A framed window gets a drawn caption strip the first time it is shaped.
  if (HasFrame() && caption_ == nullptr) AddCaption();
  QPolygon outline;
  // Polygon points are used as pixel coordinates without unit conversion.
  for (const Point& p : polygon) outline << QPoint(p.x, p.y);
  ApplyWindowOutline(top_, outline, Qt::WindingFill);
}

}  // namespace ordilan::qt
