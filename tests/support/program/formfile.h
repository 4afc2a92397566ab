#pragma once
// A form definition written where the program finds it: the file
// config/forms/<id>_<language>.xml of a program folder, for the program's
// current language, which TdynamicFrame::LoadForm2(id) reads.

#include "foundation/ovuil.h"

#include <QDir>
#include <QFile>
#include <QString>

// Whether the whole text was written.
[[nodiscard]] inline bool WriteFormFile(const QString& programFolder, const QString& formId, const QString& text)
{
    const QDir forms(programFolder + QStringLiteral("/config/forms"));
    if (!forms.mkpath(QStringLiteral(".")))
        return false;
    QFile file(forms.filePath(formId + u'_' + CurrentLanguageCode() + QStringLiteral(".xml")));
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
