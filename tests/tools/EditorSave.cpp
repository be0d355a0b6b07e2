// The data editor's save, as the fault walk runs it: opens the matrix file
// named by the first argument in the editor's model, types the second
// argument into the first value cell and saves the file over itself. Exit
// status 0 when it was saved, the text of every warning it showed on
// standard error; otherwise the error box's text goes there and the status
// is 1.

#include <cstdio>
#include <exception>

#include "dataeditor/MveditModel.h"
#include "platform/Service.h"
#include "platform/record/ScriptedUi.h"
#include "rtl/StopSignals.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: editor_save FILE.QMX VALUE\n");
    return 2;
  }
  rtl::HandleStopSignals();
  plat::ScriptedMessageBox boxes;
  const plat::ScopedService<plat::MessageBoxes> installed{boxes};
  try {
    TMveditModel model;
    model.LoadFile(argv[1]);
    model.Grid.SetCell(1, 1, argv[2]);
    model.MatrixChanged = true;
    if (model.SaveFileCommand()) {
      for (const plat::ScriptedMessageBox::Shown& box : boxes.Boxes()) std::fprintf(stderr, "%s\n", box.text.c_str());
      return 0;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "%s\n", boxes.LastText().c_str());
  return 1;
}
