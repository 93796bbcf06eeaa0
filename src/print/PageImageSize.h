#pragma once
// The size a page is drawn at when it leaves the program as a picture or a
// PDF page: the printed book and the page export both draw at it.
#include <QSize>

class SKTDocument;

class PageImageSize
{
public:
    // Larger pictures are not drawn (four bytes a pixel).
    static constexpr double kMaxImagePixels = 100.0e6;

    // The export size in points.
    static QSize pageImageSize(const SKTDocument &document);
    // The export size without the whole canvas of the editions that export
    // it whole: the page's own fixed size, else the part in use.
    static QSize usedPartSize(const SKTDocument &document);
};
