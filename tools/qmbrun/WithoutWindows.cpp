/*
 * Without windows, no plot window exists: the count is zero and saving writes nothing.
 */
#include "tools/qmbrun/WindowedPart.h"

const bool kWithWindows = false;

void AddWindowedPart() {}

int OpenPlotWindows() { return 0; }

void SavePlotWindows(const std::string&, const std::string&, TPlotFileFormat, TPlotFiles&) {}
