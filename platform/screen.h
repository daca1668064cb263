#pragma once

namespace platform {

// Twips (1/1440 inch) per screen pixel; 15 when there is no screen.
int twipsPerPixelX();
int twipsPerPixelY();

}  // namespace platform
