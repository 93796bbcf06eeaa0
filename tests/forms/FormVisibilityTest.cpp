// Form fields are seen: every graphic a form inserter makes is opaque on
// the canvas and on the published page.
#include "FormTestSupport.h"

using formtest::FormPage;

TEST(FormVisibility, EveryInsertedFormGraphicIsOpaque)
{
    FormPage page;
    page.addEveryField();
    ASSERT_FALSE(page.doc.graphics().isEmpty());
    for (const SKTGraphicPtr &g : page.doc.graphics())
        EXPECT_DOUBLE_EQ(g->opacity(), 1.0) << g->formType().toStdString() << " " << g->formTag();
    const QString published = page.generate(true);
    EXPECT_FALSE(published.contains(QStringLiteral("opacity:0.000000"))) << published.left(3000).toStdString();
}
