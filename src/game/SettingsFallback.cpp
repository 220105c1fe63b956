// Defaults of the two burst switches for builds without the settings module; its own
// definitions take precedence where it is linked.
#include "screens/Settings.h"

[[gnu::weak]] bool burstBalls = true;
[[gnu::weak]] bool hidingBalls = false;
