#include <cstdlib>
#include <filesystem>

#include "matrix/Constu.h"
#include "matrix/MatrixFiles.h"
#include "platform/Form.h"
#include "plot/forms/GraphicsModules.h"
#include "plot/forms/bm2DForm.h"
#include "rtl/Exception.h"
#include "rtl/FileLock.h"
#include "rtl/ResolvedName.h"
#include "shell/PlotWindows.h"
#include "tools/qmbrun/WindowedPart.h"

namespace {

// The plot windows shown now (a closed one may wait to be freed).
std::vector<Tbm2DForm*> PlotWindows() {
  std::vector<Tbm2DForm*> windows;
  for (plat::Form* form : plat::Forms()) {
    if (auto* window = dynamic_cast<Tbm2DForm*>(form); window != nullptr && window->Visible()) {
      windows.push_back(window);
    }
  }
  return windows;
}

TbmPageFile PageFileOf(TPlotFileFormat format) {
  switch (format) {
    case TPlotFileFormat::Png: return TbmPageFile::Png;
    case TPlotFileFormat::Emf: return TbmPageFile::Emf;
    case TPlotFileFormat::Pdf: break;
  }
  return TbmPageFile::Pdf;
}

}  // namespace

const bool kWithWindows = true;

// Plot windows open offscreen unless the caller chose a platform: without a
// display the default one would end the program.
void AddWindowedPart() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::QuietToolkitDiagnostics();
  RegisterGraphicsModules();
  InstallPlotOpeners(PlotWindowOpeners());
}

int OpenPlotWindows() { return static_cast<int>(PlotWindows().size()); }

// The pages of all windows are written beside their files, then put in
// place together: a file that is refused or cannot be written leaves none.
void SavePlotWindows(const std::string& folder, const std::string& stem, TPlotFileFormat format, TPlotFiles& files) {
  const std::vector<Tbm2DForm*> windows = PlotWindows();
  const auto base = [&](std::size_t i) {
    return (std::filesystem::path(folder) / (stem + (i > 0 ? "-window" + std::to_string(i + 1) : std::string())))
        .string();
  };
  files = {};
  for (std::size_t i = 0; i < windows.size(); ++i) {
    for (std::string& page : windows[i]->PageFiles(base(i), PageFileOf(format))) files.pages.push_back(std::move(page));
  }
  // The folder is made where it is missing, its name resolved as every
  // output's is (links judged). Two runs that save in one folder take turns,
  // so the second finds the first one's files and the overwrite rule decides
  // about them.
  const rtl::ResolvedFolder made = rtl::ResolveFolderForWriting(folder, "Cannot make folder " + folder, true);
  const rtl::FolderLock lock(made.folder.Get(), folder, folder, true);
  for (const std::string& page : files.pages) {
    if (!MayWriteWholeOutputFile(page)) throw E_Morvapc("Plot not saved: " + page);
  }
  std::vector<rtl::AtomicFile> written;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    for (rtl::AtomicFile& page : windows[i]->SavePages(base(i), PageFileOf(format))) written.push_back(std::move(page));
  }
  rtl::CommitTogether(written, files.outcome);
}
