// Placeholder: the loaders are being written.
#include "ImageFile.h"
bool LoadImageFile(const std::string&, CStdImage&) { return false; }
bool LoadImageMemory(const uint8_t*, size_t, CStdImage&, const std::string&) { return false; }
bool SaveImageFile(const CStdImage& image, const std::string& path) {
    image.Save(path);
    return true;
}
bool CPaintlibConvert::ConvertBMIHToCStdImage(const uint8_t*, size_t, CStdImage&) { return false; }
