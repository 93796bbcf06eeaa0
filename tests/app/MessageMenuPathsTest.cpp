// The messages the program shows name menus only as the window's merged
// bar holds them: no string literal of a message in the sources, nor any
// text of the string tables, names a menu path ("X > Y", "X › Y") or a place
// "available under X" written by hand. The paths the messages do name come
// from the bar of each edition (MenuWalkEditionTest checks those).
#include "ZibBuildPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct MessageLiteral
{
    int line = 0;
    QString text;
};

// The text of a C++ string literal body, escapes decoded.
QString decodedLiteral(QStringView body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as it stands.
        if (c != u'\\' || i + 1 >= body.size()) {
            out += c;
            continue;
        }
        const QChar e = body.at(++i);
        if (e == u'u' && i + 4 < body.size()) {
            out += QChar(char16_t(body.mid(i + 1, 4).toUInt(nullptr, 16)));
            i += 4;
        } else if (e == u'n') {
            out += u'\n';
        } else if (e == u't') {
            out += u'\t';
        } else {
            out += e;
        }
    }
    return out;
}

// The string literals of a source file as messages read them: literals
// next to each other joined, comments and preprocessor lines left out, and
// so are the literals of statements that write diagnostics to the log.
QList<MessageLiteral> messageLiterals(const QString &source)
{
    static const QRegularExpression diagnostics(QStringLiteral("\\bq(C)?(Warning|Info|Debug|Critical)\\s*\\("));
    QList<MessageLiteral> out, statement;
    QString code;
    qsizetype lastLiteralEnd = -1;
    int line = 1;
    // Ends a statement. Its literals are held back until here because the decision to drop them
    // rests on the code of the whole statement, so one logging call discards every literal
    // collected with it.
    auto flush = [&] {
        if (!diagnostics.match(code).hasMatch())
            out += statement;
        statement.clear();
        code.clear();
    };
    const qsizetype n = source.size();
    const QStringView view(source);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = source.at(i);
        if (view.mid(i, 2) == u"//") {
            const qsizetype end = source.indexOf(u'\n', i);
            // Stops on the newline rather than after it, so that the newline branch below still
            // counts the line. The preprocessor branch does the same.
            i = end < 0 ? n : end;
            continue;
        }
        if (view.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i);
            line += int(view.mid(i, end - i).count(u'\n'));
            i = end < 0 ? n : end + 2;
            continue;
        }
        // A # opens a directive just when nothing but blanks stands before it on its line. This
        // keeps an #include "..." from being read as a message.
        if (c == u'#' && view.mid(lineStart, i - lineStart).trimmed().isEmpty()) {
            const qsizetype end = source.indexOf(u'\n', i);
            i = end < 0 ? n : end;
            continue;
        }
        if (c == u'\n') {
            ++line;
            lineStart = i + 1;
        }
        // A character literal is stepped over whole, so that '"' does not open a string and ';'
        // does not end a statement. An escape advances by two, which carries the scan past the
        // inner quote of '\''.
        if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && source.at(j) != u'\'')
                j += source.at(j) == u'\\' ? 2 : 1;
            code += u'c';
            i = j + 1;
            continue;
        }
        if (c == u'"') {
            const qsizetype start = i;
            QString text;
            // A raw string ends at its own delimiter: for R"x( the closing text is )x", and quotes
            // or backslashes before it are plain text. For that reason its body is not passed
            // through decodedLiteral.
            if (i > 0 && source.at(i - 1) == u'R') {
                const qsizetype open = source.indexOf(u'(', i);
                const QString close = u')' + source.mid(i + 1, open - i - 1) + u'"';
                const qsizetype end = source.indexOf(close, open);
                text = source.mid(open + 1, end - open - 1);
                i = end + close.size();
            } else {
                qsizetype j = i + 1;
                while (j < n && source.at(j) != u'"')
                    j += source.at(j) == u'\\' ? 2 : 1;
                text = decodedLiteral(QStringView(source).mid(i + 1, j - i - 1));
                i = j + 1;
            }
            line += int(view.mid(start, i - start).count(u'\n'));
            // Mere white space between two literals means the compiler joins them, so the text
            // goes onto the previous entry. A path split between the pieces is then seen whole. A
            // comma or any other code between them starts a new entry.
            if (!statement.isEmpty() && lastLiteralEnd >= 0
                && view.mid(lastLiteralEnd, start - lastLiteralEnd).trimmed().isEmpty())
                statement.last().text += text;
            else
                statement.append({line, text});
            lastLiteralEnd = i;
            // Stands in for the literal, so that a message whose text happens to contain
            // "qWarning(" does not make its statement look like a logging call.
            code += u'"';
            continue;
        }
        if (c == u';' || c == u'{' || c == u'}')
            flush();
        code += c;
        ++i;
    }
    // Takes in what follows the last semicolon or brace.
    flush();
    return out;
}

// The menu paths a message names by hand.
bool namesAMenuPath(const QString &text)
{
    // The first pattern wants a capitalised word, perhaps more words after it, then " > " or " › "
    // and another capital. "File > Open" matches, while "x > 0" does not, having neither capital.
    // The second wants a capital right after "under ", so "available under %1" passes.
    static const QList<QRegularExpression> patterns = {
        QRegularExpression(QStringLiteral("(?<![\\w])[A-Z][\\w.\u2026]*(?: [A-Za-z][\\w.\u2026]*)* (?:>|\u203A) [A-Z]")),
        QRegularExpression(QStringLiteral("available under [A-Z]"))};
    for (const QRegularExpression &p : patterns)
        if (p.match(text).hasMatch())
            return true;
    return false;
}

} // namespace

TEST(MessageMenuPaths, TheScanFindsEveryKindOfHandWrittenPath)
{
    // What the scan must catch and what it must leave alone.
    const QString source = QStringLiteral(
        "#include \"Settings > Page\"\n"
        "void f() {\n"
        "  Alert::run(QStringLiteral(\"Title\"), QStringLiteral(\"Please open it under \"\n"
        "                                                     \"File > Open Website...\"));\n"
        "  // Settings > Form Settings in a comment\n"
        "  show(QStringLiteral(\"(available under \" \"Settings).\"));\n"
        "  show(QStringLiteral(\"See Form \\u203A Form Settings\\u2026\"));\n"
        "  qCInfo(lcPlatform) << \"quitting as File > Quit does\";\n"
        "  show(QStringLiteral(\"if (x > 0) return a < b;\"), 'x');\n"
        "  show(QStringLiteral(\"(available under %1)\").arg(place));\n"
        "}\n");
    QStringList named;
    for (const MessageLiteral &l : messageLiterals(source))
        if (namesAMenuPath(l.text))
            named << QStringLiteral("%1:%2").arg(l.line).arg(l.text);
    EXPECT_EQ(named, (QStringList{QStringLiteral("3:Please open it under File > Open Website..."),
                                  QStringLiteral("6:(available under Settings)."),
                                  QStringLiteral("7:See Form \u203A Form Settings\u2026")}));
}

TEST(MessageMenuPaths, NoMessageNamesAMenuPathByHand)
{
    const QString sources = QStringLiteral(ZIB_SOURCE_RESOURCES "/../src");
    QStringList named;
    int files = 0;
    QDirIterator it(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        for (const MessageLiteral &l : messageLiterals(QString::fromUtf8(file.readAll())))
            if (namesAMenuPath(l.text))
                named << QStringLiteral("%1:%2: %3").arg(path.mid(sources.size() + 1)).arg(l.line).arg(l.text);
    }
    // Without this a wrong source path would find no files, leave the list empty and let the test
    // pass.
    EXPECT_GT(files, 100);
    // The string tables: what a translation shows.
    QDirIterator tables(QStringLiteral(ZIB_SOURCE_RESOURCES "/strings"), {QStringLiteral("*.json")}, QDir::Files);
    while (tables.hasNext()) {
        const QString path = tables.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
        // Keys are checked as well as values. A value that is not a string becomes an empty text,
        // which matches no pattern.
        for (auto e = table.begin(); e != table.end(); ++e)
            for (const QString &text : {e.key(), e.value().toString()})
                if (namesAMenuPath(text))
                    named << QStringLiteral("%1: %2").arg(path, text);
    }
    EXPECT_TRUE(named.isEmpty()) << "messages that name a menu path by hand (take it from the window's bar):\n"
                                 << named.join(u'\n').toStdString();
}
