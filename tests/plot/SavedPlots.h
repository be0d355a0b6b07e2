#pragma once
// What qmbrun --plots saved, read back: the files the listing names, and the
// size and resolution a PNG file gives itself.

#include <cstdint>
#include <string>
#include <vector>

#include "EmfReader.h"
#include "rtl/TextFile.h"

namespace savedplots {

// The files named by the listing's "Plot saved: " lines, in order.
inline std::vector<std::string> SavedFiles(const std::string& listing) {
  const std::string key = "Plot saved: ";
  std::vector<std::string> files;
  for (std::size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1)) {
    const std::size_t start = at + key.size();
    files.push_back(listing.substr(start, listing.find_first_of("\r\n", start) - start));
  }
  return files;
}

struct PngFacts {
  bool png = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int dpi = 0;  // from the pHYs chunk; 0 without one
};

inline std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

inline PngFacts ReadPngFacts(const std::string& path) {
  const std::string bytes = rtl::ReadWholeFile(path);
  PngFacts facts;
  if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return facts;
  facts.png = true;
  facts.width = BigEndian(bytes, 16);
  facts.height = BigEndian(bytes, 20);
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = BigEndian(bytes, at);
    if (bytes.compare(at + 4, 4, "pHYs") == 0 && length >= 9 && bytes[at + 16] == 1) {
      facts.dpi = static_cast<int>(BigEndian(bytes, at + 8) * 0.0254 + 0.5);  // pixels per metre
      break;
    }
    at += 12 + length;
  }
  return facts;
}

// Whether the bytes are a whole page file of the kind its name ends with: a
// PNG picture from its signature to its end chunk, a PDF document from its
// header to its end mark, a metafile as long as its header says.
inline bool IsWholePage(const std::string& name, const std::string& bytes) {
  if (name.ends_with(".png")) {
    return bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.ends_with(std::string("IEND\xae\x42\x60\x82"));
  }
  if (name.ends_with(".pdf")) {
    return bytes.starts_with("%PDF-") &&
           bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0) != std::string::npos;
  }
  if (name.ends_with(".emf")) {
    const emf::Metafile metafile = emf::Parse(bytes);
    return metafile.wellFormed && metafile.Header().data.size() >= 88 && metafile.Signature() == 0x464D4520u &&
           metafile.TotalBytes() == bytes.size();
  }
  return false;
}

}  // namespace savedplots
