#pragma once
// Small page fixtures for the object writer tests.
#include "htmlgen/WriterSupport.h"
#include "model/SKTGraphic.h"

#include <gtest/gtest.h>

namespace writertest {

// A context for `graphics` (index 0 front-most); next image names count up
// from image500.
inline WriterContext contextFor(const SKTGraphicList &graphics, bool publish = false)
{
    WriterContext c;
    c.pageName = QStringLiteral("page1");
    c.mainTemplateName = QStringLiteral("maintemplate");
    c.publish = publish;
    c.graphics = graphics;
    auto counter = std::make_shared<int>(500);
    c.nextImageName = [counter]() { return QStringLiteral("image%1").arg((*counter)++); };
    return c;
}

} // namespace writertest

#define EXPECT_CONTAINS(haystack, needle) \
    EXPECT_TRUE(QString(haystack).contains(QString(needle))) << "missing: " << qPrintable(QString(needle)) << "\nin: " << qPrintable(QString(haystack))
#define EXPECT_NOT_CONTAINS(haystack, needle) \
    EXPECT_FALSE(QString(haystack).contains(QString(needle))) << "unexpected: " << qPrintable(QString(needle)) << "\nin: " << qPrintable(QString(haystack))
