/*
 * Stores a text holder, copies it and turns it into a plain map and back. The field lists are
 * expanded with a different macro for each job, so a field added to a list is copied and mapped
 * without further code here. The text can live in two places, the inner view's string and an
 * optional QTextDocument; reading prefers the document, and setText writes both so that they
 * agree.
 */
#include "model/myTextView.h"
#include "model/HolderViewForms.h"

#include <QTextDocument>

namespace {
std::shared_ptr<QTextDocument> copiedStorage(const std::shared_ptr<QTextDocument> &storage)
{
    if (!storage)
        return {};
    // The clone has no QObject parent, so the shared pointer alone owns and deletes it.
    return std::shared_ptr<QTextDocument>(storage->clone(nullptr));
}
} // namespace

namespace {
template <class T>
QVariant innerToPlain(const T &v)
{
    return HolderViewForms::toPlain<T>(v);
}
// Overload resolution prefers this plain function to the template for a QFont, which is how the
// font travels as its string description.
QVariant innerToPlain(const QFont &f)
{
    return f.toString();
}
template <class T>
void innerFromPlain(T &member, const QVariant &v)
{
    HolderViewForms::fromPlain<T>(member, v);
}
void innerFromPlain(QFont &member, const QVariant &v)
{
    if (SKTForms::isString(v))
        member.fromString(v.toString());
}
} // namespace

QVariantMap MTextView::toVariantMap() const
{
    QVariantMap m;
// The field's name is the map key, so renaming a field in the list stops older maps from matching
// it.
#define MTEXT_VIEW_PUT(Type, name, Name, init) m.insert(QStringLiteral(#name), innerToPlain(m_##name));
    MTEXT_VIEW_FIELDS(MTEXT_VIEW_PUT)
#undef MTEXT_VIEW_PUT
    return m;
}

void MTextView::readVariantMap(const QVariantMap &map)
{
#define MTEXT_VIEW_GET(Type, name, Name, init) innerFromPlain(m_##name, map.value(QStringLiteral(#name)));
    MTEXT_VIEW_FIELDS(MTEXT_VIEW_GET)
#undef MTEXT_VIEW_GET
}

myTextView::myTextView() = default;
myTextView::~myTextView() = default;

myTextView::myTextView(const myTextView &other)
{
    *this = other;
}

myTextView &myTextView::operator=(const myTextView &other)
{
    // Without this check, self-assignment would swap the document for a clone and cut off an
    // editor sharing it.
    if (this == &other)
        return *this;
#define MY_TEXT_VIEW_COPY(Type, name, Name, init) m_##name = other.m_##name;
    MY_TEXT_VIEW_FIELDS(MY_TEXT_VIEW_COPY)
#undef MY_TEXT_VIEW_COPY
    m_textView = other.m_textView;
    m_coverViewFrame = other.m_coverViewFrame;
    m_textStorage = copiedStorage(other.m_textStorage);
    // The partner is shared with the source, not cloned.
    m_optionTextView = other.m_optionTextView;
    return *this;
}

std::shared_ptr<myTextView> myTextView::initWithFrame(const QRectF &frame)
{
    auto v = std::make_shared<myTextView>();
    v->m_frame = frame;
    v->m_textView.setFrame(frame);
    return v;
}

QString myTextView::text() const
{
    return m_textStorage ? m_textStorage->toPlainText() : m_textView.string();
}

void myTextView::setText(const QString &text)
{
    m_textView.setString(text);
    // An existing document is refilled, not replaced, so an editor holding the same pointer sees
    // the new text.
    if (!m_textStorage)
        m_textStorage = std::make_shared<QTextDocument>();
    m_textStorage->setPlainText(text);
}

void myTextView::drawRect(const QRectF &rect)
{
    m_textView.setFrame(rect);
    m_coverViewFrame = rect;
}

QVariantMap myTextView::toVariantMap() const
{
    QVariantMap m;
    MY_TEXT_VIEW_FIELDS(ZIB_HOLDER_FIELD_TO_PLAIN)
    m.insert(QStringLiteral("textView"), m_textView.toVariantMap());
    // Only plain text goes into the map, so formatting in the document is lost here, whereas
    // clone() keeps it.
    if (m_textStorage)
        m.insert(QStringLiteral("textStorage"), m_textStorage->toPlainText());
    return m;
}

std::shared_ptr<myTextView> myTextView::fromVariantMap(const QVariantMap &map)
{
    auto v = std::make_shared<myTextView>();
    MY_TEXT_VIEW_FIELDS(ZIB_HOLDER_FIELD_FROM_PLAIN)
    const QVariant inner = map.value(QStringLiteral("textView"));
    if (inner.typeId() == QMetaType::QVariantMap)
        v->m_textView.readVariantMap(inner.toMap());
    const QVariant storage = map.value(QStringLiteral("textStorage"));
    if (SKTForms::isString(storage)) {
        v->m_textStorage = std::make_shared<QTextDocument>();
        v->m_textStorage->setPlainText(storage.toString());
    }
    return v;
}

std::shared_ptr<myTextView> myTextView::clone() const
{
    return std::make_shared<myTextView>(*this);
}
