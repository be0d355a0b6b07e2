// The analysis program's exit, as the fault walk runs it: with the folder
// named by the argument as its settings folder (XDG_CONFIG_HOME), the program
// starts offscreen on the morva.ini there, opens the listing and the batch
// window, puts the compiled-in configuration back (Options > Restore
// defaults), shows another page of modules and ends through File > Exit,
// which writes the settings file. Exit status 0 when the program ended
// without a message box; otherwise each box's text goes to standard error and
// the status is 1.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Form.h"
#include "platform/Service.h"
#include "platform/record/ManualClock.h"
#include "platform/record/ScriptedUi.h"
#include "rtl/StopSignals.h"
#include "shell/forms/Morva.h"
#include "shell/forms/StartUp.h"

namespace {

// Clicks a menu item of the main window; false when it has none of that caption.
bool Choose(TMORVAF& main, const char* caption) {
  auto* item = main.Menu().Find(caption);
  if (item == nullptr) return false;
  item->Click();
  plat::ProcessMessages();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: settings_exit CONFIG-FOLDER\n");
    return 2;
  }
  const std::string folder = std::filesystem::absolute(argv[1]).string();
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  int qtArgc = 1;
  plat::InitApplication(qtArgc, argv);
  rtl::HandleStopSignals();
  plat::ScriptedMessageBox boxes;
  const plat::ScopedService<plat::MessageBoxes> installed{boxes};

  plat::ManualClock clock(1500);
  TMORVAF* main = nullptr;
  {
    const plat::ScopedService<plat::Clock> onClock{clock};
    main = &StartMorvapc();
  }
  plat::ProcessMessages();
  bool chosen =
      Choose(*main, "&View listing...") && Choose(*main, "Run batch file...") && Choose(*main, "Restore defaults");
  main->Notebook().SetPageIndex(2);
  chosen = chosen && Choose(*main, "e&Xit");
  const bool ended = plat::FindForm("morvaF") == nullptr || !main->Visible();
  plat::DestroyForms();

  for (const auto& box : boxes.Boxes()) std::fprintf(stderr, "%s\n", box.text.c_str());
  if (!chosen) std::fprintf(stderr, "a menu item is missing\n");
  if (!ended) std::fprintf(stderr, "the main window stayed\n");
  return chosen && ended && boxes.Boxes().empty() ? 0 : 1;
}
