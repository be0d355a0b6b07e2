// A window of two text fields for the scripts that paste into fields with
// real keys and the real clipboard: the first holds "Zürich" in UTF-8, the
// second "Zürich" in Windows-1252, both taking any character (mask 'X').
// Each change of either field writes both texts, as they are kept (bytes),
// one a line ("utf8=" and "cp1252=" before them), into the file named on the
// command line, by writing a new file and renaming it, so a reader never
// finds half of it.
// Usage: paste-fields OUT-FILE

#include <cstdio>
#include <string>

#include "controls/base/forms/VirBase.h"
#include "controls/base/forms/VirSF.h"
#include "platform/Form.h"

namespace {

class PasteFieldsForm : public plat::Form {
 public:
  explicit PasteFieldsForm(std::string out) : plat::Form("PasteFields"), out_(std::move(out)) {
    SetCaption("Paste fields");
    SetClientSize(300, 90);
    AddComponent<TVirController>();
    utf8_ = &AddField(10, "Z\xC3\xBCrich");
    cp1252_ = &AddField(50, "Z\xFCrich");
  }

 private:
  TVirSimpleField& AddField(int top, const std::string& text) {
    auto& field = Add<TVirSimpleField>();
    field.SetDataType(sftString);
    field.SetMaxLength(30);
    field.SetBounds(10, top, 280, 26);
    field.SetText(text);
    field.OnChange = [this](EntryFieldModel&) { Save(); };
    return field;
  }

  void Save() const {
    const std::string part = out_ + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr) return;
    const std::string text = "utf8=" + utf8_->GetText() + "\ncp1252=" + cp1252_->GetText() + "\n";
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) == 0 && written) std::rename(part.c_str(), out_.c_str());
  }

  std::string out_;
  TVirSimpleField* utf8_ = nullptr;
  TVirSimpleField* cp1252_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: paste-fields OUT-FILE\n");
    return 2;
  }
  plat::InitApplication(argc, argv);
  plat::CreateForm<PasteFieldsForm>(argv[1]).ShowForm();
  return plat::RunApplication();
}
