/*
 * Gives each standard control its toolkit widget. Every constructor makes the widget inside the
 * parent's container through Make or MakePeer, and the methods then read and write that widget
 * through As. Toolkit signals reach the controls' events through Fire, which skips an empty
 * handler and runs any other under RunGuarded. Edits and combo boxes send their keys and mouse
 * events through KeyHookFilter and cap typed text with the TextLimit validator, while owner-drawn
 * combo boxes hand painting and measuring to the program through OwnerDrawDelegate and
 * ComboWidget. Setters that replace items or set the current index of combo boxes, list boxes and
 * page controls block the widget's signals, so those changes raise no events.
 */
#include "platform/StdControls.h"

#include "platform/Form.h"
#include "platform/Guard.h"
#include "platform/Resources.h"
#include "platform/qt/Peer.h"
#include "platform/qt/QtCanvas.h"
#include "rtl/TextChars.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace plat {

using namespace qtbridge;

namespace {

// The peer's widget is cast without a check, so W must be the type the peer was made with;
// QComboBox also fits a combo box's ComboWidget, and QTabWidget a page control's widget.
template <class W>
W* As(const Control& control) {
  return static_cast<W*>(control.Peer().widget.data());
}

// Makes a widget of type W inside `parent` and the peer that holds it.
template <class W, class... Args>
std::unique_ptr<ControlPeer> Make(Control& parent, Args&&... args) {
  // The given arguments come first and the container of `parent` last, the place a toolkit
  // widget's constructor takes its parent; the new widget belongs to that container.
  return MakePeer(new W(std::forward<Args>(args)..., ContainerOf(parent)));
}

// Runs a control's event from the event loop.
void Fire(const std::function<void()>& event) {
  if (event) RunGuarded(event);
}

// Pixels are taken row by row from `pixels` at index y * width + x, each as an ARGB value; in a
// 3-wide image the pixel at (1, 2) is element 7.
QPixmap PixmapOf(const RasterImage& image) {
  QImage q(image.width, image.height, QImage::Format_ARGB32);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) q.setPixel(x, y, image.pixels[static_cast<std::size_t>(y * image.width + x)]);
  }
  return QPixmap::fromImage(q);
}

// A named bitmap resource as a pixmap; an empty or unknown name gives a null pixmap.
QPixmap ResourcePixmap(const std::string& name) {
  if (name.empty()) return {};
  auto bytes = FindResource(name);
  QPixmap pixmap;
  // Data the toolkit cannot read as an image also leaves the pixmap null.
  if (bytes) pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size()));
  return pixmap;
}

// A button's face from a named bitmap resource: its bottom-left pixel's colour
// is transparent, so the face stands on the button's own colour.
QIcon GlyphIcon(const std::string& name) {
  // A missing or unreadable resource gives a null image and so no icon; a non-null image has at
  // least one row, so reading its bottom row stays in range.
  QImage image = ResourcePixmap(name).toImage().convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return {};
  // Every pixel of exactly this colour becomes fully transparent, wherever it lies in the image,
  // not only around the face's border.
  const QRgb transparent = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
    }
  }
  return QIcon(QPixmap::fromImage(image));
}

Qt::Alignment AlignmentOf(TextAlign align) {
  switch (align) {
    // Left and right text is centred vertically as well, as Center is in both directions.
    case TextAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlign::Center: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// A panel: a frame with bevels and a caption drawn in it.
class PanelWidget : public QFrame {
 public:
  explicit PanelWidget(QWidget* parent) : QFrame(parent) {}
  QString caption;
  Qt::Alignment alignment = Qt::AlignCenter;

 protected:
  // The frame and its bevels are drawn first, then the caption inside the frame's contents, two
  // pixels in from each side.
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    if (caption.isEmpty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect().adjusted(2, 0, -2, 0), alignment, caption);
  }
};

// None gives a raised shadow here too; SetBevels shows no frame at all for None.
QFrame::Shadow ShadowOf(Bevel bevel) { return bevel == Bevel::Lowered ? QFrame::Sunken : QFrame::Raised; }

// Offers the key presses of an edit or a combo box to the control's key events
// and key hooks before the widget takes them (unless `keys` is false), and
// reports its mouse events (with clicks unless `clicks` is false) after the
// widget took them.
class KeyHookFilter : public QObject {
 public:
  KeyHookFilter(QWidget* widget, Control& control, KeyHooks& hooks, std::function<void()>& onDblClick, bool keys = true,
                bool clicks = true)
      : QObject(widget), control_(control), hooks_(hooks), onDblClick_(onDblClick), keys_(keys), clicks_(clicks) {
    widget->installEventFilter(this);
  }

  // passing_ is true only while this filter itself hands an event on to the widget, so that event
  // is not offered to the control a second time. A true answer eats the event, and the widget
  // never sees it.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (passing_) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress: return Mouse(object, *event, MouseAction::Down);
      case QEvent::MouseButtonDblClick: return Mouse(object, *event, MouseAction::DoubleClick);
      case QEvent::MouseMove: return Mouse(object, *event, MouseAction::Move);
      case QEvent::MouseButtonRelease: return Mouse(object, *event, MouseAction::Up);
      case QEvent::KeyRelease: {
        if (!keys_) return false;
        auto& e = static_cast<QKeyEvent&>(*event);
        int key = VirtualKeyOf(e);
        // A key release is eaten when FireKeyUp answers false.
        return !FireKeyUp(control_, key, ShiftStateOf(e.modifiers(), QApplication::mouseButtons()));
      }
      case QEvent::KeyPress: return keys_ && Key(object, static_cast<QKeyEvent&>(*event));
      default: return false;
    }
  }

 private:
  // The control's events hear of a mouse event before the widget takes it.
  bool Mouse(QObject* object, QEvent& event, MouseAction action) {
    auto& e = static_cast<QMouseEvent&>(event);
    auto* widget = static_cast<QWidget*>(object);
    // The point is made relative to the control's own widget, so a press on a combo box's edit
    // part arrives in the combo box's coordinates.
    const QPoint p = widget->mapTo(control_.Peer().widget, e.position().toPoint());
    const MouseButton button = e.button() == Qt::RightButton    ? MouseButton::Right
                               : e.button() == Qt::MiddleButton ? MouseButton::Middle
                                                                : MouseButton::Left;
    // e.button() is added to the held buttons because a release no longer counts its own button
    // among them.
    const ShiftState shift = ShiftStateOf(e.modifiers(), e.buttons() | e.button());
    // A handler may destroy the control: each later step checks it is still alive, and the event
    // is eaten once it is gone, so the widget never takes an event for a dead control.
    WeakRef<Control> alive(&control_);
    FireMouse(control_, action, button, shift, p, clicks_);
    // A double click reaches the control three times: as the DoubleClick action, then as a second
    // Down carrying ssDouble, then as OnDblClick.
    if (action == MouseAction::DoubleClick && alive.Get() != nullptr) {
      FireMouse(control_, MouseAction::Down, button, shift | ssDouble, p, clicks_);
      if (alive.Get() != nullptr) Fire(onDblClick_);
    }
    return alive.Get() == nullptr;
  }

  // Key down comes first; a false answer from FireKeyDown swallows the key whole, text and all.
  // Then each character goes to FireKeyPress and, when that answers true, to the hook's KeyPress;
  // a character either one leaves at zero is dropped.
  bool Key(QObject* object, QKeyEvent& e) {
    int key = VirtualKeyOf(e);
    const ShiftState shift = ShiftStateOf(e.modifiers(), QApplication::mouseButtons());
    QPointer<QObject> alive(object);
    // A key with no virtual code skips the key-down stage and goes straight to its text.
    if (key != 0) {
      if (!FireKeyDown(control_, key, shift)) return true;
      if (!alive) return true;
      RunGuarded([&] { hooks_.KeyDown(key, shift); });
      if (!alive) return true;
      // A key the hook set to zero is swallowed, text and all.
      if (key == 0) return true;
    }
    const std::u32string text = e.text().toStdU32String();
    std::u32string kept;
    bool droppedControl = false;
    for (char32_t ch : text) {
      char32_t c = ch;
      if (FireKeyPress(control_, c) && alive) RunGuarded([&] { hooks_.KeyPress(c); });
      if (!alive) return true;
      if (c != 0)
        kept += c;
      else
        droppedControl = droppedControl || ch < 0x20;
    }
    // Unchanged text reaches the widget as the original event, and then KeyTyped; a key with no
    // text (a bare arrow key, say) is left to the widget with nothing to report.
    if (kept == text) {
      if (text.empty()) return false;
      Pass(object, e, text);
      return true;
    }
    // A dropped control character still acts as its key (focus order, default and cancel buttons).
    if (kept.empty() && !droppedControl) return true;
    // Changed characters go as text with no key code, so the widget types them but acts on no key;
    // when everything was dropped the original key code goes on with no text.
    QKeyEvent changed(QEvent::KeyPress, kept.empty() ? e.key() : 0, e.modifiers(), QString::fromStdU32String(kept));
    if (kept.empty()) {
      // No KeyTyped follows, as nothing was typed; the original event takes on whether the widget
      // accepted the changed one.
      passing_ = true;
      QCoreApplication::sendEvent(object, &changed);
      passing_ = false;
      e.setAccepted(changed.isAccepted());
      return true;
    }
    Pass(object, changed, kept);
    return true;
  }

  // The widget takes the event now; then the hooks hear of each character it typed.
  void Pass(QObject* object, QKeyEvent& e, const std::u32string& text) {
    // The widget may be destroyed while it handles the key; the hooks stop hearing characters once
    // it is gone.
    QPointer<QObject> alive(object);
    passing_ = true;
    QCoreApplication::sendEvent(object, &e);
    passing_ = false;
    for (char32_t ch : text) {
      if (!alive) break;
      RunGuarded([&] { hooks_.KeyTyped(ch); });
    }
  }

  Control& control_;
  KeyHooks& hooks_;
  std::function<void()>& onDblClick_;
  bool keys_;
  bool clicks_;
  // True while an event sent by this filter is being delivered, so eventFilter lets it through
  // untouched.
  bool passing_ = false;
};

// A frame for an edit or a combo box: none, a plain line, or the toolkit's sunken frame.
void ApplyBorder(QWidget* widget, EditBorder border, bool hasFrame) {
  // Single draws a one-pixel black line through a style sheet, None turns the widget's frame off,
  // and any other border clears the style sheet and keeps the frame.
  widget->setStyleSheet(border == EditBorder::Single ? QStringLiteral("border: 1px solid black;") : QString());
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setFrame(hasFrame && border != EditBorder::None);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->setFrame(hasFrame && border != EditBorder::None);
}

// Positions in an edit's text count characters; the toolkit counts a
// character beyond the first plane as two units.
int CharactersBefore(const QLineEdit* edit, int units) {
  // Example: in "a😀b", the first 3 units, "a" and the surrogate pair, count as 2 characters.
  return static_cast<int>(QStringView(edit->text()).left(units).toUcs4().size());
}

// Walks forward one character at a time, a surrogate pair as two units: in "a😀b", 2 characters are
// 3 units. A count beyond the text stops at its end, so a position past the end means the end.
int UnitsBefore(const QString& text, int characters) {
  qsizetype at = 0;
  for (int i = 0; i < characters && at < text.size(); ++i) {
    at += text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
  }
  return static_cast<int>(at);
}

// With nothing selected, start and end are both the caret, in characters; a combo box without an
// edit part answers 0.
int SelectionStart(const QLineEdit* edit) {
  if (edit == nullptr) return 0;
  return CharactersBefore(edit, edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition());
}

int SelectionEnd(const QLineEdit* edit) {
  if (edit == nullptr) return 0;
  return CharactersBefore(edit, edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition());
}

// The longest text of an edit, in letters (a letter with its combining marks
// is one, rtl/TextChars.h) and in bytes of UTF-8 (the room of the data it goes
// to). What typing or a paste brings beyond that is dropped, whole letters of
// it from its end, as the toolkit's own length limit (which counts units, and
// could split a letter) would drop it: a mark typed onto a letter is dropped
// alone, a letter pasted with its marks goes whole.
class TextLimit : public QValidator {
 public:
  // The toolkit's own length limit is lifted so that only this validator cuts; before_ follows
  // each change so the next validation can see where that change begins.
  explicit TextLimit(QLineEdit* edit) : QValidator(edit), before_(edit->text()) {
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setValidator(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
  }
  // One limit per edit: the one already set as its validator, or else a new one, parented to the
  // edit and set as its validator.
  static TextLimit& Of(QLineEdit* edit) {
    auto* limit = dynamic_cast<TextLimit*>(const_cast<QValidator*>(edit->validator()));
    return limit != nullptr ? *limit : *new TextLimit(edit);
  }

  int characters = std::numeric_limits<int>::max();
  int bytes = std::numeric_limits<int>::max();
  // Runs once the edit has taken in a change that was cut to the limit.
  std::function<void()> cut;

  // Works in bytes of UTF-8 throughout; a negative limit counts as 0.
  State validate(QString& input, int& pos) const override {
    const std::string text = input.toStdString();
    const auto letters = static_cast<std::size_t>(std::max(characters, 0));
    const auto room = static_cast<std::size_t>(std::max(bytes, 0));
    // What the change put in ends at the caret and starts where the text
    // before it stops being the same.
    std::size_t from = Utf8Length(input, std::min<qsizetype>(SharedStart(before_, input), pos));
    const std::size_t to = Utf8Length(input, pos);
    // The answer is read here as the bytes of the inserted part, from `from` to `to`, that can
    // stay; there is no answer when the text does not fit even without it.
    std::optional<std::size_t> kept = rtl::FittingInsertLength(text, from, to, letters, room);
    // A text over its limit without the change (a limit made smaller than the
    // text) loses the letters before the caret too.
    if (!kept) {
      from = 0;
      kept = rtl::FittingInsertLength(text, from, to, letters, room);
    }
    // Nothing fits even when counted from the start, so the change is refused and the edit keeps
    // its text.
    if (!kept) return Invalid;
    // All of the change fits, so nothing is cut and OnFull is not fired.
    if (from + *kept == to) return Acceptable;
    // Deferred with zero delay and the edit as context, so `cut` runs once the edit holds the
    // shortened text, and not at all if the edit is gone first.
    if (cut) QTimer::singleShot(0, parent(), cut);
    // Example: "abc" with a limit of 4 letters and "xyz" pasted at its end gives input "abcxyz",
    // caret 6, from 3 and to 6; if 1 byte is kept, end is 4, "yz" is removed and the caret moves
    // to 4.
    const qsizetype end = UnitsOfUtf8(input, from + *kept);
    input.remove(end, pos - end);
    pos = static_cast<int>(end);
    return Acceptable;
  }

 private:
  // UTF-8 size of a code point: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, 4 above.
  static int Utf8Size(char32_t u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4; }
  static bool PairAt(const QString& text, qsizetype at) {
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
  }
  // The units two texts start with alike, never half of a pair.
  static qsizetype SharedStart(const QString& a, const QString& b) {
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // Stopping on the low half of a pair steps back to its high half, so a changed pair counts as
    // changed whole.
    return at > 0 && at < b.size() && b[at].isLowSurrogate() ? at - 1 : at;
  }
  // The bytes of UTF-8 that the first `units` units of the text take.
  static std::size_t Utf8Length(const QString& text, qsizetype units) {
    return static_cast<std::size_t>(QStringView(text).left(units).toUtf8().size());
  }
  // The units that the first `size` bytes of the text's UTF-8 take.
  static qsizetype UnitsOfUtf8(const QString& text, std::size_t size) {
    qsizetype at = 0;
    // A pair takes 4 bytes and 2 units. For "aé😀" and 3 bytes the walk takes 'a' (1) and 'é' (2)
    // and answers 2 units; a size that ends inside a character rounds up to that character's end.
    for (std::size_t taken = 0; at < text.size() && taken < size; at += PairAt(text, at) ? 2 : 1) {
      taken += PairAt(text, at) ? 4 : static_cast<std::size_t>(Utf8Size(text[at].unicode()));
    }
    return at;
  }

  QString before_;  // the text as it stood before the change being validated
};

// The edit's limits, which tell it when they cut what came.
TextLimit& LimitOf(Edit& edit) {
  TextLimit& limit = TextLimit::Of(As<QLineEdit>(edit));
  // Each call binds `cut` to this edit again, held weakly, so OnFull is fired only while the edit
  // exists.
  limit.cut = [alive = WeakRef<Edit>(&edit)] {
    if (Edit* e = alive.Get()) Fire(e->OnFull);
  };
  return limit;
}

// Fills an owner-drawn item's background, gives the canvas the control's font
// in the item's text colour, and lets the program draw the item.
void DrawOwnerItem(ComboBox& box, QPainter& painter, QPaintDevice& device, const QRect& r, int index,
                   DrawItemState state) {
  // The list's item is drawn with the combo box widget's palette: highlight colours when selected,
  // base and text colours otherwise.
  const QPalette& palette = box.Peer().widget->palette();
  painter.save();
  painter.fillRect(r, palette.color(state.selected ? QPalette::Highlight : QPalette::Base));
  {
    // The canvas lives in its own scope, so it is gone before the painter's saved state is
    // restored.
    QtCanvas canvas(painter, device);
    canvas.SetFont(FromQFont(box.Peer().widget->font(),
                             FromQColor(palette.color(state.selected ? QPalette::HighlightedText : QPalette::Text))));
    const Rect rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    RunGuarded([&] { box.OnDrawItem(box, canvas, index, rect, state); });
  }
  painter.restore();
}

// The items of an owner-drawn combo box's list: drawn, and with
// OwnerDrawVariable measured, by the program.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(ComboBox& box, QObject* parent) : QStyledItemDelegate(parent), box_(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Without OnDrawItem the toolkit draws the item itself.
    if (!box_.OnDrawItem) return QStyledItemDelegate::paint(painter, option, index);
    DrawItemState state;
    state.selected = (option.state & QStyle::State_Selected) != 0;
    state.focused = (option.state & QStyle::State_HasFocus) != 0;
    DrawOwnerItem(box_, *painter, *painter->device(), option.rect, index.row(), state);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only an OwnerDrawVariable box with OnMeasureItem asks the program; it starts from the
    // toolkit's height, and a negative answer becomes 0.
    if (box_.Style() != ComboStyle::OwnerDrawVariable || !box_.OnMeasureItem) return size;
    int height = size.height();
    RunGuarded([&] { box_.OnMeasureItem(box_, index.row(), height); });
    size.setHeight(std::max(height, 0));
    return size;
  }

 private:
  ComboBox& box_;
};

// A combo box that tells when its list drops down, and lets the program draw
// the chosen item of an owner-drawn box.
class ComboWidget : public QComboBox {
 public:
  ComboWidget(std::function<void()>& onDropDown, QWidget* parent) : QComboBox(parent), onDropDown_(onDropDown) {}
  // Until the ComboBox constructor sets it, painting falls back to the toolkit's own.
  ComboBox* owner = nullptr;  // set once the control is made
  void showPopup() override {
    // OnDropDown runs before the list shows, so it can fill the list first; if it destroys the
    // box, no list is shown.
    QPointer<QComboBox> alive(this);
    Fire(onDropDown_);
    if (alive) QComboBox::showPopup();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // Only an owner-drawn box with OnDrawItem draws its chosen item itself.
    if (owner == nullptr || !owner->OwnerDrawn() || !owner->OnDrawItem) return QComboBox::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws just the frame and the arrow; the program draws
    // the item in the edit field's rectangle.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no chosen item the field stays empty.
    if (currentIndex() < 0) return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawItemState state;
    // Selected and focused both follow the focus, so the chosen item shows highlighted only while
    // the box has the focus.
    state.focused = hasFocus();
    state.selected = hasFocus();
    state.comboBoxEdit = true;
    DrawOwnerItem(*owner, painter, *this, field, currentIndex(), state);
  }

 private:
  std::function<void()>& onDropDown_;
};

}  // namespace

// ---- Button ----

Button::Button(Control& parent, const std::string& caption)
    : Control(&parent, Make<QPushButton>(parent, ToQt(caption))) {
  auto* button = As<QPushButton>(*this);
  // Not auto-default, so the button does not become the default just by taking the focus; only
  // SetDefault makes it one.
  button->setAutoDefault(false);
  // A toolkit click goes through Click, the same path a call to Click takes.
  QObject::connect(button, &QPushButton::clicked, [this] { RunGuarded([this] { Click(); }); });
}

std::string Button::Caption() const { return FromQt(As<QPushButton>(*this)->text()); }
void Button::SetCaption(const std::string& caption) { As<QPushButton>(*this)->setText(ToQt(caption)); }

void Button::SetKind(ButtonKind kind) {
  struct Stock {
    ButtonKind kind;
    const char* caption;
    ModalResult result;
    QStyle::StandardPixmap glyph;
  };
  static constexpr Stock kStock[] = {
      {ButtonKind::OK, "OK", mrOk, QStyle::SP_DialogOkButton},
      {ButtonKind::Cancel, "Cancel", mrCancel, QStyle::SP_DialogCancelButton},
      {ButtonKind::Help, "&Help", mrNone, QStyle::SP_DialogHelpButton},
      {ButtonKind::Close, "&Close", mrNone, QStyle::SP_DialogCloseButton},
      {ButtonKind::Yes, "&Yes", mrYes, QStyle::SP_DialogYesButton},
      {ButtonKind::No, "&No", mrNo, QStyle::SP_DialogNoButton},
      {ButtonKind::Ignore, "&Ignore", mrIgnore, QStyle::SP_DialogDiscardButton},
      {ButtonKind::Abort, "Abort", mrAbort, QStyle::SP_DialogAbortButton},
      {ButtonKind::Retry, "&Retry", mrRetry, QStyle::SP_BrowserReload},
  };
  // The kind is kept even without a stock entry; caption, icon and modal result then stay as they
  // were.
  kind_ = kind;
  for (const auto& stock : kStock) {
    if (stock.kind != kind) continue;
    auto* button = As<QPushButton>(*this);
    button->setText(stock.caption);
    button->setIcon(button->style()->standardIcon(stock.glyph));
    modalResult_ = stock.result;
    // OK and Yes become the default button, Cancel and No the cancel button.
    if (kind == ButtonKind::OK || kind == ButtonKind::Yes) SetDefault(true);
    if (kind == ButtonKind::Cancel || kind == ButtonKind::No) SetCancel(true);
  }
}

void Button::SetGlyphResource(const std::string& resourceName) {
  auto* button = As<QPushButton>(*this);
  const QIcon icon = GlyphIcon(resourceName);
  button->setIcon(icon);
  // The icon shows at the bitmap's own size, its first available size.
  if (!icon.isNull()) button->setIconSize(icon.availableSizes().value(0));
}

void Button::SetDefault(bool isDefault) { As<QPushButton>(*this)->setDefault(isDefault); }
bool Button::IsDefault() const { return As<QPushButton>(*this)->isDefault(); }
// Kept on the control only; the widget is not told of it.
void Button::SetCancel(bool isCancel) { cancel_ = isCancel; }

void Button::Click() {
  Form* form = ParentForm();
  // The form's modal result is set before OnClick runs, so a handler can still change it; a Close
  // button without OnClick closes its form instead.
  if (form != nullptr && modalResult_ != mrNone) form->SetModalResult(modalResult_);
  if (OnClick) {
    OnClick();
  } else if (kind_ == ButtonKind::Close && form != nullptr) {
    form->Close();
  }
}

// ---- SpeedButton ----

SpeedButton::SpeedButton(Control& parent) : Control(&parent, Make<QToolButton>(parent)) {
  auto* button = As<QToolButton>(*this);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  QObject::connect(button, &QToolButton::clicked, [this, button] {
    // The toolkit flips a checkable button by itself; the group's rule decides instead.
    if (button->isCheckable()) button->setChecked(!button->isChecked());
    RunGuarded([this] { Click(); });
  });
}

std::string SpeedButton::Caption() const { return FromQt(As<QToolButton>(*this)->text()); }
void SpeedButton::SetCaption(const std::string& caption) {
  As<QToolButton>(*this)->setText(ToQt(caption));
  // Once there is a caption, text shows beside the icon instead of the toolkit's icon-only
  // default.
  As<QToolButton>(*this)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::SetGlyphResource(const std::string& resourceName) {
  const QIcon icon = GlyphIcon(resourceName);
  As<QToolButton>(*this)->setIcon(icon);
  if (!icon.isNull()) As<QToolButton>(*this)->setIconSize(icon.availableSizes().value(0));
}

void SpeedButton::SetGlyph(const RasterImage& image) {
  As<QToolButton>(*this)->setIcon(QIcon(PixmapOf(image)));
  // The glyph shows at the image's own size.
  As<QToolButton>(*this)->setIconSize(QSize(image.width, image.height));
}

void SpeedButton::SetGroupIndex(int group) {
  group_ = group;
  // Only a button in a group (a non-zero index) toggles; group 0 makes it a plain button until
  // SetDown.
  As<QToolButton>(*this)->setCheckable(group != 0);
}

void SpeedButton::SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
bool SpeedButton::Down() const { return As<QToolButton>(*this)->isChecked(); }

void SpeedButton::SetDown(bool down) {
  auto* button = As<QToolButton>(*this);
  // Made checkable even outside a group, so any button can be shown held down.
  button->setCheckable(true);
  button->setChecked(down);
  // Going down releases every sibling under the same parent with the same group; going up, or
  // group 0, leaves the others as they are.
  if (!down || group_ == 0 || Parent() == nullptr) return;
  for (Control* sibling : Parent()->Children()) {
    auto* other = dynamic_cast<SpeedButton*>(sibling);
    if (other != nullptr && other != this && other->group_ == group_) As<QToolButton>(*other)->setChecked(false);
  }
}

void SpeedButton::Click() {
  // Example: a down button in a group stays down when AllowAllUp is false and comes up when it is
  // true; an up button goes down, and the others in its group come up.
  if (group_ != 0) SetDown(Down() ? !allowAllUp_ : true);
  // OnClick runs for grouped and plain buttons alike, after the group's rule.
  if (OnClick) OnClick();
}

// ---- Label ----

// A caption is text as it is, never markup: a file name such as "<b>1</b>.qmx" shows whole.
Label::Label(Control& parent, const std::string& caption) : Control(&parent, Make<QLabel>(parent, ToQt(caption))) {
  As<QLabel>(*this)->setTextFormat(Qt::PlainText);
}
std::string Label::Caption() const { return FromQt(As<QLabel>(*this)->text()); }
void Label::SetCaption(const std::string& caption) { As<QLabel>(*this)->setText(ToQt(caption)); }
void Label::SetAlignment(TextAlign align) { As<QLabel>(*this)->setAlignment(AlignmentOf(align)); }
void Label::SetWordWrap(bool wrap) { As<QLabel>(*this)->setWordWrap(wrap); }
// The label's mnemonic moves the focus to the control's widget.
void Label::SetFocusControl(Control& control) { As<QLabel>(*this)->setBuddy(control.Peer().widget); }

// ---- Edit ----

Edit::Edit(Control& parent) : Control(&parent, Make<QLineEdit>(parent)) {
  // textChanged comes from SetText as well as from typing, so OnChange hears both.
  QObject::connect(As<QLineEdit>(*this), &QLineEdit::textChanged, [this] { Fire(OnChange); });
  // The edit is both the control and its own key hooks; the filter is the edit's child and goes
  // with it.
  new KeyHookFilter(As<QLineEdit>(*this), *this, *this, OnDblClick);
}
std::string Edit::Text() const { return FromQt(As<QLineEdit>(*this)->text()); }
void Edit::SetText(const std::string& text) { As<QLineEdit>(*this)->setText(ToQt(text)); }
// Limits act through the validator; a negative length counts as 0.
void Edit::SetMaxLength(int length) { LimitOf(*this).characters = std::max(length, 0); }
void Edit::SetMaxBytes(int bytes) { LimitOf(*this).bytes = std::max(bytes, 0); }
void Edit::SetReadOnly(bool readOnly) { As<QLineEdit>(*this)->setReadOnly(readOnly); }
void Edit::SelectAll() { As<QLineEdit>(*this)->selectAll(); }
int Edit::SelStart() const { return SelectionStart(As<QLineEdit>(*this)); }
int Edit::SelEnd() const { return SelectionEnd(As<QLineEdit>(*this)); }
void Edit::SetSelection(int start, int end) {
  auto* edit = As<QLineEdit>(*this);
  // start and end count characters, and each is turned into units first: in "a😀b", SetSelection(1,
  // 2) selects units 1 to 3, the emoji.
  const int from = UnitsBefore(edit->text(), start);
  edit->setSelection(from, UnitsBefore(edit->text(), end) - from);
}
void Edit::SetBorder(EditBorder border) {
  border_ = border;
  // An edit keeps the toolkit's frame unless the border is None.
  ApplyBorder(As<QLineEdit>(*this), border, true);
}

// ---- Memo ----

Memo::Memo(Control& parent) : Control(&parent, Make<QPlainTextEdit>(parent)) {
  QObject::connect(As<QPlainTextEdit>(*this), &QPlainTextEdit::textChanged, [this] { Fire(OnChange); });
}

std::vector<std::string> Memo::Lines() const {
  std::vector<std::string> lines;
  QString text = As<QPlainTextEdit>(*this)->toPlainText();
  // An empty memo has no lines rather than one empty line.
  if (text.isEmpty()) return lines;
  for (const QString& line : text.split('\n')) lines.push_back(FromQt(line));
  return lines;
}

void Memo::SetLines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const auto& line : lines) list << ToQt(line);
  As<QPlainTextEdit>(*this)->setPlainText(list.join('\n'));
}

std::string Memo::Text() const {
  std::string text;
  // Every line ends with CRLF, the last one included: lines "a" and "b" give "a\r\nb\r\n".
  for (const auto& line : Lines()) text += line + "\r\n";
  return text;
}

void Memo::SetText(const std::string& text) {
  QString q = ToQt(text);
  // CRLF is replaced first, then any lone CR, so "a\r\nb\rc" becomes "a\nb\nc", three lines.
  q.replace("\r\n", "\n").replace('\r', '\n');
  As<QPlainTextEdit>(*this)->setPlainText(q);
}

void Memo::SetReadOnly(bool readOnly) { As<QPlainTextEdit>(*this)->setReadOnly(readOnly); }
void Memo::SetWordWrap(bool wrap) {
  // Wrapping follows the widget's width.
  As<QPlainTextEdit>(*this)->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// ---- CheckBox ----

CheckBox::CheckBox(Control& parent, const std::string& caption)
    : Control(&parent, Make<QCheckBox>(parent, ToQt(caption))) {
  // toggled also comes from SetChecked, so OnClick fires on every change of state, not only on a
  // click.
  QObject::connect(As<QCheckBox>(*this), &QCheckBox::toggled, [this] { Fire(OnClick); });
}
std::string CheckBox::Caption() const { return FromQt(As<QCheckBox>(*this)->text()); }
void CheckBox::SetCaption(const std::string& caption) { As<QCheckBox>(*this)->setText(ToQt(caption)); }
bool CheckBox::Checked() const { return As<QCheckBox>(*this)->isChecked(); }
void CheckBox::SetChecked(bool checked) { As<QCheckBox>(*this)->setChecked(checked); }

// ---- RadioGroup ----

RadioGroup::RadioGroup(Control& parent, const std::string& caption)
    : Control(&parent, Make<QGroupBox>(parent, ToQt(caption))) {
  auto* box = As<QGroupBox>(*this);
  // The grid layout and the button group are children of the group box; Rebuild and the item
  // methods find them again through layout() and findChild.
  new QGridLayout(box);
  auto* group = new QButtonGroup(box);
  // The focus goes to the checked button, as the platform's radio group gives it.
  QObject::connect(group, &QButtonGroup::idToggled, [this, box, group](int, bool checked) {
    // Only the button being checked moves the focus proxy and fires OnClick; the one it unchecks
    // is ignored.
    if (!checked) return;
    box->setFocusProxy(group->checkedButton());
    Fire(OnClick);
  });
}

std::string RadioGroup::Caption() const { return FromQt(As<QGroupBox>(*this)->title()); }
void RadioGroup::SetCaption(const std::string& caption) { As<QGroupBox>(*this)->setTitle(ToQt(caption)); }

void RadioGroup::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  Rebuild();
}

void RadioGroup::SetColumns(int columns) {
  // At least one column, so the row count in Rebuild never divides by zero.
  columns_ = std::max(1, columns);
  Rebuild();
}

void RadioGroup::Rebuild() {
  auto* box = As<QGroupBox>(*this);
  auto* group = box->findChild<QButtonGroup*>();
  auto* layout = static_cast<QGridLayout*>(box->layout());
  // The focus proxy is cleared first, since it may point at a button about to be deleted.
  box->setFocusProxy(nullptr);
  for (QAbstractButton* old : group->buttons()) {
    group->removeButton(old);
    delete old;
  }
  // Items fill each column top to bottom: 5 items in 2 columns give 3 rows, and item 3 goes to row
  // 0, column 1.
  int rows = (static_cast<int>(items_.size()) + columns_ - 1) / columns_;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    auto* radio = new QRadioButton(ToQt(items_[static_cast<std::size_t>(i)]), box);
    group->addButton(radio, i);
    layout->addWidget(radio, rows == 0 ? 0 : i % rows, rows == 0 ? 0 : i / rows);
    // The first button takes the focus until one is checked; after a rebuild no button is checked.
    if (i == 0) box->setFocusProxy(radio);
  }
}

// -1 while no button is checked.
int RadioGroup::ItemIndex() const { return As<QGroupBox>(*this)->findChild<QButtonGroup*>()->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
  auto* group = As<QGroupBox>(*this)->findChild<QButtonGroup*>();
  if (QAbstractButton* button = group->button(index)) {
    button->setChecked(true);
  } else if (QAbstractButton* checked = group->checkedButton()) {
    // An exclusive group keeps one button checked, so exclusivity is lifted for the uncheck; an
    // index with no button therefore leaves none checked.
    group->setExclusive(false);
    checked->setChecked(false);
    group->setExclusive(true);
  }
}

// ---- ComboBox ----

ComboBox::ComboBox(Control& parent, ComboStyle style)
    : Control(&parent, MakePeer(new ComboWidget(OnDropDown, ContainerOf(parent)))), style_(style) {
  auto* combo = As<QComboBox>(*this);
  // Set before the box can be painted, so an owner-drawn face finds its control.
  static_cast<ComboWidget*>(combo)->owner = this;
  if (OwnerDrawn()) combo->setItemDelegate(new OwnerDrawDelegate(*this, combo));
  // HasEditPart decides whether a line edit exists at all; the lineEdit() checks below depend on
  // it.
  combo->setEditable(HasEditPart());
  // Enter in the edit part never adds the typed text as a new item.
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Picking an item is a click, then a change.
  QObject::connect(combo, &QComboBox::activated, [this] {
    // activated comes from the user's pick only; OnChange runs only if the control survived
    // Events.OnClick.
    WeakRef<Control> alive(this);
    if (Events.OnClick) RunGuarded([this] { Events.OnClick(*this); });
    if (alive.Get() != nullptr) Fire(OnChange);
  });
  // The combo box has the focus and hands its edit part the keys it does not take itself.
  new KeyHookFilter(combo, *this, *this, OnDblClick, true, false);
  // The edit part reports typing through OnChange and its mouse events through its own filter, but
  // not its keys, which the combo box's filter has already offered.
  if (combo->lineEdit() != nullptr) {
    // textEdited comes from typing only, not from SetText.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, [this] { Fire(OnChange); });
    new KeyHookFilter(combo->lineEdit(), *this, *this, OnDblClick, false, false);
  }
}

void ComboBox::SetItems(const std::vector<std::string>& items) {
  auto* combo = As<QComboBox>(*this);
  // With signals blocked the new items raise no change; afterwards no item is chosen, and an
  // editable box keeps its typed text.
  QSignalBlocker block(combo);
  QString text = combo->currentText();
  combo->clear();
  for (const auto& item : items) combo->addItem(ToQt(item));
  combo->setCurrentIndex(-1);
  if (combo->isEditable()) combo->setEditText(text);
}

std::vector<std::string> ComboBox::Items() const {
  std::vector<std::string> items;
  auto* combo = As<QComboBox>(*this);
  for (int i = 0; i < combo->count(); ++i) items.push_back(FromQt(combo->itemText(i)));
  return items;
}

int ComboBox::ItemIndex() const { return As<QComboBox>(*this)->currentIndex(); }
void ComboBox::SetItemIndex(int index) {
  QSignalBlocker block(As<QComboBox>(*this));
  As<QComboBox>(*this)->setCurrentIndex(index);
}
std::string ComboBox::Text() const { return FromQt(As<QComboBox>(*this)->currentText()); }
void ComboBox::SetText(const std::string& text) {
  auto* combo = As<QComboBox>(*this);
  QSignalBlocker block(combo);
  if (combo->isEditable()) {
    combo->setEditText(ToQt(text));
  } else {
    // Text not in the list gives index -1, which leaves no item chosen.
    combo->setCurrentIndex(combo->findText(ToQt(text)));
  }
}
void ComboBox::SetMaxLength(int length) {
  // A box without an edit part has no text limit, so the setting is ignored.
  if (auto* edit = As<QComboBox>(*this)->lineEdit()) TextLimit::Of(edit).characters = std::max(length, 0);
}
void ComboBox::SetMaxBytes(int bytes) {
  if (auto* edit = As<QComboBox>(*this)->lineEdit()) TextLimit::Of(edit).bytes = std::max(bytes, 0);
}
int ComboBox::SelStart() const { return SelectionStart(As<QComboBox>(*this)->lineEdit()); }
int ComboBox::SelEnd() const { return SelectionEnd(As<QComboBox>(*this)->lineEdit()); }
// At least one item shows.
void ComboBox::SetDropDownCount(int count) { As<QComboBox>(*this)->setMaxVisibleItems(std::max(1, count)); }
void ComboBox::SetBorder(EditBorder border) {
  border_ = border;
  ApplyBorder(As<QComboBox>(*this), border, true);
}
bool ComboBox::DroppedDown() const {
  const QAbstractItemView* view = As<QComboBox>(*this)->view();
  return view != nullptr && view->isVisible();
}
void ComboBox::SetDroppedDown(bool down) {
  // Asking for the state it already has does nothing; showing goes through ComboWidget::showPopup,
  // so OnDropDown fires here too.
  if (down == DroppedDown()) return;
  if (down)
    As<QComboBox>(*this)->showPopup();
  else
    As<QComboBox>(*this)->hidePopup();
}

// ---- ListBox ----

ListBox::ListBox(Control& parent) : Control(&parent, Make<QListWidget>(parent)) {
  auto* list = As<QListWidget>(*this);
  // currentRowChanged also comes from keyboard moves, so OnClick hears those; SetItems and
  // SetItemIndex block it.
  QObject::connect(list, &QListWidget::currentRowChanged, [this] { Fire(OnClick); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, [this] { Fire(OnDblClick); });
}

void ListBox::SetItems(const std::vector<std::string>& items) {
  auto* list = As<QListWidget>(*this);
  QSignalBlocker block(list);
  list->clear();
  for (const auto& item : items) list->addItem(ToQt(item));
  // No row is current after a refill.
  list->setCurrentRow(-1);
}

std::vector<std::string> ListBox::Items() const {
  std::vector<std::string> items;
  auto* list = As<QListWidget>(*this);
  for (int i = 0; i < list->count(); ++i) items.push_back(FromQt(list->item(i)->text()));
  return items;
}

int ListBox::ItemIndex() const { return As<QListWidget>(*this)->currentRow(); }
void ListBox::SetItemIndex(int index) {
  QSignalBlocker block(As<QListWidget>(*this));
  As<QListWidget>(*this)->setCurrentRow(index);
}

// ---- SpinButton ----

namespace {

// onClick is held by reference to the control's event member, so the handler assigned at the
// moment of the click is the one that runs.
QToolButton* AddArrow(QWidget* box, QVBoxLayout* layout, Qt::ArrowType arrow, const std::function<void()>& onClick) {
  auto* button = new QToolButton(box);
  button->setArrowType(arrow);
  // An arrow held down keeps clicking.
  button->setAutoRepeat(true);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The arrows never take the focus from the control being spun.
  button->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(button);
  QObject::connect(button, &QToolButton::clicked, [&onClick] { Fire(onClick); });
  return button;
}

}  // namespace

SpinButton::SpinButton(Control& parent) : Control(&parent, Make<QWidget>(parent)) {
  auto* box = As<QWidget>(*this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // ClickUp and ClickDown find the arrows by these object names.
  AddArrow(box, layout, Qt::UpArrow, OnUpClick)->setObjectName("up");
  AddArrow(box, layout, Qt::DownArrow, OnDownClick)->setObjectName("down");
}

// A disabled arrow ignores the click.
void SpinButton::ClickUp() { As<QWidget>(*this)->findChild<QToolButton*>("up")->click(); }
void SpinButton::ClickDown() { As<QWidget>(*this)->findChild<QToolButton*>("down")->click(); }

// ---- RadioButton ----

RadioButton::RadioButton(Control& parent, const std::string& caption)
    : Control(&parent, Make<QRadioButton>(parent, ToQt(caption))) {
  QObject::connect(As<QRadioButton>(*this), &QRadioButton::toggled, [this](bool checked) {
    // settingCheck_ keeps SetChecked from firing OnClick; only a click by the user or through
    // Click fires it.
    if (checked && !settingCheck_) Fire(OnClick);
  });
}
std::string RadioButton::Caption() const { return FromQt(As<QRadioButton>(*this)->text()); }
void RadioButton::SetCaption(const std::string& caption) { As<QRadioButton>(*this)->setText(ToQt(caption)); }
bool RadioButton::Checked() const { return As<QRadioButton>(*this)->isChecked(); }
void RadioButton::SetChecked(bool checked) {
  settingCheck_ = true;
  As<QRadioButton>(*this)->setChecked(checked);
  settingCheck_ = false;
}
// click() checks the button and so fires OnClick through toggled, unless the button was already
// checked.
void RadioButton::Click() { As<QRadioButton>(*this)->click(); }

// ---- SpinEdit ----

SpinEdit::SpinEdit(Control& parent) : Control(&parent, Make<QSpinBox>(parent)) {
  auto* spin = As<QSpinBox>(*this);
  // The range is 0 to 100 until SetRange.
  spin->setRange(0, 100);
  // valueChanged also comes from SetValue.
  QObject::connect(spin, &QSpinBox::valueChanged, [this] { Fire(OnChange); });
}
int SpinEdit::Value() const { return As<QSpinBox>(*this)->value(); }
void SpinEdit::SetValue(int value) { As<QSpinBox>(*this)->setValue(value); }
void SpinEdit::SetRange(int minValue, int maxValue) { As<QSpinBox>(*this)->setRange(minValue, maxValue); }
int SpinEdit::MinValue() const { return As<QSpinBox>(*this)->minimum(); }
int SpinEdit::MaxValue() const { return As<QSpinBox>(*this)->maximum(); }
void SpinEdit::SetIncrement(int increment) { As<QSpinBox>(*this)->setSingleStep(increment); }
void SpinEdit::SetEditorEnabled(bool enabled) {
  // The value can no longer be typed in; the arrows still change it.
  if (auto* edit = As<QSpinBox>(*this)->findChild<QLineEdit*>()) edit->setReadOnly(!enabled);
}

// ---- ProgressGauge ----

ProgressGauge::ProgressGauge(Control& parent) : Control(&parent, Make<QProgressBar>(parent)) {
  // Starts empty, on a range of 0 to 100.
  As<QProgressBar>(*this)->setRange(0, 100);
  As<QProgressBar>(*this)->setValue(0);
}
void ProgressGauge::SetRange(int minValue, int maxValue) { As<QProgressBar>(*this)->setRange(minValue, maxValue); }
int ProgressGauge::Progress() const { return As<QProgressBar>(*this)->value(); }
void ProgressGauge::SetProgress(int value) { As<QProgressBar>(*this)->setValue(value); }
void ProgressGauge::SetForeColor(Color color) {
  QPalette p = As<QProgressBar>(*this)->palette();
  // Only the Highlight role of the gauge's own palette changes.
  p.setColor(QPalette::Highlight, ToQColor(color));
  As<QProgressBar>(*this)->setPalette(p);
}

// ---- containers ----

Panel::Panel(Control& parent, const std::string& caption) : Control(&parent, Make<PanelWidget>(parent)) {
  // Starts raised, with no inner bevel.
  As<PanelWidget>(*this)->caption = ToQt(caption);
  SetBevels(Bevel::Raised, Bevel::None);
}
std::string Panel::Caption() const { return FromQt(As<PanelWidget>(*this)->caption); }
void Panel::SetCaption(const std::string& caption) {
  As<PanelWidget>(*this)->caption = ToQt(caption);
  // The widget paints the caption itself, so a change needs a repaint.
  Invalidate();
}
void Panel::SetBevels(Bevel outer, Bevel inner) {
  auto* panel = As<PanelWidget>(*this);
  // One frame only, with the outer bevel's look when there is one and the inner's otherwise; both
  // bevels make the line two pixels wide, so Raised outer with Lowered inner shows a raised
  // two-pixel frame.
  Bevel shown = outer != Bevel::None ? outer : inner;
  panel->setFrameStyle(shown == Bevel::None ? QFrame::NoFrame : (QFrame::Panel | ShadowOf(shown)));
  panel->setLineWidth(outer != Bevel::None && inner != Bevel::None ? 2 : 1);
}
void Panel::SetAlignment(TextAlign align) {
  As<PanelWidget>(*this)->alignment = AlignmentOf(align);
  Invalidate();
}

GroupBox::GroupBox(Control& parent, const std::string& caption)
    : Control(&parent, Make<QGroupBox>(parent, ToQt(caption))) {}
std::string GroupBox::Caption() const { return FromQt(As<QGroupBox>(*this)->title()); }
void GroupBox::SetCaption(const std::string& caption) { As<QGroupBox>(*this)->setTitle(ToQt(caption)); }

// Made without a parent; addTab puts it into the tab widget.
TabSheet::TabSheet(Control& pageControl, const std::string& caption) : Control(&pageControl, MakePeer(new QWidget())) {
  auto* tabs = As<QTabWidget>(pageControl);
  // Adding the first page makes it current; blocked so OnChange does not fire.
  QSignalBlocker block(tabs);
  tabs->addTab(Peer().widget, ToQt(caption));
}
std::string TabSheet::Caption() const {
  // The sheet's tab is found through its widget each time rather than kept as an index.
  auto* tabs = As<QTabWidget>(*Parent());
  return FromQt(tabs->tabText(tabs->indexOf(Peer().widget)));
}
void TabSheet::SetCaption(const std::string& caption) {
  auto* tabs = As<QTabWidget>(*Parent());
  tabs->setTabText(tabs->indexOf(Peer().widget), ToQt(caption));
}

PageControl::PageControl(Control& parent) : Control(&parent, Make<QTabWidget>(parent)) {
  QObject::connect(As<QTabWidget>(*this), &QTabWidget::currentChanged, [this] { Fire(OnChange); });
}
// Made as a child control of this page control.
TabSheet& PageControl::AddPage(const std::string& caption) { return Add<TabSheet>(caption); }
int PageControl::PageCount() const { return As<QTabWidget>(*this)->count(); }
int PageControl::ActivePageIndex() const { return As<QTabWidget>(*this)->currentIndex(); }
void PageControl::SetActivePageIndex(int index) {
  // Blocked, so OnChange comes only from the user switching tabs.
  QSignalBlocker block(As<QTabWidget>(*this));
  As<QTabWidget>(*this)->setCurrentIndex(index);
}

// ---- StatusBar ----

namespace {
// The status bar's labels: one for the simple text, then one per panel.
QList<QLabel*> StatusLabels(const Control& bar) { return As<QFrame>(bar)->findChildren<QLabel*>(); }
}  // namespace

StatusBar::StatusBar(Control& parent) : Control(&parent, Make<QFrame>(parent)) {
  auto* frame = As<QFrame>(*this);
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(2);
  auto* simple = new QLabel(frame);
  simple->setTextFormat(Qt::PlainText);
  simple->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  layout->addWidget(simple, 1);
  // 19 pixels high to start with.
  frame->resize(frame->width(), 19);
  // Docked to the parent's bottom.
  SetAlign(Align::Bottom);
}

// The first label found is the simple label, made first in the constructor.
std::string StatusBar::SimpleText() const { return FromQt(StatusLabels(*this).front()->text()); }
void StatusBar::SetSimpleText(const std::string& text) { StatusLabels(*this).front()->setText(ToQt(text)); }

void StatusBar::SetPanels(const std::vector<int>& widths) {
  auto* frame = As<QFrame>(*this);
  auto labels = StatusLabels(*this);
  // Labels after the first are panels from an earlier call; they go before the new ones are made.
  for (int i = 1; i < labels.size(); ++i) delete labels[i];
  // The simple text shows only while there are no panels.
  labels.front()->setVisible(widths.empty());
  for (std::size_t i = 0; i < widths.size(); ++i) {
    auto* label = new QLabel(frame);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Every panel but the last gets its width: widths {100, 50, 0} give labels of 100 and 50
    // pixels and a third with no fixed width.
    if (i + 1 < widths.size()) label->setFixedWidth(widths[i]);
    frame->layout()->addWidget(label);
  }
}

void StatusBar::SetPanelText(int index, const std::string& text) {
  auto labels = StatusLabels(*this);
  // Panel 0 is label 1, after the simple text; an index with no panel is ignored.
  if (index >= 0 && index + 1 < labels.size()) labels[index + 1]->setText(ToQt(text));
}

std::string StatusBar::PanelText(int index) const {
  auto labels = StatusLabels(*this);
  // An index with no panel gives an empty text.
  return index >= 0 && index + 1 < labels.size() ? FromQt(labels[index + 1]->text()) : std::string();
}

// ---- Image ----

Image::Image(Control& parent) : Control(&parent, Make<QLabel>(parent)) {}
void Image::SetPictureResource(const std::string& resourceName) {
  As<QLabel>(*this)->setPixmap(ResourcePixmap(resourceName));
}
void Image::SetPicture(const RasterImage& image) { As<QLabel>(*this)->setPixmap(PixmapOf(image)); }
// Stretching scales the picture to the label's size.
void Image::SetStretch(bool stretch) { As<QLabel>(*this)->setScaledContents(stretch); }

}  // namespace plat
