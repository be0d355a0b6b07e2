// Opening matrix files: names completed with the default directory, the
// "OverWrite" rule for existing output files, the guard that keeps a module
// from writing over a file it is reading, and the outputs of a run put in
// place together.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "matrix/Constu.h"
#include "matrix/MatrixFiles.h"
#include "rtl/ResolvedName.h"
#include "rtl/Exception.h"

namespace {

namespace fs = std::filesystem;

TMatrixFileHooks& Hooks() {
  static TMatrixFileHooks hooks;
  return hooks;
}

// The outputs of the module run going on, if any.
TRunOutputs*& CurrentRun() {
  static TRunOutputs* run = nullptr;
  return run;
}

// Names of the files open for input, one entry per open file.
std::vector<std::string>& OpenInputs() {
  static std::vector<std::string> names;
  return names;
}

// Modal results of the overwrite/append prompt.
constexpr int kPromptOverwrite = 1;
constexpr int kPromptAppend = 6;

bool HasDirectoryPart(const std::string& name) { return name.find('/') != std::string::npos; }

// The name, in the default directory when it has no directory part. The input
// opener stores the normalised directory back into the setting; the output
// opener leaves the setting as it is.
std::string FullName(const std::string& name, bool storeDirectory) {
  if (HasDirectoryPart(name)) return name;
  std::string directory = Hooks().defaultDir ? Hooks().defaultDir() : std::string();
  NormalizeDirectory(directory);
  if (storeDirectory && Hooks().setDefaultDir) Hooks().setDefaultDir(directory);
  return directory + name;
}

// "OverWrite" as one of '?', 'O', 'A', 'F', in either case; anything else asks.
char OverWriteMode() {
  const char mode =
      Hooks().overWrite ? static_cast<char>(std::toupper(static_cast<unsigned char>(Hooks().overWrite()))) : '?';
  return mode == 'O' || mode == 'A' || mode == 'F' ? mode : '?';
}

// The status of a name, a link's own unless `followLink`; nothing when it is
// not there. A status that cannot be read for another reason (an
// input/output error, a folder that may not be searched) is an error, never
// "no such file": E_Morvapc `refusal` with the system's reason.
std::optional<struct stat> StatusOf(const std::string& name, bool followLink, std::string_view refusal) {
  try {
    return rtl::StatusIfThere(name, followLink);
  } catch (const std::system_error& e) {
    throw E_Morvapc(WithSystemReason(std::string(refusal), e.code().message()));
  }
}

// A folder in the place of an output file is refused at once, whatever the
// setting: no permission to write over it could make it a file.
void RefuseFolder(const std::string& fullName, std::string_view refusal, bool followLink) {
  const std::optional<struct stat> status = StatusOf(fullName, followLink, refusal);
  if (status && S_ISDIR(status->st_mode)) {
    throw E_Morvapc(WithSystemReason(std::string(refusal), std::strerror(EISDIR)));
  }
}

// The "OverWrite" rule for an output file: 'O' write it (new or over the old
// one), 'A' append to it, 'F' refused, after telling the hook outputRefused.
// A file written whole only (a picture) is never appended to, and a name that
// a link takes is taken for it, wherever the link leads.
char OutputMode(const std::string& fullName, bool wholeOnly, std::string_view refusal) {
  char mode = OverWriteMode();
  if (mode == 'O' || !StatusOf(fullName, !wholeOnly, refusal)) return 'O';
  if (mode == '?') mode = AskOverwriteAppend(fullName, !wholeOnly);
  if (wholeOnly && mode == 'A') mode = 'F';
  if (mode == 'F' && Hooks().outputRefused) Hooks().outputRefused(fullName);
  return mode;
}

bool IsOpenForInput(const std::string& name) {
  return std::any_of(OpenInputs().begin(), OpenInputs().end(),
                     [&](const std::string& input) { return SameMatrixFile(input, name); });
}

// The path with "." and ".." and the links of its existing part resolved.
fs::path NormalPath(const std::string& name) {
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(name, ec);
  return ec ? fs::path(name).lexically_normal() : resolved;
}

}  // namespace

std::string MatrixFileFullName(const std::string& name) { return FullName(name, false); }

bool SameMatrixFile(const std::string& first, const std::string& second) {
  // A status that cannot be read is an error naming the file, so that a
  // failing disk cannot pass two names of one file for two files.
  const std::optional<struct stat> one = StatusOf(first, true, "Cannot read the status of file " + first);
  const std::optional<struct stat> other = StatusOf(second, true, "Cannot read the status of file " + second);
  if (one && other) return one->st_dev == other->st_dev && one->st_ino == other->st_ino;
  return NormalPath(first) == NormalPath(second);
}

std::string OutputOverInputMessage(std::string_view role, const std::string& fullName) {
  return "Output file for " + std::string(role) + " is a file open for input: " + fullName +
         "\nChoose another output file name.";
}

TMatrixFileHooks InstallMatrixFileHooks(TMatrixFileHooks hooks) { return std::exchange(Hooks(), std::move(hooks)); }

void TInputFileCloser::operator()(rtl::TextReader* f) const {
  std::vector<std::string>& inputs = OpenInputs();
  const auto it = std::find(inputs.begin(), inputs.end(), f->FileName());
  if (it != inputs.end()) inputs.erase(it);
  delete f;
}

char AskOverwriteAppend(const std::string& fullName, bool mayAppend) {
  const int result = Hooks().overwritePrompt ? Hooks().overwritePrompt(fullName, mayAppend) : 0;
  if (result == kPromptOverwrite) return 'O';
  if (result == kPromptAppend) return 'A';
  return 'F';
}

bool OpenInputMatrixFile(TInputMatrixFile& f, const std::string& name, std::string_view role) {
  f.reset();
  const std::string roleText(role);
  if (name.empty()) throw E_Morvapc("Input file name is blank for " + roleText);
  const std::string fullName = FullName(name, true);
  const std::string problem = "Problem in opening input file: " + fullName + " for " + roleText;
  if (!StatusOf(fullName, true, problem)) {
    throw E_Morvapc("Input file (" + fullName + ") does not exist for " + roleText);
  }

  std::error_code ec;
  if (fs::is_directory(fullName, ec)) {
    throw E_Morvapc(WithSystemReason(problem, std::strerror(EISDIR)));
  }
  try {
    auto reader = std::make_unique<rtl::TextReader>(fullName);
    OpenInputs().push_back(fullName);
    f.reset(reader.release());
  } catch (const rtl::EInOutError& error) {
    throw E_Morvapc(WithSystemReason(problem, error.Reason()));
  }
  return true;
}

bool OpenOutputMatrixFile(TOutputMatrixFile& f, const std::string& name, std::string_view role) {
  f.reset();
  const std::string roleText(role);
  if (name.empty()) throw E_Morvapc("Output file name is blank for " + roleText);
  // The setting is kept normalised; normalising a copy all the same keeps a
  // directory without its final separator from merging with the name.
  const std::string fullName = FullName(name, false);
  if (IsOpenForInput(fullName)) throw E_Morvapc(OutputOverInputMessage(roleText, fullName));
  const std::string refusal = "Cannot open output file for " + roleText + ": " + fullName;
  RefuseFolder(fullName, refusal, true);

  const char mode = OutputMode(fullName, false, refusal);
  if (mode == 'F') return false;

  const bool append = mode == 'A';
  // Under "OverWrite" A a file that is not there yet is made as an append
  // is, under the lock that later appends take: two runs that both find no
  // file then keep both results.
  const bool appending = append || OverWriteMode() == 'A';
  try {
    f = std::make_unique<rtl::TextWriter>(fullName,
                                          appending ? rtl::TextWriter::Mode::Append : rtl::TextWriter::Mode::Create);
  } catch (const rtl::EInOutError& error) {
    throw E_Morvapc(WithSystemReason(
        (append ? "Cannot append to output file for " : "Cannot open output file for ") + roleText + ": " + fullName,
        error.Reason()));
  }
  if (CurrentRun() != nullptr) CurrentRun()->Opened(name, fullName);
  return true;
}

bool MayWriteWholeOutputFile(const std::string& fullName) {
  const std::string refusal = "Cannot open output file: " + fullName;
  RefuseFolder(fullName, refusal, false);
  return OutputMode(fullName, true, refusal) == 'O';
}

void CloseOutputMatrixFile(TOutputMatrixFile& f) {
  if (!f) return;
  TOutputMatrixFile closing = std::move(f);
  GuardMatrixWrite([&] {
    if (CurrentRun() != nullptr) {
      CurrentRun()->Add(closing->Complete());
    } else {
      closing->Close();
    }
  });
}

TRunOutputs::TRunOutputs() : previous_(std::exchange(CurrentRun(), this)) {}

TRunOutputs::~TRunOutputs() { CurrentRun() = previous_; }

void TRunOutputs::Opened(std::string name, std::string fullName) {
  opened_.push_back({std::move(name), std::move(fullName)});
}

void TRunOutputs::Add(rtl::AtomicFile file) { pending_.push_back(std::move(file)); }

void TRunOutputs::Commit() {
  std::vector<rtl::AtomicFile> pending = std::move(pending_);
  pending_.clear();
  GuardMatrixWrite([&] { rtl::CommitTogether(pending, outcome_); });
}

std::vector<std::string> TRunOutputs::Unwritten() const {
  std::vector<std::string> unwritten;
  for (const TOpened& output : opened_) {
    if (outcome_.IsUnwritten(output.fullName)) unwritten.push_back(output.name);
  }
  return unwritten;
}

TInputsInUse::TInputsInUse(std::vector<std::string> names) : names_(std::move(names)) {
  OpenInputs().insert(OpenInputs().end(), names_.begin(), names_.end());
}

TInputsInUse::~TInputsInUse() {
  std::vector<std::string>& inputs = OpenInputs();
  for (const std::string& name : names_) {
    const auto it = std::find(inputs.begin(), inputs.end(), name);
    if (it != inputs.end()) inputs.erase(it);
  }
}

std::vector<std::string> TRunOutputs::Damaged() const {
  std::vector<std::string> damaged;
  for (const TOpened& output : opened_) {
    if (outcome_.IsDamaged(output.fullName)) damaged.push_back(output.name);
  }
  return damaged;
}
