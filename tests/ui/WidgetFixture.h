#pragma once
// Shared fixture of the widget tests: the scene fixture's virtual clock and fake application,
// with a logging screen (id 1) current from the start, and an optional sound service on SDL's
// dummy driver with two long effects whose playing channels can be counted.

#include <memory>

#include "scene/SceneFixture.h"
#include "sound/SoundEffect.h"
#include "support/SoundFixtures.h"
#include "platform/audio/Audio.h"
#include "sound/SoundService.h"
#include "ui/Keyboard.h"
#include "ui/TextBox.h"

class WidgetTest : public SceneTest {
protected:
    WidgetTest()
    {
        screen_ = AddScreen(1);
        ScreenRegistry::Push(1);
    }
    ~WidgetTest() override
    {
        CKeyboard::DestroyKeyboard();
        SetInputFocus(nullptr);
    }

    CLogScreen* screen_;
};

// Two effects, long enough to be still playing whenever a test looks.
class CTestSounds {
public:
    CTestSounds()
    {
        resources_.AddEffect(151, soundtest::SineWave(440, 20000, 8000));
        resources_.AddEffect(152, soundtest::SineWave(660, 20000, 8000));
        OpenSound();
        click = new CSoundEffect(151, u"WAVE");
        error = new CSoundEffect(152, u"WAVE");
        click->AddRef();
        error->AddRef();
    }
    ~CTestSounds()
    {
        click->Release(true);
        error->Release(true);
        CloseSound();
    }
    CTestSounds(const CTestSounds&) = delete;
    CTestSounds& operator=(const CTestSounds&) = delete;

    bool Ready() const { return SoundIsOpen() && click->Sample() && error->Sample(); }
    // Channels playing this effect.
    static int Playing(const CSoundEffect* effect)
    {
        return audio::Current().EffectsPlaying(effect->Sample());
    }

    CSoundEffect* click;
    CSoundEffect* error;

private:
    soundtest::CAudioDriver driver_{"dummy"};
    soundtest::CTempResources resources_;
};
