#pragma once
// Reads back what a PDF page draws, for tests: every image with the matrix it
// is drawn with and its decoded samples. Enough PDF for the files Qt and the
// picture writer make (objects, Flate streams with PNG predictors, the
// q/Q/cm/Do operators of a content stream).
#include <string>
#include <vector>

struct PdfMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // This matrix applied after m (PDF "cm": the new CTM is m x CTM).
    PdfMatrix After(const PdfMatrix& m) const;
    void Apply(double x, double y, double& ox, double& oy) const;
};

struct PdfImageDraw {
    PdfMatrix ctm;  // maps the unit square to page points (origin bottom-left)
    int width = 0, height = 0;
    int bitsPerComponent = 0;
    std::string colourSpace;             // "DeviceRGB", "DeviceGray", ...
    std::string filter;                  // "FlateDecode", "DCTDecode", "" ...
    std::vector<unsigned char> samples;  // decoded (Flate only), rows top first

    // Bounding box of the drawn image in points, y measured from the page's TOP.
    double Left() const;
    double Right() const;
    double Top(double pageHeight) const;
    double Bottom(double pageHeight) const;
    bool FirstRowOnTop() const;
};

struct PdfPage {
    double width = 0, height = 0;  // MediaBox, points
    std::vector<PdfImageDraw> images;
};

// The first page of the file; false with a reason when it cannot be read.
bool ReadPdfFirstPage(const std::string& path, PdfPage& page, std::string& error);
