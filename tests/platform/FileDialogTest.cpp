// The toolkit's open and save dialogs offscreen, driven as the user does: a
// file whose name holds '?' or '*' is picked by a double click in the list,
// by its name typed and Enter, or typed and the dialog's button; a name with
// wildcards that names no file shows the files it matches and keeps the
// dialog open.

#include "QtTestSupport.h"

#include "platform/CommonDialogs.h"
#include "platform/qt/QtServices.h"
#include "tests/support/ArtefactFolder.h"
#include "tests/support/GenerousWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace plat;

// The view of the folder's files that the dialog shows: a list, or the details.
QAbstractItemView& FilesView(QFileDialog& dialog) {
  auto* list = dialog.findChild<QAbstractItemView*>("listView");
  return list->isVisible() ? *list : *dialog.findChild<QAbstractItemView*>("treeView");
}

// The row of the dialog's view that shows `name`, once the folder has been read.
QModelIndex ListedRow(QFileDialog& dialog, const QString& name) {
  QAbstractItemView* list = &FilesView(dialog);
  QModelIndex found;
  const bool listed = QTest::qWaitFor(
      [&] {
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
          const QModelIndex index = list->model()->index(row, 0, root);
          if (index.data().toString() == name) found = index;
        }
        return found.isValid();
      },
      testsupport::kGenerousWaitMs);
  return listed ? found : QModelIndex();
}

QLineEdit& NameBox(QFileDialog& dialog) { return *dialog.findChild<QLineEdit*>("fileNameEdit"); }

// The ways of picking a file by its name.
void DoubleClickInTheList(QFileDialog& dialog, const QString& name) {
  QAbstractItemView* list = &FilesView(dialog);
  const QModelIndex index = ListedRow(dialog, name);
  ASSERT_TRUE(index.isValid()) << name.toStdString() << " is not listed";
  list->scrollTo(index);
  // A click, then the second press that the window system reports as a double click.
  const QPoint at = list->visualRect(index).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void TypeAndEnter(QFileDialog& dialog, const QString& name) {
  NameBox(dialog).setText(name);
  QTest::keyClick(&NameBox(dialog), Qt::Key_Return);
}

void TypeAndPressTheButton(QFileDialog& dialog, const QString& name) {
  NameBox(dialog).setText(name);
  auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
  QPushButton* accept =
      buttons->button(dialog.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
  QTest::mouseClick(accept, Qt::LeftButton);
}

class FileDialogTest : public platform_test::WindowTest {
 protected:
  void SetUp() override {
    folder = testsupport::ArtefactFolder() / "file-dialogs";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {"what?.qmx", "a*b.txt", "other.qmx", "other.txt"})
      std::ofstream((folder / name).string(), std::ios::binary) << "old\r\n";
  }

  // Runs the dialog of `request` with `pick` applied to it once it shows;
  // an overwrite question is answered Yes. Sets `stayed` when the dialog was
  // still open after the pick (it is then cancelled).
  bool Run(FileDialogRequest& request, bool open, const std::function<void(QFileDialog&)>& pick) {
    stayed = false;
    nameAfter.clear();
    QTimer poll;
    bool picked = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* question = qobject_cast<QMessageBox*>(modal)) {
        question->button(QMessageBox::Yes)->click();
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr || picked) return;
      picked = true;
      // Out of the poll, which answers the question the pick may ask meanwhile.
      QTimer::singleShot(0, dialog, [this, dialog, &pick] {
        pick(*dialog);
        QTimer::singleShot(0, dialog, [this, dialog] { LookAfterPick(*dialog); });
      });
    });
    poll.start(5);
    const std::unique_ptr<Dialogs> toolkit = qtbridge::MakeDialogs();
    return open ? toolkit->OpenFile(request) : toolkit->SaveFile(request);
  }

  // What the pick did shows once the events it brought have been handled
  // and the question it may have asked has been answered: a dialog still
  // open is cancelled.
  void LookAfterPick(QFileDialog& dialog) {
    if (QApplication::activeModalWidget() != &dialog) {
      QTimer::singleShot(5, &dialog, [this, &dialog] { LookAfterPick(dialog); });
      return;
    }
    stayed = true;
    nameAfter = NameBox(dialog).text().toStdString();
    dialog.reject();
  }

  fs::path folder;
  bool stayed = false;
  std::string nameAfter;
};

// Open with the file required (a matrix file), save with the overwrite
// question (the listing) and without it (an output file of a module).
struct Mode {
  const char* name;
  bool open;
  FileDialogOptions options;
  const char* filter;
  const char* preset;
};
const Mode kModes[] = {
    {"open", true, ofFileMustExist | ofPathMustExist, "QMX files|*.QMX|All files|*.*", ""},
    {"save asking to write over", false, ofOverwritePrompt, "TXT files|*.TXT|All files|*.*", "*.txt"},
    {"save", false, 0, "QMX files|*.QMX|All files|*.*", ""},
};

struct Way {
  const char* name;
  void (*pick)(QFileDialog&, const QString&);
};
const Way kWays[] = {
    {"double click in the list", DoubleClickInTheList},
    {"typed, Enter", TypeAndEnter},
    {"typed, the dialog's button", TypeAndPressTheButton},
};

TEST_F(FileDialogTest, AFileWhoseNameHoldsWildcardsIsThatFileHoweverItIsPicked) {
  for (const Mode& mode : kModes) {
    for (const Way& way : kWays) {
      // The list shows the files of the filter first chosen: the name of one.
      const std::string name = std::string(mode.filter).rfind("TXT", 0) == 0 ? "a*b.txt" : "what?.qmx";
      SCOPED_TRACE(std::string(mode.name) + ", " + way.name + ": " + name);
      FileDialogRequest request;
      request.title = "Pick";
      request.filter = mode.filter;
      request.defaultExt = std::string(mode.filter).substr(0, 3);
      request.initialDir = folder.string();
      request.fileName = mode.preset;
      request.options = mode.options;
      const bool chosen =
          Run(request, mode.open, [&](QFileDialog& dialog) { way.pick(dialog, QString::fromStdString(name)); });
      EXPECT_TRUE(chosen);
      EXPECT_FALSE(stayed) << "the dialog stayed open with " << nameAfter;
      EXPECT_EQ(request.fileName, (folder / name).string());
    }
  }
}

// A name with wildcards that names nothing shows the files it matches, the
// dialog open and the pattern in its name box to type over; a name without
// them is a file's, to be made by a save.
TEST_F(FileDialogTest, ANameWithWildcardsThatNamesNothingIsAPattern) {
  for (const Mode& mode : kModes) {
    for (const char* typed : {"wh*.qmx", "a?b.txt", "*.TXT"}) {
      SCOPED_TRACE(std::string(mode.name) + ": " + typed);
      FileDialogRequest request;
      request.filter = mode.filter;
      request.initialDir = folder.string();
      request.options = mode.options;
      EXPECT_FALSE(Run(request, mode.open, [typed](QFileDialog& dialog) { TypeAndEnter(dialog, typed); }));
      EXPECT_TRUE(stayed);
      EXPECT_EQ(nameAfter, typed);
    }
  }
  FileDialogRequest request;
  request.filter = "TXT files|*.TXT";
  request.initialDir = folder.string();
  EXPECT_TRUE(Run(request, false, [](QFileDialog& dialog) { TypeAndEnter(dialog, "new.txt"); }));
  EXPECT_EQ(request.fileName, (folder / "new.txt").string());
}

}  // namespace
