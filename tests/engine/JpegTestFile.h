#pragma once
// Writes a 24-bit picture as a JPEG file with libjpeg itself (4:2:0, as
// cameras write them), for tests that need views decoded by the JPEG path.
#include <cstdio>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "StdImage.h"

namespace pelorin::test {

inline bool WriteJpegFile(const std::string& path, const CStdImage& picture, int quality = 90) {
    if (picture.IsEmpty() || picture.GetBits() != 24)
        return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(picture.GetWidth());
    cinfo.image_height = JDIMENSION(picture.GetHeight());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(picture.GetWidth()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = picture.Row(cinfo.next_scanline);  // blue, green, red
        for (size_t x = 0; x < picture.GetWidth(); ++x) {
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

}  // namespace pelorin::test
