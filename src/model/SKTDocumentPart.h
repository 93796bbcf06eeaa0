#pragma once
// Work of a higher layer that keeps state with one page (its page file's
// reads and saves, its generator): the page owns it, knowing only this base.
// A layer asks `document.part<T>()`; T is made on first use with the page
// and lives as long as the page does.
class SKTDocumentPart
{
public:
    virtual ~SKTDocumentPart() = default;
};
