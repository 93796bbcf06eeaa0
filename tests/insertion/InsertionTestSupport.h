/*
 * Gives the insertion tests a page they can drive and turns what is on it into JSON text that
 * stays the same from run to run. Page ties the inserter's hooks to its own lists, so a test
 * steers the inserter by changing those fields and reads back the selection it makes. pageDump
 * passes each graphic's dictionary to plainMap, which hands every value to plain, and plain calls
 * plainMap again for nested maps. Temporary paths and dates become fixed words, so two dumps can
 * be compared as text.
 */
#pragma once
// A page of one edition with an inserter, a selection and a folder of its
// own, and a plain JSON form of PropertyDictionaries for golden files.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTTable.h"
#include "platform/Bundle.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include "EditionPage.h"
#include "TestSupport.h"

#include <QDir>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace instest {

// The page of one test: an edition chosen by name, a temporary work folder
// and page folder, a document, its inserter and a selection.
class Page : public fixture::EditionPage
{
public:
    // The hooks capture this, so a Page must stay where it was built: a copy's inserter would go
    // on using the lists of the first one.
    explicit Page(const QString &edition = QStringLiteral("HTML Zib Pro")) : EditionPage(edition)
    {
        ObjectInserter::Hooks hooks;
        hooks.selectionIndexes = [this] { return selection; };
        hooks.changeSelectionIndexes = [this](const QList<int> &s) { selection = s; };
        hooks.siteIconArray = [this] { return tiles; };
        inserter.setHooks(hooks);
        // User defaults outlive the Page, so a flag left by an earlier test is removed before the
        // inserter is used.
        UserDefaults::standard().removeObjectForKey(QStringLiteral("InsertNewAtEndFlag"));
    }

    // Adds to the selection and does not replace it, so two calls select two graphics. The stored
    // values are positions, which go stale when the page order changes.
    void select(const SKTGraphicPtr &g) { selection.append(doc.indexOfGraphic(g.get())); }

    QList<int> selection;
    QList<PageTile> tiles;
};

// A cell rectangle of a section, as the canvas sees it.
inline QRectF cellRect(const SKTGraphicPtr &section, int column)
{
    // The cast is unchecked: the caller must pass a graphic that really is an SKTTable. The row is
    // fixed at 0.
    auto t = std::static_pointer_cast<SKTTable>(section);
    t->drawBoxModel();
    return t->grabSelectedCellRect(0, column);
}

// --- JSON form ---

QJsonValue plain(const QVariant &v, const QString &key, const QString &tempRoot);

// Keys come out in sorted order, so the text does not depend on the order in which properties were
// set.
inline QJsonObject plainMap(const QVariantMap &m, const QString &tempRoot)
{
    QJsonObject o;
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        o.insert(it.key(), plain(it.value(), it.key(), tempRoot));
    return o;
}

// Tests the type step by step and ends with the bare type name, so a value of an unhandled type
// still leaves a mark in the dump.
inline QJsonValue plain(const QVariant &v, const QString &key, const QString &tempRoot)
{
    const int t = v.typeId();
    if (!v.isValid())
        return QJsonValue(QStringLiteral("<invalid>"));
    if (t == QMetaType::QString) {
        QString s = v.toString();
        // With the root /tmp/abc, "/tmp/abc/x.png" becomes "<tmp>/x.png". An empty root is
        // skipped, because replacing an empty string would put the marker between all the
        // characters.
        if (!tempRoot.isEmpty())
            s.replace(tempRoot, QStringLiteral("<tmp>"));
        return s;
    }
    if (t == QMetaType::Bool)
        return v.toBool();
    if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt)
        return v.toLongLong();
    if (t == QMetaType::Double || t == QMetaType::Float)
        return v.toDouble();
    if (t == QMetaType::QDateTime || t == QMetaType::QDate)
        return QStringLiteral("<date>");
    if (t == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        if (b.isEmpty())
            return QStringLiteral("data()");
        // Raw bytes are tried as an archived image first, then as a colour, and last given by
        // length. Of an image only the size is kept, so two pictures of equal size dump alike.
        const QImage image = SKTForms::unarchiveImage(b);
        if (!image.isNull())
            return QStringLiteral("image(%1x%2)").arg(image.width()).arg(image.height());
        const QColor c = SKTForms::unarchiveColor(b);
        if (c.isValid())
            return QStringLiteral("color(%1)").arg(c.name(QColor::HexArgb));
        return QStringLiteral("data(%1 bytes)").arg(b.size());
    }
    if (t == QMetaType::QImage) {
        const QImage i = v.value<QImage>();
        return i.isNull() ? QStringLiteral("image()") : QStringLiteral("image(%1x%2)").arg(i.width()).arg(i.height());
    }
    if (t == QMetaType::QColor)
        return QStringLiteral("color(%1)").arg(v.value<QColor>().name(QColor::HexArgb));
    if (t == QMetaType::QFont) {
        const QFont f = v.value<QFont>();
        return QStringLiteral("font(%1, %2)").arg(f.family()).arg(f.pointSizeF());
    }
    if (t == QMetaType::QRectF || t == QMetaType::QRect)
        return SKTForms::stringFromRect(v.toRectF());
    if (t == QMetaType::QSizeF || t == QMetaType::QSize)
        return QStringLiteral("{%1, %2}").arg(v.toSizeF().width()).arg(v.toSizeF().height());
    if (t == QMetaType::QPointF || t == QMetaType::QPoint)
        return SKTForms::stringFromPoint(v.toPointF());
    if (t == QMetaType::QVariantMap)
        return plainMap(v.toMap(), tempRoot);
    if (t == QMetaType::QStringList || t == QMetaType::QVariantList) {
        QJsonArray a;
        for (const QVariant &e : v.toList())
            a.append(plain(e, key, tempRoot));
        return a;
    }
    // Lists of custom pointers have no built-in type number, so their meta types are compared. A
    // null entry is written as JSON null and keeps the later entries in their positions.
    if (v.metaType() == QMetaType::fromType<QList<myTextViewPtr>>()) {
        QJsonArray a;
        for (const myTextViewPtr &c : v.value<QList<myTextViewPtr>>())
            a.append(c ? QJsonValue(plainMap(c->toVariantMap(), tempRoot)) : QJsonValue());
        return a;
    }
    if (v.metaType() == QMetaType::fromType<QList<TransformViewPtr>>()) {
        QJsonArray a;
        for (const TransformViewPtr &r : v.value<QList<TransformViewPtr>>())
            a.append(r ? QJsonValue(plainMap(r->toVariantMap(), tempRoot)) : QJsonValue());
        return a;
    }
    return QStringLiteral("<%1>").arg(QString::fromLatin1(v.typeName()));
}

// A JSON document holds an array or an object; a plain string or number passed here would come out
// as an empty object.
inline QByteArray json(const QJsonValue &v)
{
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Indented);
    return QJsonDocument(v.toObject()).toJson(QJsonDocument::Indented);
}

// Every graphic's dictionary, in page order.
inline QByteArray pageDump(const SKTDocument &doc, const QString &tempRoot)
{
    QJsonArray a;
    for (const SKTGraphicPtr &g : doc.graphics()) {
        PropertyDictionary d = g->properties();
        d.insert(QStringLiteral("className"), g->className());
        a.append(plainMap(d, tempRoot));
    }
    return json(a);
}

} // namespace instest
