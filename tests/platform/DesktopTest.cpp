/*
 * Checks desktop services through the Qt platform layer: pointer position, help pages handed to a
 * desktop opener, F1 help contexts, clipboard text encoding and printing to PDF when no printer
 * exists. FakeOpener puts a shell script named xdg-open first on PATH; the script writes the
 * address it received to a file and exits with a chosen code, and Opened waits until every
 * QProcess under the application has ended before reading that file. The fixture's boxes record
 * message boxes and its dialogs answer and record file requests, so a test reads what the user
 * would have seen. Each FakeOpener and PDF path includes the process id, keeping concurrent runs
 * apart.
 */
#include "QtTestSupport.h"

#include "platform/Clipboard.h"
#include "platform/Desktop.h"
#include "platform/Printer.h"
#include "platform/StdControls.h"
#include "platform/qt/QtServices.h"
#include "rtl/ScopeGuard.h"
#include "rtl/TextFile.h"
#include "tests/support/GenerousWait.h"
#include "tests/support/ArtefactFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace plat;
using platform_test::WindowTest;

// Adds nothing to WindowTest; the tests use its window setup and its scripted boxes and dialogs.
class DesktopTest : public WindowTest {};

TEST_F(DesktopTest, ThePointerIsReadWhereItWasPut) {
  SetCursorPos({123, 45});
  EXPECT_EQ(CursorPos().x, 123);
  EXPECT_EQ(CursorPos().y, 45);
  EXPECT_GT(ScreenRect().Width(), 0);
  EXPECT_GT(ScreenRect().Height(), 0);
}

// Handles events until every opener the desktop started has ended.
void WaitForOpeners() {
  // findChildren searches recursively, so this finds any opener process parented anywhere under
  // qApp.
  const auto running = [] {
    for (const QProcess* process : qApp->findChildren<QProcess*>()) {
      if (process->state() != QProcess::NotRunning) return true;
    }
    return false;
  };
  // The deadline keeps an opener that never ends from hanging the test; each wait lasts at most 50
  // ms, so the loop rechecks both conditions often and lets process-finished events be delivered.
  const auto deadline = std::chrono::steady_clock::now() + testsupport::kGenerousWait;
  while (running() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
}

// A help page in a folder of the test's own, and a desktop opener on the
// PATH that notes what it was asked to open and ends with `openerExit` (3 when
// no program opens the page).
class FakeOpener {
 public:
  // Clears leftovers from an earlier run, writes the page the help should lead to, and prepends
  // bin to PATH so the fake xdg-open is found before any real one; an unset PATH is saved as
  // empty.
  explicit FakeOpener(const std::string& name)
      : folder_(testsupport::ArtefactFolder() / "platform" / (name + "-" + std::to_string(::getpid()))),
        oldPath_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "bin");
    std::ofstream(folder_ / "morva.html") << "<html></html>";
    ::setenv("PATH", ((folder_ / "bin").string() + ":" + oldPath_).c_str(), 1);
  }
  // Puts back the saved PATH so later tests run the system opener.
  ~FakeOpener() { ::setenv("PATH", oldPath_.c_str(), 1); }
  // Copying is refused so that only one object restores PATH.
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  // No .hlp file is written; the tests expect ShowHelp given this name to open morva.html beside
  // it.
  std::string HelpFile() const { return (folder_ / "morva.hlp").string(); }
  std::string Page() const { return (folder_ / "morva.html").string(); }
  // The script writes its first argument without a newline; owner_all makes it executable, and
  // removing `opened` means a case where no opener runs reads as empty.
  void ExitWith(int openerExit) {
    const std::filesystem::path opener = folder_ / "bin" / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (folder_ / "opened").string() << "'\nexit "
                          << openerExit << "\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    std::filesystem::remove(folder_ / "opened");
  }
  // What the opener was asked to open since ExitWith, once every opener ended.
  std::string Opened() const {
    WaitForOpeners();
    input::Flush();
    // If no opener ran, the file is absent and getline leaves `asked` empty.
    std::ifstream opened(folder_ / "opened");
    std::string asked;
    std::getline(opened, asked);
    return asked;
  }

 private:
  std::filesystem::path folder_;
  std::string oldPath_;
};

// Exit code 3 must produce exactly one box naming the page; exit 0 must produce none. Both cases
// expect the anchor #context-12 from HelpCommand::Context with 12.
TEST_F(DesktopTest, HelpSaysWhereItsPageIsWhenNoWebBrowserShowsIt) {
  FakeOpener opener("help");
  struct Case {
    const char* name;
    int openerExit;
    bool told;
  };
  for (const Case& c : {Case{"NoWebBrowser", 3, true}, Case{"ABrowserShowsIt", 0, false}}) {
    SCOPED_TRACE(c.name);
    opener.ExitWith(c.openerExit);
    // Without clearing, the second case would still see the first case's box.
    boxes.Clear();

    ShowHelp(opener.HelpFile(), HelpCommand::Context, 12);
    EXPECT_EQ(opener.Opened(), "file://" + opener.Page() + "#context-12");
    if (c.told) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.LastText(), "Unable to show the help in a web browser.\nThe help page is " + opener.Page());
    } else {
      EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    }
  }
}

// F1 opens the application's help at the context of the focused control, or
// of the nearest of its parents that has one; without any, it opens nothing.
TEST_F(DesktopTest, F1OpensTheHelpOfTheFocusedControlOrOfTheWindowAroundIt) {
  FakeOpener opener("f1");
  const std::string oldHelpFile = ApplicationHelpFile();
  // ScopeExit restores the help file even when an assertion leaves the test early.
  const rtl::ScopeExit restoreHelpFile([&oldHelpFile] { SetApplicationHelpFile(oldHelpFile); });
  SetApplicationHelpFile(opener.HelpFile());

  Form& form = CreateForm<Form>("HelpF");
  form.SetBounds(50, 50, 300, 200);
  Panel& panel = form.Add<Panel>();
  panel.SetBounds(0, 0, 300, 100);
  Edit& plain = panel.Add<Edit>();
  plain.SetBounds(10, 10, 100, 24);
  Edit& ownContext = panel.Add<Edit>();
  ownContext.SetBounds(120, 10, 100, 24);
  ownContext.SetHelpContext(507);
  form.ShowForm();

  struct Case {
    const char* name;
    int formContext;
    int panelContext;
    Edit* focused;
    std::string opened;  // the anchor, or nothing
  };
  // With the panel at 0, `plain` falls through to the form's 139; a panel context of 22 is nearer
  // and wins; with both at 0 no opener runs and Opened gives "".
  const Case cases[] = {
      {"the control's own context", 139, 0, &ownContext, "#context-507"},
      {"the window's, through a parent without one", 139, 0, &plain, "#context-139"},
      {"the nearest parent's", 139, 22, &plain, "#context-22"},
      {"none: nothing opens", 0, 0, &plain, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.SetHelpContext(c.formContext);
    panel.SetHelpContext(c.panelContext);
    c.focused->SetFocus();
    // Lets the focus change take effect before F1 is sent to the control.
    input::Flush();
    // Rewrites the script and deletes `opened`, so each case reads only its own request.
    opener.ExitWith(0);
    input::PressKey(*c.focused, vk::F1);
    EXPECT_EQ(opener.Opened(), c.opened.empty() ? "" : "file://" + opener.Page() + c.opened);
  }
  // Exit code 0 in every case, so no message box may appear.
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

// Text goes on the clipboard as the system keeps it and comes off in UTF-8,
// every letter whole, whichever program put it there.
TEST_F(DesktopTest, ClipboardTextKeepsEveryLetter) {
  // The first text is not valid UTF-8 and must come back converted as Windows-1252; the second is
  // valid UTF-8 and must come back unchanged; the third is put on the clipboard through Qt
  // directly, as another program would.
  ClipboardContent content;
  content.text =
      "Gr\xF6\xDF"
      "e \x80 5\r\n";
  content.metafile = std::vector<std::uint8_t>{1, 0, 0, 0};
  TheClipboard().Set(content);
  EXPECT_TRUE(TheClipboard().HasText());
  EXPECT_EQ(TheClipboard().GetText(),
            "Gr\xC3\xB6\xC3\x9F"
            "e \xE2\x82\xAC 5\r\n")
      << "Windows-1252 text";
  content.text =
      "\xC5\x82\xC3\xB3"
      "d\xC5\xBA \xCE\xB1 \xF0\x9F\x8C\xBF";
  TheClipboard().Set(content);
  EXPECT_EQ(TheClipboard().GetText(), *content.text) << "UTF-8 text";
  QApplication::clipboard()->setText(
      QString::fromUtf8("\xC5\x82\xC3\xB3"
                        "d\xC5\xBA"));
  EXPECT_EQ(TheClipboard().GetText(),
            "\xC5\x82\xC3\xB3"
            "d\xC5\xBA")
      << "another program's text";
}

// Skipped where a real printer exists. Landscape must report width greater than height in both
// millimetres and device units.
TEST_F(DesktopTest, WithoutAPrinterTheDocumentGoesToThePdfFileTheUserNames) {
  Printer& printer = ThePrinter();
  if (!printer.PrintsToFile()) GTEST_SKIP() << "this machine has a printer";
  const std::string pdf =
      testsupport::ArtefactFolder().string() + "/platform/printed-" + std::to_string(::getpid()) + ".pdf";
  std::filesystem::create_directories(std::filesystem::path(pdf).parent_path());
  std::filesystem::remove(pdf);

  printer.SetOrientation(Orientation::Landscape);
  EXPECT_GT(printer.PageWidthMM(), printer.PageHeightMM());
  EXPECT_GT(printer.PageWidth(), printer.PageHeight());
  printer.SetOrientation(Orientation::Portrait);
  EXPECT_LT(printer.PageWidthMM(), printer.PageHeightMM());

  // With no answer scripted, the file chooser is declined, so BeginDoc fails and no file is made.
  EXPECT_FALSE(printer.BeginDoc("saved plot"));  // the user declines to name the file
  EXPECT_FALSE(printer.Printing());
  EXPECT_FALSE(std::filesystem::exists(pdf));

  dialogs.AnswerFile(pdf);
  ASSERT_TRUE(printer.BeginDoc("saved plot"));
  Canvas& page = printer.PageCanvas();
  EXPECT_EQ(page.DpiX(), printer.DpiX());
  page.Line(0, 0, printer.PageWidth() / 2, printer.PageHeight() / 2);
  page.TextOut(100, 100, "Morvapc");
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  // Two requests: the declined one and the answered one; the second must propose pdf as the
  // extension.
  ASSERT_EQ(dialogs.FileRequests().size(), 2u);
  EXPECT_EQ(dialogs.FileRequests()[1].request.defaultExt, "pdf");
  std::ifstream in(pdf, std::ios::binary);
  std::string head(4, '\0');
  in.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  in.close();
  std::filesystem::remove(pdf);
}

// Printing to a PDF file: the file named in the print dialog is the one the
// document goes to, without a second file chooser.
TEST_F(DesktopTest, ThePrintDialogsFileIsTheOnlyOneAskedFor) {
  // A fresh printer from MakePrinter, so earlier state on ThePrinter does not carry over.
  const std::unique_ptr<Printer> printer = qtbridge::MakePrinter();
  if (!printer->PrintsToFile()) GTEST_SKIP() << "this machine has a printer";
  const std::string pdf =
      testsupport::ArtefactFolder().string() + "/platform/dialog-" + std::to_string(::getpid()) + ".pdf";
  std::filesystem::create_directories(std::filesystem::path(pdf).parent_path());
  std::filesystem::remove(pdf);
  // The user types the file's name into the dialog and confirms it.
  QTimer::singleShot(0, [&pdf] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>("filename");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(pdf));
    dialog->accept();
  });
  PrintRequest request;
  ASSERT_TRUE(qtbridge::RunPrintDialog(request));
  ASSERT_TRUE(printer->BeginDoc("saved plot"));
  printer->PageCanvas().Line(0, 0, printer->PageWidth() / 2, printer->PageHeight() / 2);
  printer->EndDoc();
  EXPECT_TRUE(dialogs.FileRequests().empty()) << "a second file chooser";
  EXPECT_EQ(rtl::ReadWholeFile(pdf).substr(0, 4), "%PDF");

  // A document begun without the dialog asks for its file again.
  EXPECT_FALSE(printer->BeginDoc("saved plot"));
  EXPECT_EQ(dialogs.FileRequests().size(), 1u);
  std::filesystem::remove(pdf);
}

}  // namespace
