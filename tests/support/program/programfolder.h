#pragma once
// A program folder of a test's own that is the built one (OV_BIN_DIR) made
// of links to its files, so that a test can leave out or add a file of it.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// `folder` becomes a program folder like the built one, made of links to
// its files, without the file `missing` (a path inside it; the folders on
// that path are real folders, so a file the test writes there stays its own).
inline void LinkProgramFolderWithout(const QString& folder, const QString& missing)
{
    const QString from = QStringLiteral(OV_BIN_DIR);
    const QStringList parts = missing.split(u'/');
    QString rel;
    for (int depth = 0; depth < parts.size(); ++depth) {
        const QDir source(from + u'/' + rel);
        QDir(folder).mkpath(rel.isEmpty() ? QStringLiteral(".") : rel);
        for (const QString& name : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name == parts.at(depth))
                continue;
            QFile::link(source.filePath(name), folder + u'/' + rel + u'/' + name);
        }
        rel += (rel.isEmpty() ? QString() : QStringLiteral("/")) + parts.at(depth);
    }
}
