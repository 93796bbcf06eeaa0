/*
 * Gives PageContext its virtual destructor out of line, in one translation unit.
 */
#include "model/PageContext.h"

PageContext::~PageContext() = default;
