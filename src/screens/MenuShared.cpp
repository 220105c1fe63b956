#include "screens/MenuShared.h"

#include "sound/SoundService.h"
#include "sound/SoundState.h"

CBitmapFont* labelFont = nullptr;

void PlayClick()
{
    if (soundOn) PlayEffect(clickEffect, false);
}
