#pragma once
// How the game reads the bytes of a server's answer: as UTF-8 when they are valid UTF-8, else one
// UTF-16 unit per byte of the same value. Either way a zero byte reads as "0", so the text stays
// NUL-free and a field behind the zero is still found.
#include <string>

#include "core/WString.h"

CWString DecodeResponseBytes(std::string bytes);
