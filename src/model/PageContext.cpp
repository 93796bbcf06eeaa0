#include "model/PageContext.h"

namespace {
PageContext *g_current = nullptr;
}

PageContext::~PageContext()
{
    if (g_current == this)
        g_current = nullptr;
}

PageContext *PageContext::current()
{
    return g_current;
}

void PageContext::setCurrent(PageContext *context)
{
    g_current = context;
}

PageContextScope::PageContextScope(PageContext *context) : m_previous(PageContext::current())
{
    PageContext::setCurrent(context);
}

PageContextScope::~PageContextScope()
{
    PageContext::setCurrent(m_previous);
}
