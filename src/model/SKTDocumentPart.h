#pragma once
// State a higher layer keeps with one page, known to the model only by this
// base: the page owns it, so a page made later at the same address starts
// afresh. The layer that edits pages (insertion/) gives a page its part on
// the thread that edits it, when it first opens an edit step there; pool
// threads read, draw and save pages but never edit them. Work that keeps no
// state (saving, picture files, thumbnails) is a plain object made where it
// is used, and what it remembers between saves is plain page state.
#include <cstddef>

class SKTDocumentPart
{
public:
    // One slot per part a page can hold.
    enum class Slot : std::size_t { InsertionSteps, TableEditSteps, Count };

    virtual ~SKTDocumentPart() = default;
};
