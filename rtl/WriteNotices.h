#pragma once
// What the write path tells the user besides its errors: a temporary file it
// could not remove, a file that a stopped run left damaged. Each program
// installs where the notices go (the listing and a warning, standard error);
// without a hook they go to standard error.

#include <functional>
#include <string>

namespace rtl {

using WriteNoticeHook = std::function<void(const std::string& text)>;

// Replaces the installed hook and returns the previous one.
WriteNoticeHook InstallWriteNoticeHook(WriteNoticeHook hook);

// Tells the installed hook; what the hook raises goes no further, so that
// the write path may tell from anywhere, its clean-up included.
void TellWriteNotice(const std::string& text) noexcept;

}  // namespace rtl
