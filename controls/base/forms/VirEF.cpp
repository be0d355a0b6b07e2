/*
 * Gives the entry field model a window on the platform's custom control. Platform events for keys,
 * mouse, focus and resizing go to the model's handlers, and most handlers then call UpdateCaret so
 * the caret pair follows the model. The model reaches the form controller through ControllerLink
 * and reaches the window, the clipboard and the message queue through the hook overrides. Error
 * reports and focus moves are posted as messages and only acted on in HandleMessage, after the
 * current event. Text is measured on a private 1x1 bitmap canvas, and painting draws the model's
 * paint runs from left to right.
 */
#include "controls/base/forms/VirEF.h"

#include <algorithm>

#include "controls/base/StrRes.h"
#include "platform/Clipboard.h"
#include "platform/Desktop.h"
#include "platform/Form.h"
#include "platform/SystemColors.h"

namespace {

constexpr std::uint32_t kMsgNextControl = 0x0028;  // the platform's "next dialog control" message
constexpr int kDefaultWidth = 130;
constexpr int kDefaultHeight = 25;

// The context menu's texts in the library catalogue.
constexpr std::uint16_t kMenuRestore = 34287, kMenuCut = 34288, kMenuCopy = 34289, kMenuPaste = 34290,
                        kMenuDelete = 34291, kMenuSelectAll = 34292;

}  // namespace

// The form's controller as the model sees it.
class TVirBaseEntryField::ControllerLink : public EntryFieldController {
 public:
  explicit ControllerLink(TVirBaseEntryField& field) : field_(field) {}
  // The controller is looked up on each call rather than kept, so the link always follows whatever
  // controller the field has at that moment.
  TVirController& Get() const { return field_.RequireController(); }

  bool ErrorPending() const override { return Get().ErrorPending(); }
  void SetErrorPending(bool pending) override { Get().SetErrorPending(pending); }
  std::string ErrorText() const override { return Get().ErrorText(); }
  void SetErrorText(const std::string& text) override { Get().SetErrorText(text); }
  bool InsertMode() const override { return Get().InsertMode(); }
  void SetInsertMode(bool insert) override { Get().SetInsertMode(insert); }
  int Epoch() const override { return Get().Epoch(); }
  // The model argument is ignored: the error is reported for this field, which is the same object
  // as the model.
  void HandleError(EntryFieldModel&, std::uint16_t code, const std::string& text) override {
    Get().DoOnError(&field_, code, text);
  }

 private:
  TVirBaseEntryField& field_;
};

TVirBaseEntryField::TVirBaseEntryField(plat::Control& parent, const EntryFieldIntl& intl, TFieldKind kind)
    : EntryFieldModel(intl, kind),
      TVirBase(parent),
      disabledColors_(plat::clWindow, plat::clGrayText),
      errorColors_(plat::clRed, plat::clBlack),
      highlightColors_(plat::clHighlight, plat::clHighlightText),
      controlCharColor_(plat::clRed),
      carets_(*this),
      link_(std::make_unique<ControllerLink>(*this)) {
  // The default size is set through the base class so that the SetBounds override does not treat
  // it as a height given by hand and turn AutoSize off.
  TVirBase::SetBounds(Left(), Top(), kDefaultWidth, kDefaultHeight);
  SetCursor(plat::CursorShape::IBeam);
  // Any change to one of the three colour pairs repaints the field.
  for (TVirColors* colors : {&disabledColors_, &errorColors_, &highlightColors_})
    colors->OnChange = [this] { Invalidate(); };
}

TVirBaseEntryField::~TVirBaseEntryField() {
  // A field that dies while its report is on its way takes the form's pending
  // state with it, so that the next failure on the form is reported.
  if (ReturningAfterError()) {
    // The controller may already be gone during destruction, so it is checked for null rather than
    // required.
    if (TVirController* c = Controller()) c->SetErrorPending(false);
  }
}

// ---- Window ------------------------------------------------------------------------

void TVirBaseEntryField::CreateWnd() {
  // The base class makes the handle first, so WindowCreated can act on a window that exists. The
  // measuring canvas then gets the font of the new window.
  TVirBase::CreateWnd();
  WindowCreated();
  measure_.GetCanvas().SetFont(GetFont());
}

void TVirBaseEntryField::RecreateWindow() {
  // With no handle there is nothing to make again. A new border style takes effect when the window
  // is first made.
  if (HandleAllocated()) RecreateWnd();
}

int TVirBaseEntryField::CharHeight() const {
  // Each measuring helper sets the font again before measuring, because the field's font may have
  // changed since the last call. "Wg" covers both ascenders and descenders.
  measure_.GetCanvas().SetFont(GetFont());
  return measure_.GetCanvas().TextHeight("Wg");
}

int TVirBaseEntryField::TextWidthOf(std::string_view text) const {
  measure_.GetCanvas().SetFont(GetFont());
  // Empty text is 0 wide and never reaches the canvas.
  return text.empty() ? 0 : measure_.GetCanvas().TextWidth(text);
}

int TVirBaseEntryField::FieldAverageCharWidth() const {
  measure_.GetCanvas().SetFont(GetFont());
  return measure_.GetCanvas().GetTextMetrics().aveCharWidth;
}

// Scans from the first visible character and measures the prefix up to each boundary. It returns
// the first i whose midpoint lies right of x. Example: if character i spans pixels 10 to 20, x=14
// gives i and x=16 moves on to i+1. An x past the last midpoint gives the text length.
int TVirBaseEntryField::PositionAtX(int x) const {
  const std::string display = GetDisplayString();
  auto width = [this](std::string_view t) { return TextWidthOf(t); };
  const int origin = TextOrigin(width, ClientWidth());
  const int first = FirstVisible();
  const int n = static_cast<int>(display.size());
  for (int i = first; i < n; ++i) {
    const int left = origin + TextWidthOf(std::string_view(display).substr(first, i - first));
    const int right = origin + TextWidthOf(std::string_view(display).substr(first, i + 1 - first));
    if (x < (left + right) / 2) return i;
  }
  return n;
}

// Centres the text vertically. Example: a client height of 25 and a character height of 16 give
// (25-16)/2 = 4. A font taller than the field is clamped to 0.
int TVirBaseEntryField::TextTop() const { return std::max(0, (ClientHeight() - CharHeight()) / 2); }

void TVirBaseEntryField::AdjustHeight() {
  if (Option(TEntryOption::AutoSize))
    TVirBase::SetBounds(Left(), Top(), Width(), AutoSizeHeight(CharHeight(), Ctl3D()));
}

void TVirBaseEntryField::SetBounds(int left, int top, int width, int height) {
  // Only a change of height, outside loading, turns AutoSize off. A move or a change of width
  // keeps it.
  if (height != Height() && !IsLoading()) SetOption(TEntryOption::AutoSize, false);
  TVirBase::SetBounds(left, top, width, height);
}

void TVirBaseEntryField::SetBorderStyle(TBorderStyle style) {
  // An unchanged style returns early, so the window is not made again for nothing.
  if (style == borderStyle_) return;
  borderStyle_ = style;
  RecreateWindow();
}

void TVirBaseEntryField::AssignBorderAndColor(const TVirBaseEntryField& source) {
  SetBorderStyle(source.BorderStyle());
  SetColor(source.GetColor());
}

void TVirBaseEntryField::Resized() {
  TVirBase::Resized();
  UpdateCaret();
  Invalidate();
}

void TVirBaseEntryField::DefineProperties(TVirFiler& filer) {
  // Stores a range limit as raw bytes. The reader accepts only a block exactly the size of
  // TRangeLimit and otherwise throws EFilerError naming the property.
  auto define = [&filer](std::string_view name, const TRangeLimit& limit, std::function<void(const TRangeLimit&)> set) {
    filer.DefineProperty(
        name,
        [name, set](TVirReader& reader) {
          std::vector<std::uint8_t> bytes = reader.ReadBinary();
          TRangeLimit read{};
          if (bytes.size() != read.size()) throw EFilerError("Stream read error: " + std::string(name));
          std::copy(bytes.begin(), bytes.end(), read.begin());
          set(read);
        },
        [&limit](TVirWriter& writer) { writer.WriteBinary(std::vector<std::uint8_t>(limit.begin(), limit.end())); },
        true);
  };
  define("RangeHigh", RangeHigh(), [this](const TRangeLimit& limit) { SetRangeHigh(limit); });
  define("RangeLow", RangeLow(), [this](const TRangeLimit& limit) { SetRangeLow(limit); });
}

void TVirBaseEntryField::DefineTypeAndMask(TVirFiler& filer, const std::function<int()>& type,
                                           const std::function<void(int)>& setType,
                                           const std::function<std::string()>& mask,
                                           const std::function<void(const std::string&)>& setMask) {
  // DataType is defined before PictureMask, so a form being read applies the type before the mask.
  filer.DefineProperty(
      "DataType", [setType](TVirReader& reader) { setType(static_cast<int>(reader.ReadInteger())); },
      [type](TVirWriter& writer) { writer.WriteInteger(type()); }, true);
  filer.DefineProperty(
      "PictureMask", [setMask](TVirReader& reader) { setMask(reader.ReadString()); },
      [mask](TVirWriter& writer) { writer.WriteString(mask()); }, true);
}

// ---- Hooks of the model -------------------------------------------------------------

EntryFieldController* TVirBaseEntryField::FieldController() const { return Controller() ? link_.get() : nullptr; }

void TVirBaseEntryField::UpdateCaret() {
  // The caret is placed only for a focused field that has a window.
  if (!IsFocused() || !HandleAllocated()) return;
  // The model scrolls the text and returns the caret's x, which is clamped to 0 before use.
  int x = PlaceCaretAndScroll([this](std::string_view t) { return TextWidthOf(t); }, ClientWidth());
  carets_.SetInsertMode(InsertMode());
  carets_.SetCharHeight(CharHeight());
  // The caret width is at least 1 pixel, even when "0" measures as zero.
  carets_.SetCharWidth(std::max(1, TextWidthOf("0")));
  carets_.SetPosition(std::max(x, 0), TextTop());
  carets_.SetVisible(true);
}

void TVirBaseEntryField::Beep() { plat::Beep(); }

void TVirBaseEntryField::TakeFocus() {
  if (CanFocus()) SetFocus();
}

void TVirBaseEntryField::PutClipboardText(std::string_view text) {
  plat::ClipboardContent content;
  content.text = std::string(text);
  plat::TheClipboard().Set(content);
}

std::optional<std::string> TVirBaseEntryField::GetClipboardText() {
  if (!plat::TheClipboard().HasText()) return std::nullopt;
  return plat::TheClipboard().GetText();
}

// The code travels in wParam. ReportError runs later, from HandleMessage, and not inside the event
// that found the error.
void TVirBaseEntryField::PostReport(std::uint16_t code) { PostMessage(kVirMsgReportError, code); }

void TVirBaseEntryField::PostRefocus() { RequireController().PostFocus(*this); }

void TVirBaseEntryField::PostPreEdit() {
  // lastLosing_ is set only while FocusEntered runs, so only a pre-edit posted from inside it
  // names the control that lost focus; any other call passes null.
  if (TVirController* c = Controller()) c->PostPreEdit(*this, lastLosing_);
}

void TVirBaseEntryField::PostPostEdit() {
  if (TVirController* c = Controller()) c->PostPostEdit(*this, lastGaining_);
}

void TVirBaseEntryField::HandleMessage(const plat::Message& message) {
  // The base class sees every message first; only the two messages of this field are then handled
  // here.
  TVirBase::HandleMessage(message);
  if (message.msg == kVirMsgReportError) {
    ReportError(static_cast<std::uint16_t>(message.wParam));
  } else if (message.msg == kMsgNextControl) {
    // wParam 0 selects the next control, any other value the previous one.
    if (plat::Form* form = ParentForm()) form->SelectNextControl(message.wParam == 0);
  }
}

void TVirBaseEntryField::MoveToNextControl() { PostMessage(kMsgNextControl, 0); }
void TVirBaseEntryField::MoveToPrevControl() { PostMessage(kMsgNextControl, 1); }

// ---- Focus ---------------------------------------------------------------------------

void TVirBaseEntryField::FocusGained(plat::Control* losing) {
  TVirBase::FocusGained(losing);
  // The command processor's state is reset on each focus gain, so key sequences begun elsewhere do
  // not carry over.
  if (TVirController* c = Controller()) c->EntryCommands().ResetState();
  lastLosing_ = losing;
  FocusEntered();
  lastLosing_ = nullptr;
  carets_.SetSystemCaretActive(true);
  UpdateCaret();
}

void TVirBaseEntryField::FocusLost(plat::Control* gaining) {
  TVirBase::FocusLost(gaining);
  carets_.SetSystemCaretActive(false);
  // A gaining control counts as special only when focus stays on the same form and there is a
  // controller.
  const bool sameForm = FocusMovesOnInForm(gaining);
  TVirController* c = Controller();
  const bool special = sameForm && c != nullptr && c->IsSpecialControl(gaining);
  // As in FocusGained, the control is kept only for the length of FocusLeft, so post-edit reports
  // posted from there carry it.
  lastGaining_ = gaining;
  FocusLeft(sameForm, special);
  lastGaining_ = nullptr;
}

// ---- Keys and mouse ---------------------------------------------------------------------

void TVirBaseEntryField::KeyDown(int& key, plat::ShiftState shift) {
  TVirBase::KeyDown(key, shift);
  // A key of 0 was already handled by the base class. Shift pressed alone produces no command.
  if (key == 0 || key == plat::vk::Shift) return;
  // Enter and Escape belong to the form's default and cancel buttons.
  if (key == plat::vk::Return || key == plat::vk::Escape) return;
  const bool alt = (shift & plat::ssAlt) != 0;
  // Alt+Tab and the Alt key alone are left to the system.
  if (alt && (key == plat::vk::Tab || key == plat::vk::Menu)) return;
  std::uint16_t command = EntryCommands().Translate(key, shift);
  const bool keypadDigit = alt && key >= plat::vk::Numpad0 && key <= plat::vk::Numpad0 + 9;
  // A command the model handles sets key to 0, which stops further processing of the key. Alt keys
  // go to SysKeyCommand, told whether the key is a keypad digit.
  if (alt ? SysKeyCommand(command, keypadDigit) : KeyCommand(command)) key = 0;
  UpdateCaret();
}

void TVirBaseEntryField::KeyPress(char32_t& ch) {
  TVirBase::KeyPress(ch);
  // A character of 0 was already handled by the base class.
  if (ch == 0) return;
  CharTyped(ch);
  UpdateCaret();
}

void TVirBaseEntryField::MouseDown(plat::MouseButton button, plat::ShiftState shift, int x, int y) {
  TVirBase::MouseDown(button, shift, x, y);
  if (button != plat::MouseButton::Left) return;
  // The position is saved before the double-click check, because DblClick has no coordinates of
  // its own and uses this one.
  lastClick_ = {x, y};
  // The second press of a double click is the double click itself (DblClick).
  if ((shift & plat::ssDouble) != 0) return;
  LeftButtonDown(x, y, (shift & plat::ssShift) != 0);
  UpdateCaret();
}

void TVirBaseEntryField::MouseMove(plat::ShiftState shift, int x, int y) {
  TVirBase::MouseMove(shift, x, y);
  MouseDragged(x, y, IsFocused(), (shift & plat::ssLeft) != 0);
  UpdateCaret();
}

void TVirBaseEntryField::MouseUp(plat::MouseButton button, plat::ShiftState shift, int x, int y) {
  TVirBase::MouseUp(button, shift, x, y);
  // The context menu opens when the right button is released, not when it is pressed.
  if (button == plat::MouseButton::Right) ShowContextMenu(x, y);
}

void TVirBaseEntryField::DblClick() {
  TVirBase::DblClick();
  LeftButtonDoubleClick(lastClick_.x, lastClick_.y);
  UpdateCaret();
}

// ---- Context menu --------------------------------------------------------------------------

void TVirBaseEntryField::RestoreClick() {
  Restore();
  UpdateCaret();
}

void TVirBaseEntryField::ShowContextMenu(int x, int y) {
  // The field takes focus first, so the menu's actions work on this field.
  if (!IsFocused()) TakeFocus();
  // Whether each item is enabled comes from the model, given whether the clipboard holds text.
  const TContextMenuState state = ContextMenuState(plat::TheClipboard().HasText());
  plat::MenuItem menu(nullptr);
  auto add = [&](std::uint16_t text, bool enabled, void (TVirBaseEntryField::*action)()) {
    menu.Add(GetLibraryString(text), {}, [this, action] { (this->*action)(); }).SetEnabled(enabled);
  };
  add(kMenuRestore, state.restore, &TVirBaseEntryField::RestoreClick);
  menu.Add("-");
  add(kMenuCut, state.cut, &TVirBaseEntryField::CutClick);
  add(kMenuCopy, state.copy, &TVirBaseEntryField::CopyClick);
  add(kMenuPaste, state.paste, &TVirBaseEntryField::PasteClick);
  add(kMenuDelete, state.del, &TVirBaseEntryField::DeleteClick);
  menu.Add("-");
  add(kMenuSelectAll, state.selectAll, &TVirBaseEntryField::SelectAllClick);
  plat::PopupMenuAt(menu, ClientToScreen({x, y}));
  // Pending messages, including any the chosen action posted, are processed before the caret is
  // placed again.
  plat::ProcessMessages();
  UpdateCaret();
}

// ---- Painting ---------------------------------------------------------------------------------

void TVirBaseEntryField::Paint(plat::Canvas& canvas) {
  const TPaintState state = PaintState();
  // The background depends on the paint state: the disabled and error colours override it,
  // otherwise it is always clWindow.
  plat::Color back = state == TPaintState::Disabled ? disabledColors_.BackColor()
                     : state == TPaintState::Error  ? errorColors_.BackColor()
                                                    : plat::clWindow;
  canvas.SetBrush({plat::ColorToRGB(back), plat::BrushStyle::Solid});
  canvas.FillRect({0, 0, ClientWidth(), ClientHeight()});
  PaintText(canvas);
}

void TVirBaseEntryField::PaintText(plat::Canvas& canvas) {
  const TPaintState state = PaintState();
  const plat::Color text = state == TPaintState::Disabled ? disabledColors_.TextColor()
                           : state == TPaintState::Error  ? errorColors_.TextColor()
                                                          : GetFont().color;
  const std::string display = GetDisplayString();
  auto width = [this](std::string_view t) { return TextWidthOf(t); };
  int x = TextOrigin(width, ClientWidth());
  const int y = TextTop();
  plat::Font font = GetFont();
  // Runs are drawn one after another, and x moves right by the measured width of each. Selected
  // runs get the highlight colours on an opaque brush; the other runs use a clear brush over the
  // filled background.
  for (const TPaintRun& run : PaintRuns()) {
    std::string_view part = std::string_view(display).substr(run.first, run.count);
    switch (run.kind) {
      case TPaintRun::Selected:
        font.color = plat::ColorToRGB(highlightColors_.TextColor());
        canvas.SetBrush({plat::ColorToRGB(highlightColors_.BackColor()), plat::BrushStyle::Solid});
        break;
      case TPaintRun::ControlChar:
        font.color = plat::ColorToRGB(controlCharColor_);
        canvas.SetBrush({plat::clWhite, plat::BrushStyle::Clear});
        break;
      default:
        font.color = plat::ColorToRGB(text);
        canvas.SetBrush({plat::clWhite, plat::BrushStyle::Clear});
        break;
    }
    canvas.SetFont(font);
    canvas.TextOut(x, y, part);
    x += TextWidthOf(part);
  }
}
