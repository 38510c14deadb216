#pragma once
// One decoder per format family. Each decodes from memory into the container
// directly: 1-bit or 8-bit with the file's palette (an 8-bit picture using 16
// colours gets a 16-entry palette, a grey picture a grey palette), or 24-bit;
// row 0 at the top; the first frame of a multi-frame file. Each returns false
// and leaves image untouched when the data are not valid for it, promise more
// than they hold, or exceed the container's memory budget
// (CStdImage::kMemoryBudgetBytes). None throws.
#include <cstddef>
#include <cstdint>

#include "SparsePicture.h"
#include "StdImage.h"

namespace pelorin::decode {

bool DecodeBmp(const uint8_t* data, size_t size, CStdImage& image);
// reuse (optional): a picture whose pixel block the decoding takes over when
// it has the decoded picture's size at 24 bits, so a series of files of one
// size writes into memory already in use instead of fresh pages the system
// must clear first. It is emptied either way.
bool DecodeJpeg(const uint8_t* data, size_t size, CStdImage& image, CStdImage* reuse = nullptr);
// A 24-bit JPEG decoded keeping only the pixels planner chooses (out's bands);
// any other JPEG, or a declined plan, decoded whole into out.whole. False, as
// DecodeJpeg, for data that are not a valid JPEG.
bool DecodeJpegSparse(const uint8_t* data, size_t size, const SparsePlanner& planner,
                      SparsePicture& out, SparsePicture* reuse = nullptr);
bool DecodePng(const uint8_t* data, size_t size, CStdImage& image);
bool DecodeTiff(const uint8_t* data, size_t size, CStdImage& image);
bool DecodeGif(const uint8_t* data, size_t size, CStdImage& image);
bool DecodePsd(const uint8_t* data, size_t size, CStdImage& image);
bool DecodeTga(const uint8_t* data, size_t size, CStdImage& image);
bool DecodeEmf(const uint8_t* data, size_t size, CStdImage& image);
// PCX, PNM (PBM/PGM/PPM), PICT and WMF through GraphicsMagick.
bool DecodeWithMagick(const uint8_t* data, size_t size, const char* magick, CStdImage& image);

// The size each decoder would give the picture, read from the header with the
// decoder's own parsing and limits, without decoding the pixels. False where
// the decoder would already refuse the header; true does not promise that the
// pixel data that follow are sound.
bool ReadBmpSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
bool ReadJpegSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
bool ReadPngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
bool ReadTiffSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
bool ReadGifSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
bool ReadPsdSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
bool ReadTgaSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
bool ReadEmfSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
bool ReadSizeWithMagick(const uint8_t* data, size_t size, const char* magick, uint32_t& width,
                        uint32_t& height);

// Content checks used to pick a decoder (TGA has no signature: a plausible
// header, and the TRUEVISION-XFILE footer where present).
bool LooksLikeTga(const uint8_t* data, size_t size);
bool LooksLikePict(const uint8_t* data, size_t size);

}  // namespace pelorin::decode
