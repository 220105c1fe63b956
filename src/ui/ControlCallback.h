#pragma once
// How a control reports to its owner: a plain function given the current screen and the control
// that changed.
class CScreen;
class CVisual;

using ControlCallback = void (*)(CScreen* screen, CVisual* control);
