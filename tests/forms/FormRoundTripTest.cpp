// Every kind of form field inserted in a document window, saved, opened
// again and saved again, in a responsive edition without form pages, a
// responsive form edition and a fixed form edition: each piece comes back
// with its kind, place, option value, caption and look, the second save
// writes nothing, and the published button keeps its caption.
#include "FormTestSupport.h"

#include "../window/WindowTestSupport.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTTable.h"
#include "pagefile/PageFileSave.h"

namespace {

using FormRoundTrip = windowtest::EditionWindowTest;

// Flattens a document's form graphics into sorted value records, so that a page can be compared
// with itself after saving and reopening. formPieces takes one list from the window where the
// fields were inserted and another from a second window that opened the saved file. Both lists are
// sorted alike, so equal indexes are meant to stand for the same piece. The comparison goes
// through describe(), with one point of tolerance for places. The edition chosen at the start of a
// round decides whether fields go into a section's cell or straight onto the page.
struct Piece
{
    QString cls, type, text, font, background;
    int tag = 0, option = 0, border = 0;
    QRectF bounds;
    // Doubles as the equality test: two pieces are the same when these strings match, so a new
    // member takes part in the comparison only once it is printed here.
    QString describe() const
    {
        return QStringLiteral("%1 %2 tag %3 option %4 \"%5\" at %6,%7 %8x%9 border %10 background %11 font %12")
            .arg(cls, type)
            .arg(tag)
            .arg(option)
            .arg(text)
            .arg(bounds.x())
            .arg(bounds.y())
            .arg(bounds.width())
            .arg(bounds.height())
            .arg(border)
            .arg(background, font);
    }
};

QList<Piece> formPieces(const SKTDocument &doc)
{
    QList<Piece> out;
    for (const SKTGraphicPtr &g : doc.graphics()) {
        // A form piece needs both a type and a tag above zero; other page content is passed over.
        if (g->formType().isEmpty() || g->formTag() <= 0)
            continue;
        Piece p;
        p.cls = g->className();
        p.type = g->formType();
        p.tag = g->formTag();
        p.option = g->formOptionTag();
        // Graphics that are not SKTText keep an empty text, on both sides of the comparison.
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            p.text = t->textString();
        p.font = g->fontFamily();
        p.background = g->backgroundHexColorString();
        p.border = g->borderWidth();
        p.bounds = g->bounds();
        out << p;
    }
    // The lists must not depend on the order of graphics in the document. A choice's marker and
    // label share tag and option, so the type breaks the tie: "radio" comes before "textLabel".
    std::sort(out.begin(), out.end(), [](const Piece &a, const Piece &b) {
        return std::tie(a.tag, a.option, a.type) < std::tie(b.tag, b.option, b.type);
    });
    return out;
}

} // namespace

TEST_F(FormRoundTrip, EveryFieldComesBackAsInserted)
{
    // A responsive edition, a responsive form edition, and the form page of
    // a fixed form edition.
    const struct
    {
        const char *edition, *extension;
    } cases[] = {{"Brask", ""}, {"Brask Forms", ""}, {"Drovik Forms Pro", "drovikforms"}};
    for (const auto &c : cases) {
        const QString edition = QString::fromLatin1(c.edition);
        SCOPED_TRACE(std::string(c.edition) + " ." + c.extension);
        EditionSettings &e = useEdition(edition);
        SKTWindowController *w = makeWindow();
        SKTDocument &doc = *w->document();
        doc.setSiteFeedbackEmail(QStringLiteral("owner@example.test"));
        // Named, untitled and encoded as a page made from the blank template.
        doc.setPageName(QStringLiteral("form%1").arg(int(e.responsiveMode)));
        doc.setPageOfficialName(QStringLiteral(""));
        doc.setEncodingType(QStringLiteral("UTF-8"));
        // Stands for the fixed edition only; a responsive edition replaces it with a point inside
        // its column.
        QPointF at(80, 120);
        std::shared_ptr<SKTTable> section;
        if (e.responsiveMode) {
            section = w->inserter()->addSection({QStringLiteral("12")}, 1, QPointF(0, 60));
            ASSERT_TRUE(section);
            // The box model is drawn before the cell rectangle is read. The first field then goes
            // 40 right of and 10 below the cell's corner, so a corner at 0,60 would give 40,70.
            section->drawBoxModel();
            at = QRectF(section->grabSelectedCellRect(0, 0)).topLeft() + QPointF(40, 10);
        }
        FormInserter f(*w->inserter());
        f.addTextField_drag(at);
        f.addMultipleChoice_drag(at + QPointF(0, 150));
        f.addCheckboxes_drag(at + QPointF(0, 450));
        f.addParagraph_drag(at + QPointF(0, 750));
        f.addSubmitButton_drag(at + QPointF(0, 1000));
        const QList<Piece> inserted = formPieces(doc);
        // Guards against an empty comparison: two empty lists would show no differences further
        // down.
        ASSERT_GE(inserted.size(), 20);
        if (section) {
            // Every piece dropped into the column stays inside it.
            const QRectF column = section->grabSelectedCellRect(0, 0);
            // Only pieces that meet the column are held to it, with one point of slack on the
            // right: a column ending at 500 accepts a piece ending at 501.
            for (const Piece &p : inserted)
                if (p.bounds.intersects(column)) {
                    EXPECT_TRUE(p.bounds.left() >= column.left() && p.bounds.right() <= column.right() + 1)
                        << p.describe().toStdString() << " outside the column from " << column.left() << " to "
                        << column.right();
                }
        }

        // An empty extension in the table means the edition's own page extension.
        const QString extension = *c.extension ? QString::fromLatin1(c.extension) : e.pageDocumentExtension;
        const QString path = docs + QStringLiteral("/form%1.").arg(int(e.responsiveMode)) + extension;
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(path, false, &error)) << error.toStdString();
        const QString published = PageGenerator::generateSourceCode(doc, doc.pageName(), true, false);
        EXPECT_TRUE(published.contains(QLatin1String("value=\"Submit\""))) << published.toStdString();

        // A second window reads the file, so the pieces compared come from the disk and not from
        // the first window's memory.
        SKTWindowController *again = makeWindow();
        ASSERT_TRUE(again->openPage(path, &error)) << error.toStdString();
        const QList<Piece> read = formPieces(*again->document());
        QStringList differences;
        // The longer list sets the count, so a lost or added piece is reported too: with 22
        // inserted and 21 read, index 21 is compared with "-".
        for (int i = 0; i < std::max(inserted.size(), read.size()); ++i) {
            const QString a = i < inserted.size() ? inserted.at(i).describe() : QStringLiteral("-");
            const QString b = i < read.size() ? read.at(i).describe() : QStringLiteral("-");
            bool same = a == b;
            if (!same && i < inserted.size() && i < read.size()) {
                // Places may move by the rounding of one point.
                Piece x = read.at(i);
                const QRectF r = inserted.at(i).bounds;
                // The inserted rectangle is copied in only when all four values are within one
                // point, and the strings are then compared again, so the other properties still
                // have to match exactly. An x of 80 read as 81 passes, 82 does not.
                if (std::abs(x.bounds.x() - r.x()) <= 1 && std::abs(x.bounds.y() - r.y()) <= 1
                    && std::abs(x.bounds.width() - r.width()) <= 1 && std::abs(x.bounds.height() - r.height()) <= 1)
                    x.bounds = r;
                same = x.describe() == a;
            }
            if (!same)
                differences << QStringLiteral("inserted %1\n    read %2").arg(a, b);
        }
        EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
        const QString republished = PageGenerator::generateSourceCode(*again->document(), again->document()->pageName(), true, false);
        EXPECT_TRUE(republished.contains(QLatin1String("value=\"Submit\""))) << republished.toStdString();

        // Saving the page read, unchanged, writes nothing.
        const QByteArray bytes = testsupport::readFile(path);
        // The stamp is held as well as the bytes, because a rewrite with equal content would leave
        // the bytes unchanged.
        const QDateTime stamp = QFileInfo(path).lastModified();
        ASSERT_TRUE(PageFileSave(*again->document()).saveThisPage(path, false, &error)) << error.toStdString();
        EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
        EXPECT_EQ(testsupport::readFile(path), bytes);
        // This round's windows go before the next round selects another edition.
        windows.clear();
    }
}
