/*
 * Turns each slideshow into layout rules, button CSS, a jQuery script and HTML, collected in one
 * SlideshowPassTexts. The number n ends the strip, slide and button names as well as the script's
 * functions and variables, which lets several slideshows share one page. Values are normalised in
 * the model before they are printed: the template name, and each slide's image name, type and
 * link. The slides go to ctx.imageViewArray last, so the image pass receives them with the names
 * the HTML already refers to.
 */
#include "htmlgen/SlideshowWriter.h"

#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"

#include <type_traits>

TransformViewList slidesOf(const SKTSlideshow &slideshow)
{
    // The lambda is generic on purpose: a branch of "if constexpr" is discarded only when its
    // condition depends on a template parameter. In this plain function both branches would have
    // to compile for the one type that imageArray() returns.
    return [](const auto &s) -> TransformViewList {
        const auto &a = s.imageArray();
        // decltype(a) is a const reference, so it must be decayed before it can compare equal to
        // QVariant.
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, QVariant>)
            return SKTTable::imageListFromValue(a);
        else
            return TransformViewList(a.begin(), a.end());
    }(slideshow);
}

SlideshowPassTexts writeSlideshows(const SKTGraphicList &slideshows, WriterContext &ctx)
{
    SlideshowPassTexts out;
    const NullText nt = ctx.nullText();
    eachFromTheTop<SKTSlideshow>(slideshows, [&](const std::shared_ptr<SKTSlideshow> &show, int n) {
        SKTSlideshow &s = *show;
        // Slide frames come from the slideshow's own layout, drawn or not.
        s.grabTransformViewBounds();
        // Taken after the layout call above. The records edited in the HTML loop are the same ones
        // appended to the image pass at the end.
        const TransformViewList slides = slidesOf(s);

        const QRectF b = s.bounds();
        // The casts drop the fraction: a left edge of 10.9 is written as 10px.
        const int left = int(b.x()), top = int(b.y()), width = int(b.width()), height = int(b.height());
        const int z = ctx.zIndexOf(s);
        // The template name without the page file's extension, as every
        // other rule writes it, so a read page writes the same name again.
        QString templateName = WriterText::withoutPathExtension(s.templateName());
        // A slideshow without a template name of its own falls back to the page's main one.
        if (templateName.isEmpty())
            templateName = ctx.mainTemplateName;
        // Stored before the rule is built, because the rule prints s.templateName(). Entries such
        // as groupNumber or templateName are not CSS properties; browsers skip them, and they
        // carry the model's settings along in the page.
        s.setTemplateName(templateName);

        // Rule and strip.
        HtmlFormat::append(out.slideshowRules,
                           u"\n.slideshow%d{position:absolute;left:%dpx;top:%dpx;z-index:%d;width:%dpx;height:%dpx;"
                           u"border:0px solid 000;overflow:hidden;margin:0 auto;fixed:%d;groupNumber:%d;autoStart:%d;"
                           u"templateName:%@;manualLayerIndex:%d;sectionNumber:%d;sectionRowSpot:%d;sectionColumnSpot:%d;"
                           u"carouselArrowFlag:%d;carouselArrowColor:%@;carouselIndicatorFlag:%d;carouselIndicatorColor:%@;"
                           u"carouselAutoPlayFlag:%d;carouselSpeed:%d;carouselArrowStyle:%@;}\n\n",
                           {n, left, top, z, width, height, s.moveLock(), s.groupNumber(), s.slideShowAutomaticFlag(),
                            WriterText::ruleValue(s.templateName()), s.manualLayerIndex(), s.sectionNumber(),
                            s.sectionRowSpot(), s.sectionColumnSpot(), s.carouselArrowFlag(),
                            WriterText::ruleValue(s.carouselArrowColor()), s.carouselIndicatorFlag(),
                            WriterText::ruleValue(s.carouselIndicatorColor()), s.carouselAutoPlayFlag(), s.carouselSpeed(),
                            WriterText::ruleValue(s.carouselStyle())},
                           nt);
        // Hidden overflow removes the scroll bars but still lets a script set scrollLeft, which is
        // what the previous and next functions animate.
        HtmlFormat::append(out.slideshowRules,
                           u"#slideshow_all%d{width:%dpx;height:%dpx;position:absolute;overflow: hidden;margin: 0 auto;}\n"
                           u".slide%d{width: %dpx;float: left;}\n\n",
                           {n, width, height, n, width}, nt);

        // Buttons.
        HtmlFormat::append(out.slideshowButtonRules,
                           u"\n #previousButton%d, #nextButton%d{\n padding:0px;\n vertical-align:middle;\n "
                           u"opacity:0.60;filter:alpha(opacity=60);\ntext-align:center;\nfont-size:40px;color:#FFFFFF;"
                           u"font-family:\"Trebuchet MS\";width: 40px;\n height: 50px;\n border: 0px solid #000;\n"
                           u"position: absolute;\n background-color:#000;\n top: %fpx;\n cursor: hand;\n z-index:9999;\n }\n"
                           u"#nextButton%d{\n right: 0;\n }\n\n",
                           {n, n, b.height() / 2.0, n}, nt);

        // Script. Each automatic slideshow keeps its own timer.
        const int count = int(slides.size());
        // Only the value 1 starts the timer; any other value leaves the slideshow to its buttons.
        const bool automatic = s.slideShowAutomaticFlag() == 1;
        const QString timer = QStringLiteral("autoStart%1").arg(n);
        // Opens the script element that the last part closes, so the four parts must be joined in
        // order. Four slides 300 wide give numOfSlides 4, slideWidth 300 and totalWidth 1200.
        const QString vars = HtmlFormat::format(
            u"\n<script type=\"text/javascript\">\n var numOfSlides%d = %d;\n var currentSlide%d = 0;\n var totalWidth%d = %f;\n"
            u"var slideWidth%d=%f;\n\n",
            {n, count, n, n, double(count) * b.width(), n, b.width()}, nt);
        // Binding waits for the ready event, when the button elements exist. The first
        // updateButtons call hides the previous button, since the show starts at slide 0.
        const QString startUp = HtmlFormat::format(
            u"$(document).ready(function(){\n $(\"#previousButton%d\").click(showPreviousSlide%d);\n "
            u"$(\"#nextButton%d\").click(showNextSlide%d);\nupdateButtons%d();\n\n });\n\n",
            {n, n, n, n, n}, nt);
        // Going back stops the automatic run. Without a timer the text is empty, so the script
        // never names an undeclared variable. The next function must not contain this call: the
        // timer itself runs that function, and would stop after its first step.
        const QString stop = automatic ? QStringLiteral("clearInterval(%1);").arg(timer) : QString(QLatin1String(""));
        // Only the next function checks its limit: with 3 slides it stops at index 2, and later
        // timer ticks do nothing. The previous function has no check and relies on its button
        // being hidden at slide 0.
        const QString movement = HtmlFormat::format(
            u"function showPreviousSlide%d()\n{\n currentSlide%d--;\n$(\"#slideshow_all%d\").animate({scrollLeft:currentSlide%d*"
            u"slideWidth%d}, 1000);\nupdateButtons%d();\n%@\n }\n \nfunction showNextSlide%d()\n{\n if(currentSlide%d < "
            u"numOfSlides%d-1) {currentSlide%d++;\n \n$(\"#slideshow_all%d\").animate({scrollLeft: currentSlide%d*slideWidth%d}, "
            u"1000);\nupdateButtons%d();\n }}\n\n",
            {n, n, n, n, n, n, stop, n, n, n, n, n, n, n, n}, nt);
        // With 3 slides, index 0 shows only the next button, index 1 shows both and index 2 only
        // the previous one. With one slide or none, both stay hidden.
        QString buttons = HtmlFormat::format(
            u"function updateButtons%d()\n {\n if(currentSlide%d < numOfSlides%d-1) {\n $(\"#nextButton%d\").show();\n } else {\n "
            u"$(\"#nextButton%d\").hide();\n }\n if(currentSlide%d > 0) {\n $(\"#previousButton%d\").show();\n } else {\n "
            u"$(\"#previousButton%d\").hide();\n }\n }\n",
            {n, n, n, n, n, n, n, n}, nt);
        // The 5000 ms between steps leave the 1000 ms scroll time to finish.
        if (automatic)
            buttons += QStringLiteral("var %1 = setInterval(showNextSlide%2, 5000);\n").arg(timer).arg(n);
        buttons += QLatin1String("</script>");
        HtmlFormat::append(out.slideshowScript, u"%@\n%@\n%@\n%@\n", {vars, startUp, movement, buttons}, nt);

        // HTML, slides from the last to the first.
        QString slidesText = QStringLiteral("");
        // The signed index matters for an empty slideshow: it starts at -1 and the loop is
        // skipped.
        for (qsizetype k = slides.size() - 1; k >= 0; --k) {
            TransformView &d = *slides.at(k);
            // Ties the record to slideshow n and clears its gallery and table numbers, so it
            // counts as belonging to one owner.
            ZIB_SET_FIELD(d, SlideShowNumber, n);
            ZIB_SET_FIELD(d, GalleryNumber, SKTNone);
            ZIB_SET_FIELD(d, TableNumber, SKTNone);
            // The name goes unescaped into both the image path and the class attribute, so it has
            // to be a plain file token. The replacement is stored in the record for the image pass
            // to use.
            if (!WriterText::isSafeFileToken(d.imageName())) {
                const QString fresh = ctx.takeNextImageName();
                if (!fresh.isEmpty())
                    d.setImageName(fresh);
            }
            // The type becomes part of a file name: anything else is written as PNG.
            if (!WriterText::isSafeFileToken(d.imageType()))
                d.setImageType(QStringLiteral("PNG"));
            // Only a null text is replaced; one that is set, even to an empty string, is kept.
            if (ZIB_FIELD(d, altText, QString()).isNull())
                ZIB_SET_FIELD(d, AltText, QString(QLatin1String("")));
            const QString link = WriterText::verifyLink(d.link());
            d.setLink(link);
            const QString folder = WriterText::pathPart(d.selectable() ? ctx.pageName : d.templateName());
            const QString alt = WriterText::escapeAttribute(ZIB_FIELD(d, altText, QString(QLatin1String(""))));
            if (WriterText::isWritableLink(link)) {
                // An empty target becomes "_self", which opens the link in the same window, and
                // the record keeps that choice.
                if (ZIB_FIELD(d, linkOption, QString()).isEmpty())
                    ZIB_SET_FIELD(d, LinkOption, QString(QStringLiteral("_self")));
                HtmlFormat::append(slidesText,
                                   u"<div class=\"slide%d\"><a href=\"%@\" target=\"%@\" title=\"%@\"><img src=\"%@/%@@2x.%@\" "
                                   u"class=\"%@ img-responsive\"></a></div>\n",
                                   {n, WriterText::escapeAttribute(link),
                                    WriterText::escapeAttribute(ZIB_FIELD(d, linkOption, QString(QStringLiteral("_self")))),
                                    alt, folder, d.imageName(), d.imageType(), d.imageName()},
                                   nt);
            } else {
                HtmlFormat::append(slidesText,
                                   u"<div class=\"slide%d\"><img src=\"%@/%@@2x.%@\" class=\"%@ img-responsive\"></div>\n",
                                   {n, folder, d.imageName(), d.imageType(), d.imageName()}, nt);
            }
        }
        // The buttons lie inside the outer box but outside the scrolled strip, so they stay in
        // place while the slides move.
        HtmlFormat::append(out.slideshowBody,
                           u"<div class=slideshow%d>\n<div id=slideshow_all%d>\n%@</div><div id=\"previousButton%d\"><</div>\n"
                           u"<div id=\"nextButton%d\">></div></div>\n",
                           {n, n, slidesText, n, n}, nt);

        // The slides go to the image pass.
        for (const TransformViewPtr &slide : slides)
            ctx.imageViewArray.append(PictureItem{nullptr, slide});
    });
    return out;
}
