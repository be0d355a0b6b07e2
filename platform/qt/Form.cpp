/*
 * Implements forms (top-level windows), their menus and the application's list of forms over Qt
 * widgets. Each Form owns a FormWidget, a zero-margin vertical layout holding an optional menu bar
 * over a client widget. The widget's close, resize, show, activation and key events call back into
 * the Form through RunGuarded. A MenuItem tree maps its root to a QMenuBar and every other item to
 * a QAction, and makes a QMenu the first time an item is given children. A process-wide Registry
 * tracks live forms, owned forms, the main form and the current hint, and ShowModal runs nested
 * event loops until SetModalResult ends one with a result that the close query and close action
 * accept.
 */
#include "platform/Form.h"

#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "platform/Modality.h"
#include "platform/ScreenPlacement.h"
#include "platform/StdControls.h"
#include "platform/qt/Peer.h"
#include "rtl/StringList.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace plat {

// QPointer fields become null once Qt deletes their object, so every use checks them first. Only a
// root has a bar, and a root has no action, so caption, shortcut, enabled, checked and visible
// calls do nothing on it.
struct MenuItemPeer {
  QPointer<QMenuBar> bar;    // the root item's menu bar
  QPointer<QAction> action;  // every other item's entry
  QPointer<QMenu> menu;      // the sub-menu, once the item has items
};

namespace {

// The right and bottom edges are exclusive, as left plus width: a 100x50 QRect at (10,20) gives
// {10,20,110,70}.
Rect RectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Moves a window shown normally, and shortens it when it is taller (or
// narrows it when it is wider) than the screen, so that it lies whole, its
// frame included, within the available area of the screen that shows it.
void KeepWholeOnScreen(QWidget* w) {
  // The window system places minimized, maximized and full-screen windows, so they are left alone.
  if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const Rect frame = RectOf(w->frameGeometry());
  const Rect client = RectOf(w->geometry());
  const Rect placed = PlaceOnScreen(frame, ScreenAreas());
  if (placed == frame) return;
  // The client keeps its offset and border sizes relative to the frame. With frame {0,0,810,630},
  // client {5,25,805,625} and placed {100,50,910,680}, the client is set at (105,75) with size
  // 800x600.
  w->setGeometry(placed.left + client.left - frame.left, placed.top + client.top - frame.top,
                 placed.Width() - (frame.Width() - client.Width()),
                 placed.Height() - (frame.Height() - client.Height()));
}

// The top-level widget of a form: a menu bar over the client area.
class FormWidget : public QWidget {
 public:
  // Zero margins and spacing let the client fill everything below the menu bar, which Form::Menu
  // later puts in the layout's menu-bar slot.
  FormWidget() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client = new QWidget(this);
    layout->addWidget(client);
  }
  Form* TheForm() const { return static_cast<Form*>(qtbridge::ControlOf(this)); }
  void FocusNextOrPrevious(bool forward) { focusNextPrevChild(forward); }

  QWidget* client;
  QPointer<QEventLoop> modalLoop;
  bool centre = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The event is ignored, so Qt never closes the window itself; Form::Close decides, through the
    // close query and close action, whether to hide, minimize, free or keep it.
    event->ignore();
    if (Form* form = TheForm()) RunGuarded([form] { form->Close(); });
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (Form* form = TheForm()) RunGuarded([form] { form->NotifyResized(); });
  }
  // The form's own show handler may size it; the window then takes its
  // place on the screen, before it first appears there.
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (Form* form = TheForm(); form && form->OnShow) RunGuarded(form->OnShow);
    // Only shows that the program requested are placed; spontaneous ones, coming from the window
    // system, are not.
    if (!event->spontaneous()) KeepWholeOnScreen(this);
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    // ActivationChange arrives both when the window gains and when it loses activation;
    // isActiveWindow limits OnActivate to gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
      if (Form* form = TheForm(); form && form->OnActivate) RunGuarded(form->OnActivate);
    }
  }
  // Enter and Escape that the control with the focus left to its form.
  void keyPressEvent(QKeyEvent* event) override {
    Control* focused = qtbridge::ControlOf(QApplication::focusWidget());
    // When the focus is in no control, or in one on another form, this form stands in, so only
    // this form's buttons are searched.
    if (focused == nullptr || focused->ParentForm() != TheForm()) focused = TheForm();
    if (focused != nullptr && qtbridge::PressDialogButton(*focused, *event)) return;
    QWidget::keyPressEvent(event);
  }
};

// Assumes the peer widget is the FormWidget that MakeFormPeer made.
FormWidget* WidgetOf(const Form& form) { return static_cast<FormWidget*>(form.Peer().widget.data()); }

// The first button under `control` that is shown, enabled and `wanted`.
Button* FindButton(Control& control, bool (*wanted)(const Button&)) {
  // Depth first, in child order: a child's own descendants are searched before the next sibling,
  // and the first match wins.
  for (Control* child : control.Children()) {
    auto* button = dynamic_cast<Button*>(child);
    if (button != nullptr && button->Visible() && button->Enabled() && wanted(*button)) return button;
    if (Button* found = FindButton(*child, wanted)) return found;
  }
  return nullptr;
}

std::unique_ptr<ControlPeer> MakeFormPeer() {
  // Ensures the application object exists before any widget is constructed, as QWidget requires.
  // ClientWidth and ClientHeight measure the client widget, not the window.
  qtbridge::EnsureApplication();
  auto* widget = new FormWidget();
  return qtbridge::MakePeer(widget, widget->client);
}

// forms lists every constructed Form not yet destroyed, without owning it. owned holds the forms
// the application adopted, which Release or DestroyForms delete. main is the first form adopted.
struct Registry {
  std::vector<Form*> forms;
  std::vector<std::unique_ptr<Form>> owned;
  Form* main = nullptr;
  std::string hint;
  std::function<void()> onHint;
};

// Never torn down by exit handlers: a form destroyed then would find the toolkit gone.
Registry& TheRegistry() {
  static auto* registry = new Registry;
  return *registry;
}

// Lets Find match "&File" and "F&ile" alike, as "File"; the comparison stays case-sensitive.
QString WithoutAmpersands(const std::string& caption) { return qtbridge::ToQt(caption).remove('&'); }

}  // namespace

// A focused button takes Enter itself; else the form's default button does.
bool qtbridge::PressDialogButton(Control& focused, const QKeyEvent& event) {
  Form* form = focused.ParentForm();
  // Any modifier except the keypad one disqualifies the key, so Ctrl+Enter passes through while
  // keypad Enter still counts.
  if (form == nullptr || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  Button* button = nullptr;
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
    button = dynamic_cast<Button*>(&focused);
    // A focused disabled button, or a focused control that is not a button, falls back to the
    // form's default button.
    if (button == nullptr || !button->Enabled())
      button = FindButton(*form, [](const Button& b) { return b.IsDefault(); });
  } else if (event.key() == Qt::Key_Escape) {
    button = FindButton(*form, [](const Button& b) { return b.IsCancel(); });
  }
  if (button == nullptr) return false;
  RunGuarded([button] { button->Click(); });
  // Returning true tells keyPressEvent the key was consumed.
  return true;
}

// ---- menus ----

MenuItem::MenuItem(MenuItem* parent, std::string caption)
    : parent_(parent), caption_(std::move(caption)), peer_(std::make_unique<MenuItemPeer>()) {}

MenuItem::~MenuItem() {
  // Children go first, each deleting its own action and submenu. Anything Qt already deleted
  // through a parent shows as null in its QPointer, and deleting null does nothing.
  items_.clear();
  delete peer_->menu.data();
  delete peer_->action.data();
}

MenuItem& MenuItem::Add(const std::string& caption, const std::string& hint, std::function<void()> onClick,
                        ShortCut shortCut) {
  auto item = std::make_unique<MenuItem>(this, caption);
  item->hint_ = hint;
  item->OnClick = std::move(onClick);
  // A separator carries no text: the toolkit would show it as a section title.
  const bool separator = caption == "-";
  // The action gets its owner below: the bar or the menu it is added to. Deleting that owner
  // deletes the action.
  auto* action = new QAction(separator ? QString() : qtbridge::ToQt(caption));
  item->peer_->action = action;
  action->setSeparator(separator);
  MenuItem* raw = item.get();
  QObject::connect(action, &QAction::triggered, [raw] {
    if (raw->OnClick) RunGuarded(raw->OnClick);
  });
  QObject::connect(action, &QAction::hovered, [raw] { SetApplicationHint(GetLongHint(raw->Hint())); });
  // A root's items become menu-bar entries. Otherwise the submenu is made on the first Add and
  // attached to this item's action, so it opens from that entry.
  if (peer_->bar) {
    peer_->bar->addAction(action);
    action->setParent(peer_->bar);
  } else {
    if (!peer_->menu) {
      peer_->menu = new QMenu();
      if (peer_->action) peer_->action->setMenu(peer_->menu);
    }
    peer_->menu->addAction(action);
    action->setParent(peer_->menu);
  }
  // Called only after the action exists, because SetShortCut stops early without one.
  item->SetShortCut(shortCut);
  items_.push_back(std::move(item));
  return *raw;
}

// Each child is compared, then its whole subtree is searched, before the next sibling.
MenuItem* MenuItem::Find(const std::string& caption) {
  for (auto& item : items_) {
    if (WithoutAmpersands(item->caption_) == WithoutAmpersands(caption)) return item.get();
    if (MenuItem* found = item->Find(caption)) return found;
  }
  return nullptr;
}

void MenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (peer_->action) peer_->action->setText(qtbridge::ToQt(caption));
}

void MenuItem::SetShortCut(ShortCut shortCut) {
  shortCut_ = shortCut;
  if (!peer_->action) return;
  // The low 8 bits hold the key, which QtKeyOf maps; the scShift, scCtrl and scAlt flags add
  // modifiers. A mapped key of 0 clears the shortcut.
  int key = qtbridge::QtKeyOf(shortCut & 0xFF);
  Qt::KeyboardModifiers mods;
  if (shortCut & scShift) mods |= Qt::ShiftModifier;
  if (shortCut & scCtrl) mods |= Qt::ControlModifier;
  if (shortCut & scAlt) mods |= Qt::AltModifier;
  peer_->action->setShortcut(key == 0 ? QKeySequence() : QKeySequence(QKeyCombination(mods, Qt::Key(key))));
}

// A root, having no action, reports enabled but never checked.
bool MenuItem::Enabled() const { return !peer_->action || peer_->action->isEnabled(); }
void MenuItem::SetEnabled(bool enabled) {
  if (peer_->action) peer_->action->setEnabled(enabled);
}
bool MenuItem::Checked() const { return peer_->action && peer_->action->isChecked(); }
void MenuItem::SetChecked(bool checked) {
  if (!peer_->action) return;
  // QAction ignores setChecked unless it is checkable, so it is made checkable first.
  peer_->action->setCheckable(true);
  peer_->action->setChecked(checked);
}
void MenuItem::SetVisible(bool visible) {
  if (peer_->action) peer_->action->setVisible(visible);
}

void MenuItem::Click() {
  // Unlike the triggered connection, this calls OnClick directly, without RunGuarded.
  if (Enabled() && OnClick) OnClick();
}

void PopupMenuAt(MenuItem& menu, Point screen) {
  QMenu* popup = menu.Peer().menu;
  if (popup == nullptr) return;
  // A QPointer, so a widget deleted by the chosen item's handler is noticed.
  QPointer<QWidget> hadFocus = QApplication::focusWidget();
  popup->exec(QPoint(screen.x, screen.y));
  // The focus goes back where it was, unless the chosen item put it elsewhere.
  if (hadFocus && QApplication::focusWidget() == nullptr) {
    // The window is made active again before its widget takes the focus.
    QApplication::setActiveWindow(hadFocus->window());
    hadFocus->setFocus(Qt::PopupFocusReason);
  }
}

// ---- forms ----

Form::Form(const std::string& name) : Control(nullptr, MakeFormPeer()) {
  SetName(name);
  SetFont(Font{"Arial", 8, clBlack, 0});
  TheRegistry().forms.push_back(this);
}

Form::~Form() {
  auto& registry = TheRegistry();
  std::erase(registry.forms, this);
  if (registry.main == this) registry.main = nullptr;
  // A form destroyed while ShowModal waits quits that loop; ShowModal then finds its WeakRef empty
  // and returns mrCancel without touching the form.
  if (WidgetOf(*this)->modalLoop) WidgetOf(*this)->modalLoop->quit();
}

std::string Form::Caption() const { return qtbridge::FromQt(Peer().widget->windowTitle()); }
void Form::SetCaption(const std::string& caption) { Peer().widget->setWindowTitle(qtbridge::ToQt(caption)); }
int Form::ClientWidth() const { return WidgetOf(*this)->client->width(); }
int Form::ClientHeight() const { return WidgetOf(*this)->client->height(); }

void Form::SetClientSize(int width, int height) {
  // The bar sits above the client in the same window, so its hinted height is added to the
  // requested client height.
  int menuHeight = menu_ ? menu_->Peer().bar->sizeHint().height() : 0;
  Peer().widget->resize(width, height + menuHeight);
  // The client area takes its size now, not when the window first shows, so
  // that controls aligned in it meanwhile are laid out at their real size.
  if (QLayout* layout = Peer().widget->layout()) layout->activate();
}

void Form::SetBorderStyle(BorderStyle style) {
  QWidget* w = Peer().widget;
  // setWindowFlags replaces every flag, so stay-on-top is carried over explicitly.
  Qt::WindowFlags keep = w->windowFlags() & Qt::WindowStaysOnTopHint;
  switch (style) {
    case BorderStyle::Dialog:
      w->setWindowFlags(keep | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
      break;
    case BorderStyle::None: w->setWindowFlags(keep | Qt::Window | Qt::FramelessWindowHint); break;
    default: w->setWindowFlags(keep | Qt::Window); break;
  }
}

// Only read by ShowForm, and only while the form is still hidden.
void Form::SetPosition(FormPosition position) { WidgetOf(*this)->centre = position == FormPosition::ScreenCenter; }

void Form::SetStayOnTop(bool onTop) { Peer().widget->setWindowFlag(Qt::WindowStaysOnTopHint, onTop); }

void Form::SelectNextControl(bool forward) { WidgetOf(*this)->FocusNextOrPrevious(forward); }

MenuItem& Form::Menu() {
  if (!menu_) {
    menu_ = std::make_unique<MenuItem>(nullptr);
    auto* bar = new QMenuBar(Peer().widget);
    menu_->Peer().bar = bar;
    static_cast<QVBoxLayout*>(Peer().widget->layout())->setMenuBar(bar);
  }
  return *menu_;
}

void Form::ShowForm() {
  FormWidget* w = WidgetOf(*this);
  // Only a hidden form is centred, so showing it again never moves it. On a 1920x1040 area at the
  // origin, QRect::center is (959,519), and an 800x600 form moves to (559,219).
  if (w->centre && !w->isVisible()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area = screen->availableGeometry();
      w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
  }
  w->show();
  if (QGuiApplication::platformName() != "offscreen") w->raise();
  w->activateWindow();
  QApplication::setActiveWindow(w);
}

ModalResult Form::ShowModal() {
  FormWidget* w = WidgetOf(*this);
  WeakRef<Form> self(this);
  w->setWindowModality(Qt::ApplicationModal);
  modal_ = true;
  modalResult_ = mrNone;
  ShowForm();
  // When OnShow or anything else already set a result during ShowForm, no loop runs. A loop that
  // quits without a result is simply entered again.
  for (;;) {
    if (modalResult_ == mrNone) {
      QEventLoop loop;
      w->modalLoop = &loop;
      loop.exec();
      // The form was destroyed while the loop ran.
      if (!self) return mrCancel;
      w->modalLoop = nullptr;
    }
    if (modalResult_ == mrNone) continue;
    // The platform's modal loop asks the close query, then the close action.
    if (!QueryClose()) {
      modalResult_ = mrNone;
      continue;
    }
    CloseAction action = CloseAction::Hide;
    if (OnClose) OnClose(action);
    if (action == CloseAction::None) {
      modalResult_ = mrNone;
      continue;
    }
    break;
  }
  modal_ = false;
  w->hide();
  w->setWindowModality(Qt::NonModal);
  return modalResult_;
}

void Form::SetModalResult(ModalResult result) {
  modalResult_ = result;
  // Outside a modal run, or with mrNone, the value is only stored.
  if (modal_ && result != mrNone && WidgetOf(*this)->modalLoop) WidgetOf(*this)->modalLoop->quit();
}

bool Form::QueryClose() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  return canClose;
}

void Form::Close() {
  // Inside ShowModal, closing only sets mrCancel; ShowModal then asks the close query and close
  // action.
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (!QueryClose()) return;
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(action);
  switch (action) {
    case CloseAction::None: return;
    case CloseAction::Minimize: Peer().widget->showMinimized(); return;
    case CloseAction::Free:
      Peer().widget->hide();
      NotifyClosed();
      Release();
      return;
    case CloseAction::Hide:
      Peer().widget->hide();
      NotifyClosed();
      return;
  }
}

void Form::NotifyClosed() {
  if (TheRegistry().main == this) TerminateApplication();
}

void Form::NotifyResized() {
  Realign();
  if (OnResize) OnResize();
}

void Form::Release() {
  Peer().widget->hide();
  WeakRef<Form> self(this);
  // Deletion is queued on the application, so the form is not destroyed inside its own handler
  // that is still running. The WeakRef covers a form destroyed meanwhile, and a form not in owned
  // is left alone.
  QMetaObject::invokeMethod(
      qApp,
      [self] {
        Form* form = self.Get();
        if (form == nullptr) return;
        auto& owned = TheRegistry().owned;
        std::erase_if(owned, [form](const auto& p) { return p.get() == form; });
      },
      Qt::QueuedConnection);
}

WindowPlacement Form::GetPlacement() const {
  const QWidget* w = Peer().widget;
  WindowPlacement p;
  // 1 for normal, 2 for minimized, 3 for maximized; SetPlacement reads the same values.
  p.showCmd = w->isMinimized() ? 2 : w->isMaximized() ? 3 : 1;
  // Falls back to the current geometry when no normal geometry is recorded.
  QRect g = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
  p.normal = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  return p;
}

void Form::SetPlacement(const WindowPlacement& placement) {
  QWidget* w = Peer().widget;
  const Rect& r = placement.normal;
  // An empty or inverted rectangle such as {0,0,0,100} is skipped, and only the state is applied.
  if (r.right > r.left && r.bottom > r.top) w->setGeometry(r.left, r.top, r.Width(), r.Height());
  if (placement.showCmd == 3) w->setWindowState(Qt::WindowMaximized);
  if (placement.showCmd == 2) w->setWindowState(Qt::WindowMinimized);
  KeepWholeOnScreen(w);
}

Control* Form::ActiveControl() const {
  QWidget* focus = Peer().widget->focusWidget();
  return focus ? qtbridge::ControlOf(focus) : nullptr;
}

// ---- the application's forms ----

void AdoptForm(std::unique_ptr<Form> form) {
  auto& registry = TheRegistry();
  // The first adopted form becomes main, and so does the next adopted one after main is cleared.
  if (registry.main == nullptr) registry.main = form.get();
  registry.owned.push_back(std::move(form));
}

// Returns a copy, so callers may destroy forms while going through it.
std::vector<Form*> Forms() { return TheRegistry().forms; }

Form* FindForm(const std::string& name) {
  for (Form* form : TheRegistry().forms) {
    if (rtl::SameText(form->Name(), name)) return form;
  }
  return nullptr;
}

bool FormExists(const std::string& name) { return FindForm(name) != nullptr; }

Form* ActiveForm() {
  QWidget* active = QApplication::activeWindow();
  return active ? dynamic_cast<Form*>(qtbridge::ControlOf(active)) : nullptr;
}

Form* MainForm() { return TheRegistry().main; }

std::vector<Rect> ScreenAreas() {
  std::vector<Rect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  // The primary screen comes first, then the others in the toolkit's order.
  if (primary != nullptr) areas.push_back(RectOf(primary->availableGeometry()));
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) areas.push_back(RectOf(screen->availableGeometry()));
  }
  return areas;
}

int ScreenWidth() { return ScreenRect().Width(); }
int ScreenHeight() { return ScreenRect().Height(); }

bool ApplicationMinimized() {
  const Form* main = MainForm();
  return main != nullptr && main->Peer().widget->isMinimized();
}

void DestroyForms() {
  auto& owned = TheRegistry().owned;
  while (!owned.empty()) owned.pop_back();
  TheRegistry().main = nullptr;
}

const std::string& ApplicationHint() { return TheRegistry().hint; }

void SetApplicationHint(const std::string& hint) {
  auto& registry = TheRegistry();
  // An unchanged hint, such as from hovering the same item again, fires no callback.
  if (registry.hint == hint) return;
  registry.hint = hint;
  if (registry.onHint) RunGuarded(registry.onHint);
}

void SetOnHint(std::function<void()> onHint) { TheRegistry().onHint = std::move(onHint); }

}  // namespace plat

namespace plat {

void ShowBlocking(Form& form) {
  // Application-modal like ShowModal, but it returns at once, without a nested loop or setting
  // modal_, so Close takes its normal path.
  form.Peer().widget->setWindowModality(Qt::ApplicationModal);
  form.ShowForm();
}

bool InputBlocked(const Form& form) {
  const QWidget* modal = QApplication::activeModalWidget();
  // The form is blocked only when the active modal widget belongs to a different window.
  return modal != nullptr && modal->window() != form.Peer().widget->window();
}

}  // namespace plat
