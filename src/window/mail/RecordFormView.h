#pragma once
// The fields of a person record (patients, students) or a pet record with
// its owner: filled from the open record, read back as record values and
// as the record text of a new record page.
#include <QDate>
#include <QImage>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SegmentedControl;

class RecordFormView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Human, Veterinary };
    explicit RecordFormView(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // "MMM dd yyyy" in English, whatever the user's locale.
    static QString dateText(const QDate &date);
    static QDate dateFromText(const QString &text);

    // A new record: the file name follows the typed names.
    void prepareNewRecord(const QString &defaultFileName);
    // The open record: its values and its page name (the file name field
    // then never follows the names).
    void fillFromRecord(const QVariantMap &record, const QString &pageName, const QImage &photo);
    // Field name to value for every field the form shows.
    QVariantMap values() const;
    // The NamedBlocks of a new record page, in the form's order.
    QString recordText() const;
    // The title of a new record page.
    QString creationTitle() const;

    void setFileNameGenerationType();
    void setBirthDatePickerStatus();
    void deletePhotoImage();
    void choosePhotoImage();
    QImage photo() const { return m_photo; }
    void setPhoto(const QImage &image);

    bool editFileNameFlag = false;
    QString selectedTemplateCategoryFolder;
    QString selectedTemplateName;

    QLineEdit *firstNameTextField = nullptr;
    QLineEdit *lastNameTextField = nullptr;
    QLineEdit *homePhoneTextField = nullptr;
    QLineEdit *cellPhoneTextField = nullptr;
    QLineEdit *emailTextField = nullptr;
    QPlainTextEdit *addressTextView = nullptr;
    QLineEdit *petNameTextField = nullptr;
    QLineEdit *petBreedTextField = nullptr;
    QLineEdit *petColorTextField = nullptr;
    QLineEdit *petMicrochipNumberTextField = nullptr;
    QLineEdit *petChartNumberTextField = nullptr;
    QPlainTextEdit *petNotesTextView = nullptr;
    SegmentedControl *petSexSegmentedControl = nullptr;
    SegmentedControl *petNeuterSegmentedControl = nullptr;
    QDateEdit *petBirthdateDatePicker = nullptr;
    QCheckBox *birthdateNotAvailableCheckbox = nullptr;
    QLabel *photoImageView = nullptr;
    QLineEdit *pageFileNameTextField = nullptr;
    SegmentedControl *fileNameGenerationSegmentedControl = nullptr;

private:
    void controlTextDidChange(QLineEdit *field);
    QString birthDateValue() const;

    Kind m_kind;
    QImage m_photo;
    // The stored date text, kept when it does not parse and the picker is
    // left alone, so a save never replaces a date it could not read.
    QString m_storedBirthDate;
    bool m_birthDateTouched = false;
    bool m_filling = false;
};
