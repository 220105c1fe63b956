/*
 * Holds the one definition of the label font pointer, null until assigned.
 */
#include "screens/MenuShared.h"

CBitmapFont* labelFont = nullptr;
