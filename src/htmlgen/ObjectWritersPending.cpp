// Passes whose writer is not in the tree yet write nothing, so the driver
// links while the writers are being built. A pass disappears from here as
// soon as its writer's header exists (see htmlgen/ObjectWriters.h).
#include "htmlgen/ObjectWriters.h"

#if !__has_include("htmlgen/SlideshowWriter.h")
void writeSlideshowPass(GeneratorRun &) {}
#endif
#if !__has_include("htmlgen/GalleryWriter.h")
void populateGalleryImageDimensions(GeneratorRun &) {}
void writeGalleryPass(GeneratorRun &) {}
#endif
#if !__has_include("htmlgen/TableWriter.h")
void populateTableNumbers(GeneratorRun &) {}
void writeTablePass(GeneratorRun &) {}
#endif
#if !__has_include("htmlgen/SnippetWriter.h")
void writeSnippetPass(GeneratorRun &) {}
#endif
#if !__has_include("htmlgen/LineWriter.h")
void writeLinePass(GeneratorRun &) {}
#endif
#if !__has_include("htmlgen/ImageWriter.h")
void writeImagePass(GeneratorRun &) {}
#endif
#if !__has_include("htmlgen/TextBoxWriter.h")
void writeTextBoxPass(GeneratorRun &) {}
#endif
