#pragma once
// Scripting over the D-Bus session bus. The running instance takes the
// name of its edition (Bundle::identifier(), "org.zib.htmlzibpro") and
// publishes:
//
//   /                 org.zib.Application   Documents() -> ao
//   /documents/N      org.zib.Document      one object per open page
//
// A document's graphics are addressed by element key ("graphics",
// "rectangles", "circles", "lines", "textAreas", "images", "slideshows",
// "galleries", "tables") and index within it, front-most first. Property
// values travel as D-Bus values: numbers, strings and booleans as they are,
// rectangles as ad (x, y, width, height), points as ad (x, y), colours as
// (qqq), red, green and blue from 0 to 65535. Every change is undoable.
// The interfaces are described in resources/dbus/, installed under
// share/dbus-1/interfaces. A call that changes or saves a page while a save
// runs is answered once the save has ended.
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class SKTDocument;
class ScriptingAnswer;

class ScriptingDocument : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zib.Document")
public:
    explicit ScriptingDocument(SKTDocument *document);

public Q_SLOTS:
    // The page document's file; empty for a page never saved.
    QString Path() const;
    int Count(const QString &kind) const;
    // Every property of the graphic, with "className".
    QVariantMap Properties(const QString &kind, int index) const;
    void SetProperties(const QString &kind, int index, const QVariantMap &properties);
    // A new graphic of the element's class ("graphics": a circle) inserted at
    // `index` within the element (its count appends it behind all graphics),
    // with `properties` set; answers its index within the element.
    int Insert(const QString &kind, int index, const QVariantMap &properties);
    void Remove(const QString &kind, int index);
    // Saves the page to its file; a failure is an error reply, never a
    // window that waits for a person.
    void Save();

    // The graphics a range or relative specifier names, as indexes within
    // `kind`. Answers false when the page leaves the specifier unresolved
    // (none), true with the indexes otherwise (empty: nothing matches). An
    // end is given as an element key and an index; an empty key leaves it out.
    bool Range(const QString &kind, const QString &startKind, int startIndex, const QString &endKind, int endIndex,
               QList<int> &indexes) const;
    // `position` is "before" (towards the front) or "after".
    bool Relative(const QString &kind, const QString &position, const QString &baseKind, int baseIndex,
                  QList<int> &indexes) const;
    // The graphic's object specifier: "graphics" and its index there.
    QString ObjectSpecifier(const QString &kind, int index, int &graphicsIndex) const;
    // A text area's text; setting it is one undoable change named "Text".
    QString Text(const QString &kind, int index) const;
    void SetText(const QString &kind, int index, const QString &text);

private:
    // While a save runs, a call that changes or saves the page waits for it
    // to end and is answered then (true); false: run it now.
    bool answerAfterSaves(const std::function<QVariant(SKTDocument &, const ScriptingAnswer &)> &command);
    // A change without an answer of its own, run now or after the saves.
    void changeNowOrAfterSaves(const std::function<void(SKTDocument &, const ScriptingAnswer &)> &change);

    SKTDocument *m_document;
};

class ScriptingBus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zib.Application")
public:
    explicit ScriptingBus(QObject *parent = nullptr);
    ~ScriptingBus() override;

    // Takes `serviceName` on the session bus (or the bus at `address`);
    // false with a log line when there is no bus or the name is taken.
    bool publish(const QString &serviceName, const QString &address = QString());

public Q_SLOTS:
    // The pages open in document windows, in the order they were first listed.
    QList<QDBusObjectPath> Documents();

private:
    QString objectPathFor(SKTDocument *document);

    QString m_connectionName;
    QHash<SKTDocument *, QPointer<ScriptingDocument>> m_published;
    int m_nextNumber = 1;
};
