#include "sound/SoundState.h"

// The settings' defaults until they are loaded.
bool soundOn = true;
bool musicOn = true;
bool musicPlaying = false;
CSoundEffect* clickEffect = nullptr;
CMusicModule* menuMusic = nullptr;
