/*
 * Hands out one PrintGeometry for the whole process, built on first use.
 */
#include "print/PrintGeometry.h"

PrintGeometry &PrintGeometry::shared()
{
    static PrintGeometry geometry;
    return geometry;
}
