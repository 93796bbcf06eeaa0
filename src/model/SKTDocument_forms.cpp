// The page's web-form tags, and the copying of option label texts onto
// their buttons after a page read.
#include "model/SKTDocument.h"

#include "model/myTextView.h"

#include <QHash>

#include <algorithm>

int SKTDocument::findNextFormTag() const
{
    bool any = false;
    int highest = 0;
    for (const SKTGraphicPtr &g : graphics()) {
        if (!graphicIsOfKind(*g, SKTScriptKind::TextAreas) || g->textType() != QLatin1String("Text"))
            continue;
        // The first tag found seeds the maximum, so a page whose tags are all negative is
        // recognised below and gets 1; tags 0 and 4 give 5.
        highest = any ? std::max(highest, g->formTag()) : g->formTag();
        any = true;
    }
    if (!any || highest < 0)
        return 1;
    return highest + 1;
}

// Both the form tag and the option tag must match; other text labels are left alone even when they
// share the pair.
void SKTDocument::updateFormOption2(const myTextViewPtr &label)
{
    if (!label)
        return;
    const QString text = label->textView().string();
    for (const myTextViewPtr &k : textViewArray()) {
        if (!k || k == label || k->formType() == QLatin1String("textLabel"))
            continue;
        if (k->formTag() == label->formTag() && k->formOptionTag() == label->formOptionTag())
            k->textView().setString(text);
    }
}

// Does for the whole page what updateFormOption2 does for one label, but skips labels whose option
// tag is 0 or less. When two labels share a pair of tags, the later one in the array wins, since
// it overwrites the text set by the earlier.
void SKTDocument::syncAllOptionForms()
{
    // One pass to find each option's buttons, so a large form stays linear.
    QHash<QPair<int, int>, QList<myTextView *>> buttons;
    for (const myTextViewPtr &k : textViewArray()) {
        if (k && k->formType() != QLatin1String("textLabel"))
            buttons[qMakePair(k->formTag(), k->formOptionTag())].append(k.get());
    }
    for (const myTextViewPtr &h : textViewArray()) {
        if (!h || h->formType() != QLatin1String("textLabel") || h->formOptionTag() <= 0)
            continue;
        const QString text = h->textView().string();
        for (myTextView *k : buttons.value(qMakePair(h->formTag(), h->formOptionTag())))
            k->textView().setString(text);
    }
}
