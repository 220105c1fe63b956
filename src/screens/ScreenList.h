#pragma once
// Adds every screen of the program to the registry, once, in the order the registry creates and
// destroys them. Call before the first frame.
void RegisterScreens();
