// Code page 437, the usual OEM page of FAT short names: bytes 0x80 to 0xFF as UTF-16.
#pragma once

#include <cstdint>

namespace velmora {

inline char16_t Cp437ToUtf16(std::uint8_t byte) {
  static constexpr char16_t kHigh[129] =
      u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
      u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
  return byte < 0x80 ? static_cast<char16_t>(byte) : kHigh[byte - 0x80];
}

}  // namespace velmora
