// Building a window's widgets from its definition.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>

#include "runtime/value_ref.h"
#include "ui/list_format.h"
#include "ui/qt/ansi_text.h"
#include "ui/qt/entry_control.h"
#include "ui/qt/formatted_list_cells.h"
#include "ui/qt/image_loader.h"
#include "ui/qt/list_control.h"
#include "ui/qt/qt_window.h"

namespace ordilan::qt {
namespace {

// A button's icon keeps this many pixels of the face's smaller side for the frame around it, and
// never shrinks below the smallest side that still reads.
constexpr int kIconFrame = 6;
// For a 20 pixel high button the icon side is 20 - 6 = 14 pixels; a 10 pixel high one would give 4
// and gets 8 instead (see PlaceWidget).
constexpr int kSmallestIconSide = 8;

// Lines, ellipses and boxes: drawn, never in the way of the mouse.
class ShapeWidget : public QWidget {
 public:
  ShapeWidget(ControlType type, QWidget* parent) : QWidget(parent), type_(type) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // The rectangle is shrunk by one pixel at the right and bottom so the one-pixel pen stroke
    // along those edges still falls inside the widget.
    QRect area = rect().adjusted(0, 0, -1, -1);
    if (type_ == ControlType::kLine) {
      painter.drawLine(area.topLeft(), area.bottomRight());
    } else if (type_ == ControlType::kEllipse) {
      painter.drawEllipse(area);
    } else {
      painter.drawRect(area);
    }
  }

 private:
  ControlType type_;
};

// The types whose widgets Build makes transparent for mouse events, so that clicks reach whatever
// lies under them, such as a button under a text or a panel.
bool TakesNoMouse(ControlType type) {
  switch (type) {
    case ControlType::kString:
    case ControlType::kText:
    case ControlType::kPrompt:
    case ControlType::kImage:
    case ControlType::kLine:
    case ControlType::kEllipse:
    case ControlType::kBox:
    case ControlType::kPanel:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Example with keeps_mnemonic false: "Save &As && Close" becomes "Save As & Close": each '&' that
// has a character after it is skipped and that character is kept, so "&&" leaves one '&'. A lone
// '&' at the very end has nothing after it and stays.
QString LabelText(std::string_view text, bool keeps_mnemonic) {
  QString unicode = AnsiToQString(text);
  // With the mnemonic kept, the text goes to the QLabel unchanged, and the label reads the '&'
  // marks itself.
  if (keeps_mnemonic) return unicode;
  QString plain;
  for (qsizetype i = 0; i < unicode.size(); ++i) {
    if (unicode[i] == QLatin1Char('&') && i + 1 < unicode.size()) ++i;
    plain.append(unicode[i]);
  }
  return plain;
}

void QtWindow::Build(const WindowBindings& bindings) {
  // The bindings are made first, because VariableOf and RowsOf hand out pointers into bindings_
  // that each control keeps for the window's lifetime.
  bindings_ = ControlBindings(definition_, bindings);
  for (const ControlDefinition& definition : definition_.controls) {
    auto control = std::make_unique<QtControl>();
    // Points into definition_.controls; the pointer stays valid only while that vector is not
    // changed.
    control->definition = &definition;
    control->number = definition.number;
    control->type = definition.type;
    control->value = bindings_.VariableOf(definition.number);
    control->rows = bindings_.RowsOf(definition.number);
    control->place = definition.place;
    control->text = definition.text;
    control->tip = definition.tip;
    if (definition.type == ControlType::kButton) control->icon = definition.icon;
    control->flags = definition.flags;
    control->hidden = definition.Has(kControlHidden);
    control->transparent = definition.Has(kControlTransparent);
    // The control joins controls_ before its widget is made, so the lookups in CreateWidget and
    // ParentWidgetOf already see it. ParentWidgetOf guards against a control that names itself as
    // its parent.
    QtControl& added = *control;
    controls_.push_back(std::move(control));
    QWidget* widget = CreateWidget(added, ParentWidgetOf(added));
    added.widget = widget;
    // A control with no widget (kNone, or a tab whose parent is not a sheet) stays in controls_
    // with a null widget, and every later loop checks for that.
    if (widget == nullptr) continue;
    // A font is set only when the control overrides some part of it. A missing face or size falls
    // back to the window's font; bold gives weight 700 and anything else weight 0.
    if (!definition.font.name.empty() || definition.font.points > 0 ||
        definition.font.style != kFontRegular) {
      widget->setFont(ResolveFont(
          {.face = definition.font.name.empty() ? std::string_view(definition_.font.name)
                                                : std::string_view(definition.font.name),
           .point_size =
               definition.font.points > 0 ? definition.font.points : definition_.font.points,
           .weight = (definition.font.style & kFontBold) ? 700 : 0,
           .italic = (definition.font.style & kFontItalic) != 0,
           .underline = (definition.font.style & kFontUnderline) != 0}));
    }
    if (!added.tip.empty()) widget->setToolTip(AnsiToQString(added.tip));
    if (definition.Has(kControlDisabled)) widget->setEnabled(false);
    if (TakesNoMouse(added.type)) widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // kControlSkip keeps the widget focusable by a click only, so Tab passes it by;
    // kControlNoFocus, applied after it, overrides both.
    widget->setFocusPolicy(definition.Has(kControlSkip) ? Qt::ClickFocus : widget->focusPolicy());
    if (definition.Has(kControlNoFocus)) widget->setFocusPolicy(Qt::NoFocus);
    // For example, control 12 is named "control12".
    widget->setObjectName(QStringLiteral("control%1").arg(definition.number));
    // A tab's page belongs to its QTabWidget, which sizes it, so only other controls are placed.
    if (added.type != ControlType::kTab) PlaceWidget(added);
    WireControl(added);
  }
  // Prompts lend their mnemonic to the next control that takes the focus, and their text as its
  // name for screen readers.
  std::map<const QtControl*, QString> prompted;
  // Each prompt becomes the buddy label of the first later control that takes the focus and has a
  // widget. Only then does it show its mnemonic. A prompt with no such control keeps its text with
  // the marks dropped.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]->type != ControlType::kPrompt) continue;
    auto* label = qobject_cast<QLabel*>(controls_[i]->widget.data());
    for (std::size_t j = i + 1; j < controls_.size() && label != nullptr; ++j) {
      if (controls_[j]->definition->TakesFocus() && controls_[j]->widget) {
        label->setBuddy(controls_[j]->widget);
        label->setText(LabelText(controls_[i]->text, true));
        prompted[controls_[j].get()] = LabelText(controls_[i]->text, false);
        break;
      }
    }
  }
  // Accessible name: the control's own text without marks, else its prompt's text, trimmed and
  // with one trailing colon dropped, else its tip. A prompt "&Name:" names the entry after it
  // "Name".
  for (auto& control : controls_) {
    if (!control->widget) continue;
    // An image's text is its picture's file name: it is named by its tip.
    QString name =
        control->type == ControlType::kImage ? QString() : LabelText(control->text, false);
    if (const auto prompt = prompted.find(control.get());
        name.isEmpty() && prompt != prompted.end())
      name = prompt->second;
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    if (name.isEmpty()) name = AnsiToQString(control->tip);
    control->widget->setAccessibleName(name);
    if (!control->tip.empty())
      control->widget->setAccessibleDescription(AnsiToQString(control->tip));
  }
  // Visibility waits until all widgets exist, because a control on a tab depends on its sheet's
  // current index. Each sheet refreshes its tabs' controls, then every non-tab control is
  // evaluated on its own.
  for (auto& control : controls_) {
    if (control->type == ControlType::kSheet) UpdateTabVisibility(*control);
    if (control->type != ControlType::kTab) ApplyVisibility(*control);
  }
  // Control 0 fills every control from its bound value or rows.
  Display(0);
}

// Besides returning the new widget, or nullptr, this sets control.entry, control.list,
// control.sheet or control.tab_index. WireControl and Display branch on those.
QWidget* QtWindow::CreateWidget(QtControl& control, QWidget* parent) {
  const ControlDefinition& definition = *control.definition;
  switch (control.type) {
    case ControlType::kString:
    case ControlType::kText:
    case ControlType::kPrompt: {
      auto* label = new QLabel(LabelText(control.text, false), parent);
      // An opaque label paints the window colour over what lies behind it (the skin).
      label->setAutoFillBackground(!control.transparent);
      return label;
    }
    case ControlType::kImage: {
      auto* label = new QLabel(parent);
      QImage image = LoadImage(control.text);
      if (!image.isNull()) label->setPixmap(QPixmap::fromImage(image));
      // Only a given width scales the picture to the place. With an auto width the label keeps the
      // picture's own size.
      label->setScaledContents(definition.place.width != kAutoSize);
      return label;
    }
    case ControlType::kLine:
    case ControlType::kEllipse:
    case ControlType::kBox:
      return new ShapeWidget(control.type, parent);
    case ControlType::kRegion:
      return new QWidget(parent);
    case ControlType::kEntry:
    case ControlType::kCombo:
    case ControlType::kSpin: {
      // Entries, combos and spins all share the entry widget, with the control's picture and bound
      // value.
      auto* entry = new EntryControl(parent);
      entry->SetPicture(definition.picture);
      entry->SetValue(control.value);
      entry->setReadOnly(definition.Has(kControlReadOnly));
      if (definition.Has(kControlPassword)) entry->setEchoMode(QLineEdit::Password);
      control.entry = entry;
      return entry;
    }
    case ControlType::kButton: {
      auto* button = new QPushButton(AnsiToQString(control.text), parent);
      // With auto-default off, moving the focus onto a button does not make it the default; only
      // kControlDefault does.
      button->setAutoDefault(false);
      button->setDefault(definition.Has(kControlDefault));
      if (!control.icon.empty()) {
        const QImage icon = LoadImage(control.icon);
        if (!icon.isNull()) button->setIcon(QIcon(QPixmap::fromImage(icon)));
      }
      return button;
    }
    case ControlType::kCheck:
      return new QCheckBox(AnsiToQString(control.text), parent);
    case ControlType::kOption:
      return new QRadioButton(AnsiToQString(control.text), parent);
    case ControlType::kGroup:
      return new QGroupBox(AnsiToQString(control.text), parent);
    case ControlType::kList: {
      auto* list = new ListControl(parent);
      ListFormat format;
      (void)ParseListFormat(definition.list_format, format);  // a bad format shows what parsed
      // Column widths are converted through units_, so the window's dialog units must already be
      // set when Build runs.
      list->SetColumns(ColumnLayouts(format, units_));
      // The cells read control.rows, which stays null when the control has no rows bound.
      control.cells = std::make_unique<FormattedListCells>(control.rows, format);
      list->SetCellSource(control.cells.get());
      list->SetScrollBarShown(definition.Has(kControlVScroll));
      control.list = list;
      return list;
    }
    case ControlType::kProgress: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(definition.range_low, definition.range_high);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlType::kSheet: {
      auto* sheet = new QTabWidget(parent);
      control.sheet = sheet;
      return sheet;
    }
    // The page is made without a parent and addTab moves it into the sheet, so the parent argument
    // is unused here. tab_index is what ApplyVisibility compares with the sheet's current index.
    case ControlType::kTab: {
      QtControl* owner = Find(definition.parent);
      if (owner == nullptr || owner->sheet == nullptr) return nullptr;
      auto* page = new QWidget;
      control.tab_index = owner->sheet->addTab(page, AnsiToQString(control.text));
      return page;
    }
    case ControlType::kPanel: {
      auto* panel = new QFrame(parent);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      return panel;
    }
    case ControlType::kNone:
      break;
  }
  return nullptr;
}

// A control on a tab goes onto the sheet widget itself, not the tab's page. That is why its
// visibility must be switched by ApplyVisibility. A missing parent, or a parent without a widget,
// falls back to the client.
QWidget* QtWindow::ParentWidgetOf(const QtControl& control) {
  const QtControl* parent = Find(control.definition->parent);
  if (parent == nullptr || parent == &control) return client_;
  if (parent->type == ControlType::kTab) {
    const QtControl* sheet = Find(parent->definition->parent);
    return sheet != nullptr && sheet->widget ? sheet->widget.data() : client_;
  }
  return parent->widget ? parent->widget.data() : client_;
}

// kAutoSize takes that side from the widget's size hint, and negative sizes become 0. The position
// is always converted from dialog units and stays relative to the parent widget.
QRect QtWindow::PixelRect(const Place& place, QWidget* widget) const {
  QSize hint = widget != nullptr ? widget->sizeHint() : QSize();
  int width = place.width == kAutoSize ? hint.width() : units_.ToPixelsX(place.width);
  int height = place.height == kAutoSize ? hint.height() : units_.ToPixelsY(place.height);
  return QRect(units_.ToPixelsX(place.x), units_.ToPixelsY(place.y), std::max(0, width),
               std::max(0, height));
}

void QtWindow::PlaceWidget(QtControl& control) {
  if (!control.widget) return;
  const QRect rect = PixelRect(control.place, control.widget);
  control.widget->setGeometry(rect);
  // An icon fills the face within the button's frame, whatever size the button was given.
  auto* button = qobject_cast<QPushButton*>(control.widget.data());
  if (button != nullptr && !control.icon.empty()) {
    const int side =
        std::max(kSmallestIconSide, std::min(rect.width(), rect.height()) - kIconFrame);
    button->setIconSize(QSize(side, side));
  }
}

// Re-evaluates only the direct children of this sheet's tabs. It runs once while building and
// again on every currentChanged.
void QtWindow::UpdateTabVisibility(QtControl& sheet) {
  if (sheet.sheet == nullptr) return;
  for (auto& control : controls_) {
    const QtControl* parent = Find(control->definition->parent);
    if (parent != nullptr && parent->type == ControlType::kTab &&
        parent->definition->parent == sheet.number) {
      ApplyVisibility(*control);
    }
  }
}

// The hidden flag always wins. A visible control on a tab shows only while its tab's index is the
// sheet's current one, and shows not at all if its sheet has no tab widget.
void QtWindow::ApplyVisibility(QtControl& control) {
  if (!control.widget || control.type == ControlType::kTab) return;
  bool shown = !control.hidden;
  const QtControl* parent = Find(control.definition->parent);
  if (shown && parent != nullptr && parent->type == ControlType::kTab) {
    const QtControl* sheet = Find(parent->definition->parent);
    shown = sheet != nullptr && sheet->sheet != nullptr &&
            sheet->sheet->currentIndex() == parent->tab_index;
  }
  control.widget->setVisible(shown);
}

}  // namespace ordilan::qt
