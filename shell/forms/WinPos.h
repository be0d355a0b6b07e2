#pragma once
// Window placements kept in section "WinPos" of "morva.ini" under each
// window's name: restored when a window is made and saved when it closes.

#include <string_view>

#include "platform/Form.h"

// Applies the placement saved under the name; a missing or unusable one
// (its right edge not right of its left) changes nothing. The window keeps
// whole within the screen that shows it: a placement saved on a larger or
// another screen moves it, and shortens it when it is taller than the screen.
void RestoreWindowPos(plat::Form& form, std::string_view windowName);
// Saves the window's placement under the name. A main window shown normally
// while the application is minimised is saved as minimised.
void SaveWindowPos(plat::Form& form, std::string_view windowName);
