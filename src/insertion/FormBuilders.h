#pragma once
// Builders of the holders of web-form pieces (fields, buttons, option
// markers, labels), for the form inserter and the page reader alike. The
// holders are new and inserted nowhere.
#include "model/myTextView.h"

class SKTDocument;

class FormBuilders
{
public:
    static myTextViewPtr createNewTextField(int x, int y, int width, int height);
    static myTextViewPtr createNewParagraph(int x, int y, int width, int height);
    static myTextViewPtr createCheckbox(int x, int y);
    static myTextViewPtr createRadioButton(int x, int y);
    // Takes the next free form tag and group number of `document`, and its
    // submit caption.
    static myTextViewPtr createSubmitButton(const SKTDocument &document, int x, int y, int width, int height);
    static myTextViewPtr createNewTextLabel(int x, int y);
    static myTextViewPtr createNewBotCheckerTextLabel(int x, int y);
};
