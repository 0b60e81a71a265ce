#pragma once
// The sixteen colours of the VGA's text modes, as its palette holds them:
// what the terminal sends in 24-bit colour and the page paints.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quorbit::pc {

// 0xRRGGBB of each PC colour, 0-15.
inline constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// 0xRRGGBB of PC colour k (0-15; the bits above are not looked at).
constexpr std::uint32_t VgaRgb(int pcColor) { return kVgaPalette[static_cast<std::size_t>(pcColor & 15)]; }

}  // namespace quorbit::pc
