#pragma once
// The page preferences sheet ("Page Preferences"): title, file name, publish
// extension, meta data and head code, the base-template switches, width,
// centring, encoding, the background picture and its options, and the
// process-wide image settings. The document window fills it, wires its
// buttons and reads it back on save.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class SegmentedControl;

class PageSettingsWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit PageSettingsWindowController(QWidget *parent = nullptr);

    // Segment values of the image settings.
    static int segmentForMaxImageSize(qint64 size);
    static int maxImageSizeForSegment(int segment);
    static int segmentForQuality(double quality);
    static double qualityForSegment(int segment);
    static QString encodingForSegment(int segment);
    static int segmentForEncoding(const QString &encoding); // -1 for none of the three

    // Actions of the switches and the width mode control.
    void updateBaseTemplateTextFields();
    void updateMetadataSwitchValue();
    void updateCustomHeaderCodeSwitchValue() { adjustCustomHeaderObjects(); }
    void changePageWidthCalculateSetting();
    void adjustCustomHeaderObjects();
    // Makes a description/keywords field editable in black, or read-only in grey.
    static void setFieldEditable(QLineEdit *field, bool editable);
    // Ends editing so the field being typed in commits its text.
    void endEditing();

    // Values the opener fills.
    int useBaseTemplateFlag = 0;
    int inheritMetadataFlag = 0;
    int inheritCustomHeaderCodeFlag = 0;
    bool baseTemplateExistFlag = false;
    QString baseTemplateMetaDescription;
    QString baseTemplateMetaKeywords;

    // Outlets.
    QLineEdit *pageTitleTextField = nullptr;
    QLineEdit *pageFileNameTextField = nullptr;
    QLineEdit *pageFileExtensionTextField = nullptr;
    QLineEdit *publishExtTextField = nullptr;
    QLineEdit *metaDescriptionField = nullptr;
    QLineEdit *metaKeywordsField = nullptr;
    QPlainTextEdit *headerTextView = nullptr;
    QPlainTextEdit *baseHeaderTextView = nullptr;
    QWidget *headerTextScrollView = nullptr;
    QWidget *baseHeaderTextScrollView = nullptr;
    QCheckBox *baseTemplateSwitch = nullptr;
    QCheckBox *inheritMetadataSwitch = nullptr;
    QCheckBox *inheritCustomHeaderCodeSwitch = nullptr;
    QLineEdit *pageWidthField = nullptr;
    SegmentedControl *pageWidthManualSegmentControl = nullptr;
    QCheckBox *centerPageCheckbox = nullptr;
    SegmentedControl *encodingControl = nullptr;
    QComboBox *backgroundTilePopupButton = nullptr;
    QComboBox *backgroundAttachmentPopupButton = nullptr;
    SegmentedControl *imageTypeControl = nullptr;
    QCheckBox *retinaCheckbox = nullptr;
    SegmentedControl *imageMaxSizeControl = nullptr;
    SegmentedControl *backgroundQualityControl = nullptr;
    QLabel *pageTitleTextFieldLabel = nullptr;
    QLabel *pageFileNameTextFieldLabel = nullptr;
    QLabel *metaDescriptionFieldLabel = nullptr;
    QLabel *metaKeywordsFieldLabel = nullptr;
    QLabel *headerTextViewLabel = nullptr;
    QLabel *baseHeaderTextViewLabel = nullptr;
    QWidget *customHeaderView = nullptr;
    QSplitter *splitView = nullptr;
    QLabel *backgroundImageView = nullptr;
    QLabel *backgroundQualityLabel = nullptr;
    QPushButton *applyImageButton = nullptr;
    QPushButton *removeBackgroundButton = nullptr;
    QPushButton *recalculateButton = nullptr;
    QToolButton *fileNameHelpButton = nullptr;
    QToolButton *imageMaxSizeHelpButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;

private:
    void windowDidLoad();
    // The parts windowDidLoad lays out: the page's fields, the background
    // picture box, the image generation box and the custom header area.
    QFormLayout *buildPageFields(QWidget *left);
    QGroupBox *buildBackgroundBox(QWidget *left);
    QGroupBox *buildImageGenerationBox(QWidget *left);
    void buildCustomHeaderView();
};
