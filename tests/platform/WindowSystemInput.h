#pragma once
// Keys and clicks as the window system brings them to a form, through the
// toolkit's own test events: a short cut (Alt with a button's mnemonic) acts,
// and a click gives the focus to what it lands on before that sees it, as the
// user's keys and clicks do.

#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/Control.h"
#include "platform/qt/Peer.h"

namespace platform_test {

// A key pressed and released on the window of `control` (the focused control takes it).
inline void KeyOnWindow(plat::Control& control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(control.Peer().widget->window()->windowHandle(), key, modifiers);
}

// A click of the left button in the middle of the control.
inline void ClickOnWindow(plat::Control& control) {
  QWidget* widget = control.Peer().widget;
  QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                    widget->mapTo(widget->window(), widget->rect().center()));
}

// The ways a user presses a dialog's OK button (captioned "&OK", the default
// button) while the focus is on another control: Enter, the keypad's Enter,
// Alt+O and a click on it.
struct WayOfPressingOk {
  const char* name;
  std::function<void(plat::Control& ok)> press;
};

inline std::vector<WayOfPressingOk> WaysOfPressingOk() {
  return {
      {"Enter", [](plat::Control& ok) { KeyOnWindow(ok, Qt::Key_Return); }},
      {"keypad Enter", [](plat::Control& ok) { KeyOnWindow(ok, Qt::Key_Enter, Qt::KeypadModifier); }},
      {"Alt+O", [](plat::Control& ok) { KeyOnWindow(ok, Qt::Key_O, Qt::AltModifier); }},
      {"click", [](plat::Control& ok) { ClickOnWindow(ok); }},
  };
}

}  // namespace platform_test
