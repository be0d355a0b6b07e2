// The common file, font and colour dialogs, and the clipboard, over the toolkit.

#include "platform/qt/Peer.h"
#include "platform/qt/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace plat::qtbridge {

// A pattern that matches without regard to case in any file dialog: "*.QMX" becomes "*.[qQ][mM][xX]".
namespace {

QString CaseFreePattern(const std::string& pattern) {
  QString out;
  for (QChar c : ToQt(pattern)) {
    if (c.isLetter() && c.toLower() != c.toUpper()) {
      out += QString("[%1%2]").arg(c.toLower()).arg(c.toUpper());
    } else {
      out += c;
    }
  }
  return out == "*.*" ? QString("*") : out;
}

// A file dialog that takes a name with wildcards ("*.txt", which a program
// may open it with) as a pattern to show the folder's files that match it, as
// the platform's file dialogs do, never as the name of a file to open or make.
// A name that names an existing file (or folder) is that one, whatever
// letters it holds: "what?.qmx" picked in the list, or typed, is taken.
class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* parent, const QString& title, const std::string& filter)
      : QFileDialog(parent, title), entries_(ParseFilter(filter)) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    ShowFilters();
  }

  void accept() override {
    const QStringList chosen = selectedFiles();
    const QFileInfo name(chosen.isEmpty() ? QString() : chosen.front());
    if (!IsFilePattern(FromQt(name.absoluteFilePath()))) {
      QFileDialog::accept();
      return;
    }
    setDirectory(name.absolutePath());
    ShowMatching(FromQt(name.fileName()));
  }

 private:
  void ShowFilters() {
    QStringList filters;
    for (const auto& entry : entries_) {
      QStringList patterns;
      for (const auto& p : entry.patterns) patterns << CaseFreePattern(p);
      filters << ToQt(entry.description) + " (" + patterns.join(' ') + ")";
    }
    setNameFilters(filters);
  }

  // Selects the filter that holds the pattern, or one of the pattern alone
  // put first, and leaves the pattern in the name box, selected, to type over.
  void ShowMatching(const std::string& pattern) {
    auto holds = [&pattern](const FilterEntry& entry) {
      return std::any_of(entry.patterns.begin(), entry.patterns.end(), [&pattern](const std::string& p) {
        return QString::compare(ToQt(p), ToQt(pattern), Qt::CaseInsensitive) == 0;
      });
    };
    auto found = std::find_if(entries_.begin(), entries_.end(), holds);
    if (found == entries_.end()) {
      entries_.insert(entries_.begin(), FilterEntry{pattern, {pattern}});
      ShowFilters();
      found = entries_.begin();
    }
    selectNameFilter(nameFilters().at(static_cast<qsizetype>(found - entries_.begin())));
    // The name box with the focus (Enter pressed in it) takes no selectFile,
    // and a save dialog puts the filter's own pattern in it: the pattern typed goes back.
    selectFile(ToQt(pattern));
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) {
      edit->setText(ToQt(pattern));
      edit->selectAll();
    }
  }

  std::vector<FilterEntry> entries_;
};

// The font as the font dialog should open on it, the one drawn for it: a
// name the platform serves from another family (a substitute such as
// "Courier New") as that family, and the style asked for by the family's own
// name for it ("Book", "Regular"...). The dialog would otherwise find neither
// and open on its first family in that family's first style.
QFont DialogFont(const Font& font) {
  QFont f = ToQFont(font);
  if (!QFontDatabase::families().contains(f.family())) f.setFamily(QFontInfo(f).family());
  QString best;
  int bestDistance = 0;
  for (const QString& style : QFontDatabase::styles(f.family())) {
    const QFont candidate = QFontDatabase::font(f.family(), style, f.pointSize());
    if (candidate.style() != f.style()) continue;  // upright, italic or oblique as asked
    // Of those, the one whose weight is nearest (plain or bold, not light or semi-bold).
    const int distance = std::abs(candidate.weight() - f.weight());
    if (best.isEmpty() || distance < bestDistance) {
      best = style;
      bestDistance = distance;
    }
  }
  if (!best.isEmpty()) f.setStyleName(best);
  return f;
}

class QtDialogs : public Dialogs {
 public:
  bool OpenFile(FileDialogRequest& request) override { return RunFileDialog(request, true); }
  bool SaveFile(FileDialogRequest& request) override { return RunFileDialog(request, false); }

  bool ChooseFont(Font& font, FontDialogOptions options) override {
    QFontDialog::FontDialogOptions shown;
    // The toolkit's own dialog: a desktop's native one may not keep to fixed-pitch fonts.
    if (options & fdFixedPitchOnly) shown |= QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog;
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, DialogFont(font), QApplication::activeWindow(), QString(), shown);
    if (ok) font = FromQFont(chosen, font.color);
    return ok;
  }

  bool ChooseColor(Color& color) override {
    QColor chosen = QColorDialog::getColor(ToQColor(color), QApplication::activeWindow());
    if (!chosen.isValid()) return false;
    color = FromQColor(chosen);
    return true;
  }

  bool Print(PrintRequest& request) override { return RunPrintDialog(request); }
  bool PrinterSetup() override { return RunPrinterSetupDialog(); }

 private:
  // The preset name shows in the name box, a pattern ("*.txt") as well.
  static bool RunFileDialog(FileDialogRequest& request, bool open) {
    FileDialog dialog(QApplication::activeWindow(), ToQt(request.title), request.filter);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && (request.options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!open && !(request.options & ofOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(ToQt(request.defaultExt));
    QFileInfo preset(ToQt(request.fileName));
    QString dir = request.initialDir.empty() ? preset.absolutePath() : ToQt(request.initialDir);
    dialog.setDirectory(dir);
    if (!request.fileName.empty()) dialog.selectFile(preset.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    request.fileName = FromQt(dialog.selectedFiles().front());
    return true;
  }
};

class QtClipboard : public Clipboard {
 public:
  void Set(const ClipboardContent& content) override {
    auto* data = new QMimeData();
    if (content.text) data->setText(ToQt(*content.text));
    if (content.bitmap) {
      const RasterImage& b = *content.bitmap;
      QImage image(b.width, b.height, QImage::Format_ARGB32);
      for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) image.setPixel(x, y, b.pixels[static_cast<std::size_t>(y * b.width + x)]);
      }
      data->setImageData(image);
    }
    if (content.metafile) {
      QByteArray bytes(reinterpret_cast<const char*>(content.metafile->data()),
                       static_cast<qsizetype>(content.metafile->size()));
      data->setData("image/x-emf", bytes);
    }
    QApplication::clipboard()->setMimeData(data);
  }
  bool HasText() override { return QApplication::clipboard()->mimeData()->hasText(); }
  std::string GetText() override { return FromQt(QApplication::clipboard()->text()); }
};

}  // namespace

std::unique_ptr<Dialogs> MakeDialogs() { return std::make_unique<QtDialogs>(); }
std::unique_ptr<Clipboard> MakeClipboard() { return std::make_unique<QtClipboard>(); }

}  // namespace plat::qtbridge
