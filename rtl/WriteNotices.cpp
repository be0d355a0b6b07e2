#include "rtl/WriteNotices.h"

#include <iostream>
#include <utility>

namespace rtl {
namespace {

WriteNoticeHook& Hook() {
  static WriteNoticeHook hook;
  return hook;
}

}  // namespace

WriteNoticeHook InstallWriteNoticeHook(WriteNoticeHook hook) { return std::exchange(Hook(), std::move(hook)); }

void TellWriteNotice(const std::string& text) noexcept {
  try {
    if (Hook()) {
      Hook()(text);
    } else {
      std::cerr << text << '\n';
    }
  } catch (...) {  // a notice that cannot be shown must not stop the write path
  }
}

}  // namespace rtl
