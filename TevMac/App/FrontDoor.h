#pragma once

#include <QString>

namespace tev {

// How this install first came in: through the guided tour or straight onto the page.
enum class FrontDoor { tour, page };
QString rawValue(FrontDoor door);

// The first-run front door: "TevFrontDoorPreview" of the app's defaults when it holds "tour" or
// "page" (exactly); otherwise the page in a unit-test run and the tour in any other. Read afresh
// on every call.
FrontDoor currentFrontDoor();

} // namespace tev
