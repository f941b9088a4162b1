// Writes the flash image a HEX file gives under a family, followed by the 63 pad bytes, as the
// firmware should receive it: the reference the end-to-end tests compare the simulator's record with.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "core/intel_hex_loader.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: expected_image FILE.hex FAMILY OUT.bin\n";
        return 2;
    }
    flintwise::FlashImage image;
    std::int32_t highest = 0;
    try {
        flintwise::load_intel_hex_file(
            argv[1], std::atoi(argv[2]), flintwise::LoadTarget{image, highest},
            flintwise::ConversionErrorStyle::linux_program,
            [](const std::string& w) { std::cerr << w << "\n"; std::exit(1); });
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    image.insert(image.end(), 63, 0xFF);
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    std::cout << image.size() - 63 << "\n";
    return out ? 0 : 1;
}
