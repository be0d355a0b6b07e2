// A window of three text fields for the scripts that paste into fields with
// real keys and the real clipboard:
//   utf8    a simple field of at most 10 characters holding "Zürich" in UTF-8;
//   cp1252  a simple field holding "Zürich" in Windows-1252;
//   mask    a picture field of ten 'X' positions holding "Zurich" (its
//           positions are single bytes of Windows-1252).
// The simple fields take any character (mask 'X'). Each change of a field
// writes the three texts, as they are kept (bytes), one a line ("utf8=",
// "cp1252=" and "mask=" before them), into the file named on the command
// line, by writing a new file and renaming it, so a reader never finds half
// of it.
// Usage: paste-fields OUT-FILE

#include <cstdio>
#include <string>

#include "controls/base/forms/VirBase.h"
#include "controls/base/forms/VirPF.h"
#include "controls/base/forms/VirSF.h"
#include "platform/Form.h"

namespace {

// A picture field of the library's international settings. Its constructor
// is kept out of line: built inline, the sanitizer build's compiler reads the
// field's virtual base as lying beyond the object and refuses the build.
class MaskField : public TVirPictureField {
 public:
  [[gnu::noinline]] explicit MaskField(plat::Control& parent)
      : EntryFieldModel(LibraryEntryFieldIntl(), TFieldKind::Picture),
        PictureBaseModel(LibraryEntryFieldIntl(), TFieldKind::Picture),
        TVirPictureField(parent, LibraryEntryFieldIntl()) {}
};

class PasteFieldsForm : public plat::Form {
 public:
  explicit PasteFieldsForm(std::string out) : plat::Form("PasteFields"), out_(std::move(out)) {
    SetCaption("Paste fields");
    SetClientSize(300, 130);
    AddComponent<TVirController>();
    utf8_ = &AddSimpleField(10, 10, "Z\xC3\xBCrich");
    cp1252_ = &AddSimpleField(50, 30, "Z\xFCrich");
    mask_ = &Add<MaskField>();
    mask_->SetPictureMask("XXXXXXXXXX");
    mask_->SetBounds(10, 90, 280, 26);
    mask_->SetValueText("Zurich");
    mask_->OnChange = [this](EntryFieldModel&) { Save(); };
  }

 private:
  TVirSimpleField& AddSimpleField(int top, int maxLength, const std::string& text) {
    auto& field = Add<TVirSimpleField>();
    field.SetDataType(sftString);
    field.SetMaxLength(maxLength);
    field.SetBounds(10, top, 280, 26);
    field.SetText(text);
    field.OnChange = [this](EntryFieldModel&) { Save(); };
    return field;
  }

  void Save() const {
    const std::string part = out_ + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr) return;
    const std::string text =
        "utf8=" + utf8_->GetText() + "\ncp1252=" + cp1252_->GetText() + "\nmask=" + mask_->GetText() + "\n";
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) == 0 && written) std::rename(part.c_str(), out_.c_str());
  }

  std::string out_;
  TVirSimpleField* utf8_ = nullptr;
  TVirSimpleField* cp1252_ = nullptr;
  TVirPictureField* mask_ = nullptr;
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
