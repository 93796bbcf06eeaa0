#pragma once
// The print and sheet commands of a document window: label sheets (one
// design or every page, chosen spots, one spot), folding and business
// cards, a page as one picture, PDF books and the manual print. Sheets for
// export are written on a worker thread into a folder of this run; sheet
// prints go through the print panel, then are drawn on the printer by a
// worker. Every command refuses with a message when there is nothing to
// place.
#include "print/SheetLayout.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
class LabelHelper;
class LabelTemplateSelectionWindowController;
struct LabelTemplateHelper;
class QPrinter;
class SKTDocument;
class JobWindow;
class ZibNSButton;

class PrintCommands : public QObject
{
    Q_OBJECT
public:
    explicit PrintCommands(JobWindow &window);
    ~PrintCommands() override;
    static PrintCommands *of(JobWindow &window);

    // --- Sheets ---
    void printSheetWithSameLabels();
    void printSheetWithDifferentLabels();
    void exportSheetSameLabel();
    void exportSheetDifferentLabels();
    // The edition's sheet export of File > Export > "Export Sheet as PDF...".
    void exportPDFSheetCopy();
    // The spot chooser; its Print button prints (or exports) the marked spots.
    void showPrintSinglePopOver();
    void exportSingleLabelSheet();
    void printMultipleSelectedLabels(const QSet<int> &marked, bool print);
    void prepSingleLabelForPrinting(int row, int column, bool print);

    // --- Cards and pages ---
    void printDocument();
    void printCard();
    void printFrontPage();
    void printInsidePage();
    void printEntireCardDoubleSided();
    void printQuarterFoldCard();
    void printBusinessCard();
    void printPage();

    // --- Books ---
    void generateTruePDFFile();
    void generateTruePDFFileFast();
    void printManual();
    // The pages' thumbnails as one PDF, written as they are.
    void putTogetherPDFFiles();
    // Prints the last sheet made in this window again, or the page's own
    // sheet when none was made yet.
    void startPrinting();

    // --- Personalised copies ---
    // One copy of the design per merge record in the site folder, its tags
    // filled. The copies the last run made of the design are replaced once
    // the user agrees; any other page is never replaced (the name gets a
    // number).
    void populatePersonalizedDocuments();
    // The records picked in this window for its next personalised copies.
    const QList<QMap<QString, QString>> &mergeRecords() const { return m_mergeRecords; }
    void setMergeRecords(const QList<QMap<QString, QString>> &records) { m_mergeRecords = records; }
    // The copy's file name for record `index` (without collision numbering).
    static QString personalizedBaseName(const QMap<QString, QString> &record, int index);
    // The settings key of the copies each design's last run made: a
    // dictionary of design paths to lists of page file names.
    static constexpr const char *kPersonalizedCopiesKey = "personalizedCopiesMade";

    // --- Settings ---
    void launchPrintSettings();

    // The stock sheets are laid out on: the page's print stock, or in an
    // edition whose pages carry none, the label stock the user chose for
    // sheets (kept in the settings).
    std::shared_ptr<LabelHelper> sheetStock() const;
    // Whether the sheet commands can start: on the page's stock, or in an
    // edition without one, where each asks for the label stock first.
    bool sheetsPossible() const;
    // The window's page is laid out on no print stock: the edition's pages
    // carry none, or none was chosen for this page.
    bool pageWithoutPrintStock() const;
    // The label template window a sheet command opened, while it is open.
    LabelTemplateSelectionWindowController *sheetStockChooser() const;

    bool isRunning() const { return m_running; }
    // The spot chooser while it is open.
    QDialog *spotChooser() const { return m_chooser; }
    QWidget *printSettingsWindow() const { return m_settings; }

Q_SIGNALS:
    // A run ended: the file written (empty when nothing was), and a message
    // when it failed, was refused or was cancelled.
    void runFinished(const QString &output, const QString &message);

private:
    // The steps of a run of personalised copies: the checks before it (the
    // people to copy for), the copies an earlier run made (false when the
    // run stops there) and the copies made (true when cancelled).
    struct PersonalizedRun;
    bool personalizedCopiesMayStart(QList<QMap<QString, QString>> *records);
    // The design an earlier run made the shown page from, when the page is
    // one of its copies with no tag left to fill; else empty.
    QString designOfShownCopy() const;
    bool replaceEarlierCopies(PersonalizedRun &run);
    bool makePersonalizedCopies(PersonalizedRun &run, const QList<QMap<QString, QString>> &records);
    struct Sheet
    {
        SheetLayout::Plan plan;
        QList<SheetLayout::Design> designs;
        QString title;
        bool fitStock = true; // fitted or centred on the paper (not a page print)
        // The starts of the texts on it that do not fit their boxes.
        QStringList overflowing{};
        // The merge tags its designs still hold; `tagged` when some design
        // holds tags not named here.
        QStringList unfilled{};
        bool tagged = false;
    };
    JobWindow &m_window;
    QList<QMap<QString, QString>> m_mergeRecords;
    bool m_running = false;
    std::optional<Sheet> m_lastSheet;
    std::shared_ptr<std::atomic_bool> m_cancel;
    int m_runNumber = 0;
    QPointer<QDialog> m_chooser;
    QPointer<QWidget> m_settings;
    QPointer<QDialog> m_stockChooser;

    // The current page as it draws itself; for a sheet's spot (`forSpot`)
    // turned by the canvas rotation and, in an edition without a print
    // stock, only the part of the page in use.
    SheetLayout::Design currentDesign(bool forSpot);
    // The pages of `tiles`, each opened in the window and drawn (the
    // thumbnail when a page cannot be opened); null designs for pages
    // without either, named in `unreadable`. `tagged` gets, by index, the
    // merge tags a page's text still holds (none named when only its
    // thumbnail could be read), `overflowing` per page the texts that do
    // not fit their boxes.
    QList<SheetLayout::Design> tileDesigns(const QList<ZibNSButton *> &tiles, bool turnWithCanvas,
                                           QStringList *unreadable, QMap<int, QStringList> *tagged = nullptr,
                                           QList<QStringList> *overflowing = nullptr);
    // The name a print of the page goes by (the job, the PDF the panel offers).
    QString printName() const;
    // Saves the page to its file before a print; a page without one is not asked about.
    void savePageBeforePrint();
    // The personalisation tags the page's texts still hold: a page with
    // any is a design for personalised copies, not a copy.
    static QStringList unfilledTags(const SKTDocument &document);
    // Whether the print (or PDF export) goes on although its pages hold the
    // unfilled merge tags `tags` (`tagged` when some are not named): asks
    // the user when there are such pages.
    bool unfilledTagsAccepted(const QStringList &tags, bool tagged, bool print);
    // In a card edition, the card page ("1" to "4") the open page stands
    // for when it is a personalised copy of one: the tagged card page it
    // was made from; empty when the open page is a card page itself.
    QString cardPageOfOpenCopy(const QHash<QString, ZibNSButton *> &cardTiles) const;
    // The starts of the texts of `document` that do not fit their boxes.
    static QStringList overflowingTexts(const SKTDocument &document);
    // Whether the print (or PDF export) goes on although the texts `cut`
    // do not fit their boxes: asks the user when there are such texts.
    bool overflowAccepted(const QStringList &cut, bool print);
    // Plan of the page's stock for `request`, the page's geometry and paper
    // filled in; `fromFirstSpot` ignores the page's starting spot.
    SheetLayout::Plan planFor(SheetLayout::Request request, bool fromFirstSpot = false) const;
    QString paperName() const;
    // Runs `work` on a stock: at once on the page's stock; in an edition
    // without one, once the user chose the label stock in the label
    // template window (the last choice selected). Closing it runs nothing.
    void withSheetStock(std::function<void()> work);
    static std::optional<LabelTemplateHelper> keptSheetTemplate();
    bool refuse(const QString &message);
    void runSheet(Sheet sheet, bool print, const QString &suggestedName);
    void exportSheet(Sheet sheet, const QString &suggestedName);
    // The print panel, then the sheet drawn on the printer with the
    // progress window's Cancel; `notPrinted` is the message when not.
    void printSheet(Sheet sheet, bool fitToPaper, const QString &notPrinted);
    // The stock fitted or centred on `paper`; the user is told when it
    // had to shrink.
    void fitStock(Sheet &sheet, const QSizeF &paper);
    void showCancellableProgress();
    std::function<bool()> cancelAsked() const;
    void finishRun(const QString &output, const QString &message);
    // The card's sides as printing lays them out, printed or exported.
    void cardSheet(SheetLayout::CardSide side, bool print);
    // Asks which side (a quarter fold has one sheet) and makes its sheet.
    void chooseCardSide(bool print);
    // `plain`: no progress, named after the edition, not reduced.
    void buildBook(bool fast, bool print, bool plain = false);
    QString runFolder();
    QString askForPdfPath(const QString &suggestedName);
    void sameLabelSheet(bool print);
    // The page as one picture across the paper's width, printed or exported.
    void pageSheet(bool print);
    // Whether a site is open; refuses (false) when not.
    bool siteOpenOrRefused();
    void differentLabelSheet(bool print);
    void openSpotChooser(bool print);
};
