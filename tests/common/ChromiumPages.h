#pragma once
// Pages loaded in headless Chromium, one browser start for all of them.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace testsupport {

// A page for headless Chromium: loaded offline at a viewport of width x
// height, with the boxes of `selectors` measured after the load.
struct ChromiumPage {
    ChromiumPage() = default;
    ChromiumPage(const QString &file, int width, int height, const QStringList &selectors = {})
        : file(file), width(width), height(height), selectors(selectors)
    {
    }
    QString file;
    int width = 1280;
    int height = 800;
    QStringList selectors;
    // The computed `properties` of the first element `styleOf` matches.
    QString styleOf;
    QStringList properties;
    // Points of the viewport clicked one by one, each on a fresh load; with
    // `clickIn`, offsets from the top left of the first element it matches.
    QList<QPoint> clicks;
    QString clickIn;
    // The element whose text's drawn faces are asked for.
    QString fontsOf;
    // A text whose element's drawn lines are asked for; the element is then
    // marked "data-zib-probe" (a selector for `fontsOf`).
    QString linesOf;
    // Loaded from this address (a loopback server) instead of `file`.
    QString url;
    // Whether to answer the document after its scripts ran.
    bool dom = false;
    // Clicks and waits in the one load, after everything above was read:
    // objects of "click", "waitVisible", "waitFor" (a script expression),
    // and what to read after each: "src", "list", "shown", "boxes", "value" (see
    // tests/peers/chromium_pages.py).
    QJsonArray steps;
};
struct ChromiumPageResult {
    bool loaded = false;
    // Script errors, every picture, script, style sheet or web font
    // ("failed font: FAMILY") that failed to load, console.error calls ("console: ...") and other console lines
    // ("console.log: ...").
    QStringList errors;
    // selector -> [[x, y, w, h], ...]
    QJsonObject boxes;
    // Whether `styleOf` matched, and its computed style: property -> value.
    bool found = false;
    QJsonObject style;
    // Per click: the http(s) address it navigated to, empty when none.
    QStringList followed;
    // The families of the faces Chromium drew `fontsOf`'s text with.
    QStringList fonts;
    // The words of each line `linesOf`'s element is drawn in, one space
    // between words; empty when no element holds the text.
    QStringList lines;
    QString dom;
    // Per step: {"clicked", "waited", "src", "list", "shown", "boxes", "value", "errors"}.
    QJsonArray steps;
};
// One browser start for every page (Chromium's start costs more than a
// load). One result per page, in order; empty, with `why`, when Chromium
// gave no answer. `hostRules` maps library hosts to a loopback stand-in
// (whose certificate is then not checked); by default nothing resolves.
QList<ChromiumPageResult> loadInChromium(const QList<ChromiumPage> &pages, QString *why = nullptr,
                                         const QString &hostRules = {});

} // namespace testsupport
