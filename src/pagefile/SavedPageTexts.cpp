/*
 * Generates a page's text without writing files, once or, for responsive editions, twice, and
 * condenses the result into a SHA-256 digest that covers the page name, both texts and the form.
 */
#include "pagefile/SavedPageTexts.h"

#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"

#include <QCryptographicHash>

GeneratorInputs SavedPageTexts::textOnlyInputs()
{
    GeneratorInputs inputs;
    inputs.writeFiles = false;
    inputs.cleanUpPageFolder = false;
    return inputs;
}

SavedPageTexts SavedPageTexts::generate(SKTDocument &document, bool publishForm)
{
    SavedPageTexts texts;
    texts.pageName = document.pageName();
    texts.publishForm = publishForm;
    const bool changed = document.documentChangedCounter() > 0;
    texts.page = PageGenerator::generateSourceCode(document, texts.pageName, publishForm, changed, textOnlyInputs());
    if (EditionSettings::shared().responsiveMode)
        texts.designForm = PageGenerator::generateSourceCode(document, texts.pageName, false, changed, textOnlyInputs());
    return texts;
}

QByteArray SavedPageTexts::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &part : {pageName, page, designForm}) {
        // The length goes in ahead of each part, so text that moves from one part to its neighbour
        // changes the digest: "ab" and "c" go in as 2ab1c, "a" and "bc" as 1a2bc.
        hash.addData(QByteArray::number(part.size()));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(part.constData()), part.size() * qsizetype(sizeof(QChar))));
    }
    hash.addData(publishForm ? QByteArrayView("P") : QByteArrayView("D"));
    return hash.result();
}
