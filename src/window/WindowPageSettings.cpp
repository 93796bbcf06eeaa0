// One window's page preferences (the sheet and the responsive window),
// the page background picture and the website settings sheet.
#include "window/WindowPageSettings.h"

#include "pagefile/PageFileSave.h"
#include "window/SKTWindowController.h"
#include "window/WindowColors.h"
#include "model/BaseTemplate.h"
#include "window/page/FormSettingsWindowController.h"
#include "window/page/PageSettingsWindowController.h"
#include "window/page/ResponsivePageSettingsWindowController.h"
#include "widgets/SegmentedControl.h"
#include "window/SiteWindowState.h"
#include "window/site/WebsiteSettingsWindowController.h"

#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTSlideshow.h"
#include "model/TransformView.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PageRename.h"
#include "window/PageFileAnswers.h"
#include "pagefile/PreviewStaging.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "window/DocumentWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// A controller owned by the document but parented to the window: it goes
// with whichever of the two goes first.
template <typename T>
std::shared_ptr<T> pagePrefsHeldByDocument(T *controller)
{
    // The guard turns null when the parent window deletes the controller first, so the deleter
    // then does nothing instead of deleting it twice. If the document lets go first, deleteLater
    // waits for the event loop, so a controller whose own button started the release is not
    // destroyed in the middle of that signal.
    QPointer<T> guard(controller);
    return std::shared_ptr<T>(controller, [guard](T *) {
        if (guard)
            guard->deleteLater();
    });
}

// Keeps the ASCII digits and drops the rest without an error: "960 px" becomes "960" and "wide"
// becomes an empty string. QChar::isDigit would also let digits of other scripts through, hence
// the plain range test.
QString digitsOnly(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out.append(c);
    return out;
}

// Greys the text as well as locking the field, because a read-only QLineEdit otherwise looks like
// an editable one. The field stays enabled, so its text can still be selected and copied. The save
// methods later ask isReadOnly to learn whether the name may be changed.
void setEditable(QLineEdit *field, bool editable)
{
    field->setReadOnly(!editable);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, editable ? QColor(Qt::black) : QColor(Qt::lightGray));
    field->setPalette(p);
}

// Taking the focus away makes a line edit finish its pending edit, so slots tied to
// editingFinished run before the window is hidden or read. A window without a focus widget is left
// as it is.
void endEditing(QWidget *window)
{
    if (QWidget *w = window->focusWidget())
        w->clearFocus();
}

} // namespace


WindowPageSettings::WindowPageSettings(SKTWindowController &window) : m_window(window)
{
}

// ------------------------------------------------------------ shared

PageSettingsWindowController *WindowPageSettings::pageSettingsWindowController() const
{
    // The pointer is borrowed: the document's slot holds the owner. It is null while no sheet has
    // been set, so callers test it, and one that does work which may empty the slot must keep the
    // shared pointer itself, as savePagePreferences does.
    return DocumentWindowSlots::of(*m_window.document()).pageSettingsWindowController().get();
}

ResponsivePageSettingsWindowController *WindowPageSettings::responsivePageSettingsWindowController() const
{
    return DocumentWindowSlots::of(*m_window.document()).responsivePageSettingsWindowController().get();
}

// Ends editing and hides the document's three settings windows without saving them. The
// controllers stay in their slots, so a later lookup still finds them, but hidden.
void WindowPageSettings::hideAllDocPanels()
{
    SKTDocument &d = *m_window.document();
    if (const auto &sheet = DocumentWindowSlots::of(d).pageSettingsWindowController()) {
        endEditing(sheet.get());
        sheet->hide();
    }
    if (const auto &form = DocumentWindowSlots::of(d).formSettingsWindowController()) {
        endEditing(form.get());
        form->hide();
    }
    // The responsive window too: its save would otherwise write into the
    // page opened after it.
    if (const auto &responsive = DocumentWindowSlots::of(d).responsivePageSettingsWindowController()) {
        endEditing(responsive.get());
        responsive->hide();
    }
}

// True only for a page directly inside the open site's folder. With the site at /work/site,
// /work/site/home.varudid counts and /work/site/old/home.varudid does not. An unsaved page or a
// window without a site gives false. The two paths are compared as text, so symbolic links are not
// followed.
bool WindowPageSettings::pageIsInOpenSite() const
{
    const SiteSession &s = m_window.siteSession();
    if (s.openWebsiteFolderPath.isEmpty() || m_window.document()->fileURL().isEmpty())
        return false;
    return QFileInfo(m_window.document()->fileURL()).absolutePath() == QFileInfo(s.openWebsiteFolderPath).absoluteFilePath();
}

// Both settings windows call this before they fill their fields, so that the publish extension
// field has a value to show. Failing to prepare the page is only logged, and the window opens all
// the same.
static void prepareForSettings(SKTDocument &d)
{
    // The page folder and page file are brought up to date first.
    if (!d.tempSavePathLocal().isEmpty()) {
        QString error;
        if (!PreviewStaging::prepForPresentation(d, false, &error))
            qCWarning(lcSite) << "page not prepared for its settings:" << error;
    }
    // An extension chosen earlier is kept; only an empty one is filled, from the page file's own
    // extension.
    if (d.publishExt().isEmpty())
        d.setPublishExt(d.pageFileExtension());
}

// ------------------------------------------------------------ the page preferences sheet

void WindowPageSettings::showPagePreferences()
{
    // Builds a new sheet each time instead of reusing the old one, so text left in a cancelled
    // sheet cannot come back. Storing the new controller in the slot drops the document's hold on
    // the old one.
    SKTDocument &d = *m_window.document();
    if (const auto &old = DocumentWindowSlots::of(d).pageSettingsWindowController())
        old->hide();
    auto *c = new PageSettingsWindowController(&m_window);
    // This must come before refreshBackgroundPattern below, which finds the sheet through this
    // slot; with the slot unset, the picture preview would stay empty.
    DocumentWindowSlots::of(d).setPageSettingsWindowController(pagePrefsHeldByDocument(c));

    prepareForSettings(d);
    c->pageFileNameTextField->setText(d.pageName());
    setEditable(c->pageFileNameTextField, SiteSession::pageFileNameEditable(d.pageName(), pageIsInOpenSite()));
    c->publishExtTextField->setText(d.publishExt());
    c->pageFileExtensionTextField->setText(d.pageFileExtension());
    c->pageTitleTextField->setText(d.pageOfficialName());
    c->headerTextView->setPlainText(d.customHeaderCode());
    c->baseHeaderTextView->setPlainText(d.baseTemplateCustomHeaderCode());

    // When the page does not take everything from the base template, the template's header code
    // and metadata are read straight from its file. They go into the sheet beside the page's own
    // values, and the document is not changed.
    if (!(d.useBaseTemplateFlag() && d.inheritCustomHeaderCodeFlag() && d.inheritMetadataFlag())) {
        // The document's working folder comes first and the session's is the fallback. If both are
        // empty there is no template path, and the sheet keeps the base header code already set
        // from the document.
        QString work = d.openWebsiteFolderTempPath();
        if (work.isEmpty())
            work = m_window.siteSession().openWebsiteFolderTempPath;
        const QString base = work.isEmpty() ? QString() : work + u'/' + kBaseTemplatePageFile;
        if (!base.isEmpty() && QFileInfo(base).isFile()) {
            c->baseHeaderTextView->setPlainText(PageMarkers::grabCustomHeaderCode(base));
            c->baseTemplateMetaDescription = PageMarkers::grabMetaDescription(base);
            c->baseTemplateMetaKeywords = PageMarkers::grabMetaKeywords(base);
        }
    }
    c->metaDescriptionField->setText(d.metaDescription());
    c->metaKeywordsField->setText(d.metaKeywords());
    c->pageWidthField->setText(QString::number(d.webPageWidth()));

    UserDefaults &defaults = UserDefaults::standard();
    c->backgroundQualityControl->setSelectedSegment(
        PageSettingsWindowController::segmentForQuality(defaults.doubleForKey(QStringLiteral("backgroundQualityPercentage"))));
    // A negative segment means the document's encoding has no button in the control, so the
    // control's initial choice is left standing.
    const int encoding = PageSettingsWindowController::segmentForEncoding(d.encodingType());
    if (encoding >= 0)
        c->encodingControl->setSelectedSegment(encoding);
    c->imageTypeControl->setSelectedSegment(
        defaults.stringForKey(QStringLiteral("TandelImageType")) == QLatin1String("PNG") ? 0 : 1);
    // Until the choice has been saved once, retina counts as on. The separate "set" flag is needed
    // because an integer default that was never written could not be told from a stored 0.
    const bool retina = defaults.boolForKey(QStringLiteral("TandelSetRetinaFlag"))
                            ? defaults.integerForKey(QStringLiteral("TandelRetinaFlag")) != 0
                            : true;
    c->retinaCheckbox->setChecked(retina);
    c->centerPageCheckbox->setChecked(d.centreFlag() == 1);
    c->pageWidthManualSegmentControl->setSelectedSegment(d.webPageWidthManualFlag() ? 1 : 0);
    // Called after the width mode has been set, since it adjusts the sheet to that mode.
    c->changePageWidthCalculateSetting();
    c->imageMaxSizeControl->setSelectedSegment(PageSettingsWindowController::segmentForMaxImageSize(
        defaults.integerForKey(QStringLiteral("TandelMaxImageSize"))));

    refreshBackgroundPattern();

    c->useBaseTemplateFlag = d.useBaseTemplateFlag();
    c->inheritMetadataFlag = d.inheritMetadataFlag();
    c->inheritCustomHeaderCodeFlag = d.inheritCustomHeaderCodeFlag();
    c->baseTemplateExistFlag = m_window.siteSession().baseTemplateExistFlag;

    const bool usesBase = d.useBaseTemplateFlag() == 1;
    c->baseTemplateSwitch->setChecked(usesBase);
    // Tiling and attachment are offered only to a page that does not use the base template.
    c->backgroundTilePopupButton->setVisible(!usesBase);
    c->backgroundAttachmentPopupButton->setVisible(!usesBase);
    // Stored options are forced into the range of the lists: a 7 selects entry 3 and a -1 selects
    // entry 0, so a strange value in a page file never leaves the box without a selection.
    c->backgroundTilePopupButton->setCurrentIndex(qBound(0, d.backgroundTileOption(), 3));
    c->backgroundAttachmentPopupButton->setCurrentIndex(qBound(0, d.backgroundAttachmentOption(), 1));
    c->updateBaseTemplateTextFields();
    // The base template has no parent to inherit from, so its inherit switches are not set from
    // the document. For other pages, an inherited description and keywords make their fields
    // read-only.
    if (d.pageName() != kBaseTemplateName) {
        c->inheritCustomHeaderCodeSwitch->setChecked(d.inheritCustomHeaderCodeFlag() == 1);
        c->inheritMetadataSwitch->setChecked(d.inheritMetadataFlag() == 1);
        PageSettingsWindowController::setFieldEditable(c->metaDescriptionField, d.inheritMetadataFlag() != 1);
        PageSettingsWindowController::setFieldEditable(c->metaKeywordsField, d.inheritMetadataFlag() != 1);
    }
    c->adjustCustomHeaderObjects();

    connect(c->saveButton, &QPushButton::clicked, this, &WindowPageSettings::savePagePreferences);
    connect(c->applyImageButton, &QPushButton::clicked, this, &WindowPageSettings::newBackground);
    connect(c->removeBackgroundButton, &QPushButton::clicked, this, &WindowPageSettings::removeBackground);
    connect(c->recalculateButton, &QPushButton::clicked, this, [this] { PageFileAnswers::compressAllOriginals(*m_window.document()); });
    connect(c->cancelButton, &QPushButton::clicked, this, &WindowPageSettings::cancelPagePreferencesWindowControllerSheet);
    // The two background boxes write to the document as soon as an entry is picked.
    // savePagePreferences does not read them, so it relies on these handlers having run. The
    // activated signal comes from the user's choice only, not from setCurrentIndex above.
    connect(c->backgroundTilePopupButton, &QComboBox::activated, this,
            [this](int index) { m_window.document()->setBackgroundTileOption(index); });
    connect(c->backgroundAttachmentPopupButton, &QComboBox::activated, this,
            [this](int index) { m_window.document()->setBackgroundAttachmentOption(index); });
    connect(c->fileNameHelpButton, &QToolButton::clicked, this, &WindowPageSettings::showFileNameHelp);
    connect(c->imageMaxSizeHelpButton, &QToolButton::clicked, this, &WindowPageSettings::showImageMaxSizeHelp);
    // Returns at once with the sheet window-modal. What the user decides arrives later through the
    // buttons connected above, so nothing after this call may count on an answer.
    c->open();
}

void WindowPageSettings::cancelPagePreferencesWindowControllerSheet()
{
    if (PageSettingsWindowController *c = pageSettingsWindowController())
        c->hide();
}

// Tidies what was typed before savePagePreferences reads it: the width is cut down to digits and
// the file name is replaced by its cleaned form. Unlike the responsive window, which refuses a bad
// name, the sheet corrects it silently. Without a sheet it does nothing.
void WindowPageSettings::runValueVerifications()
{
    PageSettingsWindowController *c = pageSettingsWindowController();
    if (!c)
        return;
    // Pending edits are finished first, so that the texts read below are the final ones.
    c->endEditing();
    c->pageWidthField->setText(digitsOnly(c->pageWidthField->text()));
    c->pageFileNameTextField->setText(DataCentre::generateNewFileName(c->pageFileNameTextField->text()));
}

// Copies the sheet into the document and the user defaults, then writes the page. The order
// matters: verification comes before reading the fields, the rename before the save, and the save
// before a reread for a changed base template.
void WindowPageSettings::savePagePreferences()
{
    // Held here: a rename lists the site again, which closes the sheet.
    const std::shared_ptr<PageSettingsWindowController> held = DocumentWindowSlots::of(*m_window.document()).pageSettingsWindowController();
    PageSettingsWindowController *c = held.get();
    if (!c)
        return;
    SKTDocument &d = *m_window.document();
    c->hide();
    // Has to run before the rename, because it looks the sheet up through the document's slot
    // instead of using the pointer held here.
    runValueVerifications();

    d.setPageOfficialName(c->pageTitleTextField->text());
    // A read-only name is not the user's to change.
    bool renamed = false;
    if (!c->pageFileNameTextField->isReadOnly())
        renamed = PageFileAnswers::renamePageFile(d, c->pageFileNameTextField->text());

    if (c->publishExtTextField->text() != d.publishExt()) {
        // Any answer but the second button leaves the document's extension as it was; the text
        // typed in the sheet is then simply not used.
        const int answer = Alert::run(
            QStringLiteral("File Extension Update"),
            QStringLiteral("You changed the publish file extension.  This is an advanced setting that should ONLY be "
                           "changed when advised.\n\nDefault file extension is \"html\" for a web page, \"php\" for a web "
                           "form.\n\nFor most designs, it's recommended to keep this field at the default value."),
            {QStringLiteral("Keep default"), QStringLiteral("Change it")});
        if (answer == Alert::SecondButton) {
            d.setPublishExt(c->publishExtTextField->text());
            // A new publish extension counts as a rename, because the site's listing shows it too
            // and has to be told at the end.
            renamed = true;
        }
    }
    // Picture quality, image type, retina and maximum size go into the user defaults and so hold
    // for every page. The title, metadata, header code, encoding and width belong to this document
    // alone.
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setDouble(PageSettingsWindowController::qualityForSegment(c->backgroundQualityControl->selectedSegment()),
                       QStringLiteral("backgroundQualityPercentage"));
    d.setMetaKeywords(c->metaKeywordsField->text());
    d.setMetaDescription(c->metaDescriptionField->text());
    d.setCustomHeaderCode(c->headerTextView->toPlainText());
    d.setCentreFlag(c->centerPageCheckbox->isChecked() ? 1 : 0);
    defaults.setString(c->imageTypeControl->selectedSegment() == 0 ? QStringLiteral("PNG") : QStringLiteral("JPEG"),
                       QStringLiteral("TandelImageType"));
    const bool retina = c->retinaCheckbox->isChecked();
    // Marks the retina choice as made, so that showPagePreferences reads the stored value from now
    // on instead of assuming it is on.
    defaults.setBool(true, QStringLiteral("TandelSetRetinaFlag"));
    defaults.setInteger(retina ? 1 : 0, QStringLiteral("TandelRetinaFlag"));
    d.setInheritMetadataFlag(c->inheritMetadataSwitch->isChecked() ? 1 : 0);
    d.setInheritCustomHeaderCodeFlag(c->inheritCustomHeaderCodeSwitch->isChecked() ? 1 : 0);
    // The new retina choice is also pushed into the pictures already on the page. Slideshows and
    // galleries keep one flag per picture, so their image lists are walked one by one.
    for (const SKTGraphicPtr &image : d.images())
        image->setRetinaFlag(retina);
    for (const SKTGraphicPtr &g : d.slideshows())
        if (auto *show = dynamic_cast<SKTSlideshow *>(g.get()))
            for (const TransformViewPtr &record : show->imageArray())
                record->setRetinaFlag(retina);
    for (const SKTGraphicPtr &g : d.galleries())
        if (auto *gallery = dynamic_cast<SKTGalleryGrid *>(g.get()))
            for (const TransformViewPtr &record : gallery->imageArray())
                record->setRetinaFlag(retina);
    d.setEncodingType(PageSettingsWindowController::encodingForSegment(c->encodingControl->selectedSegment()));
    // The text holds digits only by now. An empty field, or a number too large for an int, gives
    // 0.
    d.setWebPageWidth(c->pageWidthField->text().toInt());
    d.setWebPageWidthManualFlag(c->pageWidthManualSegmentControl->selectedSegment() == 1);
    defaults.setInteger(PageSettingsWindowController::maxImageSizeForSegment(c->imageMaxSizeControl->selectedSegment()),
                        QStringLiteral("TandelMaxImageSize"));

    d.updateWindowTitle();
    d.setDocumentChangedCounter(d.documentChangedCounter() + 1);
    // isHidden tells whether the switch itself was hidden. isVisible would not do here, as it is
    // false for every child of a closed sheet and the change would never be noticed.
    const int base = c->baseTemplateSwitch->isChecked() ? 1 : 0;
    // The sheet is closed by now: the switch counts unless it was taken away.
    const bool baseChanged = !c->baseTemplateSwitch->isHidden() && base != d.useBaseTemplateFlag();
    if (baseChanged)
        d.setUseBaseTemplateFlag(base);
    // The document is asked for its path only now, after the rename, so the page is written under
    // its current name. A page without a file goes through the save panel, and the result is false
    // if it was not saved.
    const bool saved = d.fileURL().isEmpty() ? PageFileAnswers::savePage(d, m_window.savePanel())
                                             : PageFileAnswers::savePageTo(d, d.fileURL());
    c->hide();
    // The reread replaces the document with what is on disk, so it runs only after a successful
    // save; otherwise the settings just made would be lost.
    if (baseChanged && saved) {
        // The base template's parts are merged in or taken out by the reread.
        QString error;
        if (PageFileRead(d, m_window.pageReadOptions()).refreshDocument(&error))
            m_window.pageWasRead();
        else
            qCWarning(lcSite) << "page not read again:" << error;
    }
    m_window.bindDocument();
    m_window.updateCurrentlySelectedZibButton();
    // Observers hear of the change last, when the page has been written and the window is up to
    // date.
    if (renamed)
        NotificationCenter::defaultCenter().post(QStringLiteral("websiteUpdated"), &d);
}

// A page without a name is given a generated one first, and the document keeps it after the alert.
// The single arg call fills both places in the text: "home" is shown as home.html and as
// home.varudid.
void WindowPageSettings::showFileNameHelp()
{
    if (m_window.document()->pageName().isEmpty())
        m_window.document()->setPageName(m_window.pageSave().createFileName());
    const QString name = m_window.document()->pageName();
    Alert::run(QStringLiteral("How to modify the file name"),
               QStringLiteral("The file name is %1.html, this is always the same as the document name, %1.varudid. To "
                              "modify, please save this web page document under the new name.")
                   .arg(name),
               {QStringLiteral("OK")});
}

void WindowPageSettings::showImageMaxSizeHelp()
{
    Alert::run(QStringLiteral("Image Generation Settings"),
               QStringLiteral("500|1000|1500|2000|5000: The Image Generation Resolution and performance balance factor "
                              "(Each value represent the max. width in pixels). Set to higher value for best resolution.  "
                              "If you're updating to a lower balance factor, press the \"Compress\" button to apply to all "
                              "existing images.\n\nHD Graphics: Automatically generates retina graphics to ensure your "
                              "website looks amazing on retina displays."),
               {QStringLiteral("OK")});
}

// ------------------------------------------------------------ the responsive window

void WindowPageSettings::showPagePreferences_Responsive()
{
    // Fills a fresh window from the document, as the sheet does, but shows it without blocking the
    // main window. The user can therefore move to another page while it is open, which is why it
    // remembers the page it belongs to.
    SKTDocument &d = *m_window.document();
    if (const auto &old = DocumentWindowSlots::of(d).responsivePageSettingsWindowController())
        old->hide();
    auto *c = new ResponsivePageSettingsWindowController(&m_window);
    DocumentWindowSlots::of(d).setResponsivePageSettingsWindowController(pagePrefsHeldByDocument(c));
    prepareForSettings(d);

    c->pageFileNameTextField->setText(d.pageName());
    setEditable(c->pageFileNameTextField, SiteSession::pageFileNameEditable(d.pageName(), pageIsInOpenSite()));
    if (d.pageName() == SiteSession::kSharedHeaderName || d.pageName() == SiteSession::kSharedFooterName)
        c->pageFileNameTextField->setEnabled(false); // greyed as well as read-only
    c->pageTitleTextField->setText(d.pageOfficialName());
    c->metaDescriptionField->setText(d.metaDescription());
    c->metaKeywordsField->setText(d.metaKeywords());
    c->headerTextView->setPlainText(d.customHeaderCode());
    c->publishExtTextField->setText(d.publishExt());
    // In these editions the field only shows the extension. Its text stays equal to the
    // document's, so the save finds no difference and leaves the extension alone.
    if (EditionFamily::is(EditionFamily::Family::FixedPublishExtension)) {
        c->publishExtTextField->setReadOnly(true);
        c->publishExtTextField->setEnabled(false);
    }
    // The page the window edits; it never saves into another.
    c->setProperty("pageURL", d.fileURL());
    connect(c->saveButton, &QPushButton::clicked, this, &WindowPageSettings::savePagePreferences_Responsive);
    c->show();
    c->raise();
}

// Tells whether the name may be used, and shows an alert if not. The tests run from cheap to
// costly and the first failure wins: empty, then characters the cleaning would change, then the
// site's own checks for a new file. The unchanged name passes at once, since those checks would
// meet the page's own file.
bool WindowPageSettings::checkResponsiveFileName(const QString &name)
{
    if (name == m_window.document()->pageName())
        return true;
    ResponsivePageSettingsWindowController *c = responsivePageSettingsWindowController();
    const QString cleaned = DataCentre::generateNewFileName(name);
    // The checks need the full file name. The type comes from the document, or from the suffix of
    // its path if the document has none.
    QString type = m_window.document()->pageFileType();
    if (type.isEmpty())
        type = QFileInfo(m_window.document()->fileURL()).suffix();
    // A case-only change names the same page.
    const bool caseOnly = name.compare(m_window.document()->pageName(), Qt::CaseInsensitive) == 0;
    SiteError error;
    if (name.isEmpty()) {
        error = {QStringLiteral("File Name Is Empty"), QStringLiteral("Sorry the new file name can not be empty")};
    } else if (cleaned != name) {
        error = {QStringLiteral("File Name Characters"),
                 QStringLiteral("Sorry the new file name can not contain spacing, special characters or symbols")};
    } else if (pageIsInOpenSite() && !caseOnly) {
        m_window.siteSession().runNewFileCreationChecks(name + u'.' + type, &error);
    }
    if (error.isEmpty())
        return true;
    Alert::run(error.title, error.text, {QStringLiteral("OK")});
    // The cleaned name is offered for the next try.
    if (c && !cleaned.isEmpty() && cleaned != name)
        c->pageFileNameTextField->setText(cleaned);
    return false;
}

// Validates first and writes afterwards: if the name is refused, the method returns with the
// window still open and nothing changed in the document. The extension is taken over without the
// question the sheet asks.
void WindowPageSettings::savePagePreferences_Responsive()
{
    const std::shared_ptr<ResponsivePageSettingsWindowController> held = DocumentWindowSlots::of(*m_window.document()).responsivePageSettingsWindowController();
    ResponsivePageSettingsWindowController *c = held.get();
    // Three cases end here without saving: no window, a window already hidden, and a window filled
    // from a page other than the one now in the document. In the last case its texts would
    // overwrite the wrong page.
    if (!c || !c->isVisible() || c->property("pageURL").toString() != m_window.document()->fileURL())
        return;
    SKTDocument &d = *m_window.document();
    endEditing(c);
    // Spaces around the name are dropped before the check, so " home " passes as "home" instead of
    // being refused for its characters.
    const QString name = c->pageFileNameTextField->text().trimmed();
    // Shared header and footer names are disabled as well as read-only, so both states are asked.
    // A locked name is neither checked nor renamed.
    const bool nameEditable = !c->pageFileNameTextField->isReadOnly() && c->pageFileNameTextField->isEnabled();
    if (nameEditable && !checkResponsiveFileName(name))
        return;
    d.setPageOfficialName(c->pageTitleTextField->text());
    bool renamed = nameEditable && PageFileAnswers::renamePageFile(d, name);
    d.setMetaKeywords(c->metaKeywordsField->text());
    d.setMetaDescription(c->metaDescriptionField->text());
    d.setCustomHeaderCode(c->headerTextView->toPlainText());
    if (c->publishExtTextField->text() != d.publishExt()) {
        d.setPublishExt(c->publishExtTextField->text());
        renamed = true;
    }
    d.updateWindowTitle();
    d.setDocumentChangedCounter(d.documentChangedCounter() + 1);
    // Only a page that already has a file is written. For a new page the settings stay in the
    // document until it is saved, and no save panel appears.
    if (!d.fileURL().isEmpty())
        PageFileAnswers::savePageTo(d, d.fileURL());
    c->hide();
    m_window.updateCurrentlySelectedZibButton();
    if (renamed)
        NotificationCenter::defaultCenter().post(QStringLiteral("websiteUpdated"), &d);
}

// ------------------------------------------------------------ the background picture

void WindowPageSettings::refreshBackgroundPattern()
{
    const QImage picture = m_window.document()->backgroundImageFlag() > 0 ? m_window.document()->backgroundImage() : QImage();
    m_window.graphicView()->setBackgroundPattern(picture);
    m_window.graphicView()->update();
    PageSettingsWindowController *c = pageSettingsWindowController();
    if (!c)
        return;
    // The preview keeps the picture's proportions: 2000 by 1000 pixels in a view of 200 by 200 is
    // drawn 200 by 100.
    if (picture.isNull())
        c->backgroundImageView->clear();
    else
        c->backgroundImageView->setPixmap(QPixmap::fromImage(
            picture.scaled(c->backgroundImageView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Lets the user pick a picture, swaps it for the old background and stores its original. The sheet
// is hidden meanwhile, so that it does not block the file panel or the alert, and it comes back on
// every path, but only if it was showing before.
void WindowPageSettings::newBackground()
{
    PageSettingsWindowController *sheet = pageSettingsWindowController();
    const bool sheetShown = sheet && sheet->isVisible();
    if (sheetShown)
        sheet->hide();
    auto bringSheetBack = [sheet, sheetShown] {
        if (sheet && sheetShown) {
            sheet->open();
            sheet->raise();
            sheet->activateWindow();
        }
    };
    const QString chosen = FilePanel::openPicture(localized("Choose a Background Image"));
    if (chosen.isEmpty()) {
        bringSheetBack();
        return;
    }
    SKTDocument &d = *m_window.document();
    for (const QString &path : {chosen}) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        // The picture is read in full before anything is removed, so an unreadable file leaves the
        // present background untouched. Auto-transform turns a photo upright by the orientation
        // stored in it.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage picture = reader.read();
        if (picture.isNull()) {
            Alert::run(localized("Image Not Read"),
                       localized("The picture %1 could not be read: %2").arg(info.fileName(), reader.errorString()));
            continue;
        }
        d.setDocumentChangedCounter(d.documentChangedCounter() + 1);
        // Must come before the new type is set: the old files are found by the old picture's type.
        // Removal also resets the page colour to white.
        removeBackground();
        const QString suffix = info.suffix();
        d.setBackgroundImageType(suffix == QLatin1String("png") || suffix == QLatin1String("PNG") ? QStringLiteral("PNG")
                                                                                                 : QStringLiteral("JPG"));
        // One pixel is one point, whatever resolution the file records.
        picture.setDevicePixelRatio(1.0);
        // 2835 dots per metre is 72 per inch, the number of points in an inch: 72 / 0.0254 =
        // 2834.6, rounded up.
        picture.setDotsPerMeterX(2835);
        picture.setDotsPerMeterY(2835);
        d.setBackgroundImage(picture);
        m_window.colors().updateDocumentColor(d.pageColor(), QString());
        // A value above 0 is what refreshBackgroundPattern and removeBackground take as "has a
        // picture".
        d.setBackgroundImageFlag(2);
        QString error;
        m_window.inserter()->saveOriginalImage(picture, QStringLiteral("background"), d.backgroundImageType(), false,
                                      picture.size(), &error);
        // If the original cannot be written, the picture still stays in the document and the user
        // sees it; the failure goes to the log only.
        if (!error.isEmpty())
            qCWarning(lcSite) << "background original not written:" << error;
        d.updateChangeCount(SKTDocument::ChangeType::Done);
    }
    refreshBackgroundPattern();
    bringSheetBack();
}

// Clears the picture, sets the page white and deletes the stored picture files. It serves the
// Remove button and is also the first half of newBackground.
void WindowPageSettings::removeBackground()
{
    SKTDocument &d = *m_window.document();
    // Read before the flag is cleared, so that the document is marked as changed only if there was
    // a picture to remove.
    const bool hadPicture = d.backgroundImageFlag() > 0;
    d.setPageColor(Qt::white);
    d.setPageColorHexString(QStringLiteral("FFFFFF"));
    d.setBackgroundImageFlag(0);
    d.setBackgroundImage(QImage());
    m_window.colors().updateDocumentColor(d.pageColor(), QStringLiteral("FFFFFF"));
    // Works from the document, so the flag and the image have to be reset before this call.
    refreshBackgroundPattern();
    if (!d.pagePath().isEmpty()) {
        const QFileInfo page(d.pagePath());
        // The pictures lie in a folder beside the page, named after it without its last suffix.
        // For /site/home.varudid with a JPG background, /site/home/background.JPG and
        // /site/home/backgroundo.JPG are removed. A page without a path has no such files.
        QDir folder(page.path() + u'/' + page.completeBaseName());
        const QString ext = d.backgroundImageType() == QLatin1String("JPG") ? QStringLiteral("JPG") : QStringLiteral("PNG");
        for (const QString &name : {QStringLiteral("background."), QStringLiteral("backgroundo.")})
            if (folder.exists(name + ext))
                folder.remove(name + ext);
    }
    if (hadPicture)
        d.updateChangeCount(SKTDocument::ChangeType::Done);
}

// ------------------------------------------------------------ the website settings sheet

void WindowPageSettings::showWebsitePreferences()
{
    SiteSession &session = m_window.siteSession();
    if (session.openWebsiteFolderPath.isEmpty())
        return;
    // The tiles match the SiteFolder: the page is saved and the site listed again.
    if (!m_window.document()->loadedFileURL().isEmpty())
        PageFileAnswers::savePage(*m_window.document(), m_window.savePanel());
    m_window.refreshWebsite();
    if (!m_websiteSettings) {
        m_websiteSettings = new WebsiteSettingsWindowController(&m_window);
        connect(m_websiteSettings->cancelButton, &QPushButton::clicked, this,
                &WindowPageSettings::cancelWebsiteSettingsWindowControllerSheet);
        connect(m_websiteSettings->saveButton, &QPushButton::clicked, this, &WindowPageSettings::saveWebsitePreferences);
    }
    WebsiteSettingsWindowController *c = m_websiteSettings;
    const QString site = session.openWebsiteFolderPath;
    // Read from the site's folder at every opening, so the fields show what was last stored.
    const SiteSession::SiteDescription description = SiteSession::readSiteDescription(site);
    const QString favicon = site + u'/' + SiteSession::kFaviconOriginalFile;
    // A picture put into the well of a cancelled sheet stays until a site icon exists.
    if (QFileInfo(favicon).isFile()) {
        const QImage picture(favicon);
        if (!picture.isNull())
            c->setFavIcon(picture);
    }
    c->websiteTitleTextField->setText(description.title);
    c->websiteDescriptionTextField->setText(description.description);
    c->setWindowTitle(localized("Website Preferences"));
    // Taken after the refresh above, so the rows match the files now in the folder.
    c->setTiles(session.siteIconArray);
    c->open();
}

WebsiteSettingsWindowController *WindowPageSettings::websiteSettingsWindowController() const
{
    return m_websiteSettings;
}

void WindowPageSettings::cancelWebsiteSettingsWindowControllerSheet()
{
    if (m_websiteSettings)
        m_websiteSettings->hide();
}

namespace {

// The settings a row of the website sheet changes against its page's tile;
// `changed` tells whether it changes any.
SiteSession::PageSettingsEdit websiteRowEdit(const EditionSettings &e, const WebsiteSettingsWindowController::Row &row,
                                             const PageTileInfo &tile, bool *changed)
{
    SiteSession::PageSettingsEdit edit;
    // The base template's own row never changes these three flags, whatever its switches hold.
    if (!row.isBaseTemplatePage()) {
        if (row.useBaseTemplate != (tile.useBaseTemplateFlag == 1))
            edit.useBaseTemplate = row.useBaseTemplate ? 1 : 0;
        if (row.inheritMetadata != (tile.inheritMetadataFlag == 1))
            edit.inheritMetadata = row.inheritMetadata ? 1 : 0;
        if (row.inheritCustomHeaderCode != (tile.inheritCustomHeaderCodeFlag == 1))
            edit.inheritCustomHeaderCode = row.inheritCustomHeaderCode ? 1 : 0;
    }
    if (e.usesPageTitles && row.title != tile.pageTitle)
        edit.title = row.title;
    // The extension is taken from the publish name: "contact.php" gives "php" to compare with the
    // row.
    if (e.showWebsiteDescription && row.publishExt != QFileInfo(tile.pagePublishFileName).suffix())
        edit.publishExt = row.publishExt;
    // Where the edition keeps pages in an order of its own, the file name in the row is not used
    // for renaming.
    if (!e.orderedPages && row.fileName != tile.baseName())
        edit.newBaseName = row.fileName;
    *changed = edit.useBaseTemplate || edit.inheritMetadata || edit.inheritCustomHeaderCode || edit.title
               || edit.publishExt || edit.newBaseName;
    return edit;
}

// Duplicated rows of the website sheet become pages of their own, with the
// row's settings; each takes its row's place in `order`.
void makeDuplicatedWebsiteRows(SKTWindowController &window, const QList<WebsiteSettingsWindowController::RowPtr> &rows,
                               QStringList &order, QStringList &changedPages, QList<SiteError> &problems)
{
    using Row = WebsiteSettingsWindowController::Row;
    SiteSession &s = window.siteSession();
    SiteError error;
    // A row that fails adds its problem to the list and the loop goes on, so one bad copy does not
    // stop the others.
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = *rows.at(i);
        if (!row.duplicate)
            continue;
        error = {};
        const QString copy = s.duplicatePage(row.tile.pageName, &error);
        // The listing has to be read again before the copy can be looked up, as its tile does not
        // exist until then.
        window.refreshWebsite();
        const int index = copy.isEmpty() ? -1 : s.indexOfTile(copy);
        if (index < 0) {
            problems << error;
            continue;
        }
        bool changed = false;
        // The row is compared with the tile of the new copy, not of the page it came from, because
        // the copy already has a file name of its own.
        const SiteSession::PageSettingsEdit edit =
            websiteRowEdit(EditionSettings::shared(), row, s.siteIconArray.at(index), &changed);
        QString target = copy;
        if (changed) {
            error = {};
            // If the settings cannot be stored, the copy is kept under the name it was created
            // with and the problem is reported.
            target = s.savePageSettings(copy, edit, &error);
            if (target.isEmpty()) {
                problems << error;
                target = copy;
            }
            window.refreshWebsite();
        }
        order[i] = target;
        // A copy is opened and saved later even when its settings did not differ, so that its
        // generated files are made.
        changedPages << target;
    }
}

// Each changed page is opened and saved, so that what it generates
// follows its new settings; then the page shown before comes back.
void saveChangedWebsitePages(SKTWindowController &window, const QStringList &changedPages,
                             const QString &renamedBaseTemplate, const QString &currentTarget)
{
    // Opening a page replaces the window's document, so the document is fetched again after each
    // launch. Pages without a tile, or that do not open, are passed over.
    for (const QString &name : std::as_const(changedPages)) {
        ZibNSButton *tile = window.grabZibButtonWithPageName(name);
        if (!tile || !window.launchSelected(tile))
            continue;
        // A renamed base template gets its new name, without the suffix, before it is saved.
        if (name == renamedBaseTemplate)
            window.document()->resetTemplateName(QFileInfo(name).completeBaseName());
        window.document()->setDocumentChangedCounter(window.document()->documentChangedCounter() + 1);
        PageFileAnswers::savePage(*window.document(), window.savePanel());
        window.updateCurrentlySelectedZibButton();
    }
    // If no page was opened, the page shown is still in place and nothing has to be brought back.
    if (!changedPages.isEmpty())
        if (ZibNSButton *tile = window.grabZibButtonWithPageName(currentTarget))
            window.launchSelected(tile);
}

// The site's pages in the order of the sheet's rows, written to its index.
void writeWebsitePageOrder(SiteSession &s, const QStringList &order, QList<SiteError> &problems)
{
    SiteError error;
    QList<PageTileInfo> ordered;
    for (const QString &name : std::as_const(order)) {
        const int index = name.isEmpty() ? -1 : s.indexOfTile(name);
        if (index >= 0)
            ordered << s.siteIconArray.at(index);
    }
    // Pages the sheet did not list (a starter page added) keep their place at the end.
    for (const PageTileInfo &tile : std::as_const(s.siteIconArray))
        if (!order.contains(tile.pageName))
            ordered << tile;
    // The session's list is replaced before writing, since writePageOrderIndexFile gets no list
    // and works from the session.
    s.siteIconArray = ordered;
    error = {};
    if (!s.writePageOrderIndexFile(&error))
        problems << error;
}

} // namespace

// Applies the sheet in steps that build on each other: site texts and icon, deletions, settings
// and renames, duplicates, saving of the changed pages, then the page order. The listing is read
// again between steps because each looks pages up by their current names. Failures are collected
// and the work continues.
void WindowPageSettings::saveWebsitePreferences()
{
    WebsiteSettingsWindowController *c = m_websiteSettings;
    if (!c)
        return;
    c->hide();
    const EditionSettings &e = EditionSettings::shared();
    SiteSession &s = m_window.siteSession();
    const QString site = s.openWebsiteFolderPath;
    if (site.isEmpty())
        return;
    QList<SiteError> problems;
    SiteError error;
    if (!SiteSession::writeSiteDescription(site, {c->websiteTitleTextField->text(), c->websiteDescriptionTextField->text()},
                                           &error))
        problems << error;
    // An empty icon well leaves the site's icon file alone; it does not delete it.
    if (!c->favIcon().isNull() && !SiteSession::writeFavicon(site, c->favIcon(), &error))
        problems << error;

    const QList<WebsiteSettingsWindowController::RowPtr> rows = c->siteIconArray();
    // Deletion is worked out by difference: a tile of the site whose page has no row left in the
    // sheet was removed there. Duplicate rows are left out, because they carry the name of their
    // source and would keep a page the user deleted.
    QStringList kept;
    for (const auto &row : rows)
        if (!row->duplicate)
            kept << row->tile.pageName;
    QStringList removed;
    for (const PageTileInfo &tile : std::as_const(s.siteIconArray))
        if (!kept.contains(tile.pageName))
            removed << tile.pageName;
    bool addedBlank = false;
    if (!removed.isEmpty()) {
        error = {};
        if (!s.deletePageArray(removed, &addedBlank, &error))
            problems << error;
        // Deleted pages must be out of the list before the rows are looked up in it, and a starter
        // page that was added must be in it.
        m_window.refreshWebsite();
    }

    QStringList order;
    QStringList changedPages;
    QString renamedBaseTemplate;
    // Remembers which page the window shows. currentTarget follows it through a rename, so the
    // same page can be reopened at the end.
    const QString currentName = QFileInfo(m_window.document()->fileURL()).fileName();
    QString currentTarget = currentName;
    for (const auto &row : rows) {
        if (row->duplicate) {
            // A duplicate has no page of its own yet. writeWebsitePageOrder skips a name that is
            // still empty if making the copy fails.
            order << QString();
            continue;
        }
        const int index = s.indexOfTile(row->tile.pageName);
        if (index < 0)
            continue;
        bool changed = false;
        const SiteSession::PageSettingsEdit edit = websiteRowEdit(e, *row, s.siteIconArray.at(index), &changed);
        if (!changed) {
            order << row->tile.pageName;
            continue;
        }
        error = {};
        // Gives the page's file name after the change, which differs from the old one after a
        // rename. An empty result means failure, and the page then stays in the order under its
        // old name.
        const QString target = s.savePageSettings(row->tile.pageName, edit, &error);
        if (target.isEmpty()) {
            problems << error;
            order << row->tile.pageName;
            continue;
        }
        if (row->tile.pageName == currentName)
            currentTarget = target;
        if (row->isBaseTemplatePage() && target != row->tile.pageName)
            renamedBaseTemplate = target;
        order << target;
        changedPages << target;
    }
    // The page shown follows its new name; the listing rereads it.
    if (currentTarget != currentName)
        m_window.document()->setFileURL(site + u'/' + currentTarget);
    // Needed before the next two steps, which find tiles by the new names.
    m_window.refreshWebsite();

    // Duplicated rows become pages of their own, with the row's settings.
    makeDuplicatedWebsiteRows(m_window, rows, order, changedPages, problems);

    saveChangedWebsitePages(m_window, changedPages, renamedBaseTemplate, currentTarget);

    if (e.orderedPages)
        writeWebsitePageOrder(s, order, problems);
    m_window.refreshWebsite();
    // Only the first problem is shown, however many were collected, so the user is not met by a
    // row of alerts.
    if (!problems.isEmpty())
        Alert::run(problems.first().title, problems.first().text, {localized("OK")});
    if (addedBlank)
        Alert::run(localized("Active project needs at least one file"),
                   QStringLiteral("You have deleted all the files in this folder.\n\nAn active project needs to have "
                                  "at least one file, a default starter document has been added."),
                   {localized("OK")});
}
