#pragma once

namespace tev {

// A catalogue key with the comment that tells translators where it is shown; the shape
// QT_TRANSLATE_NOOP3 produces, so lupdate picks up both.
struct ThemeCatalogText {
    const char* source;
    const char* comment;
};

} // namespace tev
