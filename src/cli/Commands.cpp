#include "Commands.h"

namespace pelorin::cli {

namespace {
const Command kCommands[] = {
    {"convert", "decode any supported picture and write it as BMP",
     "usage: pelorin-cli convert IN OUT.bmp\n"
     "Loads IN (BMP, TGA, TIFF, JPEG, PICT, PNG, WMF, EMF, PCX, PGM, GIF, PPM, PSD)\n"
     "and saves it as OUT (.bmp or .pgm). Exit 1 with \"Loading failed\" when IN does not load.\n",
     RunConvert},
    {"info", "print a picture's size, depth and palette as JSON",
     "usage: pelorin-cli info IMAGE\n"
     "Prints {\"width\":..,\"height\":..,\"bits\":..,\"palette\":N}.\n"
     "Exit 1 with \"Loading failed\" when IMAGE does not load.\n",
     RunInfo},
};
}  // namespace

std::span<const Command> AllCommands() { return kCommands; }

}  // namespace pelorin::cli
