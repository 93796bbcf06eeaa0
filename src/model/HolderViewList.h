#pragma once
// The holder records a stored page is read into, in the order the page
// holds them. Text and image holders are model records (also the cells and
// pictures of grids); the line, grid, gallery and slideshow holders belong
// to the reader (pagefile/).
#include <QList>
#include <memory>
#include <variant>

class myTextView;
class TransformView;
class LineView;
class TableGridView;
class GalleryGridView;
class OuterSlideShow;

using myTextViewPtr = std::shared_ptr<myTextView>;
using TransformViewPtr = std::shared_ptr<TransformView>;
using LineViewPtr = std::shared_ptr<LineView>;
using TableGridViewPtr = std::shared_ptr<TableGridView>;
using GalleryGridViewPtr = std::shared_ptr<GalleryGridView>;
using OuterSlideShowPtr = std::shared_ptr<OuterSlideShow>;

using HolderView = std::variant<myTextViewPtr, TransformViewPtr, LineViewPtr, TableGridViewPtr,
                                GalleryGridViewPtr, OuterSlideShowPtr>;
using HolderViewList = QList<HolderView>;
