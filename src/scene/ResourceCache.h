#pragma once
// The resource caches: every picture, font, effect and music is loaded at its first request and
// shared for the rest of the run, whichever screen asked first. The caches own what they hold;
// screens and elements only borrow. Lookup is by id alone (ids are unique across types).
//
// A picture or font whose resource is missing is still cached and returned; it draws nothing.
// Every resource that cannot be loaded is said once on stderr with its file.
// Screen-code thread only; no lock.
#include <cstdint>

class CBitmapFont;
class CMusicModule;
class CSoundEffect;
class CSurface;

CSurface* LoadSurface(int id, const char16_t* type);
// The key colour of a font comes from pixel (0, 4) of its strip.
CBitmapFont* LoadFont(int id, const char16_t* type);
// Effects and music are reference-counted; the cache holds one reference to each.
CSoundEffect* LoadEffect(int id, const char16_t* type);
CMusicModule* LoadMusic(int id, const char16_t* type);
// Deletes the cached picture and drops its record; the next request loads it again.
void ReleaseSurface(int id);
// Empties every cache: pictures, fonts, effects, music.
void ReleaseAllResources();
// Makes the colour of pixel (x, y) the surface's transparent key colour.
void SetColorKeyFromPixel(CSurface* surface, int x, int y);
