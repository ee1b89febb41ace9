#pragma once

#include <QImage>

namespace tev::testing {

// Every theme of the library (and the Default in both halves) as a labelled tile with
// its ink, accent and brand colours, for a person to look over.
QImage renderThemeContactSheet();

} // namespace tev::testing
