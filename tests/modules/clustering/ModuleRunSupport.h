/*
 * Gives each module test a fresh artefact folder named after its suite and test, with helpers to
 * write and read files there. Run works the way the batch runner does: the module describes its
 * parameter table, the defaults are loaded, keyword arguments override them, and then the run
 * routine is called. The recorded services hold the listing lines and warnings of the latest run
 * only. ExpectRefused checks the message of a thrown E_Morvapc. A derived fixture passes its
 * module's describe procedure to the constructor.
 */
#pragma once
// Runs a module as the batch runner does, its parameters set by keyword, in a
// folder of the test's own, with the listing and the message boxes recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "rtl/TextFile.h"
#include "shell/Modules.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ArtefactFolder.h"

namespace moduletest {

// A parameter's value: a file name, text or choice item; a number; a check.
using Value = std::variant<std::string, double, bool>;
using Args = std::map<std::string, Value>;

class ModuleRunTest : public ::testing::Test {
 protected:
  explicit ModuleRunTest(TDescribeProc describe) : describe_(describe) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = testsupport::FreshArtefactFolder(std::filesystem::path("modules") /
                                               (std::string(info->test_suite_name()) + "." + info->name()));
  }
  // Describes the module once more only to reach its release hook, which is called if it is set.
  ~ModuleRunTest() override {
    TModuleRec module;
    describe_(module);
    if (module.release) module.release();
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  std::string Write(const std::string& name, const std::string& text) const {
    rtl::TextWriter f(Path(name));
    f.Write(text);
    f.Close();
    return Path(name);
  }

  std::string ReadFile(const std::string& name) const { return rtl::ReadWholeFile(Path(name)); }

  // Runs with the table's defaults but for args; file names are taken as
  // written.
  void Run(const Args& args) {
    TModuleRec module;
    describe_(module);
    TWorkingParams params;
    params.LoadParameters(module);
    for (const auto& [keyword, value] : args) {
      const auto p = std::find_if(params.Params().begin(), params.Params().end(),
                                  [&](const TParamRec& r) { return r.keyword == keyword; });
      // An unknown keyword fails the test and returns from Run before the run routine is called.
      ASSERT_NE(p, params.Params().end()) << keyword;
      Set(*p, value);
    }
    // Cleared here so that Listed and the warnings reflect only this run.
    services.lines.clear();
    services.warnings.clear();
    CallRunRoutine(module, params.Params());
  }

  void ExpectRefused(const Args& args, const std::string& message) {
    try {
      Run(args);
      ADD_FAILURE() << "no refusal: " << message;
    } catch (const E_Morvapc& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }

  bool Listed(const std::string& line) const {
    return std::find(services.lines.begin(), services.lines.end(), line) != services.lines.end();
  }

  shelltest::TempSettings settings;
  shelltest::RecordedServices services;

 private:
  // The variant alternative must match the parameter's type: a number for ptReal or ptInteger, a
  // bool for ptCheck, and text otherwise. A mismatch makes std::get throw std::bad_variant_access.
  static void Set(TParamRec& p, const Value& value) {
    switch (p.type) {
      case ptInFile:
      case ptOutFile: p.fileName = std::get<std::string>(value); break;
      case ptText: p.text = std::get<std::string>(value); break;
      case ptChoice: {
        const auto at = std::find(p.items.begin(), p.items.end(), std::get<std::string>(value));
        ASSERT_NE(at, p.items.end()) << std::get<std::string>(value);
        // The index counts from 0, so choosing "b" of the items {"a", "b"} sets 1.
        p.index = static_cast<std::int32_t>(at - p.items.begin());
        break;
      }
      case ptReal: p.real = std::get<double>(value); break;
      // Truncates toward zero, so 3.9 becomes 3.
      case ptInteger: p.integer = static_cast<std::int32_t>(std::get<double>(value)); break;
      case ptCheck: p.check = std::get<bool>(value); break;
    }
  }

  TDescribeProc describe_;
  std::filesystem::path folder_;
};

}  // namespace moduletest
