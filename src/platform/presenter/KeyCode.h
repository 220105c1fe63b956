#pragma once
// The key codes the window hands on. Printable keys are their lower-case ASCII character, the
// control keys their ASCII control code; the arrows have codes above the character range. The
// SDL window's own codes are these (it checks), so the headless runs and tests speak the same.
#include <cstdint>

namespace key {
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kReturn = 13;
constexpr uint32_t kEscape = 27;
constexpr uint32_t kSpace = 32;
constexpr uint32_t kM = 'm';
constexpr uint32_t kP = 'p';
constexpr uint32_t kRight = 0x4000004F;
constexpr uint32_t kLeft = 0x40000050;
constexpr uint32_t kDown = 0x40000051;
constexpr uint32_t kUp = 0x40000052;
}  // namespace key
