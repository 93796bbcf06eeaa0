#include "model/SKTTextLayout.h"

#include "model/FontFallback.h"
#include "model/SKTDrawing.h"
#include "model/SKTText.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace SKTTextLayout {

namespace {
constexpr int kDefaultFontSize = 12;

// A letter spacing a hair over 100 % turns the shaper's ligatures off and
// keeps its kerning: the line is 0.016 % longer, which no eye sees.
constexpr double kLigatureFreeSpacing = 100.01;

// Every pair of lower-case letters and the usual capital pairs: a font whose
// shaping swaps one of their glyphs for another does it in running text.
QString letterPairsProbe()
{
    QString probe;
    for (char16_t a = u'a'; a <= u'z'; ++a)
        for (char16_t b = u'a'; b <= u'z'; ++b) {
            probe += QChar(a);
            probe += QChar(b);
            probe += QChar(a);
            probe += QLatin1Char(' ');
        }
    probe += QStringLiteral("Th Qu ffi ffl fft ffb ffh ffj ffk");
    return probe;
}

// True when shaping `font` (ligatures already off) still draws some letter
// with a glyph the font's character map does not name, as contextual
// forms do.
bool shapingSwapsGlyphs(const QFont &font)
{
    static const QString probe = letterPairsProbe();
    QTextLayout layout(probe, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e7);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // A font without these letters borrows others' glyphs: nothing to compare.
    if (runs.size() != 1)
        return false;
    return runs.first().rawFont().glyphIndexesForString(probe) != runs.first().glyphIndexes();
}

} // namespace

QFont keepingLetters(QFont font)
{
    // PDF writers map each drawn glyph back to the one character the font's
    // map gives it, so a ligature or a contextual form loses letters from a
    // job's text. The answer is kept per face; any thread. It is a fact of
    // the installed face, the same for every page, so one cache serves all.
    static QMutex mutex;
    static QHash<QString, bool> swaps;
    const QString face = font.key();
    font.setLetterSpacing(QFont::PercentageSpacing, kLigatureFreeSpacing);
    bool unshaped = false;
    {
        QMutexLocker lock(&mutex);
        const auto known = swaps.constFind(face);
        if (known != swaps.constEnd()) {
            unshaped = *known;
        } else {
            lock.unlock();
            unshaped = shapingSwapsGlyphs(font);
            lock.relock();
            swaps.insert(face, unshaped);
        }
    }
    // Such a face is drawn from its character map alone.
    if (unshaped)
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

QFont fontForText(const SKTText &text)
{
    QFont font;
    if (!text.fontFamily().isEmpty())
        FontFallback::applyStack(font, text.fontFamily());
    // Canvas units are points drawn one to one, so sizes are pixel sizes.
    font.setPixelSize(text.fontSize() > 0 ? text.fontSize() : kDefaultFontSize);
    return keepingLetters(font);
}

Qt::Alignment alignmentForText(const SKTText &text)
{
    switch (text.fontAlignment()) {
    case 0:
        return Qt::AlignLeft;
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignJustify;
    }
}

QString alignmentWord(int fontAlignment)
{
    switch (fontAlignment) {
    case 0:
        return QStringLiteral("left");
    case 1:
        return QStringLiteral("center");
    case 2:
        return QStringLiteral("right");
    default:
        return QStringLiteral("justify");
    }
}

double lineHeightForText(const SKTText &text)
{
    const int size = text.fontSize() > 0 ? text.fontSize() : kDefaultFontSize;
    const float h = float(size) * text.lineSpacing();
    return h > 0 ? double(h) : 0.0;
}

bool isBlankText(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool lineBreak = (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
        if (!c.isSpace() && !lineBreak)
            return false;
    }
    return true;
}

int publishedPadding(const QString &text, double boxHeight)
{
    if (isBlankText(text))
        return 0;
    return int(std::min(10.0, 0.11 * boxHeight));
}

std::optional<QColor> colorOfHex(const QString &hex)
{
    if (hex.size() != 6)
        return std::nullopt;
    for (QChar c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F)
            return std::nullopt;
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgb(QRgb(rgb | 0xFF000000u));
}

void fillDocument(QTextDocument &doc, const SKTText &text)
{
    fillDocument(doc, text, text.opacity());
}

namespace {

// fillDocument with the box's font already made: making it looks the
// family up and asks how the face shapes, once per box is enough.
void fillDocumentInFont(QTextDocument &doc, const SKTText &text, double alpha, const QFont &font)
{
    doc.clear();
    doc.setDocumentMargin(0);
    // Fractional advances, as browsers lay text out: lines break at the
    // same words whatever the screen's hinting.
    doc.setUseDesignMetrics(true);
    doc.setUndoRedoEnabled(false);
    doc.setDefaultFont(font);
    QTextOption option = doc.defaultTextOption();
    // Lines break between words; a word wider than the box breaks where it
    // reaches the side, so no letter typed is hidden past it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);

    QTextCursor cursor(&doc);
    QTextBlockFormat block;
    block.setAlignment(alignmentForText(text));
    const double lineHeight = lineHeightForText(text);
    if (lineHeight > 0)
        block.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    QTextCharFormat chars;
    chars.setFont(font);
    const QColor color = text.fontColor().isValid() ? text.fontColor() : QColor(Qt::black);
    chars.setForeground(SKTDrawing::withAlpha(color, alpha));
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(chars);
    cursor.setCharFormat(chars);
    // Line separators and paragraph ends of other systems become paragraphs.
    QString plain = text.textString();
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QChar('\r'), QChar('\n'));
    plain.replace(QChar(0x2029), QChar('\n'));
    cursor.insertText(plain, chars);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(block);
}

} // namespace

void fillDocument(QTextDocument &doc, const SKTText &text, double alpha)
{
    fillDocumentInFont(doc, text, alpha, fontForText(text));
}

double lineFoot(const QTextDocument &doc, const QTextBlock &block, int line)
{
    const QRectF br = doc.documentLayout()->blockBoundingRect(block);
    const QTextLayout *tl = block.layout();
    const int n = tl ? tl->lineCount() : 0;
    // Lines of a fixed height fill slots of that height, whatever their
    // glyphs need: the glyphs sit inside the slot, or stand out of it above.
    const QTextBlockFormat format = block.blockFormat();
    const double fixed = format.lineHeightType() == QTextBlockFormat::FixedHeight ? format.lineHeight() : 0.0;
    if (fixed > 0)
        return br.top() + (line + 1) * fixed;
    return (line + 1 < n) ? br.top() + tl->lineAt(line + 1).y() : br.bottom();
}

Result layOut(QTextDocument &doc, const QSizeF &container)
{
    Result result;
    if (!(container.width() > 0) || !(container.height() > 0)) {
        result.overflows = !doc.toPlainText().trimmed().isEmpty();
        return result;
    }
    doc.setTextWidth(container.width());
    (void)doc.size(); // lays the whole document out
    const double limit = container.height() + 1e-6;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *tl = block.layout();
        const int n = tl ? tl->lineCount() : 0;
        for (int i = 0; i < n; ++i) {
            const double bottom = lineFoot(doc, block, i);
            if (bottom > limit) {
                const QString rest = doc.toPlainText().mid(block.position() + tl->lineAt(i).textStart());
                result.overflows = !rest.trimmed().isEmpty();
                return result;
            }
            // A word wider than the box runs past its edge and is cut there.
            if (tl->lineAt(i).naturalTextWidth() > container.width() + 0.5)
                result.overflows = true;
            ++result.lineCount;
            result.usedHeight = bottom;
        }
    }
    return result;
}

namespace {

struct LaidEntry {
    QTextDocument document;
    Result fit;
};

// Enough for every text box of a large page.
constexpr int kLaidOutTexts = 2048;

// The laid-out texts of every page, by what they were laid out from.
struct LaidOutTexts
{
    static QCache<QString, LaidEntry> &cache();
};

QCache<QString, LaidEntry> &LaidOutTexts::cache()
{
    static QCache<QString, LaidEntry> *cache = [] {
        auto *c = new QCache<QString, LaidEntry>(kLaidOutTexts);
        // A font made available later changes what a family lays out as.
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [c] { c->clear(); });
        return c;
    }();
    return *cache;
}

void appendNumber(QString &key, double v)
{
    key += QString::number(v, 'g', 17);
    key += QLatin1Char(',');
}

// Every input of fillDocument and layOut: a change of any makes a new key,
// so a kept layout never outlives an edit.
QString laidKey(const SKTText &text, const QFont &font, double alpha, const QSizeF &container)
{
    const QColor color = text.fontColor().isValid() ? text.fontColor() : QColor(Qt::black);
    QString key;
    key.reserve(96 + text.textString().size());
    key += font.key();
    key += QLatin1Char('|');
    appendNumber(key, double(alignmentForText(text)));
    appendNumber(key, lineHeightForText(text));
    key += QString::number(color.rgba64(), 16);
    key += QLatin1Char(',');
    appendNumber(key, alpha);
    appendNumber(key, container.width());
    appendNumber(key, container.height());
    key += QLatin1Char('|');
    key += text.textString();
    return key;
}

} // namespace

Laid laidOutText(const SKTText &text, double alpha, const QSizeF &container)
{
    QCache<QString, LaidEntry> &cache = LaidOutTexts::cache();
    const QFont font = fontForText(text);
    const QString key = laidKey(text, font, alpha, container);
    LaidEntry *entry = cache.object(key);
    if (!entry) {
        entry = new LaidEntry;
        fillDocumentInFont(entry->document, text, alpha, font);
        entry->fit = layOut(entry->document, container);
        cache.insert(key, entry);
    }
    return {&entry->document, entry->fit};
}

int laidOutTextCount() { return int(LaidOutTexts::cache().size()); }

void drawInside(QPainter *painter, const QTextDocument &doc, const QRectF &clip)
{
    if (!painter)
        return;
    (void)doc.size();
    painter->save();
    // The clip is for the eye only: a PDF keeps the text of what is drawn
    // under it, so what lies outside is never drawn at all.
    painter->setClipRect(clip, Qt::IntersectClip);
    // A line is drawn when its foot lies above the clip's: the clip may end
    // at the whole point below the last line that fits.
    const double foot = clip.bottom() + 1.0 - 1e-6;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || !block.isVisible())
            continue;
        const QPointF origin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = origin.y() + line.y();
            if (lineFoot(doc, block, i) >= foot || top + line.height() <= clip.top())
                continue;
            // Fragment by fragment, so that each keeps its own colour.
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int start = fragment.position() - block.position();
                const int from = std::max(start, line.textStart());
                const int to = std::min(start + fragment.length(), line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                const QTextCharFormat format = fragment.charFormat();
                const QBrush brush =
                    format.foreground().style() == Qt::NoBrush ? QBrush(Qt::black) : format.foreground();
                painter->setPen(QPen(brush, 0));
                for (QGlyphRun run : line.glyphRuns(from, to - from)) {
                    const QList<quint32> glyphs = run.glyphIndexes();
                    const QList<QPointF> places = run.positions();
                    const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
                    QList<quint32> keptGlyphs;
                    QList<QPointF> keptPlaces;
                    for (int g = 0; g < glyphs.size() && g < places.size(); ++g) {
                        const double x = origin.x() + places.at(g).x();
                        const double advance = g < advances.size() ? advances.at(g).x() : 0.0;
                        if (x >= clip.left() - 0.5 && x + advance <= clip.right() + 0.5) {
                            keptGlyphs << glyphs.at(g);
                            keptPlaces << places.at(g);
                        }
                    }
                    if (keptGlyphs.isEmpty())
                        continue;
                    run.setGlyphIndexes(keptGlyphs);
                    run.setPositions(keptPlaces);
                    run.setBoundingRect(QRectF());
                    painter->drawGlyphRun(origin, run);
                }
            }
        }
    }
    painter->restore();
}

} // namespace SKTTextLayout
