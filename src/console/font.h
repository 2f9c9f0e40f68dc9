#pragma once

namespace torva {

// 8x16 glyph rows (bit 7 is the leftmost pixel) for each character code,
// taken as Latin-1; generated at build time from the VGA console font.
extern const unsigned char kFontGlyphs[256][16];

}  // namespace torva
