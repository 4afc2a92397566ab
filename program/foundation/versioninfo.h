#pragma once
// TVerInfo: the version information of the program. The numbers and texts are
// generated at build time (the build number is the source tree's commit
// count). Only the running program carries version information; any other
// file name gives none (HaveInfo false, numbers 0, texts empty).

#include <QString>

#include <cstdint>

struct TVerNumber {
    std::uint16_t V1 = 0; // major
    std::uint16_t V2 = 0; // minor
    std::uint16_t V3 = 0; // release
    std::uint16_t V4 = 0; // build
    bool operator==(const TVerNumber&) const = default;
};

struct TFixedFileInfo {
    std::uint32_t dwSignature = 0;
    std::uint32_t dwStrucVersion = 0;
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
    std::uint32_t dwProductVersionMS = 0;
    std::uint32_t dwProductVersionLS = 0;
    std::uint32_t dwFileFlagsMask = 0;
    std::uint32_t dwFileFlags = 0;
    std::uint32_t dwFileOS = 0;
    std::uint32_t dwFileType = 0;
    std::uint32_t dwFileSubtype = 0;
    std::uint32_t dwFileDateMS = 0;
    std::uint32_t dwFileDateLS = 0;
};

class TVerInfo {
public:
    // An empty name means the running program.
    explicit TVerInfo(const QString& fileName = QString());
    virtual ~TVerInfo() = default;

    const QString& FileName() const { return fFileName; }
    void SetFileName(const QString& fileName); // reads the information again

    bool HaveInfo() const { return fHaveInfo; }
    const TFixedFileInfo& FixedFileInfo() const { return fFixedFileInfo; }
    TVerNumber FileVersionNumber() const;
    TVerNumber ProductVersionNumber() const;
    std::uint32_t FileOS() const { return fFixedFileInfo.dwFileOS; }
    std::uint32_t FileType() const { return fFixedFileInfo.dwFileType; }
    std::uint32_t FileSubType() const { return fFixedFileInfo.dwFileSubtype; }
    std::uint32_t FileFlagsMask() const { return fFixedFileInfo.dwFileFlagsMask; }
    std::uint32_t FileFlags() const { return fFixedFileInfo.dwFileFlags; }

    // The string values, each under its key; empty without a translation.
    QString StringValue(const QString& key) const;
    QString Comments() const { return StringValue(QStringLiteral("Comments")); }
    QString CompanyName() const { return StringValue(QStringLiteral("CompanyName")); }
    QString FileDescription() const { return StringValue(QStringLiteral("FileDescription")); }
    QString FileVersion() const { return StringValue(QStringLiteral("FileVersion")); }
    QString InternalName() const { return StringValue(QStringLiteral("InternalName")); }
    QString LegalCopyright() const { return StringValue(QStringLiteral("LegalCopyright")); }
    QString LegalTrademarks() const { return StringValue(QStringLiteral("LegalTrademarks")); }
    QString OriginalFileName() const { return StringValue(QStringLiteral("OriginalFileName")); }
    QString PrivateBuild() const { return StringValue(QStringLiteral("PrivateBuild")); }
    QString ProductName() const { return StringValue(QStringLiteral("ProductName")); }
    QString ProductVersion() const { return StringValue(QStringLiteral("ProductVersion")); }
    QString SpecialBuild() const { return StringValue(QStringLiteral("SpecialBuild")); }

    // The current translation: language id and code page, their names.
    int LanguageCode() const;
    int CharSetCode() const;
    QString Language() const;
    QString CharSet() const;
    int NumTranslations() const { return fNumTranslations; }
    int CurrentTranslation() const { return fCurrentTranslation; }
    void SetCurrentTranslation(int index); // outside 0..count-1: -1

    // The name of a code page ("Unicode" for 1200, ...); empty when unknown.
    static QString CharSetName(int codePage);

protected:
    virtual void ClearInfo();
    virtual void ReadVersionInfo();

private:
    QString fFileName;
    bool fHaveInfo = false;
    int fNumTranslations = 0;
    int fCurrentTranslation = -1;
    TFixedFileInfo fFixedFileInfo;
};
