#pragma once
// Script commands that type as a real keyboard would, through the same application hooks as
// the window (so the keys are queued on the current screen and handled at its next frames):
//
//   type TEXT                      the text (UTF-8, trimmed), as typed characters
//   key backspace|enter|space      one key press
class CScriptDriver;

void AddTypingCommands(CScriptDriver& driver);
