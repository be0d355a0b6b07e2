#pragma once
// Tooltips that show a text as it is: a file's whole name, say, which may
// hold the '|' that splits a hint or look like markup. Implemented in platform/qt/.

#include <string>

#include "platform/Control.h"

namespace plat {

// Shows `text` as the control's tooltip, beside its hint.
void SetPlainToolTip(Control& control, const std::string& text);

}  // namespace plat
