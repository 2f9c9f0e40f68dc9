// Build-time converter: reads a PSF1 console font (already unzipped) with a
// Unicode table and writes a C++ source holding one 8x16 glyph for each
// character code 0..255, taken as Latin-1 and looked up through the font's
// Unicode table, so the program carries its font and needs no font file.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: psf2cpp FONT.psf OUT.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> psf((std::istreambuf_iterator<char>(in)), {});
    if (psf.size() < 4 || psf[0] != 0x36 || psf[1] != 0x04) {
        std::cerr << "psf2cpp: " << argv[1] << " is not a PSF1 font\n";
        return 1;
    }
    const int mode = psf[2];
    const int height = psf[3];
    const int count = (mode & 1) ? 512 : 256;
    if (height != 16 || !(mode & 2)) {
        std::cerr << "psf2cpp: need an 8x16 font with a Unicode table\n";
        return 1;
    }
    const size_t tableStart = 4 + size_t(count) * height;
    if (psf.size() < tableStart) {
        std::cerr << "psf2cpp: font file is truncated\n";
        return 1;
    }
    // Unicode table: per glyph, 16-bit little-endian code points ending in
    // 0xFFFF; 0xFFFE starts combining sequences, which are skipped.
    std::map<unsigned, int> glyphOf;
    size_t p = tableStart;
    for (int g = 0; g < count && p + 1 < psf.size(); ++g) {
        bool inSequence = false;
        while (p + 1 < psf.size()) {
            unsigned u = psf[p] | (psf[p + 1] << 8);
            p += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) { inSequence = true; continue; }
            if (!inSequence && !glyphOf.count(u)) glyphOf[u] = g;
        }
    }
    const int fallback = glyphOf.count('?') ? glyphOf['?'] : 0;
    const int blank = glyphOf.count(' ') ? glyphOf[' '] : 0;
    std::ofstream out(argv[2]);
    out << "// Generated from the console font at build time; do not edit.\n"
        << "#include \"console/font.h\"\n\nnamespace torva {\n"
        << "const unsigned char kFontGlyphs[256][16] = {\n";
    for (unsigned c = 0; c < 256; ++c) {
        int g;
        if (glyphOf.count(c)) g = glyphOf[c];
        else if (c < 32 || (c >= 127 && c < 160)) g = blank;  // control codes
        else g = fallback;
        out << "    {";
        for (int r = 0; r < 16; ++r) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02x", psf[4 + size_t(g) * 16 + r]);
            out << buf << (r < 15 ? "," : "");
        }
        out << "},\n";
    }
    out << "};\n\n}  // namespace torva\n";
    return 0;
}
