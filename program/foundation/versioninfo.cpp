/*
 * Answers version queries for one file name from constants built into the program; no file
 * contents are read. Setting the name clears the stored record and refills it when the name
 * resolves to the running executable. The number getters unpack that record, while the keyed
 * texts, the language id and the code page depend on the current translation index. At index -1
 * the keyed texts are empty and both codes are 0, yet the version numbers stay readable.
 */
#include "foundation/versioninfo.h"

#include "ovversion_data.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The one translation of the program's version information: German, Unicode.
constexpr int kLanguageId = 0x0407;
constexpr int kCodePage = 1200;

bool isRunningProgram(const QString& fileName)
{
    if (fileName.isEmpty())
        return true;
    // applicationFilePath needs an application object; before one exists, the Linux link to the
    // running executable is resolved instead.
    const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                      : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // Both paths are made canonical, so a symbolic link or a relative name for the executable
    // still compares equal. A name that does not exist gives an empty path and so does not match.
    return QFileInfo(fileName).canonicalFilePath() == QFileInfo(self).canonicalFilePath();
}

} // namespace

// SetFileName calls two virtual methods, and during construction these resolve to this class's own
// versions. A subclass override takes effect from the next SetFileName call on.
TVerInfo::TVerInfo(const QString& fileName) { SetFileName(fileName); }

void TVerInfo::SetFileName(const QString& fileName)
{
    fFileName = fileName;
    // Clearing comes first because ReadVersionInfo returns early for other files and would
    // otherwise leave the previous file's data in place.
    ClearInfo();
    ReadVersionInfo();
}

void TVerInfo::ClearInfo()
{
    fHaveInfo = false;
    fFixedFileInfo = TFixedFileInfo{};
    fNumTranslations = 0;
    fCurrentTranslation = -1;
}

void TVerInfo::ReadVersionInfo()
{
    if (!isRunningProgram(fFileName))
        return;
    fHaveInfo = true;
    fFixedFileInfo.dwSignature = 0xFEEF04BD;
    fFixedFileInfo.dwStrucVersion = 0x00010000;
    // Two 16-bit parts share each word, the first in the upper half: version 2.5 gives 0x00020005.
    fFixedFileInfo.dwFileVersionMS = (OV_VERSION_MAJOR << 16) | OV_VERSION_MINOR;
    // The mask keeps a large build number out of the release half: build 70000 is stored as 4464.
    fFixedFileInfo.dwFileVersionLS = (OV_VERSION_RELEASE << 16) | (OV_VERSION_BUILD & 0xFFFF);
    fFixedFileInfo.dwProductVersionMS = fFixedFileInfo.dwFileVersionMS;
    fFixedFileInfo.dwProductVersionLS = fFixedFileInfo.dwFileVersionLS;
    fFixedFileInfo.dwFileFlagsMask = 0x3F;
    fFixedFileInfo.dwFileType = 1; // an application
    fNumTranslations = 1;
    fCurrentTranslation = 0;
}

TVerNumber TVerInfo::FileVersionNumber() const
{
    // Undoes the packing: the shift takes the upper half and the cast drops everything above 16
    // bits, so 0x00020005 gives 2 and 5.
    return {static_cast<std::uint16_t>(fFixedFileInfo.dwFileVersionMS >> 16),
            static_cast<std::uint16_t>(fFixedFileInfo.dwFileVersionMS),
            static_cast<std::uint16_t>(fFixedFileInfo.dwFileVersionLS >> 16),
            static_cast<std::uint16_t>(fFixedFileInfo.dwFileVersionLS)};
}

TVerNumber TVerInfo::ProductVersionNumber() const
{
    return {static_cast<std::uint16_t>(fFixedFileInfo.dwProductVersionMS >> 16),
            static_cast<std::uint16_t>(fFixedFileInfo.dwProductVersionMS),
            static_cast<std::uint16_t>(fFixedFileInfo.dwProductVersionLS >> 16),
            static_cast<std::uint16_t>(fFixedFileInfo.dwProductVersionLS)};
}

QString TVerInfo::StringValue(const QString& key) const
{
    if (!fHaveInfo || fCurrentTranslation < 0)
        return QString();
    if (key == QLatin1String("FileVersion"))
        return QStringLiteral(OV_FILE_VERSION);
    if (key == QLatin1String("ProductVersion"))
        return QStringLiteral(OV_PRODUCT_VERSION);
    if (key == QLatin1String("ProductName") || key == QLatin1String("FileDescription"))
        return QStringLiteral("Orvanel");
    if (key == QLatin1String("InternalName") || key == QLatin1String("OriginalFileName"))
        return QStringLiteral("ov");
    // Keys with accessors but no value here, such as Comments, end up here just like unknown keys.
    // The comparisons above are case-sensitive.
    return QString();
}

int TVerInfo::LanguageCode() const { return fCurrentTranslation < 0 ? 0 : kLanguageId; }

int TVerInfo::CharSetCode() const { return fCurrentTranslation < 0 ? 0 : kCodePage; }

QString TVerInfo::Language() const
{
    return fCurrentTranslation < 0 ? QString() : QStringLiteral("Deutsch (Deutschland)");
}

QString TVerInfo::CharSet() const { return CharSetName(CharSetCode()); }

void TVerInfo::SetCurrentTranslation(int index)
{
    // With information loaded, 0 is the one valid index; without it the count is 0, so each index
    // gives -1.
    fCurrentTranslation = (index >= 0 && index < fNumTranslations) ? index : -1;
}

QString TVerInfo::CharSetName(int codePage)
{
    switch (codePage) {
    case 0: return QStringLiteral("7-bit ASCII");
    case 932: return QStringLiteral("Windows, Japan (Shift - JIS X-0208)");
    case 949: return QStringLiteral("Windows, Korea (Shift - KSC 5601)");
    case 950: return QStringLiteral("Windows, Taiwan (GB5)");
    case 1200: return QStringLiteral("Unicode");
    case 1250: return QStringLiteral("Windows, Latin-2 (Eastern European)");
    case 1251: return QStringLiteral("Windows, Cyrillic");
    case 1252: return QStringLiteral("Windows, Multilingual");
    case 1253: return QStringLiteral("Windows, Greek");
    case 1254: return QStringLiteral("Windows, Turkish");
    case 1255: return QStringLiteral("Windows, Hebrew");
    case 1256: return QStringLiteral("Windows, Arabic");
    default: return QString();
    }
}
