#pragma once

namespace tev::CommonPasswordLists {

// Line-feed separated, lower-case ASCII: a short list of the most common passwords and a
// longer one of entries of 8 or more characters in ascending byte order.
const char* shortList();
const char* longList();

} // namespace tev::CommonPasswordLists
