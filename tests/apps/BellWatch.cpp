// Notes the bells rung on an X display, for the scripts that check that a
// program refuses something with a beep (and that it does not beep when it
// takes it).
//
// Usage: bell-watch watch FILE
//          Writes one line into FILE for every bell rung on the display from
//          now on: "bell" for a program's, "mark" for one rung by
//          `bell-watch mark`. FILE exists, empty, once the watch has begun.
//          Runs until it is ended.
//        bell-watch mark
//          Rings a silent bell that the watch notes as "mark". The display
//          delivers bells in the order it took them in, so once the mark is
//          noted, every bell a program rang before is noted above it.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kMarkName = "MORVA_TEST_BELL_MARK";

Display* OpenDisplay(int* xkbEvent) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bell-watch: no display to open (DISPLAY is %s)\n",
                 std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "not set");
    return nullptr;
  }
  int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, xkbEvent, &error, &major, &minor)) {
    std::fprintf(stderr, "bell-watch: the display has no keyboard extension, which reports bells\n");
    XCloseDisplay(display);
    return nullptr;
  }
  return display;
}

int Watch(const char* path) {
  int xkbEvent = 0;
  Display* display = OpenDisplay(&xkbEvent);
  if (display == nullptr) return 1;
  XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  const Atom mark = XInternAtom(display, kMarkName, False);
  XSync(display, False);
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    std::fprintf(stderr, "bell-watch: cannot write %s\n", path);
    return 1;
  }
  std::fflush(file);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != xkbEvent) continue;
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    if (xkb.any.xkb_type != XkbBellNotify) continue;
    std::fputs(xkb.bell.name == mark ? "mark\n" : "bell\n", file);
    std::fflush(file);
  }
}

int Mark() {
  int xkbEvent = 0;
  Display* display = OpenDisplay(&xkbEvent);
  if (display == nullptr) return 1;
  XkbBell(display, None, -100, XInternAtom(display, kMarkName, False));
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "watch") == 0) return Watch(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "mark") == 0) return Mark();
  std::fprintf(stderr, "usage: bell-watch watch FILE | bell-watch mark\n");
  return 2;
}
