#pragma once
// CScreenHolder: makes a screen a single object. Constructing the holder allocates the screen and
// adds it to the registry; destroying it takes the screen off the list again. The registry's
// DestroyAll deletes the screen at program end; a program that ends otherwise (the close button)
// only leaves its screens (LeaveAll) and does not destroy them, as the frame loop may have been
// stopped anywhere.
#include "scene/ScreenRegistry.h"

template <typename TScreen>
class CScreenHolder {
public:
    CScreenHolder() : screen_(new TScreen) { ScreenRegistry::AddScreen(screen_); }
    ~CScreenHolder() { ScreenRegistry::RemoveScreen(screen_); }
    CScreenHolder(const CScreenHolder&) = delete;
    CScreenHolder& operator=(const CScreenHolder&) = delete;

    TScreen* Get() const { return screen_; }

private:
    TScreen* screen_;
};
