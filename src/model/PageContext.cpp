#include "model/PageContext.h"

PageContext *PageContext::s_current = nullptr;

PageContext::~PageContext()
{
    if (s_current == this)
        s_current = nullptr;
}

PageContext *PageContext::current()
{
    return s_current;
}

void PageContext::setCurrent(PageContext *context)
{
    s_current = context;
}

PageContextScope::PageContextScope(PageContext *context) : m_previous(PageContext::current())
{
    PageContext::setCurrent(context);
}

PageContextScope::~PageContextScope()
{
    PageContext::setCurrent(m_previous);
}
