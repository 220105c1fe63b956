#pragma once
// Script commands that type as a real keyboard would and stand in for the window's own events,
// through the same application hooks as the window (so the keys are queued on the current
// screen and handled at its next frames):
//
//   type TEXT                      the text (UTF-8, trimmed), as typed characters
//   key NAME                       one key press: backspace, enter, space, escape, p, m, up,
//                                  down, left, right (a printable key also types its character)
//   focus-lost                     the window loses the focus (or is minimised)
class CScriptDriver;

void AddTypingCommands(CScriptDriver& driver);
