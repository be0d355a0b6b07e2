// Waits on an X display for what the scripts that drive the programs with
// real keys and clicks need to know has happened, instead of sleeping for a
// guessed time that a loaded machine outlasts.
//
// Usage: display-sync settle LIMIT-SECONDS
//          Returns once every program with a window on the display has taken
//          in the input and requests sent before and painted what they
//          brought, and the screen has stopped changing (a blinking caret
//          aside). Exits 1, saying what it waited for, when that has not
//          happened within the limit.
//        display-sync bind-keys TEXT
//          Binds each character of TEXT that no key types to a free key, so
//          that a typing tool finds a key for it and does not change the
//          keyboard map while the programs read its key presses.
//
// How a program is seen to have taken in what came: a small window of ours is
// shown over a spot of one of its windows and taken away again. The program's
// windows have no background of their own, so the spot keeps our colour
// until the program handles the expose event that came after everything sent
// before, and paints the spot again.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A change of the screen no wider than this, and no taller than kCaretHeight,
// is a text caret blinking, not something a program drew.
constexpr int kCaretWidth = 3;
constexpr int kCaretHeight = 40;
// The screen must show the same over this long, and over two rounds of
// probes, before it counts as settled: work a program posts to itself or
// starts on a short timer then shows too.
constexpr auto kQuiet = 150ms;
constexpr int kQuietRounds = 2;
// The probe: a square this big, kept this far from the mouse pointer so that
// the program sees no pointer leave or enter.
constexpr int kProbeSize = 2;
constexpr int kPointerMargin = 16;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

struct Display {
  xcb_connection_t* conn = nullptr;
  xcb_screen_t* screen = nullptr;
  xcb_atom_t pidAtom = XCB_NONE;
};

xcb_atom_t Atom(xcb_connection_t* conn, const char* name) {
  auto reply = Own(xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, std::strlen(name), name), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

bool Connect(Display& display) {
  int screenNumber = 0;
  display.conn = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(display.conn) != 0) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "display-sync: cannot connect to the display \"%s\"\n", name != nullptr ? name : "");
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(display.conn));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  display.screen = it.data;
  display.pidAtom = Atom(display.conn, "_NET_WM_PID");
  return true;
}

std::string TextProperty(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t property) {
  auto reply = Own(xcb_get_property_reply(
      conn, xcb_get_property(conn, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
  if (!reply) return "";
  std::string text(static_cast<const char*>(xcb_get_property_value(reply.get())),
                   static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

// How a window is named in a message: its number, title and class.
std::string Describe(xcb_connection_t* conn, xcb_window_t window) {
  return std::to_string(window) + " (title \"" + TextProperty(conn, window, XCB_ATOM_WM_NAME) + "\", class \"" +
         TextProperty(conn, window, XCB_ATOM_WM_CLASS) + "\")";
}

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool Overlaps(const Rect& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
};

// A window shown on the screen, with the program it belongs to (0: unknown).
struct Shown {
  xcb_window_t id = XCB_NONE;
  Rect area;
  std::uint32_t pid = 0;
};

// The shown top-level windows, lowest first.
std::vector<Shown> ShownWindows(const Display& display) {
  std::vector<Shown> shown;
  auto tree = Own(xcb_query_tree_reply(display.conn, xcb_query_tree(display.conn, display.screen->root), nullptr));
  if (!tree) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_window_attributes_cookie_t> attributes;
  std::vector<xcb_get_geometry_cookie_t> geometries;
  std::vector<xcb_get_property_cookie_t> pids;
  for (int i = 0; i < count; ++i) {
    attributes.push_back(xcb_get_window_attributes(display.conn, children[i]));
    geometries.push_back(xcb_get_geometry(display.conn, children[i]));
    pids.push_back(xcb_get_property(display.conn, 0, children[i], display.pidAtom, XCB_ATOM_CARDINAL, 0, 1));
  }
  for (int i = 0; i < count; ++i) {
    auto state = Own(xcb_get_window_attributes_reply(display.conn, attributes[i], nullptr));
    auto geometry = Own(xcb_get_geometry_reply(display.conn, geometries[i], nullptr));
    auto pid = Own(xcb_get_property_reply(display.conn, pids[i], nullptr));
    if (!state || !geometry || state->map_state != XCB_MAP_STATE_VIEWABLE ||
        state->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
      continue;
    Shown window;
    window.id = children[i];
    window.area = {geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                   geometry->height + 2 * geometry->border_width};
    if (pid && xcb_get_property_value_length(pid.get()) == 4)
      window.pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
    shown.push_back(window);
  }
  return shown;
}

std::uint32_t PixelAt(const Display& display, int x, int y) {
  auto image =
      Own(xcb_get_image_reply(display.conn,
                              xcb_get_image(display.conn, XCB_IMAGE_FORMAT_Z_PIXMAP, display.screen->root,
                                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 1, ~0u),
                              nullptr));
  std::uint32_t pixel = 0;
  if (image && xcb_get_image_data_length(image.get()) >= 4) std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
  return pixel & 0xffffffu;
}

bool Viewable(const Display& display, xcb_window_t window) {
  auto state =
      Own(xcb_get_window_attributes_reply(display.conn, xcb_get_window_attributes(display.conn, window), nullptr));
  return state && state->map_state == XCB_MAP_STATE_VIEWABLE;
}

// A spot of the program's window that the program paints itself: one that no
// window above covers, away from the mouse pointer.
struct Probe {
  xcb_window_t target = XCB_NONE;
  int x = 0, y = 0;
  std::uint32_t colour = 0;
};

std::optional<Probe> SpotFor(const std::vector<Shown>& windows, std::size_t index, int pointerX, int pointerY,
                             int screenWidth, int screenHeight) {
  const Rect& area = windows[index].area;
  const int right = area.x + area.width - 1 - kProbeSize, bottom = area.y + area.height - 1 - kProbeSize;
  const int cx = area.x + area.width / 2, cy = area.y + area.height / 2;
  const int candidates[][2] = {{area.x + 1, area.y + 1}, {right, area.y + 1}, {area.x + 1, bottom},
                               {right, bottom},          {cx, area.y + 1},    {cx, bottom},
                               {area.x + 1, cy},         {right, cy},         {cx, cy}};
  for (const auto& c : candidates) {
    const Rect spot{c[0], c[1], kProbeSize, kProbeSize};
    if (spot.x < 0 || spot.y < 0 || spot.x + kProbeSize > screenWidth || spot.y + kProbeSize > screenHeight) continue;
    if (!area.Contains(spot.x, spot.y) || !area.Contains(spot.x + kProbeSize - 1, spot.y + kProbeSize - 1)) continue;
    const Rect nearPointer{pointerX - kPointerMargin, pointerY - kPointerMargin, 2 * kPointerMargin,
                           2 * kPointerMargin};
    if (spot.Overlaps(nearPointer)) continue;
    bool covered = false;
    for (std::size_t above = index + 1; above < windows.size() && !covered; ++above)
      covered = windows[above].area.Overlaps(spot);
    if (!covered) return Probe{windows[index].id, spot.x, spot.y, 0};
  }
  return std::nullopt;
}

// One probe for each program with a window shown: on its topmost window that
// has a free spot.
std::vector<Probe> ChooseProbes(const Display& display, const std::vector<Shown>& windows) {
  auto pointer =
      Own(xcb_query_pointer_reply(display.conn, xcb_query_pointer(display.conn, display.screen->root), nullptr));
  const int pointerX = pointer ? pointer->root_x : -1000, pointerY = pointer ? pointer->root_y : -1000;
  std::map<std::uint32_t, Probe> byProgram;
  for (std::size_t i = windows.size(); i-- > 0;) {
    if (windows[i].pid == 0 || byProgram.count(windows[i].pid) != 0) continue;
    if (auto spot =
            SpotFor(windows, i, pointerX, pointerY, display.screen->width_in_pixels, display.screen->height_in_pixels))
      byProgram[windows[i].pid] = *spot;
  }
  std::vector<Probe> probes;
  for (auto& [pid, probe] : byProgram) probes.push_back(probe);
  return probes;
}

// Covers each spot with a square of ours in the spot's inverted colour, takes
// the squares away, and waits until every program has painted its spot again.
// False when the deadline passed first; the probes not painted are left in
// `probes`.
bool ProbeAll(const Display& display, std::vector<Probe>& probes, Clock::time_point deadline) {
  std::vector<xcb_window_t> squares;
  for (Probe& probe : probes) {
    probe.colour = PixelAt(display, probe.x, probe.y) ^ 0xffffffu;
    const xcb_window_t square = xcb_generate_id(display.conn);
    const std::uint32_t values[] = {probe.colour, 1};
    xcb_create_window(display.conn, XCB_COPY_FROM_PARENT, square, display.screen->root,
                      static_cast<std::int16_t>(probe.x), static_cast<std::int16_t>(probe.y), kProbeSize, kProbeSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(display.conn, square);
    squares.push_back(square);
  }
  for (xcb_window_t square : squares) xcb_destroy_window(display.conn, square);
  xcb_flush(display.conn);
  auto wait = 1ms;
  while (true) {
    // A window the program took away has taken in what came before too; what
    // shows at its spot then need not be the program's.
    std::erase_if(probes, [&](const Probe& probe) {
      return !Viewable(display, probe.target) || PixelAt(display, probe.x, probe.y) != probe.colour;
    });
    if (probes.empty()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(wait);
    wait = std::min<std::chrono::milliseconds>(wait * 2, 50ms);
  }
}

struct Screen {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

Screen Grab(const Display& display) {
  Screen shot;
  shot.width = display.screen->width_in_pixels;
  shot.height = display.screen->height_in_pixels;
  auto image = Own(xcb_get_image_reply(
      display.conn,
      xcb_get_image(display.conn, XCB_IMAGE_FORMAT_Z_PIXMAP, display.screen->root, 0, 0,
                    static_cast<std::uint16_t>(shot.width), static_cast<std::uint16_t>(shot.height), ~0u),
      nullptr));
  if (!image) return shot;
  const auto bytes = static_cast<std::size_t>(xcb_get_image_data_length(image.get()));
  shot.pixels.resize(bytes / sizeof(std::uint32_t));
  std::memcpy(shot.pixels.data(), xcb_get_image_data(image.get()), shot.pixels.size() * sizeof(std::uint32_t));
  return shot;
}

// True when the screens differ by more than a blinking caret.
bool Changed(const Screen& a, const Screen& b) {
  if (a.pixels.size() != b.pixels.size() || a.width != b.width || a.pixels.empty()) return true;
  int left = a.width, right = -1, top = a.height, bottom = -1;
  for (int y = 0; y < a.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width);
    for (int x = 0; x < a.width; ++x) {
      if (((a.pixels[row + x] ^ b.pixels[row + x]) & 0xffffffu) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return false;
  return right - left + 1 > kCaretWidth || bottom - top + 1 > kCaretHeight;
}

std::vector<xcb_window_t> IdsOf(const std::vector<Shown>& windows) {
  std::vector<xcb_window_t> ids;
  for (const Shown& window : windows) ids.push_back(window.id);
  return ids;
}

int Settle(const Display& display, double limitSeconds) {
  const auto start = Clock::now();
  const auto deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limitSeconds));
  Screen last;
  std::vector<xcb_window_t> lastWindows;
  auto changedAt = start;
  int quietRounds = 0;
  while (true) {
    const std::vector<Shown> windows = ShownWindows(display);
    std::vector<Probe> probes = ChooseProbes(display, windows);
    if (!ProbeAll(display, probes, deadline)) {
      std::string names;
      for (const Probe& probe : probes)
        names += (names.empty() ? "" : ", ") + Describe(display.conn, probe.target) + " at " + std::to_string(probe.x) +
                 "," + std::to_string(probe.y);
      std::printf("the programs on the display did not take in what came within %g s: window %s did not paint\n",
                  limitSeconds, names.c_str());
      return 1;
    }
    Screen shot = Grab(display);
    const auto now = Clock::now();
    const std::vector<xcb_window_t> ids = IdsOf(windows);
    if (ids != lastWindows || Changed(shot, last)) {
      changedAt = now;
      quietRounds = 0;
    } else if (++quietRounds >= kQuietRounds && now - changedAt >= kQuiet) {
      return 0;
    }
    if (now >= deadline) {
      std::printf("the display did not stop changing within %g s\n", limitSeconds);
      return 1;
    }
    last = std::move(shot);
    lastWindows = ids;
    std::this_thread::sleep_for(20ms);
  }
}

// The keysym of a character, as a typing tool looks it up in the keyboard
// map: the Latin-1 keysyms are their own characters, the Unicode ones carry
// theirs.
xcb_keysym_t KeysymOf(wchar_t character) {
  const auto code = static_cast<std::uint32_t>(character);
  if ((code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff)) return code;
  return 0x01000000u | code;
}

int BindKeys(const Display& display, const char* text) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::vector<wchar_t> characters(std::strlen(text) + 1);
  const std::size_t count = std::mbstowcs(characters.data(), text, characters.size());
  if (count == static_cast<std::size_t>(-1)) {
    std::fprintf(stderr, "display-sync: not UTF-8 text: %s\n", text);
    return 2;
  }
  const xcb_setup_t* setup = xcb_get_setup(display.conn);
  const int first = setup->min_keycode;
  const int keys = setup->max_keycode - first + 1;
  auto map = Own(xcb_get_keyboard_mapping_reply(
      display.conn, xcb_get_keyboard_mapping(display.conn, setup->min_keycode, static_cast<std::uint8_t>(keys)),
      nullptr));
  if (!map) {
    std::fprintf(stderr, "display-sync: cannot read the keyboard map\n");
    return 1;
  }
  const int perKey = map->keysyms_per_keycode;
  const xcb_keysym_t* mapped = xcb_get_keyboard_mapping_keysyms(map.get());
  std::vector<xcb_keysym_t> syms(mapped, mapped + keys * perKey);
  auto isFree = [&](int key) {
    return std::all_of(syms.begin() + key * perKey, syms.begin() + (key + 1) * perKey,
                       [](xcb_keysym_t sym) { return sym == 0; });
  };
  int freeKey = keys - 1;  // free keys are taken from the top of the map down
  for (std::size_t i = 0; i < count; ++i) {
    const xcb_keysym_t keysym = KeysymOf(characters[i]);
    if (std::find(syms.begin(), syms.end(), keysym) != syms.end()) continue;
    while (freeKey >= 0 && !isFree(freeKey)) --freeKey;
    if (freeKey < 0) {
      std::fprintf(stderr, "display-sync: no free key left for the character %lc\n",
                   static_cast<wint_t>(characters[i]));
      return 1;
    }
    std::fill(syms.begin() + freeKey * perKey, syms.begin() + (freeKey + 1) * perKey, keysym);
    auto check = xcb_change_keyboard_mapping_checked(display.conn, 1, static_cast<xcb_keycode_t>(first + freeKey),
                                                     static_cast<std::uint8_t>(perKey), &syms[freeKey * perKey]);
    if (Own(xcb_request_check(display.conn, check))) {
      std::fprintf(stderr, "display-sync: the display refused a key for the character %lc\n",
                   static_cast<wint_t>(characters[i]));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc != 3 || (command != "settle" && command != "bind-keys")) {
    std::fprintf(stderr, "usage: display-sync settle LIMIT-SECONDS | bind-keys TEXT\n");
    return 2;
  }
  double limit = 0;
  if (command == "settle") {
    char* end = nullptr;
    limit = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != 0 || !(limit > 0)) {
      std::fprintf(stderr, "display-sync: not a number of seconds: %s\n", argv[2]);
      return 2;
    }
  }
  Display display;
  int status = 1;
  if (Connect(display)) status = command == "settle" ? Settle(display, limit) : BindKeys(display, argv[2]);
  xcb_disconnect(display.conn);
  return status;
}
