#pragma once
// PageWorkFolder: where the files of an unpacked page lie. For a page of the
// open website the work folder is the SiteWorkFolder, which holds every page
// side by side in this layout.
#include <QString>

class PageWorkFolder
{
public:
    PageWorkFolder(const QString &folder, const QString &pageName, const QString &pageFileExtension = QStringLiteral("html"))
        : m_folder(folder), m_name(pageName), m_ext(pageFileExtension) {}

    // Names the page parts the generator writes in responsive editions.
    enum class Part { Body, Header, Font, CustomHeaderCode, JavaScript };
    static constexpr int kPartCount = 5;

    QString folder() const { return m_folder; }
    QString pageName() const { return m_name; }
    QString pageFileExtension() const { return m_ext; }

    // PW/N.E: the page file (the published form in responsive editions).
    QString pageFile() const { return m_folder + u'/' + m_name + u'.' + m_ext; }
    QString thumbnail() const { return m_folder + u'/' + m_name + QStringLiteral(".png"); }
    QString thumbnail2x() const { return m_folder + u'/' + m_name + QStringLiteral("@2x.png"); }
    // PW/N/: images, style file, and in responsive editions the design form.
    QString pageFolder() const { return m_folder + u'/' + m_name; }
    // PW/N/N.E: the design form of responsive editions.
    QString designForm() const { return pageFolder() + u'/' + m_name + u'.' + m_ext; }
    // PW/N/N.php: a form page's PHP file in responsive editions.
    QString formPhpFile() const { return pageFolder() + u'/' + m_name + QStringLiteral(".php"); }
    QString styleFile(bool mobile = false) const
    {
        return pageFolder() + (mobile ? QStringLiteral("/mobile.css") : QStringLiteral("/full.css"));
    }
    // PW/N/stockDesigns.json: the designs a stock change refits from.
    QString stockDesignsFile() const { return pageFolder() + QStringLiteral("/stockDesigns.json"); }
    QString partFile(Part part) const
    {
        static const char *const suffixes[] = {"_body.txt", "_header.txt", "_font.txt", "_customHeaderCode.txt",
                                               "_javascript.txt"};
        return pageFolder() + u'/' + m_name + QLatin1String(suffixes[int(part)]);
    }

private:
    QString m_folder;
    QString m_name;
    QString m_ext;
};
