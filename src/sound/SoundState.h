#pragma once
// The shared sound state that every screen consults and the settings persist. Touched only by
// the screen-code thread. The objects pointed to belong to the resource caches (borrowed).

class CSoundEffect;
class CMusicModule;

extern bool soundOn;       // effects are played and music may run
extern bool musicOn;       // background music wanted
extern bool musicPlaying;  // music has been started and not stopped since
extern CSoundEffect* clickEffect;  // WAVE 124, the click of every button
extern CMusicModule* menuMusic;    // PTMOD 150, the music of the menu screens
