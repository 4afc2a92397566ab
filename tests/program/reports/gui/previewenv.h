#pragma once
// What the preview and report command tests share: a print dialog that
// prints into a PDF file, and a stand-in mail client.

#include "platform/prompts.h"

#include <QByteArray>
#include <QFile>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>

// The print dialog's answer: prints into a PDF file.
class PrintToFile : public ov::ScriptedPromptService {
public:
    QString file;
    bool choosePrinter(ov::PrintDialogRequest& request) override
    {
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(file);
        return ov::ScriptedPromptService::choosePrinter(request);
    }
};

// A stand-in xdg-email on the PATH that records its arguments and fails
// while OV_MAIL_FAIL is set.
class StandInMailClient {
public:
    StandInMailClient()
    {
        QFile script(bin.filePath("xdg-email"));
        script.open(QIODevice::WriteOnly);
        script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log() +
                             "'; [ -f \"$a\" ] && cp \"$a\" '" + bin.filePath("attached") +
                             "'; done\n[ -n \"$OV_MAIL_FAIL\" ] && { echo 'no mail client' >&2; exit 3; }\nexit 0\n")
                         .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    }
    ~StandInMailClient() { qputenv("PATH", oldPath); }
    QString log() const { return bin.filePath("args.txt"); }
    QString attached() const { return bin.filePath("attached"); }

private:
    QTemporaryDir bin;
    QByteArray oldPath;
};
