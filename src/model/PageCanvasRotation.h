#pragma once
// The canvas rotation of the page at hand: the print setting, or a thread's
// own while it reads pages apart from the others (pagefile/PageReadValues.h;
// defined in SKTDocument.cpp).
// The generator asks it as well as the reader, so it lives with the model.
class PageCanvasRotation
{
public:
    static int &current();
    // Points this thread's rotation at `slot` (null: the print setting again)
    // and gives the slot it pointed at before.
    static int *exchangeThreadSlot(int *slot);

private:
    // This thread's own rotation, null for the print setting: set by exchangeThreadSlot.
    static thread_local int *s_threadSlot;
};
