/*
 * Builds the form in which a person's or a pet's record is typed, and converts between its widgets
 * and the stored record. A form starts from prepareNewRecord, with a default file name, or from
 * fillFromRecord, with a stored map; values() reads the widgets back under the same keys, and
 * recordText() turns those values into marker text for a new page. The kind given to the
 * constructor decides whether the pet-only fields exist, so code that touches them has to test it
 * first. Flags set while a record is loaded keep those changes apart from the user's own edits,
 * which drive the automatic file name and the birth date.
 */
#include "window/mail/RecordFormView.h"
#include "window/mail/AddNewHumanPatientViewController.h"

#include "edition/DataCentre.h"
#include "model/PageMarkerText.h"
#include "platform/FilePanel.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"
#include "widgets/SegmentedControl.h"
#include "window/dialogs/SheetButtons.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The photo well takes a dropped picture file (the first one that reads as a picture).
class PhotoDrop : public QObject
{
public:
    // The filter is a child of the well, so it can be created and not kept: it ends with the well.
    // `take` is called with a decoded picture, never a null one.
    PhotoDrop(QWidget *well, std::function<void(const QImage &)> take) : QObject(well), m_take(std::move(take))
    {
        // Qt sends no drag or drop events to a widget that does not accept drops, so the filter
        // would see none without this.
        well->setAcceptDrops(true);
        well->installEventFilter(this);
    }
    // Gives the path of the first dropped local file that reads as a picture, or an empty string.
    // A web address has no local path and is passed over, as are folders and files of other kinds,
    // so a mixed drop still works if one picture is in it.
    static QString pictureFile(const QMimeData *data)
    {
        if (!data || !data->hasUrls())
            return QString();
        for (const QUrl &url : data->urls()) {
            const QString path = url.toLocalFile();
            if (path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            QImageReader reader(path);
            // The format is judged from the bytes, so a picture with a wrong or missing file
            // extension is still found.
            reader.setDecideFormatFromContent(true);
            if (reader.canRead())
                return path;
        }
        return QString();
    }
    // Returning true keeps the handled drag events from reaching the label, including those that
    // are refused; everything else goes on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Enter and move get the same answer, so the cursor shows throughout whether a drop would
        // be taken. One cast serves both, because QDragEnterEvent derives from QDragMoveEvent.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *e = static_cast<QDragMoveEvent *>(event);
            if (!pictureFile(e->mimeData()).isEmpty())
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *e = static_cast<QDropEvent *>(event);
            const QString path = pictureFile(e->mimeData());
            const QImage image(path);
            // canRead is a quick test and does not decode the whole picture, so a damaged file can
            // pass it and still load as a null image. Such a drop is refused and the present photo
            // stays.
            if (path.isEmpty() || image.isNull()) {
                e->ignore();
                return true;
            }
            m_take(image);
            e->acceptProposedAction();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QImage &)> m_take;
};

} // namespace

namespace {
// The pattern of birth dates in the record, as in "Mar 05 2021". Writing and reading share it, so
// changing it would make dates already stored fail to parse.
const QString kDateFormat = QStringLiteral("MMM dd yyyy");

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}
QPlainTextEdit *textView(QWidget *parent, const char *name)
{
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Tab moves on to the next field, as in the single-line fields, instead of typing a tab
    // character.
    e->setTabChangesFocus(true);
    e->setFixedHeight(60);
    return e;
}
} // namespace

// The locale is fixed to US English so that the stored month names do not depend on the language
// of the computer: 5 March 2021 gives "Mar 05 2021" everywhere.
QString RecordFormView::dateText(const QDate &date)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, kDateFormat);
}

// The inverse of dateText, apart from spaces around the text, which are dropped. Text in another
// form, such as "2021-03-05", gives an invalid date that the caller has to test for.
QDate RecordFormView::dateFromText(const QString &text)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toDate(text.trimmed(), kDateFormat);
}

RecordFormView::RecordFormView(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("recordFormView"));
    const bool vet = kind == Kind::Veterinary;
    firstNameTextField = lineEdit(this, "firstNameTextField");
    lastNameTextField = lineEdit(this, "lastNameTextField");
    homePhoneTextField = lineEdit(this, "homePhoneTextField");
    cellPhoneTextField = lineEdit(this, "cellPhoneTextField");
    emailTextField = lineEdit(this, "emailTextField");
    addressTextView = textView(this, "addressTextView");
    // Used by both kinds in spite of its name: it is labelled Chart Number for a pet and ID Number
    // for a person, and is stored under "Pet Chart Number" for both.
    petChartNumberTextField = lineEdit(this, "petChartNumberTextField");
    petNotesTextView = textView(this, "petNotesTextView");
    petSexSegmentedControl = new SegmentedControl({localized("Male"), localized("Female")}, this);
    petSexSegmentedControl->setObjectName(QStringLiteral("petSexSegmentedControl"));
    petSexSegmentedControl->setSelectedSegment(0);
    // Starts at today, so an untouched new form stores today's date; the checkbox below is what
    // marks the date as not available.
    petBirthdateDatePicker = makeNamed<QDateEdit>(QStringLiteral("petBirthdateDatePicker"), QDate::currentDate(), this);
    petBirthdateDatePicker->setDisplayFormat(QStringLiteral("MMM dd yyyy"));
    petBirthdateDatePicker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    petBirthdateDatePicker->setCalendarPopup(true);
    birthdateNotAvailableCheckbox = makeNamed<QCheckBox>(QStringLiteral("birthdateNotAvailableCheckbox"),
                                                         localized("Birth date not available"), this);
    photoImageView = makeNamed<QLabel>(QStringLiteral("photoImageView"), this);
    photoImageView->setFixedSize(120, 120);
    photoImageView->setAlignment(Qt::AlignCenter);
    photoImageView->setFrameShape(QFrame::StyledPanel);
    photoImageView->setText(localized("No photo"));
    // Dropped pictures go through setPhoto like chosen ones, so the preview and the stored photo
    // change together.
    new PhotoDrop(photoImageView, [this](const QImage &image) { setPhoto(image); });
    auto *choosePhoto = makeNamed<QPushButton>(QStringLiteral("choosePhotoButton"), localized("Choose Photo…"), this);
    auto *deletePhoto = makeNamed<QPushButton>(QStringLiteral("deletePhotoButton"), localized("Remove Photo"), this);
    pageFileNameTextField = lineEdit(this, "pageFileNameTextField");
    fileNameGenerationSegmentedControl =
        new SegmentedControl({localized("From Record"), localized("Custom")}, this);
    fileNameGenerationSegmentedControl->setObjectName(QStringLiteral("fileNameGenerationSegmentedControl"));
    fileNameGenerationSegmentedControl->setSelectedSegment(0);

    auto *form = new QFormLayout;
    form->addRow(new QLabel(vet ? localized("Owner First Name:") : localized("First Name:"), this), firstNameTextField);
    form->addRow(new QLabel(vet ? localized("Owner Last Name:") : localized("Last Name:"), this), lastNameTextField);
    form->addRow(new QLabel(localized("Home Phone:"), this), homePhoneTextField);
    form->addRow(new QLabel(localized("Cell Phone:"), this), cellPhoneTextField);
    form->addRow(new QLabel(localized("Email:"), this), emailTextField);
    form->addRow(new QLabel(localized("Address:"), this), addressTextView);
    // These five widgets are made for pets alone. The same test guards them in fillFromRecord,
    // values, controlTextDidChange and creationTitle, and new code that uses them needs it too.
    if (vet) {
        petNameTextField = lineEdit(this, "petNameTextField");
        petBreedTextField = lineEdit(this, "petBreedTextField");
        petColorTextField = lineEdit(this, "petColorTextField");
        petMicrochipNumberTextField = lineEdit(this, "petMicrochipNumberTextField");
        petNeuterSegmentedControl = new SegmentedControl({localized("Intact"), localized("Neutered")}, this);
        petNeuterSegmentedControl->setObjectName(QStringLiteral("petNeuterSegmentedControl"));
        petNeuterSegmentedControl->setSelectedSegment(0);
    }
    auto *right = new QFormLayout;
    if (vet) {
        right->addRow(new QLabel(localized("Pet Name:"), this), petNameTextField);
        right->addRow(new QLabel(localized("Breed:"), this), petBreedTextField);
        right->addRow(new QLabel(localized("Color:"), this), petColorTextField);
        right->addRow(new QLabel(localized("Microchip:"), this), petMicrochipNumberTextField);
        right->addRow(new QLabel(localized("Chart Number:"), this), petChartNumberTextField);
        right->addRow(new QLabel(localized("Neuter Status:"), this), petNeuterSegmentedControl);
    } else {
        right->addRow(new QLabel(localized("ID Number:"), this), petChartNumberTextField);
    }
    right->addRow(new QLabel(localized("Sex:"), this), petSexSegmentedControl);
    right->addRow(new QLabel(localized("Birth Date:"), this), petBirthdateDatePicker);
    right->addRow(QString(), birthdateNotAvailableCheckbox);
    right->addRow(new QLabel(localized("Notes:"), this), petNotesTextView);
    auto *photoColumn = new QVBoxLayout;
    photoColumn->addWidget(photoImageView);
    photoColumn->addWidget(choosePhoto);
    photoColumn->addWidget(deletePhoto);
    photoColumn->addStretch();
    auto *columns = new QHBoxLayout;
    // The two field columns share spare width equally, 3 to 3, while the photo column keeps its
    // own width.
    columns->addLayout(form, 3);
    columns->addLayout(right, 3);
    columns->addLayout(photoColumn, 0);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(localized("File Name:"), this));
    fileRow->addWidget(pageFileNameTextField, 1);
    fileRow->addWidget(fileNameGenerationSegmentedControl);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(columns);
    outer->addLayout(fileRow);

    connect(fileNameGenerationSegmentedControl, &SegmentedControl::activated, this,
            &RecordFormView::setFileNameGenerationType);
    // Called once by hand, since nothing has been clicked yet: segment 0, From Record, is
    // selected, and so the file name field starts disabled.
    setFileNameGenerationType();
    connect(birthdateNotAvailableCheckbox, &QCheckBox::toggled, this, &RecordFormView::setBirthDatePickerStatus);
    connect(petBirthdateDatePicker, &QDateEdit::dateChanged, this, [this] {
        // Setting the date while a record is loaded also emits dateChanged. Without this test,
        // loading would count as the user's choice and birthDateValue would drop a stored date it
        // could not parse.
        if (!m_filling)
            m_birthDateTouched = true;
    });
    connect(choosePhoto, &QPushButton::clicked, this, &RecordFormView::choosePhotoImage);
    connect(deletePhoto, &QPushButton::clicked, this, &RecordFormView::deletePhotoImage);
    // The file name follows the names (people) or the pet's name (pets).
    const QList<QLineEdit *> followed = vet ? QList<QLineEdit *>{petNameTextField}
                                            : QList<QLineEdit *>{firstNameTextField, lastNameTextField,
                                                                 petChartNumberTextField};
    // textEdited reports typing but not setText, so loading a record does not start the file name
    // generation.
    for (QLineEdit *field : followed)
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
}

void RecordFormView::setFileNameGenerationType()
{
    // Segment 1 is Custom. Switching changes who may write the name, not the name itself: back on
    // From Record, a typed name stays until one of the followed fields is next edited.
    pageFileNameTextField->setEnabled(fileNameGenerationSegmentedControl->selectedSegment() == 1);
}

void RecordFormView::setBirthDatePickerStatus()
{
    // The picker is switched off but keeps its date, so clearing the box brings back the date that
    // was there.
    const bool off = birthdateNotAvailableCheckbox->isChecked();
    petBirthdateDatePicker->setEnabled(!off);
    petBirthdateDatePicker->setStyleSheet(off ? QStringLiteral("color: lightgray;") : QString());
}

void RecordFormView::controlTextDidChange(QLineEdit *field)
{
    // The name follows the fields for a new record with From Record selected. Emptying a field
    // leaves the name as it was, and an existing record has the flag off, so correcting a person's
    // name does not rename the page.
    if (!editFileNameFlag || field->text().isEmpty() || fileNameGenerationSegmentedControl->selectedSegment() != 0)
        return;
    // For a person the three fields are joined without spaces: "Ann", "Lee" and "12" give the
    // source "AnnLee12". For a pet the source is the pet's name alone.
    const QString source = m_kind == Kind::Veterinary
                               ? petNameTextField->text()
                               : firstNameTextField->text() + lastNameTextField->text() + petChartNumberTextField->text();
    const QString name = DataCentre::generateNewFileName(source);
    // When no name can be made from the source, the last one stays rather than leaving the field
    // blank.
    if (!name.isEmpty())
        pageFileNameTextField->setText(name);
}

void RecordFormView::setPhoto(const QImage &image)
{
    // The picture is kept at full size, since photo() later supplies the page's thumbnail; only
    // the preview below is scaled.
    m_photo = image;
    if (image.isNull()) {
        // The text is set after the pixmap is cleared because a QLabel shows one or the other, and
        // the last one set wins.
        photoImageView->setPixmap(QPixmap());
        photoImageView->setText(localized("No photo"));
    } else {
        // The preview fits within the 120 by 120 well less 4 each way, so 116 by 116. Keeping its
        // proportions, a picture of 800 by 400 is shown at 116 by 58.
        photoImageView->setPixmap(QPixmap::fromImage(
            image.scaled(photoImageView->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
}

void RecordFormView::deletePhotoImage()
{
    setPhoto(QImage());
}

void RecordFormView::choosePhotoImage()
{
    const QString path = FilePanel::openPicture(localized("Choose Photo"));
    if (path.isEmpty())
        return;
    const QImage image(path);
    // A file that cannot be read leaves the present photo alone; calling setPhoto with a null
    // image would remove it.
    if (!image.isNull())
        setPhoto(image);
}

void RecordFormView::prepareNewRecord(const QString &defaultFileName)
{
    selectedTemplateCategoryFolder = QStringLiteral("blank");
    pageFileNameTextField->setText(defaultFileName);
    // Lets the default name be replaced as soon as one of the followed fields is typed in.
    editFileNameFlag = true;
}

void RecordFormView::fillFromRecord(const QVariantMap &record, const QString &pageName, const QImage &photo)
{
    // Stays set until the whole record is loaded, so that the date change below is not taken for
    // the user's.
    m_filling = true;
    editFileNameFlag = false;
    pageFileNameTextField->setText(pageName);
    // A key missing from the record reads as an empty string, so a partly filled record clears the
    // matching fields instead of leaving old text in them.
    auto value = [&record](const char *name) { return record.value(QString::fromLatin1(name)).toString(); };
    firstNameTextField->setText(value("Owner First Name"));
    lastNameTextField->setText(value("Owner Last Name"));
    homePhoneTextField->setText(value("Owner Home Phone Number"));
    cellPhoneTextField->setText(value("Owner Cell Phone Number"));
    emailTextField->setText(value("Owner Email"));
    addressTextView->setPlainText(value("Owner Address"));
    petChartNumberTextField->setText(value("Pet Chart Number"));
    petNotesTextView->setPlainText(value("Notes"));
    if (m_kind == Kind::Veterinary) {
        petNameTextField->setText(value("Pet Name"));
        petBreedTextField->setText(value("Pet Breed"));
        petColorTextField->setText(value("Pet Color"));
        petMicrochipNumberTextField->setText(value("Pet Microchip Number"));
        // Missing text or text that is not a number converts to 0, and qMax lifts a negative such
        // as "-1" to 0, so the first segment is the fallback.
        petNeuterSegmentedControl->setSelectedSegment(qMax(0, value("Pet Neuter Status").toInt()));
    }
    petSexSegmentedControl->setSelectedSegment(qMax(0, value("Pet Sex").toInt()));
    // The text is kept exactly as stored, because birthDateValue may have to give it back
    // unchanged.
    m_storedBirthDate = value("Pet Birth Date");
    const QDate date = dateFromText(m_storedBirthDate);
    // A date that does not parse leaves the picker on the date it already shows.
    if (date.isValid())
        petBirthdateDatePicker->setDate(date);
    m_birthDateTouched = false;
    birthdateNotAvailableCheckbox->setChecked(value("Birth Date Status").toInt() != 0);
    // The checkbox emits toggled only when its state changes, so the picker is brought into line
    // here for the case where it stays the same.
    setBirthDatePickerStatus();
    setPhoto(photo);
    m_filling = false;
}

QString RecordFormView::birthDateValue() const
{
    // A stored date that did not parse stays until the user picks another.
    if (!m_birthDateTouched && !m_storedBirthDate.isEmpty() && !dateFromText(m_storedBirthDate).isValid())
        return m_storedBirthDate;
    // Reached for a readable stored date, for one the user has picked, and when nothing was
    // stored, in which case the picker's own date is written.
    return dateText(petBirthdateDatePicker->date());
}

// The keys are those fillFromRecord reads and must stay the same in both. Choices are stored as
// number strings, and a person's map leaves out the pet-only keys, so merging it into a record
// cannot blank them.
QVariantMap RecordFormView::values() const
{
    QVariantMap v;
    v.insert(QStringLiteral("Owner First Name"), firstNameTextField->text());
    v.insert(QStringLiteral("Owner Last Name"), lastNameTextField->text());
    v.insert(QStringLiteral("Owner Home Phone Number"), homePhoneTextField->text());
    v.insert(QStringLiteral("Owner Cell Phone Number"), cellPhoneTextField->text());
    v.insert(QStringLiteral("Owner Email"), emailTextField->text());
    v.insert(QStringLiteral("Owner Address"), addressTextView->toPlainText());
    v.insert(QStringLiteral("Pet Chart Number"), petChartNumberTextField->text());
    v.insert(QStringLiteral("Notes"), petNotesTextView->toPlainText());
    // With no segment selected the index is negative, and 0 is stored instead.
    v.insert(QStringLiteral("Pet Sex"), QString::number(qMax(0, petSexSegmentedControl->selectedSegment())));
    // The date is written even when it is marked as not available; the status key beside it says
    // which applies.
    v.insert(QStringLiteral("Pet Birth Date"), birthDateValue());
    v.insert(QStringLiteral("Birth Date Status"), birthdateNotAvailableCheckbox->isChecked() ? QStringLiteral("1")
                                                                                              : QStringLiteral("0"));
    if (m_kind == Kind::Veterinary) {
        v.insert(QStringLiteral("Pet Name"), petNameTextField->text());
        v.insert(QStringLiteral("Pet Breed"), petBreedTextField->text());
        v.insert(QStringLiteral("Pet Color"), petColorTextField->text());
        v.insert(QStringLiteral("Pet Microchip Number"), petMicrochipNumberTextField->text());
        v.insert(QStringLiteral("Pet Neuter Status"),
                 QString::number(qMax(0, petNeuterSegmentedControl->selectedSegment())));
    }
    return v;
}

QString RecordFormView::recordText() const
{
    // These lists fix the order in which fields appear in the page text, since a QVariantMap sorts
    // by key. A key added to values() also has to be added here, or a new page's text will lack
    // it.
    static const QStringList human{
        QStringLiteral("Owner First Name"),  QStringLiteral("Owner Last Name"), QStringLiteral("Owner Home Phone Number"),
        QStringLiteral("Owner Cell Phone Number"), QStringLiteral("Owner Email"), QStringLiteral("Owner Address"),
        QStringLiteral("Pet Chart Number"),  QStringLiteral("Notes"),           QStringLiteral("Pet Sex"),
        QStringLiteral("Birth Date Status"), QStringLiteral("Pet Birth Date")};
    static const QStringList vet{
        QStringLiteral("Owner First Name"), QStringLiteral("Owner Last Name"), QStringLiteral("Owner Home Phone Number"),
        QStringLiteral("Owner Cell Phone Number"), QStringLiteral("Owner Email"), QStringLiteral("Owner Address"),
        QStringLiteral("Pet Name"), QStringLiteral("Pet Breed"), QStringLiteral("Pet Color"),
        QStringLiteral("Pet Chart Number"), QStringLiteral("Pet Microchip Number"), QStringLiteral("Notes"),
        QStringLiteral("Pet Sex"), QStringLiteral("Pet Neuter Status"), QStringLiteral("Birth Date Status"),
        QStringLiteral("Pet Birth Date")};
    const QVariantMap v = values();
    QString text;
    // Each field is preceded by a blank line, so the text as a whole begins with two line breaks.
    // Empty values are written too, so every listed field has its marker.
    for (const QString &name : m_kind == Kind::Veterinary ? vet : human)
        text = text + QStringLiteral("\n\n") + PageMarkerText::generateFullString(v.value(name).toString(), name);
    return text;
}

// The values go into one arg() call, which replaces all the places in a single pass, so a "%1"
// typed into a name is not taken for a place. Empty fields keep their spaces: a pet without a
// breed gives "Ann Lee Rex " with a space at the end.
QString RecordFormView::creationTitle() const
{
    if (m_kind == Kind::Veterinary)
        return QStringLiteral("%1 %2 %3 %4")
            .arg(firstNameTextField->text(), lastNameTextField->text(), petNameTextField->text(),
                 petBreedTextField->text());
    return QStringLiteral("%1 %2").arg(firstNameTextField->text(), lastNameTextField->text());
}

// ------------------------------------------------------------ the two forms

AddNewHumanPatientViewController::AddNewHumanPatientViewController(QWidget *parent)
    : RecordFormHolder(RecordFormView::Kind::Human, QStringLiteral("AddNewHumanPatientViewController"), parent)
{
    setWindowTitle(localized("Profile"));
    // Blocks the window the sheet belongs to and leaves other document windows usable.
    setWindowModality(Qt::WindowModal);
}

// Sets neither a title nor modality, unlike the person's form, because RecordCommands shows it
// inside a popover rather than as a window of its own.
AddNewPatientViewController::AddNewPatientViewController(QWidget *parent)
    : RecordFormHolder(RecordFormView::Kind::Veterinary, QStringLiteral("AddNewPatientViewController"), parent)
{
}
